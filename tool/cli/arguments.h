// The command line as file paths.
#ifndef PRESERVATION_TOOL_CLI_ARGUMENTS_H_
#define PRESERVATION_TOOL_CLI_ARGUMENTS_H_

#include <filesystem>
#include <vector>

namespace pc {

// Returns the arguments after the program name. On Windows they come from
// the wide command line, which keeps every file name intact whatever the
// console's code page, and wildcards are not expanded: an expanded *.txt
// could make an existing file the output.
std::vector<std::filesystem::path> command_line_arguments(int argc,
                                                          char** argv);

}  // namespace pc

#endif  // PRESERVATION_TOOL_CLI_ARGUMENTS_H_
