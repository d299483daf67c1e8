// preservation_discover [--json] [--no-header] [--delimiter=C]
// [--null-unequal] [--max-lhs=K] [--rename] [--lang=hu|en] DATA: reads
// the CSV table DATA ("-": standard input) and writes every minimal
// functional dependency that holds in it, as an input file of this tool
// (one component of every column, then the dependencies), or as JSON with
// the keys of the data. With --check INPUT DATA: whether each dependency of
// the input file INPUT holds in the table's rows, and its join on them.
//
// Exit status: 0 written (with --check: every dependency holds and the
// join is lossless on the rows), 1 with --check otherwise, 2 trouble
// (usage, a file that cannot be read or is not a table, a column name an
// input file cannot hold, a failed write), with one line on stderr.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tool/cli/arguments.h"
#include "tool/cli/command_options.h"
#include "tool/cli/console.h"
#include "tool/cli/diagnostics.h"
#include "tool/data/csv_table.h"
#include "tool/data/data_check.h"
#include "tool/data/discovery_report.h"
#include "tool/data/fd_discovery.h"
#include "tool/input/input_file.h"
#include "tool/text/language.h"
#include "tool/text/messages.h"
#include "tool/text/name_text.h"

namespace {

namespace fs = std::filesystem;

// Searching ends with kExitSuccess or kExitTrouble; kExitFails comes from check alone, so a script
// can tell a dependency that fails from a run that did.
constexpr int kExitSuccess = 0;
constexpr int kExitFails = 1;
constexpr int kExitTrouble = 2;
constexpr char kProgram[] = "preservation_discover";

// A function and not a constant, because pc::tr has to be asked after main has set the language.
const char* usage() {
  return pc::tr(
      "usage: preservation_discover [--json] [--no-header] [--delimiter=C] "
      "[--null-unequal] [--max-lhs=K] [--error=E] [--rename] [--progress] "
      "[--lang=hu|en] DATA\n"
      "       preservation_discover --check [--json] [--no-header] "
      "[--delimiter=C] [--null-unequal] [--lang=hu|en] INPUT DATA\n");
}

const char* help() {
  return pc::tr(
      "Reads DATA, a CSV table (- for standard input), and writes every\n"
      "minimal functional dependency X -> A that holds in its rows: no two\n"
      "rows agree on X and differ on A, and no proper part of X does as "
      "much.\n"
      "The output is an input file of preservation_explain: one component\n"
      "of every column, an empty line, and the dependencies, by the column\n"
      "of A, then by the size of X.\n"
      "\n"
      "  --check INPUT   check the input file INPUT against the rows: "
      "whether\n"
      "                  each dependency holds (else two rows, by their "
      "lines,\n"
      "                  that break it) and whether its components' "
      "projections\n"
      "                  join back to these rows alone; status 0 all hold "
      "and\n"
      "                  the join is lossless, 1 not\n"
      "  --json          write the dependencies, the keys of the data (its\n"
      "                  minimal sets of columns on which no two rows "
      "agree)\n"
      "                  and the counts as one JSON object\n"
      "  --no-header     the first row is data; the columns are named A, "
      "B, ...\n"
      "  --delimiter=C   fields are separated by C (one byte; default ,)\n"
      "  --null-unequal  no two empty fields agree, as SQL's NULL\n"
      "  --max-lhs=K     only left sides of at most K columns\n"
      "  --error=E       also approximate dependencies: those that hold "
      "once\n"
      "                  at most the fraction E of the rows is removed, "
      "each\n"
      "                  with its error in JSON (the keys are then not "
      "given)\n"
      "  --rename        name each column that an input file cannot hold "
      "(a\n"
      "                  comma, a line break, a hyphen, a '>', blanks at "
      "its\n"
      "                  ends, no name or one given twice) columnN, N its\n"
      "                  place, and say so on stderr\n"
      "  --progress      say on stderr which level the search is at, a line "
      "a\n"
      "                  level (on a terminal it always does, on one "
      "line)\n"
      "  --lang=hu       write messages in Hungarian (--lang=en: in "
      "English)\n"
      "  --version       print the version\n"
      "\n"
      "Exit status: 0 written (with --check: every dependency holds and "
      "the\n"
      "join is lossless), 1 with --check otherwise, 2 trouble.\n");
}

// What run gathers from the command line and hands on, unchanged, to discover or check.
struct options {
  pc::csv_options csv;
  bool check = false;
  bool json = false;
  bool rename = false;
  // 0 means that --max-lhs was not given. run refuses a typed 0, so the two cannot be confused.
  std::size_t max_lhs = 0;
  pc::row_fraction max_error;
  bool progress = false;
  // In the order given, which matters with --check: inputs[0] is the design and inputs[1] the
  // table.
  std::vector<fs::path> inputs;
};

// Returns the status so that a caller in run can report and leave in one statement.
int usage_error(const std::string& message) {
  pc::print_error(kProgram, message);
  std::cerr << usage();
  return kExitTrouble;
}

// The switch has no default, so a compiler that warns of unhandled enumerators can point out a
// kind added later. Until it gets a case, such a kind would fall through to the message about an
// empty file.
std::string csv_error_text(const pc::csv_error& e, const std::string& file) {
  using kind = pc::csv_error::kind;
  switch (e.what) {
    case kind::ragged:
      return pc::format_message(
          pc::tr("'%1$s' line %2$s: a record of %3$s fields, where the "
                 "first has %4$s"),
          {file, pc::count_text(e.line), pc::count_text(e.fields),
           pc::count_text(e.expected)});
    case kind::unterminated:
      return pc::format_message(
          pc::tr("'%1$s' line %2$s: a quoted field that the file ends "
                 "inside"),
          {file, pc::count_text(e.line)});
    case kind::stray_quote:
      return pc::format_message(
          pc::tr("'%1$s' line %2$s: a quote inside a field that does not "
                 "begin with one, or after its closing quote"),
          {file, pc::count_text(e.line)});
    // Leaves the switch for the return below it, so every path through the function returns a
    // text.
    case kind::no_columns:
      break;
  }
  return pc::format_message(pc::tr("'%s' is empty: it names no column"),
                            {file});
}

// A dropped byte-order mark is said on stderr, as the input files' readers
// note it, since the first column's name would otherwise start with it.
void note_byte_order_mark(const pc::csv_table& table, const std::string& file) {
  // Only a note: the run goes on and its exit status is not changed by it.
  if (table.byte_order_mark_dropped)
    pc::print_error(kProgram,
                    pc::format_message(pc::tr("'%s': the UTF-8 byte-order "
                                              "mark at its start dropped"),
                                       {file}));
}

// Works through gates, each ending in kExitTrouble: the read, the table's form, its width, then
// its column names. Only a table that passes all of them is searched. The result is built in
// memory and written in one go at the end.
int discover(std::istream& in, bool from_stdin, const fs::path& shown,
             const options& o) {
  const std::string name = pc::display(shown);
  // Cleared first, so that the message below cannot give the reason of some earlier, unrelated
  // failure.
  errno = 0;
  const pc::csv_result read = pc::read_csv(in, o.csv);
  // Tested before the table is looked at, since input cut short by a read error can still parse as
  // a well-formed, shorter table. std::cin goes through stdio, so an error there may show only in
  // ferror.
  if (in.bad() || (from_stdin && std::ferror(stdin) != 0)) {
    pc::print_file_error(kProgram, pc::tr("cannot read input '%1$s': %2$s"),
                         shown, errno);
    return kExitTrouble;
  }
  if (!read.table) {
    pc::print_error(kProgram, csv_error_text(read.error, name));
    return kExitTrouble;
  }
  const pc::csv_table& table = *read.table;
  note_byte_order_mark(table, name);
  // Has to come before the search. A table of 64 columns passes and one of 65 is refused.
  if (table.columns.size() > 64) {
    pc::print_error(
        kProgram,
        pc::format_message(
            pc::tr("'%1$s' has %2$s columns: at most 64 can be searched"),
            {name, pc::count_text(table.columns.size())}));
    return kExitTrouble;
  }
  // JSON names the columns as the header does; only an input file needs
  // names it can hold.
  pc::output_names names = pc::names_for_output(table.columns, o.rename);
  // With --json the header's own names step in, so the refusal below is met only when an input
  // file is to be written.
  if (!names.names && o.json) names.names = table.columns;
  // Past this block names.names holds a value, which the dereferences further down rely on. unsafe
  // is an index from 0, hence the + 1 in the message: index 2 is reported as column 3.
  if (!names.names) {
    pc::print_error(
        kProgram,
        pc::format_message(
            pc::tr("'%1$s': column %2$s, '%3$s', cannot be a name in an "
                   "input file (a comma, a line break, a hyphen, a '>', "
                   "blanks at its ends, no name or one given twice); "
                   "--rename names such columns columnN"),
            {name, pc::count_text(names.unsafe + 1),
             pc::name_text(table.columns[names.unsafe])}));
    return kExitTrouble;
  }
  pc::discovery_limits limits;
  limits.max_lhs = o.max_lhs;
  limits.max_error = o.max_error;
  // A line per step of the search with --progress (a column's sets, or a
  // level); on a terminal, one line that each step writes over (with
  // blanks, which every console takes, where an escape sequence would show
  // as text in some).
  const bool terminal = pc::stderr_is_terminal();
  // Lives outside the lambda, which holds it by reference, because each step needs the length of
  // the one before and the clean-up after the search needs the last.
  std::size_t written = 0;  // the bytes of the line on the terminal
  const auto progress = [&](const std::string& text) {
    const std::string line = std::string(kProgram) + ": " + text;
    if (!terminal) {
      std::cerr << line << "\n" << std::flush;
      return;
    }
    // The carriage return goes back to the line's start and the blanks cover what the longer,
    // earlier text leaves over: after 60 bytes, a line of 45 gets 15 blanks. The comparison comes
    // first because the sizes are unsigned, and 45 - 60 would wrap to a huge count.
    std::cerr << "\r" << line
              << std::string(written > line.size() ? written - line.size() : 0,
                             ' ')
              << std::flush;
    written = line.size();
  };
  // Otherwise both callbacks stay as limits was made. They refer to locals of this function, so
  // limits must not be kept beyond this call.
  if (o.progress || terminal) {
    limits.on_level = [&](std::size_t columns, std::size_t sets) {
      progress(pc::format_message(
          pc::tr_n("left sides of %1$s column: %2$s sets to search",
                   "left sides of %1$s columns: %2$s sets to search", columns),
          {pc::count_text(columns), pc::count_text(sets)}));
    };
    // A bar of how much of the lattice of column sets lies before the
    // column's sets (2^column of 2^columns), which the pruning only
    // shortens.
    limits.on_column = [&](std::size_t column, std::size_t columns) {
      constexpr int kWidth = 20;
      // For column index 3 of 5 this is 8 / 32 = 0.25, so 5 of the 20 places are filled and the
      // text says column 4 of 5. Doubles are used because 2^64, reached with 64 columns, does not
      // fit a 64-bit integer.
      const double done = std::ldexp(1.0, static_cast<int>(column)) /
                          std::ldexp(1.0, static_cast<int>(columns));
      // Rounds down, so the first columns of a wide table show an empty bar. It must stay within 0
      // to kWidth, or the count of dots below would turn negative and be cast to a huge size;
      // column not above columns ensures that.
      const int filled = static_cast<int>(done * kWidth);
      progress("[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(kWidth - filled), '.') +
               "] " +
               pc::format_message(
                   pc::tr("sets up to column %1$s of %2$s"),
                   {pc::count_text(column + 1), pc::count_text(columns)}));
    };
  }
  // The callbacks set above run during this call.
  const pc::discovery found = pc::discover_dependencies(table, limits);
  // Wipes the last progress line, so that the notes and the result start on a clean one. With no
  // step shown, written is still 0 and nothing is sent.
  if (terminal && written > 0)
    std::cerr << "\r" << std::string(written, ' ') << "\r" << std::flush;
  // The exit status stays 0 in this case: what was found is still written, and this note on stderr
  // is how the text output's reader learns that it may be partial.
  if (!found.complete)
    pc::print_error(
        kProgram,
        pc::tr("note: the search stopped past its memory budget: the "
               "dependencies found hold and are minimal, but some may be "
               "missing; --max-lhs bounds it"));
  // The last argument of table_keys is true only if neither bound was set. Any --max-lhs makes it
  // false, even 64, since 0 alone stands for no limit.
  if (o.json) {
    std::ostringstream out;
    // The keys follow from the exact dependencies, all of them.
    pc::write_discovery_json(
        out, name, table, found, names,
        pc::table_keys(table, found, o.max_lhs == 0 && o.max_error.zero()));
    return pc::print_output(kProgram, out.str()) ? kExitSuccess : kExitTrouble;
  }
  // Reached only when an input file is written; with --json a renaming is not announced here.
  // Columns are counted from 1 for the reader, so index 2 is told as column 3.
  for (std::size_t c : names.renamed)
    pc::print_error(kProgram, pc::format_message(
                                  pc::tr("note: column %1$s is named %2$s"),
                                  {pc::count_text(c + 1), (*names.names)[c]}));
  // One value in every row means that the column depends on the empty set of columns, a dependency
  // with no left side to write.
  for (std::size_t c : pc::constant_columns(found))
    pc::print_error(
        kProgram,
        pc::format_message(
            pc::tr("note: column %s holds one value in every row; an input "
                   "file has no line for its dependency on nothing, which is "
                   "left out"),
            {(*names.names)[c]}));
  // Collected in a string first, so running out of memory while it is built leaves standard output
  // without half an input file.
  std::ostringstream out;
  pc::write_discovered_input(out, found, *names.names);
  return pc::print_output(kProgram, out.str()) ? kExitSuccess : kExitTrouble;
}

// Reads the CSV table at path, or says why not on stderr.
std::optional<pc::csv_table> read_table(const fs::path& path,
                                        const options& o) {
  errno = 0;
  // Binary, so that the CSV reader gets the line breaks as the file has them; text mode on Windows
  // would change them.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    pc::print_file_error(kProgram, pc::tr("cannot open input '%1$s': %2$s"),
                         path, errno);
    return std::nullopt;
  }
  // Not const, because its table is moved out at the end.
  pc::csv_result read = pc::read_csv(file, o.csv);
  // Comes before the test of the table, so that a partly read file is never handed on as a whole
  // one.
  if (file.bad()) {
    pc::print_file_error(kProgram, pc::tr("cannot read input '%1$s': %2$s"),
                         path, errno);
    return std::nullopt;
  }
  // No return is needed here: the empty optional returned below already tells the caller of the
  // failure.
  if (!read.table)
    pc::print_error(kProgram, csv_error_text(read.error, pc::display(path)));
  else
    note_byte_order_mark(*read.table, pc::display(path));
  // The move is written out because returning a member of a local does not move by itself, and the
  // whole table would be copied.
  return std::move(read.table);
}

