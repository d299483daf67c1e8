// preservation_grade [--expect=LIST] [--points=LIST] [--json | --csv
// [--feedback] | --gradescope | --format=FORMAT]
// [--lang=hu|en] EXERCISE ANSWER...: judges each answer, an input file of
// a decomposition (and where asked, a cover), against the exercise, an
// input file whose components' union is R and whose dependencies are F. An
// ANSWER that is a folder stands for the files in it.
//
// preservation_grade --exercise=SEED [--attributes=N] [--dependencies=M]
// [--plant=lost|lossy|not-3nf|not-bcnf] [--lang=hu|en] DIR: writes a
// random exercise and its solution into DIR.
//
// Exit status, as the explainer's: 0 every answer passes (or the exercise
// was written), 1 some criterion fails, 2 trouble (usage, a file that
// cannot be read or written), with a line on stderr.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "preservation/explanation.h"
#include "tool/cli/arguments.h"
#include "tool/cli/command_options.h"
#include "tool/cli/console.h"
#include "tool/cli/diagnostics.h"
#include "tool/grade/exercise.h"
#include "tool/grade/exercise_sheet.h"
#include "tool/grade/grading.h"
#include "tool/grade/report_grade.h"
#include "tool/input/input_file.h"
#include "tool/input/input_warnings.h"
#include "tool/report/report_formats.h"
#include "tool/report/report_json.h"
#include "tool/report/report_model.h"
#include "tool/text/messages.h"
#include "tool/text/name_text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitPass = 0;
constexpr int kExitFail = 1;
constexpr int kExitTrouble = 2;

constexpr char kProgram[] = "preservation_grade";

const char* usage() {
  return pc::tr(
      "usage: preservation_grade [--expect=LIST] [--points=LIST] [--json | "
      "--csv [--feedback] | --gradescope | --format=text|markdown|latex] "
      "[--reading=forgiving|exact] "
      "[--notation=names|letters] [--mvd] [--accept-exercise] [--lang=hu|en] "
      "EXERCISE ANSWER...\n"
      "       preservation_grade --exercise=SEED [--attributes=N] "
      "[--dependencies=M] [--plant=lost|lossy|not-3nf|not-bcnf] [--question] "
      "[--lang=hu|en] DIR\n");
}

