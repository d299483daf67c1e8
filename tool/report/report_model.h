// A report's entries as the analysis's three faces give them, made by one
// set of rules for every rendering: the text report, Markdown, LaTeX and
// the page (through make_report), the JSON report and the grades. Which
// evidence an entry carries (which proofs, which steps of a cover), when
// the join's tableau is drawn and how its rows split, and the normal forms'
// names are decided here and nowhere else. Each entry is made
// when it is asked for, so a report of any size needs memory linear in the
// input beside the entry being written.
#ifndef PRESERVATION_TOOL_REPORT_REPORT_MODEL_H_
#define PRESERVATION_TOOL_REPORT_REPORT_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "preservation/multivalued.h"
#include "preservation/toolbox.h"
#include "preservation/tuning.h"
#include "tool/input/input_file.h"
#include "tool/input/input_warnings.h"

namespace pc {

// A counterexample is drawn as a table up to this many attributes (and a
// tableau up to this many rows too), and said in words beyond.
constexpr std::size_t kMaxTableAttributes = 12;
constexpr std::size_t kMaxTableRows = 12;

// How much of a large report for a person is shown; the rest is counted.
// The summary is always complete.
struct report_limits {
  std::size_t names;            // names in one list
  std::size_t entries;          // lost dependencies, proofs or components
                                // in a part; keys of a component
  std::size_t steps;            // steps of one proof
  std::size_t first_entry = 0;  // entries of a part before this are skipped
  // The lost dependencies' reached sets and counterexamples are computed
  // while the analysis' work stays within work_floor + work_per_check x the
  // check's work (analysis::work); past it an entry shows its verdict, what
  // is missing and the repair, and says that the rest was not computed.
  // Zero work_per_check: no bound.
  std::uint64_t work_per_check = 0;
  std::uint64_t work_floor = 0;
};

// What a person can read at any size, and everything. Each of the hundred
// lost entries shown can cost a closure of the whole input, which a chain
// of links that each lose a dependency makes a hundred times the check;
// the floor, 2^24 units, is a few dozen milliseconds. The bound holds the
// deciding's too (kBoundedDeciding), and leaves the evidence at least
// twice the check's work beyond it.
constexpr report_limits kReadableReport{12, 100, 50,
                                        0,  6,   std::uint64_t{1} << 24};

// The deciding of a report whose work is bounded, the default text report
// and --json --brief: past the first lost dependency the rest are decided
// within 4 x the check's work + 2^23 units (tuning::decide_per_check), and
// the report says how many were not. Returns limits with that bound.
tuning bounded_deciding(tuning limits = {});
constexpr report_limits kWholeReport{static_cast<std::size_t>(-1),
                                     static_cast<std::size_t>(-1),
                                     static_cast<std::size_t>(-1)};

// The parts of a report, each begun by report_sink::section.
enum class report_part {
  lost,
  proofs,
  join,
  components,
  warnings,
  closures,
  cover,
  synthesis,
  projections,
  decomposition,
  multivalued,  // with --mvd: the multivalued dependencies and 4NF
  answer,       // the grader's verdicts on one answer
  evidence,     // the grader's evidence for one failed criterion
  question      // an exercise sheet's parts
};

// A set of the parts of the explainer's report (lost to decomposition),
// which --only narrows: the parts not in it are neither computed nor
// written. The summary's count and verdict are always made: deciding every
// dependency is the check, and the exit status says it.
class report_parts {
 public:
  // Every part.
  static report_parts every();
  bool has(report_part part) const {
    return (bits_ >> static_cast<unsigned>(part)) & 1u;
  }
  void add(report_part part) { bits_ |= 1u << static_cast<unsigned>(part); }
  bool is_every() const { return bits_ == every().bits_; }
  // The parts in report_part's order.
  std::vector<report_part> list() const;