// --check: the input file at design against the table at data.
int check(const fs::path& design, const fs::path& data, const options& o) {
  // The design is opened and read before the table, so a mistyped INPUT is reported without first
  // reading what may be a large DATA.
  errno = 0;
  std::ifstream file(design, std::ios::binary);
  if (!file) {
    pc::print_file_error(kProgram, pc::tr("cannot open input '%1$s': %2$s"),
                         design, errno);
    return kExitTrouble;
  }
  const pc::annotated_input input = pc::read_annotated_input(file);
  if (file.bad()) {
    pc::print_file_error(kProgram, pc::tr("cannot read input '%1$s': %2$s"),
                         design, errno);
    return kExitTrouble;
  }
  const std::optional<pc::csv_table> table = read_table(data, o);
  // read_table has already said why on stderr, so a second message would only repeat it.
  if (!table) return kExitTrouble;
  // d and f refer into input, which has to live until the report is written.
  const pc::decomposition& d = input.model.components;
  const pc::dependency_set& f = input.model.dependencies;
  // Must pass before the check: from here on, each name in the components and dependencies is
  // taken to be a column of the table. A design for another table therefore ends as trouble, not
  // as a failed dependency.
  if (const std::optional<std::string> outside =
          pc::name_outside(*table, d, f)) {
    pc::print_error(
        kProgram,
        pc::format_message(
            pc::tr("'%1$s' names %2$s, which is no column of "
                   "'%3$s'"),
            {pc::display(design), pc::name_text(*outside), pc::display(data)}));
    return kExitTrouble;
  }
  const pc::data_check checked = pc::check_on_data(*table, d, f);
  std::vector<std::size_t> line_of;
  for (std::size_t line : input.dependency_lines) line_of.push_back(line + 1);
  std::ostringstream out;
  if (o.json)
    pc::write_data_check_json(out, pc::display(design), pc::display(data),
                              *table, f, line_of, checked);
  else
    pc::write_data_check(out, pc::display(design), pc::display(data), *table, f,
                         line_of, checked);
  // A failed write outranks the verdict, so status 0 or 1 implies that the report was written.
  if (!pc::print_output(kProgram, out.str())) return kExitTrouble;
  // An undecided join counts as not lossless and gives status 1, so 0 is never returned on an open
  // question.
  bool all_hold = checked.join.decided && checked.join.lossless;
  // One failing dependency is enough for status 1, even with a lossless join. With no dependencies
  // the join alone decides.
  for (const pc::dependency_on_data& x : checked.dependencies)
    all_hold = all_hold && x.holds;
  return all_hold ? kExitSuccess : kExitFails;
}

