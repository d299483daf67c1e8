// What the executables print when something goes wrong: one line on stderr,
// prefixed with the program's name, in the run's language
// (tool/text/messages.h).
#ifndef PRESERVATION_TOOL_CLI_DIAGNOSTICS_H_
#define PRESERVATION_TOOL_CLI_DIAGNOSTICS_H_

#include <filesystem>
#include <string>
#include <string_view>

#include "preservation/relation.h"

namespace pc {

// Returns path as the user typed it, in UTF-8 on Windows.
std::string display(const std::filesystem::path& path);

// Writes text on stdout and flushes it (with text "", flushes what was
// written before). Returns whether that succeeded; when not, writes "PROGRAM:
// cannot write to 'standard output': REASON" on stderr, as for any failed
// write.
bool print_output(std::string_view program, std::string_view text);

// Writes "PROGRAM VERSION" and a line end by print_output.
bool print_version(std::string_view program);

// Writes "PROGRAM: MESSAGE" and a line end on stderr.
void print_error(std::string_view program, std::string_view message);

// Writes "PROGRAM: input 'PATH' is too large: more than N distinct names"
// (or dependencies, or components, as `items` says) on stderr, in the
// run's language.
void print_too_large(std::string_view program,
                     const std::filesystem::path& path, counted_items items);
// The same message, without the program's name.
std::string too_large_text(const std::filesystem::path& path,
                           counted_items items);

// What a run was doing with its input.
enum class run_stage { reading, checking, reporting };

// Writes "PROGRAM: out of memory reading 'PATH'" on stderr, or with the
// stage, "checking 'PATH'" or "writing the report on 'PATH'".
void print_out_of_memory(std::string_view program,
                         const std::filesystem::path& path,
                         run_stage stage = run_stage::reading);
// The same message, without the program's name.
std::string out_of_memory_text(const std::filesystem::path& path,
                               run_stage stage = run_stage::reading);

// Writes "PROGRAM: " and pattern on stderr, pattern's %1$s being PATH and
// %2$s REASON, the system's text for error (errno), or for EIO when error is
// 0, as when a stream failed without a system error. pattern is a
// translated text such as tr("cannot open input '%1$s': %2$s").
void print_file_error(std::string_view program, const char* pattern,
                      const std::filesystem::path& path, int error);
// The message print_file_error writes, without the program's name.
std::string file_error_text(const char* pattern,
                            const std::filesystem::path& path, int error);

}  // namespace pc

#endif  // PRESERVATION_TOOL_CLI_DIAGNOSTICS_H_