const char* help() {
  return pc::tr(
      "Judges each ANSWER against EXERCISE, both input files as\n"
      "preservation_check reads them, but read as a person meant them.\n"
      "Every name of the exercise is R and its dependencies are F; an\n"
      "answer's components are a student's decomposition of R, and its\n"
      "dependencies, where asked for, a cover of F. Every decision is\n"
      "the explainer's, under the exercise's F, and each failed\n"
      "criterion comes with its evidence.\n"
      "An ANSWER that is a folder stands for the files in it, in name\n"
      "order (subfolders and names that start with a dot left out).\n"
      "\n"
      "  --expect=LIST\n"
      "             the criteria, comma-separated: lossless, preserving,\n"
      "             4nf, bcnf, 3nf, 2nf (each component in that form), cover\n"
      "             (the answer's dependencies are equivalent to F) and\n"
      "             minimal-cover (and minimal); names (the components hold\n"
      "             exactly R's names) is always judged; by default\n"
      "             lossless,preserving,3nf\n"
      "  --points=LIST\n"
      "             what each criterion is worth, CRITERION=POINTS\n"
      "             comma-separated (1 each otherwise): the CSV and JSON get\n"
      "             points and max_points\n"
      "  --json     write the grades as one JSON object\n"
      "  --csv      write one row per answer: its file and id, pass or fail\n"
      "             for the whole, its warnings, a verdict per criterion and\n"
      "             why it could not be graded, if so\n"
      "  --feedback with --csv, a feedback column: a line per failed\n"
      "             criterion\n"
      "  --gradescope\n"
      "             write one answer's results.json for Gradescope's\n"
      "             autograder: the score and a test per criterion\n"
      "  --format=markdown, --format=latex\n"
      "             write the report for a person as Markdown or as a LaTeX\n"
      "             fragment\n"
      "  --reading=exact\n"
      "             read the files' bytes as preservation_check does; by\n"
      "             default they are read as a person meant them, each change\n"
      "             noted: a byte-order mark, blanks around names and arrows,\n"
      "             braces {A, B}, and → or => as arrows\n"
      "  --notation=letters\n"
      "             a run of capitals is one name each (AB->C is A,B->C)\n"
      "  --mvd      read a dependency line whose arrow is ->> as a\n"
      "             multivalued dependency X ->> Y: the join is then judged\n"
      "             under both kinds, and 4nf under both (4nf in --expect\n"
      "             reads them so too)\n"
      "  --accept-exercise\n"
      "             grade even when the exercise has a warning that changes\n"
      "             how every answer is judged (a name only its dependencies\n"
      "             use, letters that may be names, blanks inside a name)\n"
      "  --exercise=SEED\n"
      "             write into DIR a random exercise made from the number\n"
      "             SEED: exercise.txt, decomposition.txt (a decomposition\n"
      "             to judge), solution.txt and solution.json; the same SEED\n"
      "             and options give the same files on every platform\n"
      "  --attributes=N     R's attributes, 3 to 26 (default 6)\n"
      "  --dependencies=M   F's dependencies, 1 to 3N (default 5)\n"
      "  --plant=lost, lossy, not-3nf or not-bcnf\n"
      "             make the decomposition lose a dependency, join lossily,\n"
      "             or have a component below 3NF or below BCNF, and\n"
      "             break nothing else (not-bcnf: every component in 3NF)\n"
      "  --question also write the exercise sheet without the solution:\n"
      "             question.txt, question.md and question.tex\n"
      "  --lang=hu  write in Hungarian (--lang=en: in English)\n"
      "  --version  print the version\n"
      "\n"
      "Exit status: 0 every answer passes (or the exercise was written),\n"
      "1 some criterion fails, 2 trouble (an answer that cannot be read\n"
      "keeps its row, every criterion failed).\n");
}

// The help's numbers stand in its text (the Hungarian puts a suffix after
// each, which a placeholder cannot carry), so they are checked here.
static_assert(pc::kMinExerciseAttributes == 3 &&
                  pc::kMaxExerciseAttributes == 26 &&
                  pc::exercise_request{}.attributes == 6 &&
                  pc::exercise_request{}.dependencies == 5,
              "change the numbers of help() with the exercise's");

// Returns the exit status as well as printing, so that a caller can leave with "return
// usage_error(...)". The message goes first and the usage lines after it, both to stderr, so
// stdout stays free for the report.
int usage_error(const std::string& message) {
  pc::print_error(kProgram, message);
  std::cerr << usage();
  return kExitTrouble;
}

// What run() gathers from the command line before it picks between grade() and write_exercise().
// An option given twice keeps its last value, except that --points adds to the list and each
// report option raises the count in outputs.
struct options {
  // --expect replaces this list as a whole; it does not add to it.
  std::vector<pc::criterion> expected = pc::default_expectation();
  pc::grade_format format = pc::grade_format::person;
  pc::text_format person = pc::text_format::text;
  // --gradescope counts here too. Since it is a count and not a comparison of formats, --json
  // given twice is refused as well.
  int outputs = 0;  // how many of --json, --csv and --format were given
  // Being set is what selects the exercise-writing mode. The text is kept unparsed so that
  // write_exercise() can quote it as typed when it is not a number.
  std::optional<std::string> seed;
  // Kept as text until write_exercise(), because the range of the dependencies depends on the
  // attributes, which may come later on the command line.
  std::string attributes = std::to_string(pc::exercise_request{}.attributes);
  std::string dependencies =
      std::to_string(pc::exercise_request{}.dependencies);
  std::optional<pc::planted> plant;
  // Lets run() refuse these options without --exercise even when the value given equals the
  // default, which a look at the values could not tell.
  bool exercise_options =
      false;  // any of --attributes, --dependencies, --plant, --question
  bool question = false;
  // Exercise and answers are read as a person meant them, by default.
  pc::reading how{true, false};
  // Only silences the stop in grade(); the exercise's warnings are still handed to the writer.
  bool accept_exercise = false;
  bool feedback = false;
  // --points: each criterion named with its weight.
  std::vector<std::pair<pc::criterion, std::uint64_t>> points;
  // In command-line order. For grading, the first is the exercise and the rest are answers; with
  // --exercise there must be exactly one, the folder to write into.
  std::vector<fs::path> inputs;
};

