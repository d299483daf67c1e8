#include "tool/text/language.h"

#include <clocale>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace pc {

std::optional<language> language_of_tag(std::string_view tag) {
  // The language is the part before a territory, a code set or a modifier.
  const std::string_view code = tag.substr(0, tag.find_first_of("_-.@"));
  if (code == "hu") return language::hu;
  if (code == "en") return language::en;
  return std::nullopt;
}

language choose_language(std::optional<language> option, const environment& env,
                         std::optional<language> system) {
  if (option) return *option;
  auto value = [&](const char* name) -> std::string_view {
    const char* v = env(name);
    return v == nullptr ? std::string_view() : std::string_view(v);
  };
  std::string_view list = value("LANGUAGE");
  if (!list.empty()) {
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      if (std::optional<language> l = language_of_tag(list.substr(0, colon)))
        return *l;
      list = colon == std::string_view::npos ? std::string_view()
                                             : list.substr(colon + 1);
    }
    return language::en;
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view v = value(name);
    if (!v.empty()) return language_of_tag(v).value_or(language::en);
  }
  return system.value_or(language::en);
}

std::optional<language> system_language() {
#ifdef _WIN32
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_HUNGARIAN)
    return language::hu;
  return language::en;
#else
  return std::nullopt;
#endif
}

language process_language(std::optional<language> option) {
  const language l = choose_language(
      option, [](const char* name) { return std::getenv(name); },
      system_language());
#ifdef LC_MESSAGES
  // Only the messages category: numbers and the streams stay the C
  // locale's, so no report or output byte depends on it.
  if (l == language::hu) std::setlocale(LC_MESSAGES, "");
#endif
  return l;
}

}  // namespace pc
