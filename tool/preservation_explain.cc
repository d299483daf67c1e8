// preservation_explain [--proofs] [--all] [--json [--brief]] [--trace]
// [--closure=LIST]... [--cover] [--project] [--synthesize] [--decompose]
// [--only=PARTS] [--format=text|markdown|latex] [--reading=exact|forgiving]
// [--notation=names|letters] [--lang=hu|en] INPUT: reads
// INPUT as preservation_check does and reports why its decomposition is or
// is not dependency-preserving. INPUT "-" is standard input. With --json
// --batch INPUT..., one JSON report a line for each input, in one process.
//
// Exit status, as diff and cmp have it: 0 preserving, 1 not preserving,
// 2 trouble (usage, an input that cannot be opened or read, a failed write
// of the report), with one line on stderr; with --batch, the worst of the
// inputs' (trouble over not preserving over preserving).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "preservation/multivalued.h"
#include "preservation/tuning.h"
#include "tool/cli/arguments.h"
#include "tool/cli/command_options.h"
#include "tool/cli/console.h"
#include "tool/cli/diagnostics.h"
#include "tool/input/input_file.h"
#include "tool/input/input_warnings.h"
#include "tool/report/report_formats.h"
#include "tool/report/report_json.h"
#include "tool/report/report_model.h"
#include "tool/text/language.h"
#include "tool/text/messages.h"
#include "tool/text/name_text.h"