// An input file read, or why it could not be.
struct read_result {
  // Callers decide by this member, not by whether error is empty.
  std::optional<pc::annotated_input> input;
  std::string error;  // set when input is not
};

// Reads the input file at path; unset, with the reason, when it cannot be
// opened or read, or holds a NUL byte (a binary file, not a text one).
read_result read_file(const fs::path& path, const pc::reading& how) {
  errno = 0;
  std::error_code kind;
  if (fs::is_directory(path, kind))
    return {std::nullopt,
            pc::format_message(pc::tr("cannot read input '%s': it is a folder"),
                               {pc::display(path)})};
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return {std::nullopt,
            pc::file_error_text(pc::tr("cannot open input '%1$s': %2$s"), path,
                                errno)};
  pc::annotated_input input =
      pc::read_annotated_input(file, pc::native_text_mode(), how);
  if (file.bad())
    return {std::nullopt,
            errno == ENOMEM  // a line that outgrew memory
                ? pc::out_of_memory_text(path)
                : pc::file_error_text(pc::tr("cannot read input '%1$s': %2$s"),
                                      path, errno)};
  for (const pc::source_line& line : input.lines)
    if (line.text.find('\0') != std::string::npos)
      return {std::nullopt,
              pc::format_message(
                  pc::tr("cannot read input '%s': it holds a NUL byte, so it "
                         "is not a text file"),
                  {pc::display(path)})};
  return {std::move(input), ""};
}

// Whether path is the file this run writes its standard output to (a
// teacher's `grade ... class > class/grades.csv`), which is no answer.
bool is_own_output(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  struct stat out {};
  struct stat file {};
  return fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) &&
         stat(path.c_str(), &file) == 0 && file.st_dev == out.st_dev &&
         file.st_ino == out.st_ino;
#endif
}

// One answer the command line names: a file, or a folder that could not
// be listed, with the reason.
struct named_answer {
  // For a folder that could not be listed this is the folder's own path, so its row in the grades
  // is named after the folder.
  fs::path path;
  std::string error;
};

// The answers the command line names: each file as given, and for a
// folder, the files in it (not below it) whose names do not start with a
// dot, in byte order of their names. A folder stands in for a wildcard,
// which the Windows executable does not expand. A folder that cannot be
// listed is an answer with its reason, so that it gets a row; one that
// holds no files is said on stderr and sets trouble.
std::vector<named_answer> answers_named(const std::vector<fs::path>& given,
                                        bool& trouble) {
  std::vector<named_answer> out;
  for (const fs::path& path : given) {
    std::error_code error;
    if (!fs::is_directory(path, error)) {
      out.push_back({path, ""});
      continue;
    }
    std::vector<fs::path> inside;
    std::vector<named_answer> refused;  // in it, but not read
    std::error_code where;
    const fs::path folder = fs::canonical(path, where);
    for (fs::directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = pc::display(it->path().filename());
      std::error_code kind;
      if (name.empty() || name[0] == '.' ||
          fs::is_directory(it->symlink_status(kind)))
        continue;
      // Every other entry gets a row: a regular file is read; a FIFO, a
      // device, a dangling link or a link that leads out of the folder is
      // not, with the reason, so that no student drops out unseen and no
      // file outside reaches the grades.
      const fs::file_status status = it->status(kind);
      std::string reason;
      if (!fs::exists(status)) {
        reason = pc::file_error_text(pc::tr("cannot open input '%1$s': %2$s"),
                                     it->path(), ENOENT);
      } else if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
        reason = pc::format_message(
            pc::tr("cannot read input '%s': it is not a regular file"),
            {pc::display(it->path())});
      } else if (fs::is_symlink(it->symlink_status(kind))) {
        const fs::path target = fs::canonical(it->path(), kind);
        const auto [f, t] = std::mismatch(folder.begin(), folder.end(),
                                          target.begin(), target.end());
        if (where || kind || f != folder.end())
          reason = pc::format_message(
              pc::tr("cannot read input '%s': it is a link that leads out of "
                     "its folder"),
              {pc::display(it->path())});
      }
      if (fs::is_directory(status)) continue;
      if (is_own_output(it->path())) {
        pc::print_error(
            kProgram,
            pc::format_message(pc::tr("'%s' is this run's output: it is not "
                                      "graded"),
                               {pc::display(it->path())}));
        continue;
      }
      if (reason.empty())
        inside.push_back(it->path());
      else
        refused.push_back({it->path(), reason});
    }
    if (error) {
      out.push_back(
          {path, pc::file_error_text(pc::tr("cannot read folder '%1$s': %2$s"),
                                     path, error.value())});
      continue;
    }
    for (named_answer& r : refused) inside.push_back(r.path);
    if (inside.empty()) {
      pc::print_error(kProgram, pc::format_message(
                                    pc::tr("folder '%s' holds no answer files"),
                                    {pc::display(path)}));
      trouble = true;
      continue;
    }
    std::sort(inside.begin(), inside.end(),
              [](const fs::path& a, const fs::path& b) {
                return pc::display(a.filename()) < pc::display(b.filename());
              });
    for (fs::path& file : inside) {
      std::string reason;
      for (const named_answer& r : refused)
        if (r.path == file) reason = r.error;
      out.push_back({std::move(file), std::move(reason)});
    }
  }
  return out;
}

