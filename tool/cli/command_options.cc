/*
 * Sorts raw arguments into tagged ones first, and interprets them afterwards. split_arguments
 * reports no error itself: a --lang without a value is only flagged, and set_language_from turns
 * the flag into a message. Errors are worded through tr, so the language has to be set before the
 * reading options are handled. Those options may come in either order, so reading_error can judge
 * their combination only after the last one.
 */
#include "tool/cli/command_options.h"

#include "tool/cli/diagnostics.h"
#include "tool/text/language.h"
#include "tool/text/messages.h"

namespace pc {

namespace {
constexpr char kLangOption[] = "--lang=";
}  // namespace

std::vector<argument> split_arguments(
    const std::vector<std::filesystem::path>& args) {
  std::vector<argument> out;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string text = display(args[i]);
    argument a;
    // The size test makes an empty argument an input and guards text[0].
    if (options_end || text == "-" || text.size() < 2 || text[0] != '-') {
      a.path = args[i];
    } else if (text == "--") {
      options_end = true;
      continue;
    } else if (text.rfind(kLangOption, 0) == 0) {
      a.what = argument::kind::lang;
      // sizeof counts the terminating null, so 8 - 1 = 7 characters are cut: "--lang=hu" leaves
      // "hu".
      a.text = text.substr(sizeof kLangOption - 1);
    } else if (text == "--lang") {
      a.what = argument::kind::lang;
      // The next argument is the value whatever it looks like, even "--", and ++i keeps the loop
      // from reading it again.
      if (i + 1 < args.size())
        a.text = display(args[++i]);
      else
        a.missing_value = true;
    } else {
      a.what = argument::kind::option;
      a.text = text;
    }
    out.push_back(std::move(a));
  }
  return out;
}

std::optional<std::string> set_language_from(
    const std::vector<argument>& args) {
  std::optional<language> option;
  std::optional<std::string> wrong;
  bool missing = false;
  for (const argument& arg : args) {
    if (arg.what != argument::kind::lang) continue;
    if (arg.missing_value)
      missing = true;
    else if (arg.text == "hu" || arg.text == "en")
      option = language_of_tag(arg.text);
    else
      wrong = arg.text;
  }
  // Set before the messages below are built. A wrong value does not undo a good one: "--lang=hu
  // --lang=xx" complains about xx in the language of hu.
  set_language(process_language(option));
  if (wrong)
    return format_message(tr("unknown language '%s': --lang takes hu or en"),
                          {*wrong});
  if (missing) return std::string(tr("--lang needs a language: hu or en"));
  return std::nullopt;
}

bool take_reading_option(const std::string& text, reading& how,
                         std::optional<std::string>& error) {
  constexpr std::string_view kReading = "--reading=";
  constexpr std::string_view kNotation = "--notation=";
  const std::string_view option(text);
  if (option == "--mvd") {
    how.multivalued = true;
    return true;
  }
  if (option.substr(0, kReading.size()) == kReading) {
    const std::string_view value = option.substr(kReading.size());
    if (value == "exact" || value == "forgiving")
      how.forgiving = value == "forgiving";
    else
      error = format_message(
          tr("unknown reading '%s': --reading takes exact or forgiving"),
          {std::string(value)});
    // True even for a bad value, which leaves how unchanged, so the caller must also look at
    // error.
    return true;
  }
  if (option.substr(0, kNotation.size()) == kNotation) {
    const std::string_view value = option.substr(kNotation.size());
    if (value == "names" || value == "letters")
      how.letters = value == "letters";
    else
      error = format_message(
          tr("unknown notation '%s': --notation takes names or letters"),
          {std::string(value)});
    return true;
  }
  return false;
}

std::optional<std::string> reading_error(const reading& how) {
  if (how.letters && !how.forgiving)
    return std::string(
        tr("--notation=letters is a forgiving reading's: it needs "
           "--reading=forgiving"));
  return std::nullopt;
}

std::vector<std::string> comma_list(const std::string& value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // With <=, "a," gives a last empty item: start becomes 2, equal to the size, for one more pass.
  while (start <= value.size()) {
    std::size_t end = value.find(',', start);
    if (end == std::string::npos) end = value.size();
    out.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace pc
