/*
 * Gives the program its arguments as paths, from the wide command line on Windows and from argv
 * elsewhere.
 */
#include "tool/cli/arguments.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // GetCommandLineW, LocalFree

// shellapi.h needs the types of windows.h.
#include <shellapi.h>  // CommandLineToArgvW
#endif

namespace pc {

#ifdef _WIN32
std::vector<std::filesystem::path> command_line_arguments(int, char**) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::filesystem::path> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // The strings share one block with the pointer array, so it is freed only after the loop.
  LocalFree(argv);
  return args;
}
#else
std::vector<std::filesystem::path> command_line_arguments(int argc,
                                                          char** argv) {
  // Needs argc to be at least 1.
  return std::vector<std::filesystem::path>(argv + 1, argv + argc);
}
#endif

}  // namespace pc