int grade(const options& o) {
  const fs::path& exercise_path = o.inputs[0];
  const read_result read = read_file(exercise_path, o.how);
  if (!read.input) {
    pc::print_error(kProgram, read.error);
    return kExitTrouble;
  }
  const pc::annotated_input& exercise = *read.input;
  // An exercise of no attributes would grade every answer against nothing.
  if (pc::schema_of(exercise.model).empty()) {
    pc::print_error(
        kProgram,
        pc::format_message(pc::tr("exercise '%s' names no attribute: there is "
                                  "nothing to grade against"),
                           {pc::display(exercise_path)}));
    return kExitTrouble;
  }
  // The exercise is checked first: a warning that changes how every answer
  // is judged stops the run, unless the teacher accepts the reading.
  const std::vector<pc::input_warning> exercise_warnings =
      pc::find_warnings(exercise, o.how);
  if (!o.accept_exercise)
    for (const pc::input_warning& w : exercise_warnings) {
      if (!pc::changes_judging(w.kind)) continue;
      pc::print_error(
          kProgram,
          pc::format_message(
              pc::tr("exercise '%1$s', line %2$s: %3$s [%4$s]; every answer "
                     "would be judged by this reading: mend the exercise, or "
                     "give --accept-exercise to grade with it as read"),
              {pc::display(exercise_path), std::to_string(w.line), w.message,
               std::string(pc::warning_name(w.kind))}));
      return kExitTrouble;
    }
  bool trouble = false, failed = false;
  pc::grade_options written;
  written.format = o.format;
  written.person = o.person;
  written.how = o.how;
  written.feedback = o.feedback;
  written.points = !o.points.empty();
  for (pc::criterion c : o.expected) {
    std::uint64_t weight = 1;
    for (const auto& [named, w] : o.points)
      if (named == c) weight = w;
    written.weights.push_back(weight);
  }
  pc::grade_writer writer(std::cout, pc::display(exercise_path), exercise,
                          o.expected, written, exercise_warnings);
  const std::vector<named_answer> answers = answers_named(
      std::vector<fs::path>(o.inputs.begin() + 1, o.inputs.end()), trouble);
  // Gradescope's results.json is one student's.
  if (o.format == pc::grade_format::gradescope && answers.size() != 1)
    return usage_error(
        pc::tr("--gradescope writes one answer's results: give one ANSWER"));
  for (const named_answer& named : answers) {
    // Each answer is judged on its own: one that cannot be read, is too
    // large or exhausts memory gets its row with the reason, and the
    // others are graded.
    pc::run_stage stage = pc::run_stage::reading;
    std::string error = named.error;
    std::optional<pc::annotated_input> input;
    std::unique_ptr<pc::graded_answer> graded;
    try {
      if (error.empty()) {
        read_result answer = read_file(named.path, o.how);
        error = answer.error;
        input = std::move(answer.input);
      }
      if (input) {
        stage = pc::run_stage::checking;
        graded =
            std::make_unique<pc::graded_answer>(exercise, *input, o.expected);
      }
    } catch (const pc::input_too_large& e) {
      error = pc::too_large_text(named.path, e.items());
      graded.reset();
      input.reset();
    } catch (const std::bad_alloc&) {
      graded.reset();
      input.reset();
      error = pc::out_of_memory_text(named.path, stage);
    }
    if (!graded) {
      // The answer still gets its row, every criterion failed, so that no
      // student drops out of the grades unseen.
      pc::print_error(kProgram, error);
      writer.add_error(pc::display(named.path), error);
      trouble = true;
      continue;
    }
    failed = failed || !graded->pass();
    writer.add(pc::display(named.path), *graded,
               pc::find_warnings(*input, o.how));
  }
  writer.end();
  if (!pc::print_output(kProgram, "")) return kExitTrouble;
  for (const pc::grade_writer::renamed_id& r : writer.renamed_ids())
    pc::print_error(
        kProgram,
        pc::format_message(
            pc::tr("answers '%1$s' and '%2$s' have the same id '%3$s': the "
                   "second's is '%4$s'"),
            {pc::display(r.first_file), pc::display(r.file), r.id, r.given}));
  return trouble ? kExitTrouble : failed ? kExitFail : kExitPass;
}

