/*
 * Table-driven checks of how a language is chosen. One test gives locale tags to language_of_tag,
 * the other gives choose_language an option, environment variables and a system language. Each row
 * of the second hands over its own variables through a callback, and English is expected when no
 * source names a known language.
 */
#include "tool/text/language.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace pc {
namespace {

// The part before the first _, -, . or @ must match a code exactly: hu_HU.UTF-8 gives hu, but hun
// gives nullopt, as do de_DE and the empty tag.
TEST(LanguageOfTag, ReadsTheLanguageBeforeTerritoryCodeSetAndModifier) {
  const std::map<std::string, std::optional<language>> rows = {
      {"hu", language::hu},          {"hu_HU", language::hu},
      {"hu_HU.UTF-8", language::hu}, {"hu-HU", language::hu},
      {"hu@euro", language::hu},     {"en", language::en},
      {"en_GB.UTF-8", language::en}, {"C", std::nullopt},
      {"POSIX", std::nullopt},       {"C.UTF-8", std::nullopt},
      {"de_DE", std::nullopt},       {"", std::nullopt},
      {"hun", std::nullopt},
  };
  for (const auto& [tag, expected] : rows)
    EXPECT_EQ(language_of_tag(tag), expected) << tag;
}

TEST(ChooseLanguage, OptionThenLanguageListThenLocaleThenSystem) {
  using vars = std::map<std::string, std::string>;
  const std::optional<language> none;
  // An empty LANG counts as unset, so the system's hu wins, while LANG=C is set and gives en. In
  // LANGUAGE, de:fr:hu skips to hu, but de alone ends in English without trying LANG.
  struct row {
    std::optional<language> option;
    vars env;
    std::optional<language> system;
    language expected;
  } rows[] = {
      {none, {}, none, language::en},
      {none, {}, language::hu, language::hu},  // Hungarian Windows
      {none, {{"LANG", "hu_HU.UTF-8"}}, none, language::hu},
      {none, {{"LANG", "hu"}}, none, language::hu},
      {none, {{"LANG", "de_DE.UTF-8"}}, none, language::en},
      // A variable that is set decides over the system's language.
      {none, {{"LANG", "C"}}, language::hu, language::en},
      {none, {{"LANG", ""}}, language::hu, language::hu},
      {none, {{"LC_MESSAGES", "hu_HU"}, {"LANG", "en_US"}}, none, language::hu},
      {none, {{"LC_ALL", "C"}, {"LC_MESSAGES", "hu_HU"}}, none, language::en},
      {none, {{"LANGUAGE", "hu"}, {"LC_ALL", "C"}}, none, language::hu},
      {none, {{"LANGUAGE", "de:fr:hu"}}, none, language::hu},
      {none, {{"LANGUAGE", "de:en:hu"}}, none, language::en},
      {none, {{"LANGUAGE", "de"}, {"LANG", "hu_HU"}}, none, language::en},
      {none, {{"LANGUAGE", ":hu"}}, none, language::hu},
      {language::en, {{"LANGUAGE", "hu"}}, language::hu, language::en},
      {language::hu, {{"LC_ALL", "en_US"}}, none, language::hu},
  };
  for (const row& r : rows) {
    // Null marks an absent variable, distinct from an empty one. The pointer refers into r.env,
    // which outlives the call.
    const environment env = [&](const char* name) -> const char* {
      const auto it = r.env.find(name);
      return it == r.env.end() ? nullptr : it->second.c_str();
    };
    std::string shown;
    for (const auto& [name, value] : r.env) shown += name + "=" + value + " ";
    EXPECT_EQ(choose_language(r.option, env, r.system), r.expected) << shown;
  }
}

}  // namespace
}  // namespace pc
