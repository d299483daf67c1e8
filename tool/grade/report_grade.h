// The grader's report: for each answer, whether it meets each criterion
// asked, and for each criterion it fails, the evidence to hand back, in
// the same words as the explainer's report. For a person (text, Markdown,
// LaTeX: report_formats.h), for programs (JSON) and for a spreadsheet
// (CSV). Answers are written as they are judged, so a class of any size
// needs memory for one answer at a time.
#ifndef PRESERVATION_TOOL_GRADE_REPORT_GRADE_H_
#define PRESERVATION_TOOL_GRADE_REPORT_GRADE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tool/grade/grading.h"
#include "tool/input/input_file.h"
#include "tool/input/input_warnings.h"
#include "tool/report/report_formats.h"

namespace pc {

// gradescope: the results.json of Gradescope's autograder, for one answer.
enum class grade_format { person, json, csv, gradescope };

// How the grades are written.
struct grade_options {
  grade_format format = grade_format::person;
  text_format person = text_format::text;
  // The points each expected criterion is worth, in the expectation's
  // order; with `points`, the CSV has points and max_points columns, the
  // JSON "points" and "max_points" and the report for a person a line.
  // Gradescope's scores are these, 1 each unless given.
  std::vector<std::uint64_t> weights;
  bool points = false;
  // The CSV's feedback column: a line for each failed criterion.
  bool feedback = false;
  reading how;  // the reading the files had, which the reports say
  // With grade_format::person: the page's JSON (report_page.h) instead of
  // `person`'s layout.
  bool page = false;
};

// A criterion as a person's report names it: its --expect keyword, and in
// another language the translation with the keyword in parentheses.
std::string criterion_label(criterion c);

// An answer's input warnings past this many are counted, not listed.
constexpr std::size_t kMaxGradeWarnings = 12;

// The JSON report's "schema_version" (docs/grading.md).
constexpr unsigned kGradeSchemaVersion = 2;

// Writes the grades of answers to one exercise: begun by the constructor,
// an answer at a time by add, ended by end.
//  - person: the exercise and the criteria; then per answer a part that
//    says which criteria hold and gives an entry to each that fails, and a
//    part of the explainer's evidence for each failed one; then how many
//    answers passed, in all and for each criterion.
//  - json: {"schema_version", "exercise", "reading", "exercise_warnings",
//    "expected": [NAME],
//    "answers": [{"file", "id", "pass", "warnings", "error",
//    "no_components", "criteria": {NAME: {"pass", ...}}}]},
//    the evidence's names as UTF-8 strings (docs/grading.md).
//  - csv: "answer,id,pass,warnings,", the criteria's names and "error",
//    then a row per answer: its file, its id (the file's name without
//    folder and extension), "pass" or "fail" for the whole, its warnings'
//    count, "pass" or "fail" for each criterion, and why it could not be
//    graded, if it could not (RFC 4180 quoting); with points, "points" and
//    "max_points" before "error", and with feedback "feedback" after it.
//  - gradescope: {"score", "max_score", "tests": [{"name", "score",
//    "max_score", "output"}]}, a test per criterion.
// REQUIRES: out, exercise and expected outlive the writer.
class grade_writer {
 public:
  // exercise_warnings head the report for a person and the JSON (the CSV
  // stays one row per answer).
  // REQUIRES: o.weights is empty or holds one weight per expected criterion.
  grade_writer(std::ostream& out, const std::string& exercise_file,
               const annotated_input& exercise,
               const std::vector<criterion>& expected,
               const grade_options& o = {},
               const std::vector<input_warning>& exercise_warnings = {});
  ~grade_writer();
  grade_writer(const grade_writer&) = delete;
  grade_writer& operator=(const grade_writer&) = delete;

  // warnings are the input warnings of the answer's file: the report for
  // a person lists them (the first kMaxGradeWarnings) and the JSON counts
  // them, so that a misread answer is looked at, not only graded.
  void add(const std::string& file, graded_answer& answer,
           const std::vector<input_warning>& warnings = {});
  // An answer that could not be read: its row, every criterion failed,
  // with the reason (the `error` of the JSON and the CSV).
  void add_error(const std::string& file, const std::string& reason);
  void end();

  // Two answers whose names give one id: the id the later one got instead,
  // so that a gradebook import by id never gives one student's grade to
  // another. The caller says so.
  struct renamed_id {
    std::string first_file, file, id, given;
  };
  const std::vector<renamed_id>& renamed_ids() const { return renamed_; }

 private:
  // The answer's id, unique in the run: its file name without folder and
  // extension, with "~2", "~3", ... after it when an earlier answer has it.
  std::string id_of(const std::string& file);
  void add_person(const std::string& file, graded_answer& answer,
                  const std::vector<input_warning>& warnings);
  // A file's warnings, the first kMaxGradeWarnings, after intro.
  void list_warnings(const std::string& intro, const std::string& file,
                     const std::vector<input_warning>& warnings);
  void add_json(const std::string& file, graded_answer& answer,
                std::size_t warnings);

  // The points an answer's verdicts give, and what all of them would.
  std::uint64_t points(const std::vector<bool>& passes) const;
  std::uint64_t max_points() const;

  std::ostream& out_;
  const std::vector<criterion>& expected_;
  grade_options options_;
  grade_format format_;
  std::unique_ptr<report_sink> sink_;
  std::size_t answers_ = 0, passed_ = 0;
  std::vector<std::size_t> passes_;  // answers that pass each expected one
  std::map<std::string, std::string> id_owner_;  // id -> its answer's file
  std::vector<renamed_id> renamed_;
};

}  // namespace pc

#endif  // PRESERVATION_TOOL_GRADE_REPORT_GRADE_H_