// A whole number of the option's value in [low, high], else unset.
std::optional<std::uint64_t> number(const std::string& text, std::uint64_t low,
                                    std::uint64_t high) {
  std::uint64_t n = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, nor a minus for an unsigned type. A value
  // too large for 64 bits comes back as an error instead of wrapping, and comparing stop with end
  // below refuses text with something after the digits, such as 12x.
  const auto [stop, error] = std::from_chars(text.data(), end, n);
  if (text.empty() || error != std::errc() || stop != end || n < low ||
      n > high)
    return std::nullopt;
  return n;
}

// Whether dir/name exists, having said so: a teacher's edited exercise is
// never overwritten, and a link there, dangling or not, is never written
// through.
bool exists_already(const fs::path& dir, const char* name) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(dir / name, error))) return false;
  pc::print_error(
      kProgram,
      pc::format_message(
          pc::tr("'%s' exists: it is left as it is, and no exercise is "
                 "written"),
          {pc::display(dir / name)}));
  return true;
}

// Writes text to dir/name; false, having said why, when that fails.
bool write_file(const fs::path& dir, const char* name,
                const std::string& text) {
  const fs::path path = dir / name;
  // Cleared for the same reason as in read_file(): the message below must not quote an older
  // error.
  errno = 0;
  // Binary, so that a newline stays one byte on Windows too; the help promises the same files on
  // every platform. Opening also empties a file that is already there, so exists_already() has to
  // be asked first.
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Flushed before the test, since a full disk may show only when the buffer is written out.
  // Without it the failure would surface in the destructor, where nobody looks.
  out.flush();
  if (!out) {
    pc::print_file_error(kProgram, pc::tr("cannot write '%1$s': %2$s"), path,
                         errno);
    return false;
  }
  return true;
}

