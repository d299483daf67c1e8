// A student's answer judged against an exercise: the exercise gives R (every
// name of its components and dependencies) and F (its dependencies); the answer
// gives a decomposition of R and, where asked for, a cover of F. Every decision
// is the explainer's own, made for the answer's components under the exercise's
// F; this file only says which of them each criterion asks.
#ifndef PRESERVATION_TOOL_GRADE_GRADING_H_
#define PRESERVATION_TOOL_GRADE_GRADING_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "preservation/multivalued.h"
#include "preservation/toolbox.h"
#include "tool/input/input_file.h"
#include "tool/input/input_warnings.h"

namespace pc {

// The exercise's R, as the design tools read it: every name of its
// components and of its dependencies.
relation schema_of(const input_model& exercise);

// Whether an exercise's warning of this kind changes how every answer is
// judged: a name that only its dependencies use (R holds it, so every
// answer must), letters that may be names, a byte-order mark or blanks
// that the reading keeps inside a name.
bool changes_judging(warning_kind kind);

// What an answer can be asked to be, in the order the grader's reports
// list them (a CSV's columns).
enum class criterion {
  names,          // its components hold exactly R's names
  lossless,       // its join is lossless
  preserving,     // it preserves F
  fourth,         // every component is in 4NF (under F and M)
  bcnf,           // every component is in BCNF
  third,          // ... in 3NF
  second,         // ... in 2NF
  cover,          // its dependencies are equivalent to F
  minimal_cover,  // ... and a minimal cover of F
};
constexpr criterion kAllCriteria[] = {
    criterion::names,  criterion::lossless, criterion::preserving,
    criterion::fourth, criterion::bcnf,     criterion::third,
    criterion::second, criterion::cover,    criterion::minimal_cover};

// Whether c is judged on the answer's dependencies (cover, minimal-cover)
// rather than on its components.
bool is_cover_criterion(criterion c);

// "names", "lossless", "preserving", "4nf", "bcnf", "3nf", "2nf", "cover",
// "minimal-cover": the names of --expect, the JSON and the CSV.
std::string_view criterion_name(criterion c);

// The criteria a comma-separated list names, each once, in kAllCriteria's
// order, always with `names`; unset when a name is unknown, which is then
// `unknown`.
struct expectation {
  std::optional<std::vector<criterion>> criteria;
  std::string unknown;
};
expectation expectation_named(std::string_view list);

// The default expectation: names, lossless, preserving, 3nf.
std::vector<criterion> default_expectation();

// Whether the answer's dependencies cover F, and the first evidence
// against it.
struct cover_judgement {
  // The first dependency one side does not imply: the answer's
  // dependencies are tried first, in line order, against F; then F's.
  enum class side { answer, exercise };
  struct unimplied {
    side of = side::answer;
    std::size_t line = 0;  // 1-based, in that side's file
    dependency dep;
  };
  std::optional<unimplied> not_implied;  // unset: equivalent
  // Whether the answer's dependencies, split to one name on the right,
  // are minimal: no trivial one, no extraneous name on a left side, no
  // redundant one. The flaw is the first step the explainer's cover of
  // them takes that is not a plain split (a split that drops a right-side
  // name lying in the left side is one). Unset when the cover's work
  // budget ran out first, or when minimal-cover is not expected.
  std::optional<bool> minimal;
  std::optional<cover_step> flaw;
  std::size_t flaw_line = 0;  // the answer's line the flaw's dependency is on
  // The names the flaw's indices refer to.
  std::vector<std::string> names;
};

// One answer, judged.
// REQUIRES: exercise and answer outlive it.
class graded_answer {
 public:
  graded_answer(const annotated_input& exercise, const annotated_input& answer,
                const std::vector<criterion>& expected,
                const tuning& limits = {});
  ~graded_answer();
  graded_answer(const graded_answer&) = delete;
  graded_answer& operator=(const graded_answer&) = delete;

  const std::vector<criterion>& expected() const { return expected_; }
  // Whether every expected criterion holds, and whether c does. Nothing
  // passes vacuously: an answer with no components meets no criterion
  // about components (its dependencies are still judged as a cover), and
  // `lossless` fails when a name of R is in no component (the join cannot give
  // R back); the forms are judged on the components there are. REQUIRES for
  // passes: c is expected.
  bool pass() const;
  bool passes(criterion c) const;
  // Whether c's verdict is decided: false when it does not pass only
  // because a search ran past its budget (the join's chase, a component's
  // normal form, a dependency's preservation, a cover's minimality). Such a
  // criterion is reported "not decided", and counts no points.
  // REQUIRES: c is expected.
  bool decided(criterion c) const;

  // The answer's components with the exercise's dependencies, their lines
  // numbered in the files they come from, and its explainer: the evidence
  // of lossless, preserving and the normal forms is its report's.
  const annotated_input& judged() const { return *judged_; }
  analysis& judge() { return *judge_; }

  // Whether the answer lists no component at all.
  bool no_components() const { return judged_->component_count() == 0; }
  // names: R's names that no component of the answer holds, and the
  // answer's names that R lacks.
  const relation& missing() const { return missing_; }
  const relation& extra() const { return extra_; }
  // lossless: the join's evidence as the explainer's report draws it, and
  // whether the join is lossless: under F, or, when the exercise has
  // multivalued dependencies (read with --mvd), under F and M by the chase
  // that adds rows (unknown when not decided: not lossless).
  const join_evidence& join() const { return join_; }
  bool join_lossless() const { return join_lossless_; }
  // The answer's components under the exercise's F and M, when the
  // exercise has multivalued dependencies or 4nf is expected; else null.
  multivalued_analysis* both() const { return both_.get(); }
  // 4nf, bcnf, 3nf, 2nf: the components not in the form asked (or not
  // decided), in input order.
  const std::vector<std::size_t>& below(criterion form) const;
  // cover, minimal-cover.
  const cover_judgement& cover() const { return cover_; }

 private:
  std::vector<criterion> expected_;
  std::unique_ptr<annotated_input> judged_;
  // What F and M imply for the answer's components; judge_ points into it.
  implied_dependencies implied_;
  std::unique_ptr<analysis> judge_;
  relation missing_, extra_;
  join_evidence join_;
  bool join_lossless_ = false;
  std::unique_ptr<multivalued_analysis> both_;
  std::vector<std::size_t> below_fourth_, below_bcnf_, below_third_,
      below_second_;
  // Whether each form's criterion is decided: some component is shown
  // below it, or every component's form was decided.
  bool fourth_decided_ = true, bcnf_decided_ = true, third_decided_ = true,
       second_decided_ = true;
  bool join_decided_ = true;
  cover_judgement cover_;
};

}  // namespace pc

#endif  // PRESERVATION_TOOL_GRADE_GRADING_H_