namespace {

namespace fs = std::filesystem;

// Here the status carries the verdict, while preservation_check gives 0 for either one. A request
// for help or the version also ends with 0, as a plain success.
constexpr int kExitPreserving = 0;
constexpr int kExitNotPreserving = 1;
constexpr int kExitTrouble = 2;

constexpr char kProgram[] = "preservation_explain";
constexpr char kClosureOption[] = "--closure=";
constexpr char kFormatOption[] = "--format=";
constexpr char kOnlyOption[] = "--only=";

const char* usage() {
  return pc::tr(
      "usage: preservation_explain [--proofs] [--all] [--json [--brief]] "
      "[--trace] [--closure=LIST]... [--cover] [--project] [--synthesize] "
      "[--decompose[=4nf]] [--mvd] [--only=PARTS] [--batch] "
      "[--format=text|markdown|latex] "
      "[--reading=exact|forgiving] "
      "[--notation=names|letters] [--lang=hu|en] INPUT\n");
}

// --project's "up to 20 attributes": every level of free sets of 20 names,
// at most C(20, 10) = 184,756 sets, fits the default projection_sets.
static_assert(184756 <= pc::tuning{}.projection_sets,
              "change --project's help with projection_sets");

std::string help() {
  const pc::report_limits& shown = pc::kReadableReport;
  return pc::format_message(
      pc::tr(
          "Reads INPUT (- for standard input) as preservation_check does and\n"
          "reports why its decomposition is or is not dependency-preserving:\n"
          "every lost dependency with what was reached, a counterexample and "
          "a\n"
          "repair, and warnings about input that is legal but usually a "
          "mistake.\n"
          "It also checks the rest of the design: whether the join is "
          "lossless\n"
          "(the chase ends with a row of a's: joining the components'\n"
          "projections gives back the relation), else a counterexample "
          "tableau\n"
          "and a key to add; and each component's keys and normal form (BCNF,\n"
          "3NF, 2NF or 1NF) with a violating dependency, exact within a work\n"
          "budget and \"not decided\" beyond it.\n"
          "\n"
          "  --proofs   also prove every preserved dependency step by step, "
          "and\n"
          "             a lossless join by its chase steps\n"
          "  --all      show the whole text report: by default it shows the "
          "first\n"
          "             %1$s lost dependencies, %1$s proofs of at most %2$s "
          "steps and\n"
          "             %3$s names of a list, and counts the rest; the summary "
          "is\n"
          "             always whole\n"
          "  --json     write the report as one JSON object, every list in "
          "full\n"
          "             (it can be quadratic in the input's size)\n"
          "  --brief    with --json, leave out the reached sets, "
          "counterexamples\n"
          "             and proofs (null), keeping the verdicts: linear in "
          "size\n"
          "  --trace    also show the preservation test of each dependency "
          "shown\n"
          "             round by round, as a course teaches it by hand: Z := "
          "X,\n"
          "             then each component R adds (Z ∩ R)+ ∩ R, until a "
          "round\n"
          "             adds nothing; each component's key search and the "
          "join's\n"
          "             chase step by step\n"
          "  --closure=LIST\n"
          "             also give the closure of the names of LIST (written as "
          "a\n"
          "             component line) under the dependencies, with the "
          "steps\n"
          "             that derive it; may be given more than once\n"
          "  --cover    also give a minimal and a canonical cover of the\n"
          "             dependencies, with the steps that make them\n"
          "  --project  also give, for each component, a minimal cover of the\n"
          "             dependencies that hold in it (up to 20 attributes, "
          "within\n"
          "             a work budget)\n"
          "  --synthesize\n"
          "             also give a 3NF design of all the attributes made "
          "from\n"
          "             the canonical cover (lossless and "
          "dependency-preserving),\n"
          "             with its steps and as an input file\n"
          "  --decompose\n"
          "             also give a BCNF design of all the attributes by "
          "splits\n"
          "             on violations (lossless), with its splits, what it "
          "loses\n"
          "             and as an input file\n"
          "  --mvd      read a dependency line whose arrow is ->> as a\n"
          "             multivalued dependency X ->> Y, and also give the "
          "join\n"
          "             under both kinds (the chase adding rows), each\n"
          "             component's 4NF with a violation, and the dependency\n"
          "             basis of each --closure list, with their steps\n"
          "  --decompose=4nf\n"
          "             with the multivalued dependencies read (as --mvd),\n"
          "             also give a 4NF design of all the attributes by "
          "splits\n"
          "             on multivalued violations (lossless), with its "
          "splits,\n"
          "             what it loses and as an input file\n"
          "  --only=PARTS\n"
          "             compute and show only the parts named, of\n"
          "             --only=lost,proofs,join,components,warnings,closures,\n"
          "             cover,synthesis,projections,decomposition,multivalued\n"
          "             (each of closures to decomposition as if its option\n"
          "             were given); the summary and the verdict stay\n"
          "  --batch    with --json, read every INPUT given and write one "
          "report\n"
          "             a line for each, in one process\n"
          "  --format=markdown, --format=latex\n"
          "             write the report as Markdown (tables as pipe tables) "
          "or\n"
          "             as a LaTeX fragment (tables as tabular; its first "
          "lines\n"
          "             name the packages it needs); --format=text is the "
          "default\n"
          "  --reading=forgiving\n"
          "             read what a person obviously meant, each change noted: "
          "a\n"
          "             byte-order mark, blanks around names and arrows, "
          "braces\n"
          "             {A, B}, and → or => as arrows; --reading=exact (the\n"
          "             default) reads the bytes as preservation_check does\n"
          "  --notation=letters\n"
          "             with --reading=forgiving, a run of capitals is one "
          "name\n"
          "             each (AB->C is A,B->C), as textbooks write\n"
          "  --lang=hu  write in Hungarian (--lang=en: in English); by "
          "default\n"
          "             in the language that LANGUAGE, LC_ALL, LC_MESSAGES or "
          "LANG\n"
          "             names, or on Windows when none is set, in the language "
          "of\n"
          "             the user's interface\n"
          "  --version  print the version\n"
          "\n"
          "Exit status (about preservation only): 0 preserving, 1 not\n"
          "preserving, 2 trouble.\n"),
      {pc::count_text(shown.entries), pc::count_text(shown.steps),
       pc::count_text(shown.names)});
}

struct options {
  bool proofs = false;
  bool json = false;
  bool all = false;
  bool brief = false;
  bool cover = false;
  bool synthesize = false;
  bool project = false;
  bool decompose = false;
  bool decompose_fourth = false;
  bool trace = false;
  bool batch = false;
  std::optional<pc::report_parts> only;
  pc::text_format format = pc::text_format::text;
  // Needed beside format because --format=text sets the value that is already the default; without
  // the flag, run could not tell that the option was given and refuse it with --json.
  bool format_given = false;
  pc::reading how;
  std::vector<std::string> closures;  // the lists of --closure, as given
  // Every input is kept, not just the first, so that run can tell no input from more than one.
  std::vector<fs::path> inputs;
};

// Prints what is wrong, then the usage line, and returns the trouble status so that a caller can
// report and leave in one statement.
int usage_error(const std::string& message) {
  pc::print_error(kProgram, message);
  std::cerr << usage();
  return kExitTrouble;
}

// Reads in, explains it and writes the report; shown is the input as the
// report and the messages call it. stage says how far the run got.
int explain(std::istream& in, bool from_stdin, const fs::path& shown,
            const options& o, pc::run_stage& stage) {
  // As every report writes a file's name: no control byte reaches it raw.
  const std::string name = pc::file_name_text(pc::display(shown));
  errno = 0;
  const pc::annotated_input input =
      pc::read_annotated_input(in, pc::native_text_mode(), o.how);
  // std::cin reads through stdio, which reports a read error (a directory
  // or a closed descriptor as standard input) by ferror, not by the stream.
  if (in.bad() || (from_stdin && std::ferror(stdin) != 0)) {
    pc::print_file_error(kProgram, pc::tr("cannot read input '%1$s': %2$s"),
                         shown, errno);
    return kExitTrouble;
  }

  // --only asks the designer's parts it names, and leaves out the others.
  auto asked_part = [&](bool option, pc::report_part part) {
    return o.only ? o.only->has(part) : option;
  };
  const pc::proofs with = asked_part(o.proofs, pc::report_part::proofs)
                              ? pc::proofs::included
                              : pc::proofs::omitted;
  stage = pc::run_stage::checking;
  // The default text report and --json --brief are bounded: the whole
  // report and the full JSON write every verdict.
  const bool bounded = !o.all && (!o.json || o.brief);
  // With --mvd, every question about functional dependencies is answered
  // under what the functional and multivalued ones imply together.
  pc::run_analysis run = pc::analyse(
      input, o.closures, bounded ? pc::bounded_deciding() : pc::tuning{});
  pc::analysis& why = *run.why;
  // With --mvd, the functional and multivalued dependencies together.
  std::optional<pc::multivalued_analysis> both;
  if (o.how.multivalued)
    both.emplace(input.model.components, input.component_of,
                 input.model.dependencies, input.multivalued,
                 bounded ? pc::bounded_deciding() : pc::tuning{}, &why);
  pc::design_questions asked;
  asked.cover = asked_part(o.cover, pc::report_part::cover);
  asked.synthesize = asked_part(o.synthesize, pc::report_part::synthesis);
  asked.project = asked_part(o.project, pc::report_part::projections);
  asked.decompose = asked_part(o.decompose, pc::report_part::decomposition);
  asked.trace = o.trace;
  asked.decompose_fourth = o.decompose_fourth;
  if (o.only) asked.parts = *o.only;
  // A name the input does not hold is almost always a typing mistake.
  for (const std::string& list : asked.parts.has(pc::report_part::closures)
                                     ? o.closures
                                     : std::vector<std::string>{}) {
    pc::closure_question q = pc::ask_closure(why, list);
    // With --mvd, a name that only multivalued dependencies hold has a
    // dependency basis, if no closure under F.
    const auto in_both = [&] {
      const pc::relation names = pc::parse_names(q.list);
      return both && std::all_of(names.begin(), names.end(),
                                 [&](const pc::attribute_name& name) {
                                   return both->index_of(name).has_value();
                                 });
    };
    if (!q.names && !in_both()) {
      pc::print_error(kProgram,
                      pc::format_message(
                          pc::tr("--closure=%1$s: %2$s is in no component "
                                 "and no dependency"),
                          {pc::name_text(q.list), pc::name_text(q.unknown)}));
      return kExitTrouble;
    }
    asked.closures.push_back(std::move(q));
  }
  const std::vector<pc::input_warning> warnings =
      pc::find_warnings(input, o.how);
  const pc::report_source source{input,
                                 why,
                                 warnings,
                                 with,
                                 o.all ? pc::kWholeReport : pc::kReadableReport,
                                 std::nullopt,
                                 asked,
                                 both ? &*both : nullptr,
                                 &run.implied};
  // The join, the keys and each entry's evidence are made as the report is
  // written. A report cut short ends without its closing brace, so a JSON
  // reader rejects it, and the status says trouble.
  stage = pc::run_stage::reporting;
  if (o.json) {
    pc::write_json_report(
        std::cout, name, source,
        o.brief ? pc::json_detail::verdicts : pc::json_detail::full);
  } else {
    pc::write_person_report(std::cout, name, source, o.format);
  }
  if (!pc::print_output(kProgram, "")) return kExitTrouble;
  return pc::explainer(why).preserving() ? kExitPreserving : kExitNotPreserving;
}

int explain_path(const fs::path& path, const options& o);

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
                 ? kExitPreserving
                 : kExitTrouble;
    if (text == "--version")
      return pc::print_version(kProgram) ? kExitPreserving : kExitTrouble;
    if (text == "--proofs") {
      o.proofs = true;
    } else if (text == "--json") {
      o.json = true;
    } else if (text == "--all") {
      o.all = true;
    } else if (text == "--brief") {
      o.brief = true;
    } else if (text == "--cover") {
      o.cover = true;
    } else if (text == "--synthesize") {
      o.synthesize = true;
    } else if (text == "--project") {
      o.project = true;
    } else if (text == "--decompose" || text == "--decompose=bcnf") {
      o.decompose = true;
    } else if (text == "--decompose=4nf") {
      // A 4NF design is of the multivalued dependencies: it reads them.
      o.decompose_fourth = true;
      o.how.multivalued = true;
    } else if (text == "--trace") {
      o.trace = true;
    } else if (text.rfind(kFormatOption, 0) == 0) {
      const std::optional<pc::text_format> format =
          pc::text_format_named(text.substr(sizeof kFormatOption - 1));
      if (!format)
        return usage_error(pc::format_message(
            pc::tr("unknown format '%s': --format takes text, markdown or "
                   "latex"),
            {text.substr(sizeof kFormatOption - 1)}));
      o.format = *format;
      o.format_given = true;
    } else if (text == "--batch") {
      o.batch = true;
    } else if (text.rfind(kOnlyOption, 0) == 0) {
      pc::report_parts parts;
      for (const std::string& part :
           pc::comma_list(text.substr(sizeof kOnlyOption - 1))) {
        const std::optional<pc::report_part> named = pc::part_named(part);
        if (!named)
          return usage_error(pc::format_message(
              pc::tr("unknown part '%s': --only takes lost, proofs, join, "
                     "components, warnings, closures, cover, synthesis, "
                     "projections, decomposition or multivalued"),
              {part}));
        parts.add(*named);
      }
      o.only = parts;
    } else if (text.rfind(kClosureOption, 0) == 0) {
      o.closures.push_back(text.substr(sizeof kClosureOption - 1));
    } else if (std::optional<std::string> wrong;
               pc::take_reading_option(text, o.how, wrong)) {
      if (wrong) return usage_error(*wrong);
    } else {
      return usage_error(
          pc::format_message(pc::tr("unknown option '%s'"), {text}));
    }
  }
  if (o.brief && !o.json)
    return usage_error(
        pc::tr("--brief shortens the JSON report: it needs --json"));
  if (o.json && o.format_given)
    return usage_error(
        pc::tr("--format chooses the report for a person: it does not go with "
               "--json"));
  if (o.batch && !o.json)
    return usage_error(
        pc::tr("--batch writes one JSON report a line: it needs --json"));
  if (const std::optional<std::string> wrong = pc::reading_error(o.how))
    return usage_error(*wrong);
  if (o.inputs.empty() || (o.inputs.size() > 1 && !o.batch))
    return usage_error(o.inputs.empty() ? pc::tr("no input")
                                        : pc::tr("more than one input"));
  // Trouble with one input of a batch does not stop the others.
  int worst = kExitPreserving;
  for (const fs::path& path : o.inputs)
    worst = std::max(worst, explain_path(path, o));
  return worst;
}

// Opens path ("-": standard input) and explains it.
int explain_path(const fs::path& path, const options& o) {
  const bool from_stdin = path == "-";
  const fs::path shown = from_stdin ? fs::path("<stdin>") : path;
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
    // The bytes as they are; the read loop applies the text rules itself.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  }
  std::istream& in = from_stdin ? std::cin : file;
  pc::run_stage stage = pc::run_stage::reading;
  try {
    return explain(in, from_stdin, shown, o, stage);
  } catch (const pc::input_too_large& e) {
    pc::print_too_large(kProgram, shown, e.items());
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    pc::print_out_of_memory(kProgram, shown, stage);
  }
  return kExitTrouble;
}

}  // namespace

// The order matters: the console is set up before anything is printed, and the language is chosen
// before run, so that help and usage errors are translated too.
int main(int argc, char** argv) {
  pc::use_console_text();
  const std::vector<fs::path> args = pc::command_line_arguments(argc, argv);
  // The arguments are split here just for the language; run splits them again and skips --lang.
  if (const std::optional<std::string> wrong =
          pc::set_language_from(pc::split_arguments(args))) {
    usage_error(*wrong);
    return kExitTrouble;
  }
  return run(args);
}