// The explainer's reports of one input file for the solution: text and
// JSON, its name as given.
void explain_into(const std::string& name, const std::string& bytes,
                  bool designed, std::string& text, std::string& json) {
  // Parses the bytes in memory and not a file, so the whole solution exists before anything is
  // written to the folder. The text mode is spelled out here rather than taken from the platform
  // as in read_file().
  std::istringstream in(bytes);
  const pc::annotated_input input =
      pc::read_annotated_input(in, pc::text_mode{"\n", false});
  pc::analysis why(input.model.components, input.component_of,
                   input.model.dependencies);
  const std::vector<pc::input_warning> warnings = pc::find_warnings(input);
  pc::design_questions asked;
  // All three questions are asked or none. write_exercise() asks them of the exercise and not of
  // the decomposition.
  asked.cover = asked.synthesize = asked.decompose = designed;
  const pc::report_source source{
      input,        why,  warnings, pc::proofs::omitted, pc::kWholeReport,
      std::nullopt, asked};
  std::ostringstream t, j;
  t << name << ":\n\n";
  pc::write_person_report(t, name, source, pc::text_format::text);
  pc::write_json_report(j, name, source);
  // Appends to both outputs, so that a second call continues the text and JSON of the first.
  text += t.str();
  json += j.str();
  // The report's final newline is dropped because the caller goes on with a comma or a closing
  // brace inside its own JSON object.
  if (!json.empty() && json.back() == '\n') json.pop_back();
}

// Puts the files into dir whole or not at all: they are written into a
// fresh folder beside it, which becomes dir by a rename when dir does not
// exist; else each is linked into dir, never replacing a name there (a
// file or a link, dangling or not), and those linked before a failure are
// taken back. The fresh folder is removed in every case, so a failure (a
// full disk, a name that came to exist, a second run into the same new
// folder) leaves nothing behind.
bool place_files(
    const fs::path& dir,
    const std::vector<std::pair<const char*, std::string>>& files) {
  std::error_code error;
  const fs::path parent =
      dir.has_parent_path() ? dir.parent_path() : fs::path(".");
  fs::create_directories(parent, error);
  fs::path fresh;
  for (unsigned n = 0;; ++n) {
    fresh = parent /
            ("." + dir.filename().string() + ".exercise-" + std::to_string(n));
    if (fs::create_directory(fresh, error)) break;
    if (error || n == 1000) {
      pc::print_file_error(kProgram, pc::tr("cannot write '%1$s': %2$s"), fresh,
                           error ? error.value() : EEXIST);
      return false;
    }
  }
  const auto give_up = [&] {
    fs::remove_all(fresh, error);
    return false;
  };
  for (const auto& [name, text] : files)
    if (!write_file(fresh, name, text)) return give_up();
  if (!fs::exists(fs::symlink_status(dir, error))) {
    fs::rename(fresh, dir, error);
    if (!error) return true;
  }
  std::vector<fs::path> linked;
  for (const auto& file : files) {
    const fs::path target = dir / file.first;
    fs::create_hard_link(fresh / file.first, target, error);
    if (error && error != std::errc::file_exists)
      fs::copy_file(fresh / file.first, target, fs::copy_options::none, error);
    if (error) {
      if (error == std::errc::file_exists)
        exists_already(dir, file.first);
      else
        pc::print_file_error(kProgram, pc::tr("cannot write '%1$s': %2$s"),
                             target, error.value());
      for (const fs::path& placed : linked) fs::remove(placed, error);
      return give_up();
    }
    linked.push_back(target);
  }
  fs::remove_all(fresh, error);
  return true;
}

