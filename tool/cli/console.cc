#include "tool/cli/console.h"

#ifdef _WIN32
#include <windows.h>

#include <iostream>
#include <streambuf>
#include <string>
#else
#include <unistd.h>
#endif

namespace pc {

#ifdef _WIN32
namespace {

// Collects UTF-8 bytes and writes them, converted to UTF-16, on a console;
// a sequence cut at the end of a write waits for its other bytes.
class console_buffer final : public std::streambuf {
 public:
  explicit console_buffer(HANDLE console) : console_(console) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return sync() == 0 ? 0 : traits_type::eof();
    pending_ += static_cast<char>(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.size() >= kChunk && !write_complete()) return 0;
    return n;
  }
  int sync() override { return write_complete() ? 0 : -1; }

 private:
  static constexpr std::size_t kChunk = 1 << 14;

  // Writes the pending bytes up to the last whole UTF-8 sequence.
  bool write_complete() {
    std::size_t end = pending_.size();
    // Back over a sequence that lacks its last bytes: at most three.
    for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
      const auto byte =
          static_cast<unsigned char>(pending_[pending_.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
      const std::size_t length = byte >= 0xF0   ? 4
                                 : byte >= 0xE0 ? 3
                                 : byte >= 0xC0 ? 2
                                                : 1;
      if (length > back) end = pending_.size() - back;
      break;
    }
    if (end == 0) return true;
    const int wide_size = MultiByteToWideChar(
        CP_UTF8, 0, pending_.data(), static_cast<int>(end), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end),
                        wide.data(), wide_size);
    pending_.erase(0, end);
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      if (!WriteConsoleW(console_, wide.data() + at,
                         static_cast<DWORD>(wide.size() - at), &written,
                         nullptr) ||
          written == 0)
        return false;
      at += written;
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

// Points stream at a console_buffer when handle is a console.
void attach(std::ostream& stream, DWORD handle) {
  HANDLE h = GetStdHandle(handle);
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || h == nullptr || !GetConsoleMode(h, &mode))
    return;
  // Never freed: the stream writes through it until the process exits.
  stream.rdbuf(new console_buffer(h));
}

}  // namespace

void use_console_text() {
  attach(std::cout, STD_OUTPUT_HANDLE);
  attach(std::cerr, STD_ERROR_HANDLE);
}

bool stderr_is_terminal() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
}
#else
void use_console_text() {}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) != 0; }
#endif

}  // namespace pc