// Takes the arguments from left to right, so a repeated option keeps its last value, and the first
// --help, --version or error ends the run. An unknown option before --help is thus a usage error,
// while after it the help is printed.
int run(const std::vector<fs::path>& args) {
  options o;
  for (const pc::argument& arg : pc::split_arguments(args)) {
    if (arg.what == pc::argument::kind::input) {
      o.inputs.push_back(arg.path);
      continue;
    }
    if (arg.what == pc::argument::kind::lang) continue;  // see main
    const std::string& text = arg.text;
    if (text == "-h" || text == "--help")
      return pc::print_output(kProgram, std::string(usage()) + help())
                 ? kExitSuccess
                 : kExitTrouble;
    if (text == "--version")
      return pc::print_version(kProgram) ? kExitSuccess : kExitTrouble;
    if (text == "--json") {
      o.json = true;
    } else if (text == "--check") {
      o.check = true;
    } else if (text == "--no-header") {
      o.csv.header = false;
    } else if (text == "--null-unequal") {
      o.csv.null_unequal = true;
    } else if (text == "--progress") {
      o.progress = true;
    } else if (text == "--rename") {
      o.rename = true;
    } else if (text.rfind("--delimiter=", 0) == 0) {
      // 12 is the length of "--delimiter="; the 8 and 10 in the branches below are the lengths of
      // their options in the same way.
      const std::string value = text.substr(12);
      // The size is in bytes, so an empty value, a backslash and t typed for a tab, or a character
      // of several UTF-8 bytes is refused. A quote or a line break already has its own meaning in
      // CSV.
      if (value.size() != 1 || value == "\"" || value == "\n" || value == "\r")
        return usage_error(pc::format_message(
            pc::tr("--delimiter takes one character other than a quote or "
                   "a line break: not '%s'"),
            {value}));
      o.csv.delimiter = value[0];
    } else if (text.rfind("--error=", 0) == 0) {
      const std::string value = text.substr(8);
      const std::optional<pc::row_fraction> e = pc::parse_row_fraction(value);
      if (!e)
        return usage_error(pc::format_message(
            pc::tr("--error takes a fraction of the rows, at least 0 and "
                   "below 1: not '%s'"),
            {value}));
      o.max_error = *e;
    } else if (text.rfind("--max-lhs=", 0) == 0) {
      const std::string value = text.substr(10);
      std::size_t k = 0;
      // At most two characters, all of them digits, so std::stoul below can neither throw nor
      // overflow. 07 is read as 7, +5 fails on its sign and 100 on its length; 99 gets through
      // here and is stopped by the limit of 64.
      bool ok = !value.empty() && value.size() <= 2;
      for (char c : value) ok = ok && c >= '0' && c <= '9';
      if (ok) k = std::stoul(value);
      if (!ok || k == 0 || k > 64)
        return usage_error(pc::format_message(
            pc::tr("--max-lhs takes a whole number from 1 to 64: not '%s'"),
            {value}));
      o.max_lhs = k;
    } else {
      return usage_error(
          pc::format_message(pc::tr("unknown option '%s'"), {text}));
    }
  }
  // Counted only after the loop, as --check may come after the paths.
  const std::size_t paths = o.check ? 2 : 1;
  if (o.inputs.size() != paths)
    return usage_error(o.inputs.size() < paths ? pc::tr("no input")
                                               : pc::tr("more than one input"));
  if (o.check) return check(o.inputs[0], o.inputs[1], o);
  const fs::path& path = o.inputs[0];
  const bool from_stdin = path == "-";
  // Stands for the input in messages and in the JSON; the file itself is opened by path.
  const fs::path shown = from_stdin ? fs::path("<stdin>") : path;
  // Declared outside the branch because discover reads from it later; for standard input it stays
  // unopened.
  std::ifstream file;
  if (!from_stdin) {
    errno = 0;
    file.open(path, std::ios::binary);
    if (!file) {
      pc::print_file_error(kProgram, pc::tr("cannot open input '%1$s': %2$s"),
                           path, errno);
      return kExitTrouble;
    }
  } else {
#ifdef _WIN32
    // Has to happen before the first read of standard input, and gives it the same untranslated
    // bytes as a file opened in binary.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  }
  try {
    // Both streams are used through their common base, std::istream, so discover does not depend
    // on which one it gets.
    return discover(from_stdin ? std::cin : file, from_stdin, shown, o);
  } catch (const std::bad_alloc&) {
    // Sends out what is already buffered before the message on stderr, which keeps the two in
    // order on a shared terminal.
    std::cout.flush();
    pc::print_out_of_memory(kProgram, shown);
  }
  return kExitTrouble;
}

}  // namespace

// The order matters: the console is set up before anything is printed, and the language is chosen
// before run can report an error. With an unknown option followed by --lang=hu, the complaint is
// therefore already in Hungarian.
int main(int argc, char** argv) {
  pc::use_console_text();
  const std::vector<fs::path> args = pc::command_line_arguments(argc, argv);
  // The arguments are split here for the language alone; run splits them again and skips the
  // language option.
  if (const std::optional<std::string> wrong =
          pc::set_language_from(pc::split_arguments(args))) {
    usage_error(*wrong);
    return kExitTrouble;
  }
  return run(args);
}
