/*
 * Makes the entries of a report from a report_source: each function puts a question to the
 * analysis, or to the multivalued analysis, and packs the answer for the renderers. A run begins
 * in analyse, whose result owns the analysis; ask_closure then resolves the asked lists against
 * its attributes before closure_entry_of can answer them. Nothing is stored between calls here,
 * but the analysis is shared and its work count decides whether a lost dependency gets its
 * evidence, so what was asked earlier can change a later entry.
 */
#include "tool/report/report_model.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <string_view>
#include <utility>

namespace pc {

namespace {

// The parts --only can name, in report_part's order, with their names.
constexpr std::pair<report_part, std::string_view> kPartNames[] = {
    {report_part::lost, "lost"},
    {report_part::proofs, "proofs"},
    {report_part::join, "join"},
    {report_part::components, "components"},
    {report_part::warnings, "warnings"},
    {report_part::closures, "closures"},
    {report_part::cover, "cover"},
    {report_part::synthesis, "synthesis"},
    {report_part::projections, "projections"},
    {report_part::decomposition, "decomposition"},
    {report_part::multivalued, "multivalued"},
};

}  // namespace

// Built from kPartNames, so answer, evidence and question are not in the set. A part missing from
// that table would also be missing from list() and unknown to part_named.
report_parts report_parts::every() {
  report_parts out;
  for (const auto& [part, name] : kPartNames) out.add(part);
  return out;
}

std::vector<report_part> report_parts::list() const {
  std::vector<report_part> out;
  for (const auto& [part, name] : kPartNames)
    if (has(part)) out.push_back(part);
  return out;
}

// The table gives the names --only accepts; the switch adds the grader's, and its default makes
// "question" the name of whatever is left.
std::string_view part_name(report_part part) {
  for (const auto& [p, name] : kPartNames)
    if (p == part) return name;
  switch (part) {
    case report_part::answer:
      return "answer";
    case report_part::evidence:
      return "evidence";
    default:
      return "question";
  }
}

// The match is exact and case-sensitive. "answer", "evidence" and "question" give nullopt,
// although part_name returns them.
std::optional<report_part> part_named(std::string_view name) {
  for (const auto& [part, n] : kPartNames)
    if (n == name) return part;
  return std::nullopt;
}

// Overwrites two fields and keeps the rest of limits. For a check of 1,000,000 units the deciding
// may take 4,000,000 + 8,388,608 = 12,388,608, while kReadableReport allows 22,777,216 in all; the
// difference is left for evidence.
tuning bounded_deciding(tuning limits) {
  limits.decide_per_check = 4;
  limits.decide_floor = std::uint64_t{1} << 23;
  return limits;
}

bool within_work_bound(const report_source& source) {
  if (source.limits.work_per_check == 0) return true;
  const analysis::work_spent work = source.analysed.work();
  // Computed in long double because the product of two 64-bit counts could wrap around and make a
  // large bound look small.
  const long double bound =
      static_cast<long double>(source.limits.work_floor) +
      static_cast<long double>(source.limits.work_per_check) *
          static_cast<long double>(work.check);
  return static_cast<long double>(work.all) <= bound;
}

dependency_entry dependency_entry_of(const report_source& source, std::size_t i,
                                     entry_detail detail) {
  analysis& why = source.analysed;
  dependency_entry e;
  e.index = i;
  // Input lines are stored from 0 and shown from 1.
  e.line = source.input.dependency_lines[i] + 1;
  e.lhs = why.lhs(i);
  e.rhs = why.rhs(i);
  e.how = explainer(why).how(i);
  // Proofs are asked for; a lost dependency's evidence is the report's own.
  if (e.how == settlement::lost && detail == entry_detail::evidence &&
      !within_work_bound(source)) {
    // Lowering detail here does two things below: explain_lost leaves out the reached set, and the
    // trace is skipped.
    detail = entry_detail::verdict;
    e.beyond_work_bound = true;
  }
  if (e.how == settlement::lost)
    e.lost = explainer(why).explain_lost(
        i, detail == entry_detail::evidence ? explainer::reached_set::included
                                            : explainer::reached_set::omitted);
  else if (is_preserved(e.how) && source.with == proofs::included &&
           detail == entry_detail::evidence)
    e.proof = explainer(why).prove(i);
  if (source.asked.trace && detail == entry_detail::evidence)
    e.trace = explainer(why).trace(i);
  return e;
}

component_entry component_entry_of(const report_source& source, std::size_t c) {
  component_entry e;
  e.index = c;
  e.line = source.input.component_lines[c] + 1;
  e.names = source.analysed.component_names(c);
  // Without the components part only index, line and names are filled; design keeps its default
  // value and must not be read as a verdict.
  if (!source.asked.parts.has(report_part::components)) return e;
  e.design = design_check(source.analysed).component(c);
  if (source.asked.trace) e.key_search = toolbox(source.analysed).key_search(c);
  return e;
}

// Without multivalued dependencies, implied stays empty and closures is not read. Otherwise
// implied must be filled before the analysis is built on it.
run_analysis analyse(const annotated_input& input,
                     const std::vector<std::string>& closures,
                     const tuning& limits) {
  run_analysis out;
  const input_model& model = input.model;
  if (input.multivalued.empty()) {
    out.why = std::make_unique<analysis>(model.components, input.component_of,
                                         model.dependencies, limits);
    return out;
  }
  std::vector<relation> sets;
  for (const std::string& list : closures) sets.push_back(parse_names(list));
  out.implied =
      implied_by_both(model.components, input.component_of, model.dependencies,
                      input.multivalued, sets, limits);
  out.why = std::make_unique<analysis>(model.components, input.component_of,
                                       model.dependencies, out.implied, limits);
  return out;
}

// Stops at the first name the analysis does not know, leaving names unset. An optional holding an
// empty list is different: it means that no name was given, and closure_entry_of still answers it.
closure_question ask_closure(analysis& why, std::string list) {
  closure_question q;
  // Copied before the trimming, so that the report shows the list as it was written.
  q.list = list;
  trim_trailing_blanks(list);
  attribute_indices found;
  for (const std::string& name : parse_names(list)) {
    const std::optional<std::uint32_t> at = why.index_of(name);
    if (!at) {
      q.unknown = name;
      return q;
    }
    found.push_back(*at);
  }
  q.names = std::move(found);
  return q;
}

join_entry join_entry_of(const report_source& source) {
  analysis& why = source.analysed;
  // Both limits are inclusive and both must hold: 12 attributes with 12 components are drawn, 12
  // with 13 are not.
  const bool drawable = why.attributes().size() <= kMaxTableAttributes &&
                        why.component_count() <= kMaxTableRows;
  join_entry e{
      design_check(why).join(source.with,
                             drawable ? tableau::always : tableau::when_needed),
      why.joined_names()};
  if (source.asked.trace && why.component_count() > 0)
    e.chase = design_check(why).chase(source.limits.steps);
  return e;
}

// The entry keeps a reference to q, so q must outlive it.
closure_entry closure_entry_of(const report_source& source,
                               const closure_question& q) {
  closure_entry e{q, std::nullopt};
  if (q.names) e.evidence = toolbox(source.analysed).closure(*q.names);
  return e;
}

cover_evidence cover_entry_of(const report_source& source,
                              entry_detail detail) {
  return toolbox(source.analysed)
      .cover(detail == entry_detail::evidence ? source.limits.steps : 0,
             dependencies_by_line(source));
}

projection_evidence projection_entry_of(const report_source& source,
                                        std::size_t c) {
  return toolbox(source.analysed).project(c);
}

// Passes the same order as cover_entry_of, so that the synthesis agrees with the cover the report
// shows.
synthesis_evidence synthesis_entry_of(const report_source& source) {
  return toolbox(source.analysed).synthesize(dependencies_by_line(source));
}

decomposition_evidence decomposition_entry_of(const report_source& source) {
  decomposition_evidence e = toolbox(source.analysed).decompose();
  const annotated_input& input = source.input;
  if (input.multivalued.empty() || e.components.empty()) return e;
  // With multivalued dependencies, what the design loses is judged under
  // the functional dependencies F and M imply on its own components, which
  // may preserve what those on the input's components do not.
  analysis& why = source.analysed;
  // The decomposition comes as attribute indices, but implied_by_both and analysis take components
  // as sets of names, so each index is turned back into its name.
  decomposition design;
  for (const attribute_indices& c : e.components) {
    relation r;
    for (std::uint32_t a : c) r.emplace(why.attributes()[a]);
    design.push_back(std::move(r));
  }
  // The identity map, in the place input.component_of has in analyse: each component of the design
  // stands for itself, so three components give 0, 1, 2.
  std::vector<std::size_t> each(design.size());
  for (std::size_t c = 0; c < each.size(); ++c) each[c] = c;
  const tuning whole;  // every dependency decided
  const implied_dependencies implied = implied_by_both(
      design, each, input.model.dependencies, input.multivalued, {}, whole);
  analysis judged(design, each, input.model.dependencies, implied, whole);
  const explainer preservation(judged);
  // The verdict decompose() gave is replaced, not extended; the new indices come out in ascending
  // order.
  e.lost.clear();
  for (std::size_t i = 0; i < input.model.dependencies.size(); ++i)
    if (preservation.how(i) == settlement::lost) e.lost.push_back(i);
  return e;
}

// For a row {(0, common), (2, common), (3, 1)} common is {0, 2} and shared is {(3, 1)}. Cells that
// are the row's own have no entry in the row and so appear in neither list.
tableau_cells cells_of(const tableau_row& row) {
  tableau_cells out;
  for (const auto& [k, symbol] : row)
    if (symbol == kCommonSymbol)
      out.common.push_back(k);
    else
      out.shared.emplace_back(k, symbol);
  return out;
}

const char* normal_form_name(normal_form form) {
  switch (form) {
    case normal_form::bcnf:
      return "BCNF";
    case normal_form::third:
      return "3NF";
    case normal_form::second:
      return "2NF";
    case normal_form::first:
      break;
  }
  return "1NF";
}

// Sorts indices, not dependencies, so the results still index F. Lines {5, 2, 5} give {1, 0, 2}:
// the stable sort keeps dependencies of one line in F's order.
std::vector<std::size_t> dependencies_by_line(const report_source& source) {
  const std::vector<std::size_t>& lines = source.input.dependency_lines;
  std::vector<std::size_t> order(source.input.model.dependencies.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(
      order.begin(), order.end(),
      [&](std::size_t a, std::size_t b) { return lines[a] < lines[b]; });
  return order;
}

multivalued_join_evidence multivalued_join_of(const report_source& source) {
  return source.multivalued->join();
}

fourth_normal_form_evidence fourth_form_of(const report_source& source,
                                           std::size_t c) {
  return source.multivalued->fourth_normal_form(c);
}

// Looks the names up again instead of using q.names, whose indices were taken from the other
// analysis and need not fit this one's numbering.
std::optional<dependency_basis_evidence> basis_of(const report_source& source,
                                                  const closure_question& q) {
  attribute_indices names;
  for (const attribute_name& name : parse_names(q.list)) {
    const std::optional<std::uint32_t> at = source.multivalued->index_of(name);
    if (!at) return std::nullopt;
    names.push_back(*at);
  }
  // The names come in parse_names' order, which need not be that of their indices.
  std::sort(names.begin(), names.end());
  return source.multivalued->basis(names, source.limits.steps);
}

// Takes x as indices of the multivalued analysis already, and passes them on without a lookup or a
// sort.
dependency_basis_evidence basis_of(const report_source& source,
                                   const attribute_indices& x) {
  return source.multivalued->basis(x, source.limits.steps);
}

fourth_decomposition_evidence fourth_decomposition_of(
    const report_source& source) {
  return source.multivalued->decompose();
}

}  // namespace pc