int write_exercise(const options& o) {
  if (o.inputs.size() != 1)
    return usage_error(o.inputs.empty() ? pc::tr("no directory")
                                        : pc::tr("more than one directory"));
  const std::optional<std::uint64_t> seed =
      number(*o.seed, 0, static_cast<std::uint64_t>(-1));
  const std::optional<std::uint64_t> n = number(
      o.attributes, pc::kMinExerciseAttributes, pc::kMaxExerciseAttributes);
  if (!seed)
    return usage_error(pc::format_message(
        pc::tr("--exercise takes a whole number, not '%s'"), {*o.seed}));
  if (!n)
    return usage_error(pc::format_message(
        pc::tr("--attributes takes a number from %1$s to %2$s, not '%3$s'"),
        {pc::count_text(pc::kMinExerciseAttributes),
         pc::count_text(pc::kMaxExerciseAttributes), o.attributes}));
  const std::optional<std::uint64_t> m = number(o.dependencies, 1, 3 * *n);
  if (!m)
    return usage_error(pc::format_message(
        pc::tr("--dependencies takes a number from 1 to three times the "
               "attributes, not '%s'"),
        {o.dependencies}));
  pc::exercise_request request;
  request.seed = *seed;
  request.attributes = static_cast<std::size_t>(*n);
  request.dependencies = static_cast<std::size_t>(*m);
  request.plant = o.plant;
  const std::optional<pc::exercise_files> files = pc::make_exercise(request);
  if (!files) {
    pc::print_error(
        kProgram,
        pc::format_message(
            pc::tr("could not plant the property asked for within %s draws "
                   "at these sizes; try other sizes or seeds"),
            {std::to_string(request.max_draws)}));
    return kExitTrouble;
  }
  std::string text, json = "{\"exercise\":";
  explain_into("exercise.txt", files->exercise, true, text, json);
  text += "\n";
  json += ",\"decomposition\":";
  explain_into("decomposition.txt", files->decomposition, false, text, json);
  json += "}\n";
  const fs::path& dir = o.inputs[0];
  std::vector<std::pair<const char*, std::string>> written_files = {
      {"exercise.txt", files->exercise},
      {"decomposition.txt", files->decomposition},
      {"solution.txt", text},
      {"solution.json", json}};
  // The sheet to hand out, without the solution, in each format.
  if (o.question)
    for (const auto& [name, format] :
         {std::pair{"question.txt", pc::text_format::text},
          std::pair{"question.md", pc::text_format::markdown},
          std::pair{"question.tex", pc::text_format::latex}}) {
      std::ostringstream sheet;
      pc::write_exercise_sheet(sheet, *files, format);
      written_files.emplace_back(name, sheet.str());
    }
  for (const auto& file : written_files)
    if (exists_already(dir, file.first)) return kExitTrouble;
  return place_files(dir, written_files) ? kExitPass : kExitTrouble;
}

