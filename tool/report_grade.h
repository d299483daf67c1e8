// The grader's report: for each answer, whether it meets each criterion
// asked, and for each criterion it fails, the evidence to hand back, in
// the same words as the explainer's report. For a person (text, Markdown,
// LaTeX: report_formats.h), for programs (JSON) and for a spreadsheet
// (CSV). Answers are written as they are judged, so a class of any size
// needs memory for one answer at a time.
#ifndef PRESERVATION_TOOL_REPORT_GRADE_H_
#define PRESERVATION_TOOL_REPORT_GRADE_H_

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tool/grading.h"
#include "tool/input_file.h"
#include "tool/input_warnings.h"
#include "tool/report_formats.h"

namespace pc {

enum class grade_format { person, json, csv };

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
//    graded, if it could not (RFC 4180 quoting).
// REQUIRES: out, exercise and expected outlive the writer.
class grade_writer {
 public:
  // exercise_warnings head the report for a person and the JSON (the CSV
  // stays one row per answer); how is the reading the files had.
  grade_writer(std::ostream& out, const std::string& exercise_file,
               const annotated_input& exercise,
               const std::vector<criterion>& expected, grade_format format,
               text_format person = text_format::text,
               const std::vector<input_warning>& exercise_warnings = {},
               const reading& how = {});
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

 private:
  void add_person(const std::string& file, graded_answer& answer,
                  const std::vector<input_warning>& warnings);
  // A file's warnings, the first kMaxGradeWarnings, after intro.
  void list_warnings(const std::string& intro, const std::string& file,
                     const std::vector<input_warning>& warnings);
  void add_json(const std::string& file, graded_answer& answer,
                std::size_t warnings);

  std::ostream& out_;
  const std::vector<criterion>& expected_;
  grade_format format_;
  std::unique_ptr<report_sink> sink_;
  std::size_t answers_ = 0, passed_ = 0;
  std::vector<std::size_t> passes_;  // answers that pass each expected one
};

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_GRADE_H_
