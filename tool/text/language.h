// Which language a run's texts are in, chosen as each platform's users
// expect.
#ifndef PRESERVATION_TOOL_TEXT_LANGUAGE_H_
#define PRESERVATION_TOOL_TEXT_LANGUAGE_H_

#include <functional>
#include <optional>
#include <string_view>

#include "tool/text/messages.h"

namespace pc {

// Returns the language a locale name or language tag names: hu for "hu",
// "hu_HU", "hu_HU.UTF-8", "hu-HU", "hu@euro"; en for "en" and its kin;
// nothing for any other ("C", "POSIX", "de_DE", "").
std::optional<language> language_of_tag(std::string_view tag);

// Looks an environment variable up: its value, or null when it is unset.
using environment = std::function<const char*(const char*)>;

// Returns the language of a run. In order, the first that is given decides:
//   1. option, the value of --lang ("hu" or "en");
//   2. LANGUAGE, a colon-separated list: its first entry in hu or en, or
//      English when it has none;
//   3. LC_ALL, then LC_MESSAGES, then LANG: the first that is set and not
//      empty, hu selecting Hungarian and anything else English;
//   4. system, the user's interface language where the platform has one
//      (Windows);
//   5. English.
language choose_language(std::optional<language> option, const environment& env,
                         std::optional<language> system);

// Returns the user's interface language on Windows (Hungarian when
// Windows's is); nothing elsewhere.
std::optional<language> system_language();

// Returns choose_language(option, the process's environment,
// system_language()). In Hungarian, also lets the C library's own texts
// (the system's reason in an error message) follow the environment's
// locale, where that locale is installed; in English they stay the C
// locale's.
language process_language(std::optional<language> option);

}  // namespace pc

#endif  // PRESERVATION_TOOL_TEXT_LANGUAGE_H_
