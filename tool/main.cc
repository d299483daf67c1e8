// preservation_check INPUT OUTPUT: echoes INPUT into OUTPUT and appends the
// verdict on whether its decomposition preserves its dependencies.
//
// Exit status: 0 when the run completes (whatever the verdict), 1 when a file
// cannot be opened, read or written or both paths name one file, 2 on a
// wrong command line. Failures print one line on stderr.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "core/preservation.h"
#include "tool/read_input.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // GetCommandLineW, LocalFree

// shellapi.h needs the types of windows.h.
#include <shellapi.h>  // CommandLineToArgvW
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] = "usage: preservation_check INPUT OUTPUT\n";

std::string display(const fs::path& path) {
#ifdef _WIN32
  return path.u8string();  // C++17: UTF-8 bytes in a std::string
#else
  return path.string();
#endif
}

// Prints "preservation_check: WHAT 'PATH': REASON" and returns the status.
int fail(const char* what, const fs::path& path, int error) {
  if (error == 0) error = EIO;  // the stream failed without a system error
  std::cerr << "preservation_check: " << what << " '" << display(path)
            << "': " << std::strerror(error) << '\n';
  return kExitFailure;
}

// Whether both paths name one existing regular file, however spelled.
bool same_regular_file(const fs::path& input, const fs::path& output) {
  std::error_code ec;
  return fs::is_regular_file(input, ec) && fs::equivalent(input, output, ec);
}

// Runs the tool; model receives the input and is owned by the caller (see
// main).
int run(const std::vector<fs::path>& args, pc::input_model& model) {
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::cout << kUsage
              << "Echoes INPUT into OUTPUT and appends whether the "
                 "decomposition it lists preserves its dependencies.\n";
    return kExitSuccess;
  }
  if (args.size() < 2) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  const fs::path& input_path = args[0];
  const fs::path& output_path = args[1];

  // The input is opened, and its first byte read, before the output exists:
  // a missing or unreadable input (a directory, say) leaves an existing
  // output untouched and creates no new one.
  errno = 0;
  std::ifstream input(input_path, std::ios::binary);
  if (!input) return fail("cannot open input", input_path, errno);
  errno = 0;
  input.peek();
  if (input.bad()) return fail("cannot read input", input_path, errno);

  if (same_regular_file(input_path, output_path)) {
    std::cerr << "preservation_check: input '" << display(input_path)
              << "' and output '" << display(output_path)
              << "' are the same file\n";
    return kExitFailure;
  }

  errno = 0;
  std::ofstream output(output_path, std::ios::binary | std::ios::trunc);
  if (!output) return fail("cannot open output", output_path, errno);

  errno = 0;
  model = pc::read_input(input, output);
  if (input.bad()) return fail("cannot read input", input_path, errno);
  if (!output) return fail("cannot write output", output_path, errno);

  pc::write_verdict(output, pc::is_dependency_preserving(model.components,
                                                         model.dependencies));
  errno = 0;
  output.close();
  if (!output) return fail("cannot write output", output_path, errno);
  return kExitSuccess;
}

#ifdef _WIN32
// Takes the wide command line, which keeps every file name intact whatever
// the console's code page. Wildcards are not expanded: an expanded *.txt
// could make an existing file the output.
std::vector<fs::path> arguments(int, char**) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<fs::path> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);
  return args;
}
#else
std::vector<fs::path> arguments(int argc, char** argv) {
  return std::vector<fs::path>(argv + 1, argv + argc);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  pc::input_model model;
  const int status = run(arguments(argc, argv), model);
  // std::exit does not destroy main's locals: freeing a model of millions of
  // small nodes one by one costs a good part of the whole run, and the
  // process ends here anyway. The output stream is closed by now.
  std::exit(status);
}
