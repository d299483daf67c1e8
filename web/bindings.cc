// What the page's worker calls: one run over an input's bytes, giving the
// output file preservation_check would write and the report that
// preservation_explain would write, in the form the page lays out; then,
// on request, more entries of that report; an answer graded against an
// exercise, as preservation_grade would; and the page's own texts. Each
// call names its language: 0 English, 1 Hungarian.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "page_texts.h"
#include "preservation/design.h"
#include "preservation/explanation.h"
#include "preservation/multivalued.h"
#include "preservation/preservation.h"
#include "tool/grade/grading.h"
#include "tool/grade/report_grade.h"
#include "tool/input/input_file.h"
#include "tool/input/input_warnings.h"
#include "tool/input/verdict.h"
#include "tool/report/report_formats.h"
#include "tool/report/report_model.h"
#include "tool/report/report_page.h"
#include "tool/text/messages.h"

namespace {

// The last run: its input and explainer, kept for showing more of its
// report, and its results, read by the worker before the next call.
struct last_run {
  pc::annotated_input input;
  // What F and M imply, which why points into, and the report's analysis.
  pc::implied_dependencies implied;
  std::unique_ptr<pc::analysis> why;
  std::vector<pc::input_warning> warnings;
  pc::proofs with = pc::proofs::omitted;
  pc::design_questions asked;
  // With the multivalued dependencies read: both kinds, over the input.
  std::unique_ptr<pc::multivalued_analysis> both;
  pc::language lang = pc::language::en;
};

pc::language language_of(int code) {
  return code == 1 ? pc::language::hu : pc::language::en;
}
std::unique_ptr<last_run> run;
std::string output_file;
std::string report;

}  // namespace

