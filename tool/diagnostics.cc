/*
 * Writes the program's output on stdout and its errors on stderr. The specific error printers
 * compose their text and hand it to print_error, which adds the program's name; print_output
 * reports its own failure through print_file_error.
 */
#include "tool/diagnostics.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

namespace pc {

std::string display(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.u8string();  // C++17: UTF-8 bytes in a std::string
#else
  return path.string();
#endif
}

bool print_output(std::string_view program, std::string_view text) {
  // Cleared so that an older error is not given as the reason. If the stream fails without setting
  // errno, the 0 becomes EIO in print_file_error.
  errno = 0;
  // The flush is part of the test, since a buffered write may fail only then.
  if (std::cout << text << std::flush) return true;
  print_file_error(program, "cannot write to", "standard output", errno);
  return false;
}

bool print_version(std::string_view program) {
  return print_output(program, std::string(program) + " " + PC_VERSION + "\n");
}

void print_error(std::string_view program, std::string_view message) {
  std::cerr << program << ": " << message << '\n' << std::flush;
}

void print_too_large(std::string_view program,
                     const std::filesystem::path& path, std::string_view what) {
  print_error(program, "input '" + display(path) +
                           "' is too large: " + std::string(what));
}

void print_out_of_memory(std::string_view program,
                         const std::filesystem::path& path) {
  print_error(program, "out of memory reading '" + display(path) + "'");
}

void print_file_error(std::string_view program, std::string_view what,
                      const std::filesystem::path& path, int error) {
  if (error == 0) error = EIO;
  print_error(program, std::string(what) + " '" + display(path) +
                           "': " + std::strerror(error));
}

}  // namespace pc
