#include "tool/cli/diagnostics.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <string>

#include "preservation/relation.h"
#include "tool/text/messages.h"

#if defined(__GLIBC__)
#include <locale.h>
#endif

namespace pc {
namespace {

// The system's reason for error, in UTF-8 as every message is. The
// process sets only its messages' locale (for the C library's reasons to
// follow the language), and the C library converts a reason to the
// character set of LC_CTYPE, which stays "C" so that no byte the tools
// read or write depends on the locale: that would turn "fájl" into
// "f?jl". The reason is therefore taken under a locale of its own, the
// messages' category as the process has it and UTF-8 text.
std::string system_reason(int error) {
#if defined(__GLIBC__)
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages != nullptr && std::strcmp(messages, "C") != 0) {
    locale_t base = newlocale(LC_MESSAGES_MASK, messages, locale_t{});
    locale_t utf8 =
        base == locale_t{} ? base : newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
    if (utf8 != locale_t{}) {
      std::string reason = strerror_l(error, utf8);
      freelocale(utf8);
      return reason;
    }
    if (base != locale_t{}) freelocale(base);
  }
#endif
  return std::strerror(error);
}

}  // namespace

std::string display(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.u8string();  // C++17: UTF-8 bytes in a std::string
#else
  return path.string();
#endif
}

bool print_output(std::string_view program, std::string_view text) {
  errno = 0;
  if (std::cout << text << std::flush) return true;
  print_file_error(program, tr("cannot write to '%1$s': %2$s"),
                   tr("standard output"), errno);
  return false;
}

bool print_version(std::string_view program) {
  return print_output(program, std::string(program) + " " + PC_VERSION + "\n");
}

void print_error(std::string_view program, std::string_view message) {
  std::cerr << program << ": " << message << '\n' << std::flush;
}

std::string too_large_text(const std::filesystem::path& path,
                           counted_items items) {
  const char* pattern =
      tr("input '%1$s' is too large: more than %2$s components");
  if (items == counted_items::names)
    pattern = tr("input '%1$s' is too large: more than %2$s distinct names");
  else if (items == counted_items::dependencies)
    pattern = tr("input '%1$s' is too large: more than %2$s dependencies");
  return format_message(pattern, {display(path), std::to_string(kMaxItems)});
}

void print_too_large(std::string_view program,
                     const std::filesystem::path& path, counted_items items) {
  print_error(program, too_large_text(path, items));
}

std::string out_of_memory_text(const std::filesystem::path& path,
                               run_stage stage) {
  const char* pattern = tr("out of memory reading '%s'");
  if (stage == run_stage::checking) pattern = tr("out of memory checking '%s'");
  if (stage == run_stage::reporting)
    pattern = tr("out of memory writing the report on '%s'");
  return format_message(pattern, {display(path)});
}

void print_out_of_memory(std::string_view program,
                         const std::filesystem::path& path, run_stage stage) {
  print_error(program, out_of_memory_text(path, stage));
}

std::string file_error_text(const char* pattern,
                            const std::filesystem::path& path, int error) {
  if (error == 0) error = EIO;
  return format_message(pattern, {display(path), system_reason(error)});
}

void print_file_error(std::string_view program, const char* pattern,
                      const std::filesystem::path& path, int error) {
  print_error(program, file_error_text(pattern, path, error));
}

}  // namespace pc