extern "C" {

// Runs the tool and the explainer on size bytes at input, with the Windows
// text rules (CR LF out, 0x1A ends the input) when windows is non-zero and
// proofs when proofs is non-zero, the report in language lang. The report
// also gives a minimal cover when cover is non-zero, each component's
// projected dependencies when project is non-zero, a BCNF decomposition
// when decompose is non-zero, a 3NF synthesis when
// synthesize is non-zero, and the closure of the list of closure_size
// bytes at closure (read as a component line) when there are any; with
// trace non-zero, each dependency shown gets the textbook test round by
// round; with mvd non-zero, "->>" lines are multivalued dependencies and
// the report has their part, with decompose_fourth a 4NF decomposition.
// Returns 0 preserving, 1 not preserving.
EMSCRIPTEN_KEEPALIVE int pc_run(const std::uint8_t* input, std::size_t size,
                                int windows, int proofs, int lang, int cover,
                                int project, int synthesize, int decompose,
                                const std::uint8_t* closure,
                                std::size_t closure_size, int trace, int mvd,
                                int decompose_fourth) {
  run.reset();  // the previous run's memory goes first
  pc::set_language(language_of(lang));
  const pc::text_mode mode =
      windows != 0 ? pc::text_mode{"\r\n", true} : pc::text_mode{"\n", false};
  std::istringstream in(
      std::string(reinterpret_cast<const char*>(input), size));
  auto r = std::make_unique<last_run>();
  pc::reading how;
  how.multivalued = mvd != 0 || decompose_fourth != 0;
  r->input = pc::read_annotated_input(in, mode, how);
  r->with = proofs != 0 ? pc::proofs::included : pc::proofs::omitted;
  r->lang = language_of(lang);
  // The explainer's verdict is is_dependency_preserving's, so the engine
  // decides once; with multivalued dependencies the report's questions are
  // asked under F and M, and the output file, the checker's, is F's alone.
  const std::vector<std::string> lists =
      closure_size > 0
          ? std::vector<std::string>{std::string(
                reinterpret_cast<const char*>(closure), closure_size)}
          : std::vector<std::string>{};
  pc::run_analysis analysed = pc::analyse(r->input, lists, pc::tuning{});
  r->implied = std::move(analysed.implied);
  r->why = std::move(analysed.why);
  const bool checker_preserving =
      r->input.multivalued.empty()
          ? pc::explainer(*r->why).preserving()
          : pc::is_dependency_preserving(r->input.model.components,
                                         r->input.model.dependencies);

  // The output file: the echo of the lines read, as the tool's read loop
  // writes it, and the verdict line.
  std::ostringstream out;
  for (const pc::source_line& line : r->input.lines)
    pc::write_echo_line(out, line.text, mode);
  pc::write_verdict(out, checker_preserving, mode);
  output_file = out.str();

  r->warnings = pc::find_warnings(r->input, how);
  if (how.multivalued)
    r->both = std::make_unique<pc::multivalued_analysis>(
        r->input.model.components, r->input.component_of,
        r->input.model.dependencies, r->input.multivalued, pc::tuning{},
        r->why.get());
  r->asked.decompose_fourth = decompose_fourth != 0;
  r->asked.cover = cover != 0;
  r->asked.synthesize = synthesize != 0;
  r->asked.project = project != 0;
  r->asked.decompose = decompose != 0;
  r->asked.trace = trace != 0;
  if (closure_size > 0)
    r->asked.closures.push_back(pc::ask_closure(
        *r->why,
        std::string(reinterpret_cast<const char*>(closure), closure_size)));
  // The readable report: the page lays out at most what a person reads.
  report = pc::page_report({r->input, *r->why, r->warnings, r->with,
                            pc::kReadableReport, std::nullopt, r->asked,
                            r->both.get(), &r->implied});
  run = std::move(r);
  return pc::explainer(*run->why).preserving() ? 0 : 1;
}

// Makes the next entries of the last run's part (0 lost, 1 proofs, 2
// components) from its entry first on, as page_report writes one part; the
// report is then read by pc_report. Returns 0, or 1 when there was no run.
EMSCRIPTEN_KEEPALIVE int pc_more(int part, std::size_t first) {
  if (!run) return 1;
  pc::report_limits limits = pc::kReadableReport;
  limits.first_entry = first;
  const pc::report_part parts[] = {pc::report_part::lost,
                                   pc::report_part::proofs,
                                   pc::report_part::components};
  if (part < 0 || part > 2) return 1;
  pc::set_language(run->lang);
  report = pc::page_report({run->input, *run->why, run->warnings, run->with,
                            limits, parts[part], pc::design_questions{},
                            run->both.get(), &run->implied});
  return 0;
}

// Makes the last run's readable report as Markdown (format 1) or as a
// LaTeX fragment (format 2), as preservation_explain --format writes it
// for an input named "input"; it is then read by pc_report. Returns 0, or 1
// when there was no run or the format is neither.
EMSCRIPTEN_KEEPALIVE int pc_formatted(int format) {
  if (!run || (format != 1 && format != 2)) return 1;
  pc::set_language(run->lang);
  std::ostringstream out;
  pc::write_person_report(
      out, "input",
      {run->input, *run->why, run->warnings, run->with, pc::kReadableReport,
       std::nullopt, run->asked, run->both.get(), &run->implied},
      format == 1 ? pc::text_format::markdown : pc::text_format::latex);
  report = out.str();
  return 0;
}

// Grades the answer of answer_size bytes at answer against the exercise of
// exercise_size bytes at exercise, both read as preservation_grade reads
// them by default (forgiving), under the criteria of the comma-separated
// list of criteria_size bytes at criteria (names always), in language
// lang: the grader's report for a person, as the page's JSON, is then read
// by pc_report. The exercise's warnings head it; the page grades with the
// exercise as read, as --accept-exercise does. Returns 0, 1 when the answer
// fails, 2 when a criterion is unknown.
EMSCRIPTEN_KEEPALIVE int pc_grade(const std::uint8_t* exercise,
                                  std::size_t exercise_size,
                                  const std::uint8_t* answer,
                                  std::size_t answer_size,
                                  const std::uint8_t* criteria,
                                  std::size_t criteria_size, int lang) {
  pc::set_language(language_of(lang));
  const pc::expectation expected = pc::expectation_named(
      std::string(reinterpret_cast<const char*>(criteria), criteria_size));
  if (!expected.criteria) return 2;
  const pc::reading how{true, false};
  auto read = [&](const std::uint8_t* bytes, std::size_t size) {
    std::istringstream in(
        std::string(reinterpret_cast<const char*>(bytes), size));
    return pc::read_annotated_input(in, pc::text_mode{"\n", false}, how);
  };
  const pc::annotated_input exercise_input = read(exercise, exercise_size);
  const pc::annotated_input answer_input = read(answer, answer_size);
  pc::grade_options options;
  options.page = true;
  options.how = how;
  std::ostringstream out;
  bool pass = false;
  {
    pc::grade_writer writer(out, "exercise", exercise_input, *expected.criteria,
                            options, pc::find_warnings(exercise_input, how));
    pc::graded_answer graded(exercise_input, answer_input, *expected.criteria);
    pass = graded.pass();
    writer.add("answer", graded, pc::find_warnings(answer_input, how));
    writer.end();
  }
  report = out.str();
  return pass ? 0 : 1;
}

// Makes the page's own texts in language lang; they are then read by
// pc_report.
EMSCRIPTEN_KEEPALIVE void pc_texts(int lang) {
  pc::set_language(language_of(lang));
  report = pc::page_texts();
}

EMSCRIPTEN_KEEPALIVE const char* pc_output() { return output_file.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pc_output_size() { return output_file.size(); }
EMSCRIPTEN_KEEPALIVE const char* pc_report() { return report.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pc_report_size() { return report.size(); }

}  // extern "C"
