// The command line as the explainer and the grader read it: inputs,
// options, and the language of --lang.
#ifndef PRESERVATION_TOOL_CLI_COMMAND_OPTIONS_H_
#define PRESERVATION_TOOL_CLI_COMMAND_OPTIONS_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tool/input/input_file.h"

namespace pc {

// One argument as the command line means it.
struct argument {
  enum class kind { input, option, lang } what = kind::input;
  std::string text;            // the option, or the value of --lang
  std::filesystem::path path;  // an input
  bool missing_value = false;  // --lang as the last argument
};

// Splits args into inputs, options and --lang values (--lang=X or
// --lang X); after "--" every argument is an input, so that a file whose
// name starts with a hyphen can be named.
std::vector<argument> split_arguments(
    const std::vector<std::filesystem::path>& args);

// Sets the language of every text from the last --lang among args, else
// from the environment. Returns what is wrong when a --lang names no
// language the tool has or has no value (in the language set).
std::optional<std::string> set_language_from(const std::vector<argument>& args);

// Reads --reading=exact|forgiving and --notation=names|letters into how.
// Returns whether text is one of them; error says what is wrong with its
// value, if anything.
bool take_reading_option(const std::string& text, reading& how,
                         std::optional<std::string>& error);

// What is wrong with how once every option is read: the letters notation
// is a forgiving reading's.
std::optional<std::string> reading_error(const reading& how);

// The items of an option's comma-separated value, empty ones included:
// "a,,b" is {"a", "", "b"}, "" is {""}.
std::vector<std::string> comma_list(const std::string& value);

}  // namespace pc

#endif  // PRESERVATION_TOOL_CLI_COMMAND_OPTIONS_H_