int run(const std::vector<pc::argument>& args) {
  options o;
  for (const pc::argument& arg : args) {
    if (arg.what == pc::argument::kind::input) {
      o.inputs.push_back(arg.path);
      continue;
    }
    if (arg.what == pc::argument::kind::lang) continue;  // see main
    const std::string& text = arg.text;
    auto value = [&](const char* option) -> std::optional<std::string> {
      const std::string prefix = std::string(option) + "=";
      if (text.rfind(prefix, 0) != 0) return std::nullopt;
      return text.substr(prefix.size());
    };
    if (text == "-h" || text == "--help")
      return pc::print_output(kProgram, std::string(usage()) + help())
                 ? kExitPass
                 : kExitTrouble;
    if (text == "--version")
      return pc::print_version(kProgram) ? kExitPass : kExitTrouble;
    if (text == "--json") {
      o.format = pc::grade_format::json;
      ++o.outputs;
    } else if (text == "--csv") {
      o.format = pc::grade_format::csv;
      ++o.outputs;
    } else if (const auto format = value("--format")) {
      const std::optional<pc::text_format> named =
          pc::text_format_named(*format);
      if (!named)
        return usage_error(pc::format_message(
            pc::tr("unknown format '%s': --format takes text, markdown or "
                   "latex"),
            {*format}));
      o.person = *named;
      ++o.outputs;
    } else if (const auto list = value("--expect")) {
      pc::expectation e = pc::expectation_named(*list);
      if (!e.criteria)
        return usage_error(pc::format_message(
            pc::tr("unknown criterion '%s': --expect takes lossless, "
                   "preserving, 4nf, bcnf, 3nf, 2nf, cover and "
                   "minimal-cover"),
            {e.unknown}));
      o.expected = std::move(*e.criteria);
      // A 4NF is of the multivalued dependencies: they are read.
      if (std::find(o.expected.begin(), o.expected.end(),
                    pc::criterion::fourth) != o.expected.end())
        o.how.multivalued = true;
    } else if (text == "--gradescope") {
      o.format = pc::grade_format::gradescope;
      ++o.outputs;
    } else if (text == "--feedback") {
      o.feedback = true;
    } else if (const auto weights = value("--points")) {
      // CRITERION=W, comma-separated.
      for (const std::string& item : pc::comma_list(*weights)) {
        const std::size_t eq = item.find('=');
        const pc::expectation named = pc::expectation_named(item.substr(0, eq));
        const std::optional<std::uint64_t> w =
            eq == std::string::npos ? std::nullopt
                                    : number(item.substr(eq + 1), 0, 1000000);
        if (!named.criteria || !w)
          return usage_error(pc::format_message(
              pc::tr("--points takes CRITERION=POINTS, comma-separated, each "
                     "a whole number up to 1000000: not '%s'"),
              {item}));
        // A criterion given twice would keep one weight silently.
        if (std::any_of(o.points.begin(), o.points.end(), [&](const auto& p) {
              return p.first == named.criteria->back();
            }))
          return usage_error(pc::format_message(
              pc::tr("--points names %s more than once"),
              {std::string(pc::criterion_name(named.criteria->back()))}));
        o.points.emplace_back(named.criteria->back(), *w);
      }
    } else if (text == "--accept-exercise") {
      o.accept_exercise = true;
    } else if (std::optional<std::string> wrong;
               pc::take_reading_option(text, o.how, wrong)) {
      if (wrong) return usage_error(*wrong);
    } else if (const auto seed = value("--exercise")) {
      o.seed = *seed;
    } else if (const auto n = value("--attributes")) {
      o.attributes = *n;
      o.exercise_options = true;
    } else if (const auto m = value("--dependencies")) {
      o.dependencies = *m;
      o.exercise_options = true;
    } else if (text == "--question") {
      o.question = true;
      o.exercise_options = true;
    } else if (const auto plant = value("--plant")) {
      o.plant = pc::planted_named(*plant);
      o.exercise_options = true;
      if (!o.plant)
        return usage_error(pc::format_message(
            pc::tr("unknown property '%s': --plant takes lost, lossy, "
                   "not-3nf or not-bcnf"),
            {*plant}));
    } else {
      return usage_error(
          pc::format_message(pc::tr("unknown option '%s'"), {text}));
    }
  }
  if (const std::optional<std::string> wrong = pc::reading_error(o.how))
    return usage_error(*wrong);
  if (o.outputs > 1)
    return usage_error(
        pc::tr("--json, --csv, --gradescope and --format each choose the "
               "report: give one"));
  if (o.feedback && o.format != pc::grade_format::csv)
    return usage_error(
        pc::tr("--feedback is a column of the CSV: it needs --csv"));
  for (const auto& [c, w] : o.points)
    if (std::find(o.expected.begin(), o.expected.end(), c) == o.expected.end())
      return usage_error(pc::format_message(
          pc::tr("--points names %s, which is not expected: add it to "
                 "--expect"),
          {std::string(pc::criterion_name(c))}));
  if (o.seed && o.outputs > 0)
    return usage_error(
        pc::tr("--exercise writes files: --json, --csv and --format do not "
               "go with it"));
  if (!o.seed && o.exercise_options)
    return usage_error(
        pc::tr("--attributes, --dependencies, --plant and --question go with "
               "--exercise"));
  if (o.seed) return write_exercise(o);
  if (o.inputs.size() < 2)
    return usage_error(o.inputs.empty() ? pc::tr("no exercise")
                                        : pc::tr("no answer"));
  return grade(o);
}

}  // namespace

int main(int argc, char** argv) {
  pc::use_console_text();
  const std::vector<pc::argument> args =
      pc::split_arguments(pc::command_line_arguments(argc, argv));
  // The language is settled before run() looks at any other argument, so that every message from
  // there on comes out in it; run() then skips the --lang argument.
  if (const std::optional<std::string> wrong = pc::set_language_from(args)) {
    usage_error(*wrong);
    return kExitTrouble;
  }
  try {
    return run(args);
  } catch (const pc::input_too_large& e) {
    pc::print_error(kProgram, e.what());
  } catch (const std::bad_alloc&) {
    // Pushes out the part of the report already produced, so that it comes before the error line
    // when both streams go to the same place.
    std::cout.flush();
    pc::print_error(kProgram, pc::tr("out of memory"));
  }
  // Reached only from the handlers above; a run cut short this way is trouble, whatever had been
  // graded before.
  return kExitTrouble;
}
