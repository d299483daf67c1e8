// What the executables print when something goes wrong: one line on stderr,
// prefixed with the program's name.
#ifndef PRESERVATION_TOOL_DIAGNOSTICS_H_
#define PRESERVATION_TOOL_DIAGNOSTICS_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace pc {

// Returns path as the user typed it, in UTF-8 on Windows.
std::string display(const std::filesystem::path& path);

// Writes text on stdout and flushes it. Returns whether that succeeded;
// when not, writes "PROGRAM: cannot write to 'standard output': REASON" on
// stderr, as for any failed write.
bool print_output(std::string_view program, std::string_view text);

// Writes "PROGRAM VERSION" and a line end by print_output.
bool print_version(std::string_view program);

// Writes "PROGRAM: MESSAGE" and a line end on stderr.
void print_error(std::string_view program, std::string_view message);

// Writes "PROGRAM: WHAT 'PATH': REASON" on stderr, REASON being the
// system's text for error (errno), or for EIO when error is 0, as when a
// stream failed without a system error.
void print_file_error(std::string_view program, std::string_view what,
                      const std::filesystem::path& path, int error);

}  // namespace pc

#endif  // PRESERVATION_TOOL_DIAGNOSTICS_H_
