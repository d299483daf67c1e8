// preservation_check INPUT OUTPUT: echoes INPUT into OUTPUT and appends the
// verdict on whether its decomposition preserves its dependencies.
//
// Exit status: 0 when the run completes (whatever the verdict), 1 when a file
// cannot be opened, read or written or both paths name one file, 2 on a
// wrong command line. Failures print one line on stderr.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "preservation/preservation.h"
#include "tool/cli/arguments.h"
#include "tool/cli/console.h"
#include "tool/cli/diagnostics.h"
#include "tool/input/input_file.h"
#include "tool/input/verdict.h"
#include "tool/text/language.h"
#include "tool/text/messages.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kProgram[] = "preservation_check";

const char* usage() {
  return pc::tr("usage: preservation_check INPUT OUTPUT\n");
}

const char* help() {
  return pc::tr(
      "Echoes INPUT into OUTPUT and appends whether the decomposition it "
      "lists\n"
      "preserves its dependencies.\n"
      "--version prints the version.\n");
}

// pattern: a translated text of the path (%1$s) and the reason (%2$s).
int fail(const char* pattern, const fs::path& path, int error) {
  pc::print_file_error(kProgram, pattern, path, error);
  return kExitFailure;
}

// An output file opened, and so emptied, only when its first byte is
// written: a run that fails before it has a line to echo (an input whose
// first line cannot be read, out of memory reading it) leaves an existing
// file as it was and creates no new one.
class deferred_file : public std::streambuf {
 public:
  explicit deferred_file(fs::path path) : path_(std::move(path)) {}
  // Opens the file unless it is open; false when that fails, error() then
  // holding errno.
  bool open() {
    if (file_.is_open()) return true;
    if (failed_) return false;
    errno = 0;
    if (file_.open(path_, std::ios::binary | std::ios::out | std::ios::trunc))
      return true;
    failed_ = true;
    error_ = errno;
    return false;
  }
  bool open_failed() const { return failed_; }
  int error() const { return error_; }
  // Closes the file; false when writing what was left failed.
  bool close() { return !file_.is_open() || file_.close() != nullptr; }

 protected:
  int_type overflow(int_type c) override {
    if (!open()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    return file_.sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return open() ? file_.sputn(s, n) : 0;
  }
  int sync() override {
    return file_.is_open() ? file_.pubsync() : (failed_ ? -1 : 0);
  }

 private:
  fs::path path_;
  std::filebuf file_;
  bool failed_ = false;
  int error_ = 0;
};

// Whether both paths name one existing regular file, however spelled.
bool same_regular_file(const fs::path& input, const fs::path& output) {
  std::error_code ec;
  return fs::is_regular_file(input, ec) && fs::equivalent(input, output, ec);
}

// Runs the tool; model receives the input and is owned by the caller (see
// main).
int run(const std::vector<fs::path>& args, pc::input_model& model) {
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help"))
    return pc::print_output(kProgram, std::string(usage()) + help())
               ? kExitSuccess
               : kExitFailure;
  if (args.size() == 1 && args[0] == "--version")
    return pc::print_version(kProgram) ? kExitSuccess : kExitFailure;
  if (args.size() < 2) {
    std::cerr << usage();
    return kExitUsage;
  }
  const fs::path& input_path = args[0];
  const fs::path& output_path = args[1];

  // The input is opened, and its first byte read, before the output exists:
  // a missing or unreadable input (a directory, say) leaves an existing
  // output untouched and creates no new one.
  errno = 0;
  std::ifstream input(input_path, std::ios::binary);
  if (!input)
    return fail(pc::tr("cannot open input '%1$s': %2$s"), input_path, errno);
  errno = 0;
  input.peek();
  if (input.bad())
    return fail(pc::tr("cannot read input '%1$s': %2$s"), input_path, errno);

  if (same_regular_file(input_path, output_path)) {
    pc::print_error(kProgram,
                    pc::format_message(
                        pc::tr("input '%1$s' and output '%2$s' are the same "
                               "file"),
                        {pc::display(input_path), pc::display(output_path)}));
    return kExitFailure;
  }

  deferred_file file(output_path);
  std::ostream output(&file);
  const auto output_failed = [&] {
    return file.open_failed() ? fail(pc::tr("cannot open output '%1$s': %2$s"),
                                     output_path, file.error())
                              : fail(pc::tr("cannot write output '%1$s': %2$s"),
                                     output_path, errno);
  };

  // Past the core's limits, or out of memory, the output keeps the echo
  // written so far and gets no verdict, as after a read error.
  bool preserving = false;
  try {
    errno = 0;
    model = pc::read_input(input, output);
    if (input.bad()) {
      // A line that outgrows memory fails the read with ENOMEM (the
      // stream catches the allocation's failure).
      if (errno == ENOMEM) {
        pc::print_out_of_memory(kProgram, input_path);
        return kExitFailure;
      }
      return fail(pc::tr("cannot read input '%1$s': %2$s"), input_path, errno);
    }
    if (!output) return output_failed();
    preserving =
        pc::is_dependency_preserving(model.components, model.dependencies);
  } catch (const pc::input_too_large& e) {
    pc::print_too_large(kProgram, input_path, e.items());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    pc::print_out_of_memory(kProgram, input_path);
    return kExitFailure;
  }
  pc::write_verdict(output, preserving);
  if (!output) return output_failed();
  errno = 0;
  if (!file.close())
    return fail(pc::tr("cannot write output '%1$s': %2$s"), output_path, errno);
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Messages follow the user's language; the output file is the same in
  // every language.
  pc::set_language(pc::process_language(std::nullopt));
  pc::use_console_text();
  pc::input_model model;
  const int status = run(pc::command_line_arguments(argc, argv), model);
  // std::exit does not destroy main's locals: freeing a model of millions of
  // small nodes one by one costs a good part of the whole run, and the
  // process ends here anyway. The output stream is closed by now.
  std::exit(status);
}
