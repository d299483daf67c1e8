/*
 * Translates texts with the English wording as both the lookup key and the fallback, and fills
 * arguments into patterns. The language is one plain global, so set it before texts are fetched
 * and not while other threads fetch them.
 */
#include "tool/text/messages.h"

#include <algorithm>
#include <cstring>

#include "tool/text/catalog.h"

namespace pc {
namespace {

// The language of the process's texts: one setting, as a C locale is.
language the_language = language::en;

// Null means "use the English". lower_bound only finds where msgid would stand, hence the second
// comparison.
const catalog_entry* find(const char* msgid) {
  if (the_language == language::en) return nullptr;
  const catalog& c = kHungarianCatalog;
  const catalog_entry* end = c.entries + c.size;
  const catalog_entry* at = std::lower_bound(
      c.entries, end, msgid, [](const catalog_entry& e, const char* id) {
        return std::strcmp(e.msgid, id) < 0;
      });
  return at != end && std::strcmp(at->msgid, msgid) == 0 ? at : nullptr;
}

}  // namespace

const char* language_code(language l) {
  return l == language::hu ? "hu" : "en";
}

void set_language(language l) { the_language = l; }

language current_language() { return the_language; }

const char* tr(const char* msgid) {
  const catalog_entry* e = find(msgid);
  // An empty form counts as untranslated. The caller then gets its own pointer back.
  return e != nullptr && e->forms[0][0] != '\0' ? e->forms[0] : msgid;
}

// Entries are looked up by the singular text alone; one without a second form falls back to
// English.
const char* tr_n(const char* one, const char* many, std::size_t n) {
  const catalog_entry* e = find(one);
  if (e == nullptr || e->forms[1] == nullptr) return n == 1 ? one : many;
  // Hungarian's rule, the only one a catalog has so far: (n != 1).
  const char* form = e->forms[n != 1 ? 1 : 0];
  return form[0] != '\0' ? form : (n == 1 ? one : many);
}

// %s takes the next argument, %N$s the Nth from 1 without moving that position, and %% gives one
// percent sign. "%2$s of %1$s" with "a" and "b" gives "b of a". Inserted arguments are not scanned
// again.
std::string format_message(std::string_view pattern,
                           std::initializer_list<std::string_view> args) {
  const std::string_view* list = args.begin();
  std::string out;
  out.reserve(pattern.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (pattern[i + 1] == 's' && next < args.size()) {
      out += list[next++];
      ++i;
      continue;
    }
    // %N$s
    std::size_t j = i + 1, n = 0;
    // Stopping once n exceeds the argument count keeps a long run of digits from overflowing it.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' &&
           n <= args.size())
      n = n * 10 + static_cast<std::size_t>(pattern[j++] - '0');
    if (j + 1 < pattern.size() && j > i + 1 && pattern[j] == '$' &&
        pattern[j + 1] == 's' && n >= 1 && n <= args.size()) {
      out += list[n - 1];
      i = j + 1;
      continue;
    }
    // Not a usable placeholder: the sign is kept and the rest follows as ordinary text, so "%3$s"
    // with two arguments stays unchanged.
    out += '%';
  }
  return out;
}

}  // namespace pc