 private:
  unsigned bits_ = 0;
};

// The name of a part in --only, in the JSON report's "parts" and on the
// page: "lost", "proofs", "join", "components", "warnings", "closures",
// "cover", "synthesis", "projections", "decomposition" or "multivalued"
// (which --only can name), "answer", "evidence" or "question"; and the part
// --only names, unset for any other name.
std::string_view part_name(report_part part);
std::optional<report_part> part_named(std::string_view name);

// A set whose closure is asked for, as it was written (a list read as a
// component line is), and its names as indices; unset when a name of it is
// in no component and no dependency, which is then `unknown`.
struct closure_question {
  std::string list;
  std::optional<attribute_indices> names;
  std::string unknown;
};

// Reads list as a component line and finds its names among why's
// attributes.
closure_question ask_closure(analysis& why, std::string list);

// What a run asks its questions of: F's analysis of the input or, with
// multivalued dependencies read, the analysis of F with the functional
// dependencies that F and M imply for its components and for the lists of
// `closures` (implied_by_both), so that every question about functional
// dependencies (closures, keys, normal forms, preservation, covers,
// projections, chases) is answered under both kinds. `implied` holds what
// `why` points into.
struct run_analysis {
  implied_dependencies implied;
  std::unique_ptr<analysis> why;
};
run_analysis analyse(const annotated_input& input,
                     const std::vector<std::string>& closures,
                     const tuning& limits);

// The designer's questions a report answers beside its judgement.
struct design_questions {
  // The sets whose closures under F are asked for, in the order asked.
  std::vector<closure_question> closures;
  // Whether a minimal and a canonical cover of F are asked for.
  bool cover = false;
  // Whether a 3NF synthesis of R is asked for.
  bool synthesize = false;
  // Whether each component's projected dependencies are asked for.
  bool project = false;
  // Whether a BCNF decomposition of R is asked for.
  bool decompose = false;
  // Whether each dependency shown gets the textbook test, round by round.
  bool trace = false;
  // Whether a 4NF decomposition of U is asked for (--decompose=4nf); only
  // with the multivalued dependencies read (report_source::multivalued).
  bool decompose_fourth = false;
  // The parts computed and written.
  report_parts parts = report_parts::every();
};

// What a report is made of.
// REQUIRES: explained explains input.model.
struct report_source {
  const annotated_input& input;
  analysis& analysed;
  const std::vector<input_warning>& warnings;
  proofs with;  // whether proofs are wanted
  report_limits limits = kReadableReport;
  // When set, only this part, without the summary: for showing more of a
  // part, from limits.first_entry on.
  std::optional<report_part> only = std::nullopt;
  design_questions asked = {};
  // With --mvd: the functional and multivalued dependencies of the input,
  // for the multivalued part and the components' 4NF.
  multivalued_analysis* multivalued = nullptr;
  // With --mvd: the dependencies F and M imply that `analysed` holds, and
  // where their search was left open.
  const implied_dependencies* implied = nullptr;
};

// Whether an entry carries the evidence that can make a report quadratic
// in the input (proofs), or only its verdict and what is linear.
enum class entry_detail { verdict, evidence };

// The i-th dependency of F (in F's order).
struct dependency_entry {
  std::size_t index = 0;
  std::size_t line = 0;  // 1-based: where it first stands in the input
  attribute_indices lhs;
  attribute_indices rhs;
  settlement how = settlement::one_component;
  // When lost: what was reached, what is missing, the repair.
  std::optional<lost_dependency> lost;
  // Whether a lost dependency's evidence was wanted but not computed, past
  // the report's work bound: lost then holds what is missing and the repair
  // only.
  bool beyond_work_bound = false;
  // When preserved, proofs are wanted and the detail is evidence: the
  // steps that reach Y.
  std::optional<std::vector<indexed_proof_step>> proof;
  // When the trace is asked for and the detail is evidence: the textbook
  // test, round by round.
  std::optional<preservation_trace> trace;
};

// The c-th component.
struct component_entry {
  std::size_t index = 0;
  std::size_t line = 0;  // 1-based
  attribute_indices names;
  component_design design;
  // With the trace asked for: the textbook search for its keys.
  std::optional<key_search_evidence> key_search;
};

// The join. The tableau is chased to its end whenever it can be drawn
// (kMaxTableAttributes names, kMaxTableRows components), even when the
// underivable names already show the join lossy, so that every rendering
// shows the same counterexample; beyond that only when the join needs it.
struct join_entry {
  join_evidence evidence;
  const attribute_indices& r;  // R, the union of the components
  // With the trace asked for: the chase step by step, its first
  // limits.steps applications.
  std::optional<chase_trace> chase = std::nullopt;
};

// The closure asked for by q: unset evidence when q names an unknown name.
struct closure_entry {
  const closure_question& question;
  std::optional<closure_evidence> evidence;
};

// A row of a tableau split as its readers show it: the names where it holds
// the common symbol, and (name, the row that first holds it) for each cell
// shared with an earlier row; every other cell is the row's own.
struct tableau_cells {
  attribute_indices common;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> shared;
};
tableau_cells cells_of(const tableau_row& row);

// "BCNF", "3NF", "2NF", "1NF": the names the JSON reports give the forms.
const char* normal_form_name(normal_form form);

dependency_entry dependency_entry_of(const report_source& source, std::size_t i,
                                     entry_detail detail);
// Whether the analysis' work so far is within the report's work bound (see
// report_limits).
bool within_work_bound(const report_source& source);
component_entry component_entry_of(const report_source& source, std::size_t c);
join_entry join_entry_of(const report_source& source);
closure_entry closure_entry_of(const report_source& source,
                               const closure_question& q);
// The minimal and canonical covers, made taking the dependencies in the
// order of their lines, with the first source.limits.steps steps of their
// making with evidence, none with verdicts only; the synthesis is made
// from that cover.
cover_evidence cover_entry_of(const report_source& source, entry_detail detail);
projection_evidence projection_entry_of(const report_source& source,
                                        std::size_t c);
synthesis_evidence synthesis_entry_of(const report_source& source);
decomposition_evidence decomposition_entry_of(const report_source& source);

// The multivalued part's entries (REQUIRES: source.multivalued): the join
// under F and M; the c-th component's 4NF; the dependency basis of q's
// names with its first source.limits.steps refinements (unset when q names
// what U does not hold); the 4NF decomposition.
multivalued_join_evidence multivalued_join_of(const report_source& source);
fourth_normal_form_evidence fourth_form_of(const report_source& source,
                                           std::size_t c);
std::optional<dependency_basis_evidence> basis_of(const report_source& source,
                                                  const closure_question& q);
dependency_basis_evidence basis_of(const report_source& source,
                                   const attribute_indices& x);
fourth_decomposition_evidence fourth_decomposition_of(
    const report_source& source);

// The indices of F's dependencies in the order of their lines, as a person
// reads the input; a dependency listed twice stands at its first line.
std::vector<std::size_t> dependencies_by_line(const report_source& source);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_REPORT_MODEL_H_
