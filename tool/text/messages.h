// The texts people read, in the language of the run. Every such text is
// written in the code in English and marked by tr or tr_n, so that xgettext
// extracts it into po/preservation-check.pot; each po/LANG.po holds a
// language's translations, compiled into the executables (and the page) by
// scripts/compile_catalog.py, so no file is needed at run time.
#ifndef PRESERVATION_TOOL_TEXT_MESSAGES_H_
#define PRESERVATION_TOOL_TEXT_MESSAGES_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pc {

// The languages the texts are in. English is the source language.
enum class language { en, hu };

// Returns "en" or "hu", as --lang, the page and the JSON report name them.
const char* language_code(language l);

// Sets the language of every later tr and tr_n, for the whole process. A
// main sets it once, before it writes anything; the page's bindings set it
// for each run. English until then.
void set_language(language l);
language current_language();

// Returns the translation of msgid into the current language; msgid itself
// in English, or when the catalog has no translation of it.
const char* tr(const char* msgid);

// Returns the form of a text that counts n: one or many in English, the
// catalog's form for n in another language.
const char* tr_n(const char* one, const char* many, std::size_t n);

// Returns pattern with each %s replaced by the next argument, each %N$s by
// the Nth (from 1), and %% by %, as printf would; a directive without its
// argument stands as it is. The patterns are marked c-format, so msgfmt
// --check holds a translation to the same arguments.
std::string format_message(std::string_view pattern,
                           std::initializer_list<std::string_view> args);

}  // namespace pc

#endif  // PRESERVATION_TOOL_TEXT_MESSAGES_H_
