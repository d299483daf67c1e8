/*
 * Turns the analysis of a relational schema design into a written report, handed to a report_sink
 * as sections, entries, paragraphs, steps, tables and listings. make_report drives it: with
 * source.only set it writes that one part and returns, otherwise it sends a summary with the
 * verdict and then the wanted parts in a fixed order. The other public functions write one entry
 * through the same bodies. Evidence arrives as attribute indices, which a set_writer turns into
 * names, so each writer must be built over the list its evidence was indexed by. The sink calls'
 * order carries the structure: section, entry, then the entry's details.
 */
#include "tool/report/report.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <map>

#include "tool/input/verdict.h"
#include "tool/text/messages.h"
#include "tool/text/name_text.h"

namespace pc {
namespace {

// Says how many entries past the shown ones a part has.
using omitted_text = std::string (*)(std::size_t);

// "… and 3 more components, not shown; ...": for any list of components
// past the limit.
std::string more_components_text(std::size_t n) {
  // n is passed twice for two jobs: tr_n uses it to pick the singular or plural form, counted to
  // fill in the number. Both must get the same value, or the text could read "1 more components".
  return counted(tr_n("… and %s more component, not shown; "
                      "preservation_explain --all shows every one.",
                      "… and %s more components, not shown; "
                      "preservation_explain --all shows every one.",
                      n),
                 n);
}

// Writes sets of names by their indices, shortened past the limit.
class set_writer {
 public:
  // For evidence indexed by the analysis's own attribute list. names_ is a reference bound to what
  // attributes() returns, so that list must outlive the writer; the writers here are locals or
  // temporaries used while the source is alive.
  set_writer(analysis& why, const report_limits& limits)
      : names_(why.attributes()), max_(limits.names) {}
  // For evidence indexed by another list, here the attributes of source.multivalued. The same
  // index may stand for a different name in the two lists, so a set from one must not go through a
  // writer made for the other: nothing would fail, the report would just show wrong names.
  set_writer(const std::vector<std::string_view>& names,
             const report_limits& limits)
      : names_(names), max_(limits.names) {}
  // Callers also write single attributes through this, as in set({step.name}), where the braces
  // build a set of one index.
  std::string operator()(const attribute_indices& set) const {
    return relation_text(names_, set, max_);
  }
  // Each side is shortened on its own, so with a limit of 5 names a dependency may show up to 5 on
  // the left and 5 more on the right.
  std::string dependency(const attribute_indices& x,
                         const attribute_indices& y) const {
    return (*this)(x) + " -> " + (*this)(y);
  }
  std::string multivalued(const attribute_indices& x,
                          const attribute_indices& y) const {
    return (*this)(x) + " ->> " + (*this)(y);
  }

 private:
  // Held by reference, not copied: a writer is cheap to make for each entry, but it must not be
  // kept longer than the list.
  const std::vector<std::string_view>& names_;
  std::size_t max_;
};

// Calls visit(i) for each i < count that is_member(i), up to the part's
// limit; then says how many more of the total there were.
template <typename IsMember, typename Visit>
void for_each_entry(const report_limits& limits, std::size_t count,
                    IsMember is_member, std::size_t total,
                    omitted_text rest_text, report_sink& sink, Visit visit) {
  // Counts the members met so far, skipped ones included, and not the indices, since a part's
  // members can lie scattered among the others.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_member(i)) continue;
    // Skips the first first_entry members. With first_entry 2 and entries 3, members one and two
    // see 0 and 1 here and are passed over; the third sees 2, goes on, and leaves seen at 3.
    if (seen++ < limits.first_entry) continue;
    // Stops at the first member past the limit. In the same example members three to five give 1,
    // 2 and 3 and are visited; the sixth gives 4 and ends the loop. The subtraction cannot wrap,
    // because the line above lets through only members that leave seen greater than first_entry.
    if (seen - limits.first_entry > limits.entries) break;
    visit(i);
  }
  // The entries from the first shown on, and those past the shown ones.
  const std::size_t rest =
      total > limits.first_entry ? total - limits.first_entry : 0;
  // The loop breaks early, so it cannot know how many members were left; the count comes from the
  // caller's total, which has to agree with is_member. With total 10, first_entry 2 and entries 3,
  // rest is 8 and the line speaks of 5 more. Members skipped before first_entry are not counted as
  // omitted.
  if (rest > limits.entries) sink.omitted(rest_text(rest - limits.entries));
}

// Every component, up to the part's limit, in input order.
template <typename Visit>
void for_each_component(const report_source& source, report_sink& sink,
                        Visit visit) {
  // The predicate accepts each index, so the number of components serves both as the range to walk
  // and as the total for the closing line.
  const std::size_t count = source.input.component_count();
  for_each_entry(
      source.limits, count, [](std::size_t) { return true; }, count,
      more_components_text, sink, visit);
}

// The dependencies of a part, lost or preserved (undecided ones in
// neither).
template <typename Visit>
void for_each_dependency(const report_source& source, bool lost,
                         std::size_t total, omitted_text rest_text,
                         report_sink& sink, Visit visit) {
  // k below is a position in this order and order[k] the dependency's own index. Both lambdas have
  // to translate k; passing it on directly would judge or show another dependency whenever the two
  // orders differ.
  const std::vector<std::size_t> order = dependencies_by_line(source);
  for_each_entry(
      source.limits, order.size(),
      [&](std::size_t k) {
        // An undecided dependency fails both tests, since it neither equals lost nor counts as
        // preserved. That is why total must leave the undecided ones out too.
        const settlement how = explainer(source.analysed).how(order[k]);
        return lost ? how == settlement::lost : is_preserved(how);
      },
      total, rest_text, sink,
      [&](std::size_t k) {
        // Evidence is fetched here, for entries that are really shown; the ones skipped or past
        // the limit are only classified by the predicate above.
        visit(dependency_entry_of(source, order[k], entry_detail::evidence));
      });
}

// Where the i-th dependency of the analysis comes from, for a step that
// applies it: its line, or, past F's, what implies it.
std::string dependency_source_text(const report_source& source, std::size_t i) {
  if (i < source.input.dependency_lines.size())
    return format_message(tr("line %s"),
                          {count_text(source.input.dependency_lines[i] + 1)});
  return tr("implied by the functional and multivalued dependencies");
}

// Takes the line as it is to be printed, counted from one. Callers that hold a stored, zero-based
// line add 1 first; e.line of an entry is passed unchanged.
std::string heading(std::size_t line, const std::string& dependency) {
  return format_message(tr("line %1$s: %2$s"), {count_text(line), dependency});
}

// "… and 7 more steps, not shown; ..." for a proof past the limit, or for
// the steps of a closure, a cover or a synthesis, which --all shows alone.
enum class steps_of { proof, design };
// The wording differs because proof steps need --proofs as well as --all to appear. The default
// fits report_proofs and join_body, whose steps are written only with proofs; the other callers
// pass design. Each caller first checks that something was left out, so n is at least 1.
std::string more_steps(std::size_t n, steps_of what = steps_of::proof) {
  return counted(
      what == steps_of::proof
          ? tr_n("… and %s more step, not shown; preservation_explain "
                 "--all --proofs shows every one.",
                 "… and %s more steps, not shown; preservation_explain "
                 "--all --proofs shows every one.",
                 n)
          : tr_n("… and %s more step, not shown; preservation_explain "
                 "--all shows every one.",
                 "… and %s more steps, not shown; preservation_explain "
                 "--all shows every one.",
                 n),
      n);
}

// Shows that a dependency is lost by two rows that agree exactly on what its left side reaches
// through the components. The left side lies in that set while some of the right side does not, so
// the rows break the dependency. With attributes A, B, C, D and reached {A, B}, the rows are 0 0 0
// 0 and 0 0 1 1: A -> D fails, and only the last two columns differ.
void report_counterexample(const report_source& source,
                           const attribute_indices& reached,
                           const std::string& dependency, report_sink& sink) {
  const std::vector<std::string_view>& names = source.analysed.attributes();
  sink.paragraph(format_message(
      tr("Counterexample: two rows that agree on the reached attributes and "
         "differ on every other one. Each component's projection of them "
         "satisfies all of that component's dependencies, yet %s fails."),
      {dependency}));
  // A wide table is replaced by its numbers alone. The difference below assumes that reached holds
  // distinct indices of names; it is unsigned and would wrap if reached were the larger.
  if (names.size() > kMaxTableAttributes) {
    sink.paragraph(format_message(
        tr_n("(%1$s attribute: the rows agree on the %2$s reached and differ "
             "on the other %3$s.)",
             "(%1$s attributes: the rows agree on the %2$s reached and differ "
             "on the other %3$s.)",
             names.size()),
        {count_text(names.size()), count_text(reached.size()),
         count_text(names.size() - reached.size())}));
    return;
  }
  report_table t;
  t.caption = format_message(tr("Counterexample for %s"), {dependency});
  t.row_heading = tr("row");
  t.row_names = {"t1", "t2"};
  // Both rows must exist before the loop appends to them. Each pass then adds one column and one
  // cell to either row, which keeps the table rectangular.
  t.rows.resize(2);
  // 0 in the first row; in the second, 0 on the reached names and 1 on
  // every other attribute.
  for (std::uint32_t k = 0; k < names.size(); ++k) {
    t.columns.push_back(name_text(names[k]));
    t.rows[0].push_back("0");
    // binary_search needs reached in ascending order. On an unsorted set it could miss a member,
    // and the counterexample would then differ on an attribute the rows are meant to share.
    t.rows[1].push_back(
        std::binary_search(reached.begin(), reached.end(), k) ? "0" : "1");
  }
  sink.table(t);
}

// The textbook test of a dependency, round by round, as steps of its entry.
void trace_steps(const report_source& source, const dependency_entry& e,
                 const set_writer& set, report_sink& sink) {
  // Callers test e.trace before calling, so it is dereferenced without a check.
  const preservation_trace& t = *e.trace;
  // A replay that ran out of budget proves nothing either way, so neither its rounds nor its
  // result are written, only the budget it was given.
  if (!t.decided) {
    sink.paragraph(format_message(
        tr("The test round by round is not shown: its replay ran past its "
           "budget of %s steps."),
        {count_text(t.budget)}));
    return;
  }
  sink.paragraph(format_message(
      tr("The test, round by round: Z starts as %s, and each component R in "
         "turn adds (Z ∩ R)+ ∩ R, until a round adds nothing."),
      {set(e.lhs)}));
  const std::vector<std::size_t>& lines = source.input.component_lines;
  // steps is the number of lines the whole trace would take, worked out first so that the closing
  // line can tell how many are left. A round that adds nothing still takes one line, hence the max
  // with 1: rounds of 2, 1 and 0 additions make 2 + 1 + 1 = 4 lines, and a limit of 3 leaves "1
  // more".
  std::size_t shown = 0, steps = 0;
  for (const std::vector<trace_step>& round : t.rounds)
    steps += std::max<std::size_t>(round.size(), 1);
  for (std::size_t r = 0; r < t.rounds.size(); ++r) {
    // The line for an empty round counts against the limit like any other. Testing the limit here
    // keeps shown from passing it, which the equality test in the inner loop depends on.
    if (t.rounds[r].empty() && shown < source.limits.steps) {
      sink.step(format_message(tr("round %s: no component adds anything"),
                               {count_text(r + 1)}));
      ++shown;
    }
    for (const trace_step& step : t.rounds[r]) {
      // Leaves the current round only. Later rounds are still entered, but shown stays at the
      // limit, so they write nothing more.
      if (shown == source.limits.steps) break;
      sink.step(format_message(
          tr("round %1$s: component %2$s (line %3$s) adds %4$s"),
          {count_text(r + 1),
           relation_text(source.input.component(step.component),
                         source.limits.names),
           count_text(lines[step.component] + 1), set(step.added)}));
      ++shown;
    }
  }
  if (shown < steps) sink.step(more_steps(steps - shown, steps_of::design));
  // Written even when the rounds above were cut short: the result is read from the trace itself
  // and not built up from the lines shown.
  sink.paragraph(
      format_message(t.holds ? tr("The result, %1$s, holds %2$s.")
                             : tr("The result, %1$s, does not hold %2$s."),
                     {set(t.reached), set(e.rhs)}));
}

// One lost dependency's entry: what was reached, what is missing, a
// counterexample and a repair.
void lost_entry(const report_source& source, const dependency_entry& e,
                report_sink& sink) {
  const set_writer set(source.analysed, source.limits);
  const attribute_indices& x = e.lhs;
  const std::string dependency = set.dependency(x, e.rhs);
  // Requires an entry for a lost dependency. report_lost gets this from the filter in
  // for_each_dependency; whoever calls report_lost_entry has to choose such an index.
  const lost_dependency& lost = *e.lost;
  sink.entry(e.line, heading(e.line, dependency), entry_state::fails);
  // Past the work bound the missing attributes and the repair are still written, but lost.reached
  // is not used: the return below comes before the paragraph and the counterexample that read it.
  if (e.beyond_work_bound) {
    sink.paragraph(
        tr("The attributes reached and a counterexample are not computed: "
           "this report keeps its work within a bound of the check's; "
           "preservation_explain --all shows them."));
    sink.paragraph(format_message(tr("Missing: %s"), {set(lost.missing)}));
    sink.paragraph(format_message(tr("Repair: add the component %s."),
                                  {set(lost.repair)}));
    return;
  }
  sink.paragraph(
      format_message(tr("Reached from %1$s through the components: %2$s"),
                     {set(x), set(lost.reached)}));
  sink.paragraph(format_message(tr("Missing: %s"), {set(lost.missing)}));
  // The trace is optional. When present it goes between the missing attributes and the
  // counterexample, so that the reader sees how the reached set came about before it is used to
  // build the two rows.
  if (e.trace) trace_steps(source, e, set, sink);
  report_counterexample(source, lost.reached, dependency, sink);
  sink.paragraph(
      format_message(tr("Repair: add the component %s."), {set(lost.repair)}));
}

// The entries are picked by for_each_dependency's filter, while the number of omitted ones comes
// from explainer(why).lost(). The two describe the same set, and have to go on doing so for the
// closing line to be right.
void report_lost(const report_source& source, report_sink& sink) {
  analysis& why = source.analysed;
  sink.section(report_part::lost, tr("Lost dependencies"));
  for_each_dependency(
      source, true, explainer(why).lost(),
      [](std::size_t n) {
        return counted(tr_n("… and %s more lost dependency, not shown; "
                            "preservation_explain --all shows every one.",
                            "… and %s more lost dependencies, not shown; "
                            "preservation_explain --all shows every one.",
                            n),
                       n);
      },
      sink, [&](const dependency_entry& e) { lost_entry(source, e, sink); });
}

void report_proofs(const report_source& source, report_sink& sink) {
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  const std::vector<std::size_t>& lines = source.input.component_lines;
  sink.section(report_part::proofs, tr("Proofs of the preserved dependencies"));
  // Preserved means neither lost nor undecided: of 10 dependencies with 2 lost and 1 undecided, 7
  // have a proof to show. The undecided must be taken off as well, because the filter leaves them
  // out; otherwise the closing line would promise proofs that are never listed.
  const std::size_t kept = source.input.model.dependencies.size() -
                           explainer(why).lost() - explainer(why).undecided();
  for_each_dependency(
      source, false, kept,
      [](std::size_t n) {
        return counted(tr_n("… and %s more proof, not shown; "
                            "preservation_explain --all --proofs shows every "
                            "one.",
                            "… and %s more proofs, not shown; "
                            "preservation_explain --all --proofs shows every "
                            "one.",
                            n),
                       n);
      },
      sink,
      [&](const dependency_entry& e) {
        sink.entry(e.line, heading(e.line, set.dependency(e.lhs, e.rhs)),
                   entry_state::holds);
        // Relies on the entry having been made with entry_detail::evidence for a preserved
        // dependency, which is what for_each_dependency passes when lost is false.
        const std::vector<indexed_proof_step>& proof = *e.proof;
        // No steps means that nothing had to be derived. The sentence then stands in for the
        // proof: shown below is 0, so neither the loop nor the closing line writes anything more.
        if (proof.empty())
          sink.step(tr("trivial: the right side lies inside the left side"));
        const std::size_t shown = std::min(proof.size(), source.limits.steps);
        for (std::size_t k = 0; k < shown; ++k) {
          // Each step takes place inside one component: the attributes in step.from, already
          // known, give those in step.follows there. Naming the component is what shows that it
          // can enforce that part by itself.
          const indexed_proof_step& step = proof[k];
          sink.step(format_message(
              tr("in component %1$s (line %2$s): from %3$s follows %4$s"),
              {relation_text(source.input.component(step.component),
                             source.limits.names),
               count_text(lines[step.component] + 1), set(step.from),
               set(step.follows)}));
        }
        if (shown < proof.size()) sink.step(more_steps(proof.size() - shown));
        if (e.trace) trace_steps(source, e, set, sink);
      });
}

// "row 2 (component {A, B}, line 2)", or as a sentence begins, "Row 2 ...".
std::string row_text(const report_source& source, std::size_t row,
                     bool sentence_start = false) {
  // Row i of the tableau belongs to component i, so row must be below the number of components.
  // Rows that the chase with multivalued dependencies adds have no component, and multivalued_join
  // therefore writes plain row numbers. Two full texts are kept, instead of changing the first
  // letter, so that each can be translated whole.
  return format_message(
      sentence_start ? tr("Row %1$s (component %2$s, line %3$s)")
                     : tr("row %1$s (component %2$s, line %3$s)"),
      {count_text(row + 1),
       relation_text(source.input.component(row), source.limits.names),
       count_text(source.input.component_lines[row] + 1)});
}

// For a join already known to be lossy: first why no row can become complete, then the final
// tableau as a counterexample. The reason may be attributes that no dependency gives a row
// (underivable), rows whose component's closure falls short (unreachable), or both, and the text
// is chosen by which of the two are present.
void report_tableau(const report_source& source, const join_evidence& join,
                    const attribute_indices& r, report_sink& sink) {
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  const std::vector<std::string_view>& names = why.attributes();
  const std::size_t rows = join.tableau.size();
  // This is the case where the underivable attributes explain everything. When there are
  // unreachable rows too, the block below writes one joint sentence, so testing that unreachable
  // is empty keeps the reason from being given twice.
  if (!join.underivable.empty() && join.unreachable.empty())
    sink.paragraph(format_message(
        tr("No row can become complete: no component holds all of %s, the "
           "attributes of the components that no dependency gives a row (two "
           "rows agree only on attributes in the closure of the components' "
           "attributes, "
           "and on an attribute no dependency derives only where both "
           "components hold it), and a row holds a on such an attribute only "
           "where its component has it."),
        {set(join.underivable)}));
  if (!join.unreachable.empty()) {
    // Collects one piece per row, each with a single attribute it misses, such as "row 1 misses
    // {C}, row 3 misses {A}". One missing attribute is enough to keep a row from being complete.
    // Rows are stored from zero and written from one.
    std::string misses;
    const std::size_t shown =
        std::min(join.unreachable.size(), source.limits.names);
    for (std::size_t k = 0; k < shown; ++k)
      misses += format_message(
          k == 0 ? tr("row %1$s misses %2$s") : tr(", row %1$s misses %2$s"),
          {count_text(join.unreachable[k].first + 1),
           set({join.unreachable[k].second})});
    if (shown < join.unreachable.size())
      misses += counted(tr_n(" … and %s more row", " … and %s more rows",
                             join.unreachable.size() - shown),
                        join.unreachable.size() - shown);
    // With underivable attributes present, the listed rows are the "other" ones, so that text has
    // to mention both groups. Without them, the rows listed account for all the components.
    sink.paragraph(
        join.underivable.empty()
            ? format_message(
                  tr("No row can become complete: a row holds a only on "
                     "attributes in the closure of its component under the "
                     "dependencies and the closure of each other component "
                     "misses an attribute: %s."),
                  {misses})
            : format_message(
                  tr("No row can become complete: a row holds a only on "
                     "attributes in the closure of its component under the "
                     "dependencies, a row whose component lacks one of %1$s "
                     "(attributes no dependency gives a row) never gets it, "
                     "and "
                     "the closure of each other component misses an "
                     "attribute: %2$s."),
                  {set(join.underivable), misses}));
  }
  // Without rows there is no counterexample to describe, and the reasons above stand alone. This
  // must come before the search for the closest row, which reads tableau[best] with best starting
  // at 0.
  if (rows == 0) return;
  sink.paragraph(
      tr("Counterexample: the chase's final tableau, read as a relation with a "
         "row per component. It satisfies every dependency, and each row holds "
         "a on its component's attributes, so the join of its projections onto "
         "the "
         "components holds the row of a's, which it does not. Row i's own "
         "symbol is bi, shared where the chase made rows agree."));
  // Either dimension alone can make the table too large. The text then describes the one row that
  // holds a on the most attributes and names what it misses.
  if (names.size() > kMaxTableAttributes || rows > kMaxTableRows) {
    // The row that comes closest, the first of those.
    std::size_t best = 0, best_count = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      std::size_t count = 0;
      // A stored row is sparse: it lists attributes with their symbols, and an attribute not
      // listed has the row's own symbol. Counting the common symbol among the listed cells
      // therefore counts every a in the row.
      for (const auto& [k, symbol] : join.tableau[i])
        count += symbol == kCommonSymbol ? 1 : 0;
      // The strict comparison keeps the first of equal rows: counts of 3, 5 and 5 choose the
      // second row. If no row holds an a, best stays at row 0 with a count of 0.
      if (count > best_count) {
        best = i;
        best_count = count;
      }
    }
    attribute_indices held, missing;
    // held is filled in the order of the row's cells, and set_difference below needs both its
    // ranges ascending. So the cells must come in attribute order, and r must be sorted as well.
    for (const auto& [k, symbol] : join.tableau[best])
      if (symbol == kCommonSymbol) held.push_back(k);
    std::set_difference(r.begin(), r.end(), held.begin(), held.end(),
                        std::back_inserter(missing));
    sink.paragraph(format_message(
        tr("(%1$s and %2$s: too large to draw. %3$s comes closest, with a on "
           "%4$s of the %5$s attributes of the components; it misses %6$s.)"),
        {counted(tr_n("%s row", "%s rows", rows), rows),
         counted(tr_n("%s attribute", "%s attributes", names.size()),
                 names.size()),
         row_text(source, best, true), count_text(best_count),
         count_text(r.size()), set(missing)}));
    return;
  }
  report_table t;
  t.caption = tr("The chase's final tableau");
  t.row_heading = tr("row");
  for (std::uint32_t k = 0; k < names.size(); ++k)
    t.columns.push_back(name_text(names[k]));
  for (std::size_t i = 0; i < rows; ++i) {
    t.row_names.push_back(count_text(i + 1));
    // Each cell starts as the row's own symbol, and the loop then overwrites those the sparse row
    // lists. For the second row with A stored as the common symbol and C as symbol 0, the columns
    // A, B, C read a, b2, b1: b1 shows that the chase made C equal to the first row's.
    std::vector<std::string> cells(names.size(), "b" + count_text(i + 1));
    for (const auto& [k, symbol] : join.tableau[i])
      cells[k] = symbol == kCommonSymbol ? "a" : "b" + count_text(symbol + 1);
    t.rows.push_back(std::move(cells));
  }
  sink.table(t);
}

// The join's entry: lossless with the complete row (and with proofs the
// chase's steps), or lossy with a counterexample and a repair.
void join_body(const report_source& source, const join_entry& entry,
               report_sink& sink) {
  // The outcomes are tested in a fixed order: lossless, nothing to join, not decided, lossy. Each
  // of the first three returns, so the code for a lossy join can rely on a finished chase and at
  // least one component.
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  const join_evidence& join = entry.evidence;
  const attribute_indices& r = entry.r;
  if (join.lossless) {
    sink.entry(0, tr("The join is lossless."), entry_state::holds);
    sink.paragraph(format_message(
        tr("The chase of the tableau (a row per component, holding a on the "
           "component's attributes and a symbol of its own elsewhere) ends "
           "with %1$s holding a on every attribute of the components, %2$s, so "
           "the join of "
           "the components' projections of any relation that satisfies the "
           "dependencies is that relation."),
        {row_text(source, join.complete_row), set(r)}));
    // The chase's steps count as a proof and appear only when proofs were asked for; the complete
    // row above is written in any case.
    if (source.with == proofs::included) {
      if (join.steps.empty())
        sink.step(tr("the row holds every attribute from the start"));
      const std::size_t shown =
          std::min(join.steps.size(), source.limits.steps);
      for (std::size_t k = 0; k < shown; ++k) {
        const chase_step& step = join.steps[k];
        // step.dependency may point past the input's own dependencies, to one that the functional
        // and multivalued ones imply. dependency_source_text tells the two apart, so no line
        // number is looked up here.
        sink.step(format_message(
            tr("rows %1$s and %2$s agree on %3$s, so by %4$s (%5$s) they "
               "agree on %6$s"),
            {count_text(step.first + 1), count_text(step.second + 1),
             set(why.lhs(step.dependency)),
             set.dependency(why.lhs(step.dependency), why.rhs(step.dependency)),
             dependency_source_text(source, step.dependency),
             set(step.follows)}));
      }
      if (shown < join.steps.size())
        sink.step(more_steps(join.steps.size() - shown));
    }
    return;
  }
  // Tested before the undecided and lossy texts, which speak of a tableau with a row per component
  // and would make no sense without any.
  if (why.component_count() == 0) {
    sink.entry(0, tr("There is nothing to join: the input has no components."),
               entry_state::holds);
    return;
  }
  // Looked at after lossless, because one complete row settles the question. An undecided chase
  // must not reach the code below, which would call the join lossy and offer a repair.
  if (!join.decided) {
    sink.entry(0, tr("Whether the join is lossless is not decided."),
               entry_state::holds);
    sink.paragraph(format_message(
        tr("The chase of the tableau ran past its budget of %s steps before "
           "a row became complete or the chase ended: a tableau can grow to "
           "rows times attributes, so the chase stops there."),
        {count_text(join.budget)}));
    return;
  }
  sink.entry(0, tr("The join is lossy."), entry_state::fails);
  sink.paragraph(format_message(
      tr("The chase of the tableau (a row per component, holding a on the "
         "component's attributes and a symbol of its own elsewhere) cannot end "
         "with a row that holds a on every attribute of the components, %s."),
      {set(r)}));
  report_tableau(source, join, r, sink);
  // What the chase of the repaired decomposition showed, and only that.
  const attribute_indices& repair = *join.repair;
  std::string text = format_message(
      join.repair_is_key
          ? tr("Repair: add the component %s, a key of all the attributes: "
               "with "
               "it added, the chase completes its row, so the join becomes "
               "lossless.")
          : tr("Repair: add the component %s: with it added, the chase "
               "completes a row, so the join becomes lossless."),
      {set(repair)});
  text += ' ';
  // That no attribute can be spared is claimed only when repair_minimal says so. Otherwise the
  // repair still works, as the sentence before says, but a smaller one may exist.
  text += join.repair_minimal
              ? tr("With any one of its attributes left out, the join stays "
                   "lossy.")
              : tr("Whether a smaller component would do is not shown: the "
                   "work budget ran out.");
  text += ' ';
  // True of any added component: the dependencies that hold in the old components are still
  // enforced there, so what the components enforce together can only grow.
  text += tr("Adding a component never loses a preserved dependency.");
  sink.paragraph(text);
}

// The chase step by step, as a course runs it by hand (with --trace).
void chase_steps(const report_source& source, const join_entry& entry,
                 report_sink& sink) {
  // No chase recorded means that the steps were not asked for, and then not even the entry's
  // heading is written.
  if (!entry.chase) return;
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  const chase_trace& chase = *entry.chase;
  sink.entry(0, tr("The chase, step by step"), entry_state::holds);
  if (!chase.decided) {
    sink.paragraph(format_message(
        tr("Not shown: the chase ran past its budget of %s steps."),
        {count_text(chase.budget)}));
    return;
  }
  sink.paragraph(
      tr("Each step: two rows agree on the left side of a dependency, so "
         "their symbols on its right side are made one (a, where either "
         "row holds a)."));
  // step_count is the number of steps the chase took and chase.steps the ones kept for showing.
  // The test uses the count, so that "no dependency applies" depends on the chase itself and not
  // on how much of it was kept.
  if (chase.step_count == 0)
    sink.paragraph(
        tr("No dependency applies: the tableau stays as it starts."));
  // The steps carry no limit here because the list may already be shorter than the chase; the
  // difference to step_count is told after the loop. With 40 steps taken and 10 kept, the closing
  // line speaks of 30 more.
  for (const chase_application& step : chase.steps) {
    std::string made;
    // Each pair is an attribute and the symbol both rows have on it after the step, which gives
    // texts such as "{C} = a, {D} = b2". The common symbol is tested first, since it is a marker
    // and not a row number that could be written after a b.
    for (const auto& [name, symbol] : step.equated)
      made += (made.empty() ? "" : ", ") + set({name}) + " = " +
              (symbol == kCommonSymbol ? std::string("a")
                                       : "b" + count_text(symbol + 1));
    sink.step(format_message(
        tr("rows %1$s and %2$s agree on %3$s, so by %4$s (%5$s): %6$s"),
        {count_text(step.first + 1), count_text(step.second + 1),
         set(why.lhs(step.dependency)),
         set.dependency(why.lhs(step.dependency), why.rhs(step.dependency)),
         dependency_source_text(source, step.dependency), made}));
  }
  if (chase.steps.size() < chase.step_count)
    sink.step(
        more_steps(chase.step_count - chase.steps.size(), steps_of::design));
  // The undecided case has returned above, so a chase that is not lossless has ended without a
  // complete row, and that makes the join lossy.
  sink.paragraph(
      chase.lossless
          ? format_message(tr("At the end, %s holds a on every attribute of "
                              "the components: the join is lossless."),
                           {row_text(source, chase.complete_row)})
          : std::string(tr("No dependency applies any more and no row holds "
                           "a on every attribute: the join is lossy.")));
}

// Takes the entry from the caller instead of computing it. make_report needs the same entry for
// its summary sentence, so the summary and this section rest on one result.
void report_join(const report_source& source, const join_entry& entry,
                 report_sink& sink) {
  sink.section(report_part::join, tr("Join"));
  join_body(source, entry, sink);
  chase_steps(source, entry, sink);
}

// The textbook search for a component's keys, as paragraphs and steps.
void key_search_steps(const report_source& source, const key_search_evidence& k,
                      const set_writer& set, report_sink& sink) {
  // The trace exists even when the search was not run to an end; in that case its sets and
  // candidates are not used.
  if (!k.decided) {
    sink.paragraph(
        tr("The key search step by step is not shown: the projection is not "
           "decided, or it would try too many candidates."));
    return;
  }
  // The core is what stands on no right side, the left-only attributes and those on neither side:
  // nothing derives them, so each key must hold them. For A -> B and B -> C in {A, B, C}, A is
  // left only, B on both sides and C right only. The core is {A}, and its closure holds all three,
  // so {A} is a key; {A, B} holds that key and needs no test.
  sink.paragraph(format_message(
      tr("The keys, step by step, by the dependencies that hold in it: on "
         "left sides only %1$s, on right sides only %2$s, on both %3$s, on "
         "neither %4$s. Every key holds %5$s (the attributes on no right "
         "side) and no attribute on right sides only, so the candidates are "
         "%5$s with the attributes on both sides, smallest first:"),
      {set(k.left_only), set(k.right_only), set(k.both), set(k.neither),
       set(k.core)}));
  const std::size_t shown = std::min(k.tried.size(), source.limits.steps);
  for (std::size_t t = 0; t < shown; ++t) {
    // The closure is written for either verdict, so that the reader can check it. Smallest first
    // matters here: a candidate that holds no earlier key and whose closure is everything is a
    // key, since its smaller parts have been tried before.
    const key_search_evidence::candidate& c = k.tried[t];
    sink.step(format_message(
        c.key ? tr("%1$s: its closure %2$s holds every attribute: a key")
              : tr("%1$s: its closure %2$s misses some: not a key"),
        {set(c.names), set(c.closure)}));
  }
  if (shown < k.tried.size())
    sink.step(more_steps(k.tried.size() - shown, steps_of::design));
  // These are not the candidates cut by the step limit above. They were ruled out without
  // computing a closure, because a set that holds a key with something more is not minimal.
  if (k.skipped > 0)
    sink.paragraph(counted(
        tr_n("%s candidate holds a key found before, so it is not tried.",
             "%s candidates hold a key found before, so they are not tried.",
             k.skipped),
        k.skipped));
}

// Component c's entry: its keys and normal form, with the dependency that
// keeps it from a higher one.
// A basis's refinements, the first limits.steps of them.
void basis_steps(const report_source& source, const set_writer& set,
                 const dependency_basis_evidence& b, report_sink& sink) {
  // step.by gives a kind and an index, and the index counts within the list of that kind alone.
  // Reading m with an index meant for f would name the wrong dependency or run past the end.
  const std::vector<indexed_dependency>& f = source.multivalued->functional();
  const std::vector<indexed_dependency>& m = source.multivalued->multivalued();
  const std::size_t shown = std::min(b.steps.size(), source.limits.steps);
  for (std::size_t k = 0; k < shown; ++k) {
    // A block splits when a dependency's left side lies wholly outside it and the right side cuts
    // it. With the block {B, C, D} and A ->> B, inside is {B} and outside {C, D}. A functional
    // dependency works the same way through one attribute it gives, step.name, which only the
    // functional text uses, as %5$s.
    const basis_step& step = b.steps[k];
    sink.step(format_message(
        step.by.multivalued
            ? tr("%1$s holds no attribute of the left side of %2$s and meets "
                 "its right side: it splits into %3$s and %4$s")
            : tr("%1$s holds no attribute of the left side of %2$s, which "
                 "gives %5$s: it splits into %3$s and %4$s"),
        {set(step.block),
         step.by.multivalued
             ? set.multivalued(m[step.by.index].lhs, m[step.by.index].rhs)
             : set.dependency(f[step.by.index].lhs, f[step.by.index].rhs),
         set(step.inside), set(step.outside), set({step.name})}));
  }
  // Compared with step_count and not with the stored steps, so that steps left out by the limit
  // and steps that were not kept are both in the number.
  if (shown < b.step_count)
    sink.step(more_steps(b.step_count - shown, steps_of::design));
}

// With the multivalued dependencies read: whether the c-th component is in
// 4NF, with a violation.
void fourth_form_paragraph(const report_source& source, std::size_t c,
                           report_sink& sink) {
  // The evidence's indices belong to the attribute list of source.multivalued, so the writer is
  // made from that list and not from source.analysed. source.multivalued must be set;
  // component_body checks it before calling.
  const set_writer set(source.multivalued->attributes(), source.limits);
  const fourth_normal_form_evidence f = fourth_form_of(source, c);
  // The two undecided cases come first, since fourth, functional, lhs and rhs mean something only
  // once the search was decided. A functional violation has its own text because X -> Y always
  // brings X ->> Y with it, and the reader should see which one was found.
  if (!f.decided && f.too_large)
    sink.paragraph(format_message(
        tr("4NF: not decided: the component has more than %s attributes."),
        {count_text(kMaxDecidedNames)}));
  else if (!f.decided)
    sink.paragraph(format_message(
        tr("4NF: not decided: the search ran past its budget of %s steps."),
        {count_text(f.budget)}));
  else if (f.fourth)
    sink.paragraph(
        tr("In 4NF: every multivalued dependency that holds in it and is not "
           "trivial has a superkey as its left side."));
  else if (f.functional)
    sink.paragraph(format_message(
        tr("Not in 4NF: %1$s -> %2$s holds in it under the functional and "
           "multivalued dependencies together, so %1$s ->> %2$s does, and "
           "%1$s is not a superkey of it."),
        {set(f.lhs), set(f.rhs)}));
  else
    sink.paragraph(format_message(
        tr("Not in 4NF: %1$s ->> %2$s holds in it and is not trivial, and "
           "%1$s is not a superkey of it."),
        {set(f.lhs), set(f.rhs)}));
  // With the trace, why it holds: the violation's left side's basis, step
  // by step.
  if (f.decided && !f.fourth && source.asked.trace) {
    // The basis shows why the violation holds: X ->> Y holds exactly when Y without X is a union
    // of blocks of X's basis. If the basis itself was not decided, the violation above stands
    // without its derivation.
    const dependency_basis_evidence b = basis_of(source, f.lhs);
    if (!b.decided) return;
    sink.paragraph(format_message(
        tr("The dependency basis of %1$s, of which %2$s is a union of blocks "
           "within the component, step by step:"),
        {set(f.lhs), set(f.rhs)}));
    basis_steps(source, set, b, sink);
  }
}

// Writes the keys, the search for them, the normal form with a violation, and the 4NF paragraph,
// in that order. report_components calls it for each component shown and report_component_entry
// for a single one, so a section heading has no place in it.
void component_body(const report_source& source, std::size_t c,
                    report_sink& sink) {
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  {
    const component_entry e = component_entry_of(source, c);
    sink.entry(e.line, heading(e.line, set(e.names)), entry_state::holds);
    const component_design& found = e.design;
    // Used twice: as the number that picks the plural form in the messages below and, through
    // names, as the number written.
    const std::size_t width = source.input.component(c).size();
    const std::string names = count_text(width);
    // What the search could not decide, and the real reason.
    auto undecided = [&](const char* too_large, const char* past_budget) {
      sink.paragraph(
          found.too_large
              ? format_message(too_large, {names})
              : format_message(past_budget, {count_text(found.budget)}));
    };
    // Keys and normal form are decided apart, each with its own optional. Undecided keys therefore
    // do not end the entry, and the code goes on to the form.
    if (!found.keys) {
      undecided(
          tr_n("Keys: not decided: the component has %s attribute.",
               "Keys: not decided: the component has %s attributes.", width),
          tr("Keys: not decided: the search ran past its budget of %s "
             "steps."));
    } else {
      const std::vector<attribute_indices>& keys = *found.keys;
      std::string list;
      const std::size_t shown = std::min(keys.size(), source.limits.names);
      // Each key is shortened by the writer, and the list of keys by the same limit on names,
      // since a component can have very many keys.
      for (std::size_t k = 0; k < shown; ++k)
        list += (k == 0 ? "" : ", ") + set(keys[k]);
      if (shown < keys.size())
        list += counted(tr_n(" … and %s more key", " … and %s more keys",
                             keys.size() - shown),
                        keys.size() - shown);
      sink.paragraph(format_message(
          keys.size() == 1 ? tr("Key: %s.") : tr("Keys: %s."), {list}));
    }
    if (e.key_search) key_search_steps(source, *e.key_search, set, sink);
    // Without a form there is nothing for the switch to dereference and no violation to show, so
    // the entry ends here.
    if (!found.form) {
      undecided(
          tr_n("Normal form: not decided: the component has %s attribute.",
               "Normal form: not decided: the component has %s "
               "attributes.",
               width),
          tr("Normal form: not decided: the search ran past its budget of "
             "%s steps."));
      return;
    }
    // The violation as text: a left side and a single attribute it determines. The BCNF case below
    // does not use either; the other three do.
    const std::string x = set(found.violation_lhs);
    const std::string a = set({found.violation_rhs});
    switch (*found.form) {
      // The plain sentence would mislead when the multivalued dependencies bring in a further
      // functional one that breaks BCNF, so fourth_form_of is asked first, and only if multivalued
      // dependencies were read.
      case normal_form::bcnf:
        // The multivalued dependencies can imply functional ones that the
        // given ones do not (A ->> B with C -> B gives A -> B).
        if (source.multivalued && fourth_form_of(source, c).functional)
          sink.paragraph(
              tr("In BCNF under the functional dependencies given; with the "
                 "multivalued ones more hold, below."));
        else
          sink.paragraph(
              tr("In BCNF: every dependency that holds in it and is not "
                 "trivial has a superkey as its left side."));
        break;
      // Example: A,B -> C and C -> B in {A, B, C}. The keys are {A, B} and {A, C}; C -> B holds,
      // the closure of {C} is {B, C}, so C is no superkey, but B lies in the key {A, B}.
      case normal_form::third:
        sink.paragraph(format_message(
            tr("In 3NF, not in BCNF: %1$s -> %2$s holds in it and %1$s is "
               "not a superkey (its closure in the component is %3$s), but "
               "%2$s lies in a key."),
            {x, a, set(found.violation_closure)}));
        break;
      // Example: A -> B and B -> C in {A, B, C}. The only key is {A}; B -> C holds, B is no
      // superkey, and C lies in no key. The key has a single attribute, so nothing can depend on a
      // part of it.
      case normal_form::second:
        sink.paragraph(format_message(
            tr("In 2NF, not in 3NF: %1$s -> %2$s holds in it, %1$s is "
               "not a superkey (its closure in the component is %3$s), and "
               "%2$s lies in no key; no attribute outside every key depends "
               "on part of a key."),
            {x, a, set(found.violation_closure)}));
        break;
      // Example: A -> C in {A, B, C}. The key is {A, B}, and C depends on A alone. Here
      // violation_lhs is a part of partial_key, which this case alone reads.
      case normal_form::first:
        sink.paragraph(format_message(
            tr("In 1NF, not in 2NF: %1$s, a proper part of the key %3$s, "
               "determines %2$s, which lies in no key."),
            {x, a, set(found.partial_key)}));
        break;
    }
    // Written after whichever form was found above. A component in BCNF can still fail 4NF,
    // because of a multivalued dependency that is not functional.
    if (source.multivalued) fourth_form_paragraph(source, c, sink);
  }
}

void report_components(const report_source& source, report_sink& sink) {
  sink.section(report_part::components, tr("Keys and normal forms"));
  for_each_component(source, sink,
                     [&](std::size_t c) { component_body(source, c, sink); });
}

// "line 4: {A} -> {B}" for dependency i of F, at its first line; for one
// that F and M imply, past F's, what implies it.
std::string dependency_at(const report_source& source, const set_writer& set,
                          std::size_t i) {
  // Index i may reach past the input's own dependencies, as in dependency_source_text. Those have
  // no line, so the text comes first and what implies it follows in brackets, in place of a "line"
  // heading.
  analysis& why = source.analysed;
  const std::string text = set.dependency(why.lhs(i), why.rhs(i));
  if (i >= source.input.dependency_lines.size())
    return format_message(tr("%1$s (%2$s)"),
                          {text, dependency_source_text(source, i)});
  return heading(source.input.dependency_lines[i] + 1, text);
}

void report_closures(const report_source& source, report_sink& sink) {
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  sink.section(report_part::closures, tr("Closures"));
  // q has to stay a reference to the element in the vector: its address is used below to find its
  // position.
  for (const closure_question& q : source.asked.closures) {
    // No names means that the list held a name that could not be resolved; q.unknown is that name.
    // The list is then written as it was given, because there are no indices for a writer to work
    // on.
    if (!q.names) {
      sink.entry(0,
                 format_message(tr("The closure of %s"), {name_text(q.list)}),
                 entry_state::fails);
      sink.paragraph(format_message(
          source.multivalued
              ? tr("Not computed: %s is in no component and no functional "
                   "dependency; its dependency basis is under the "
                   "multivalued dependencies below.")
              : tr("Not computed: %s is in no component and no dependency."),
          {name_text(q.unknown)}));
      continue;
    }
    // Copied out in one statement, so the evidence stays valid even if the entry it comes from is
    // a temporary that ends with the statement.
    const closure_evidence e = *closure_entry_of(source, q).evidence;
    // The question's position in asked.closures, found by subtracting the address of the first
    // element. open_sets lists undecided questions by that position, so both must count the same
    // vector.
    const std::size_t asked =
        static_cast<std::size_t>(&q - source.asked.closures.data());
    // For an open question some implied dependencies may not have been found, and the closure at
    // hand could be too small. Writing it would state more than is known, so the entry says that
    // it is undecided and shows no set.
    if (source.implied != nullptr &&
        std::count(source.implied->open_sets.begin(),
                   source.implied->open_sets.end(), asked) > 0) {
      sink.entry(0, format_message(tr("The closure of %s"), {set(e.of)}),
                 entry_state::fails);
      sink.paragraph(
          tr("Not decided: the dependency basis under the functional and "
             "multivalued dependencies ran past its budget."));
      continue;
    }
    sink.entry(0, format_message(tr("The closure of %s"), {set(e.of)}),
               entry_state::holds);
    sink.paragraph(format_message(tr("It is %s."), {set(e.closure)}));
    if (e.steps.empty())
      sink.paragraph(
          tr("No dependency adds a name to it: the closure is "
             "the set itself."));
    const std::size_t shown = std::min(e.steps.size(), source.limits.steps);
    // The steps stand in the order they were applied, each adding attributes to what was reached
    // before. For {A} with A -> B and B -> C, the first adds {B} and the second {C}; the second
    // would not apply without the first.
    for (std::size_t k = 0; k < shown; ++k)
      sink.step(
          format_message(tr("%1$s adds %2$s"),
                         {dependency_at(source, set, e.steps[k].dependency),
                          set(e.steps[k].adds)}));
    if (shown < e.steps.size())
      sink.step(more_steps(e.steps.size() - shown, steps_of::design));
  }
}

// The dependencies of a cover, one per step, shortened past the limit.
void list_dependencies(const report_source& source, const set_writer& set,
                       const std::vector<indexed_dependency>& list,
                       report_sink& sink) {
  // The wording fits a cover of the input's dependencies. report_projections handles an empty
  // cover itself, with a sentence about the component, and does not get here with one.
  if (list.empty())
    sink.paragraph(tr("It is empty: every dependency read is trivial."));
  // Limited by entries and not by steps, although the lines are sent as steps: each is a result in
  // its own right and not part of a derivation.
  const std::size_t shown = std::min(list.size(), source.limits.entries);
  for (std::size_t k = 0; k < shown; ++k)
    sink.step(set.dependency(list[k].lhs, list[k].rhs));
  if (shown < list.size())
    sink.step(counted(tr_n("… and %s more dependency, not shown; "
                           "preservation_explain --all shows every one.",
                           "… and %s more dependencies, not shown; "
                           "preservation_explain --all shows every one.",
                           list.size() - shown),
                      list.size() - shown));
}

// Writes three entries from one piece of evidence: the minimal cover, the canonical cover and the
// steps that led to the first. When the work budget ran out, the cover is still equivalent to the
// input, and the texts then claim that and no more.
void report_cover(const report_source& source, report_sink& sink) {
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  const cover_evidence cover = cover_entry_of(source, entry_detail::evidence);
  sink.section(report_part::cover, tr("Minimal cover"));
  sink.entry(0,
             cover.is_minimal ? tr("A minimal cover")
                              : tr("A cover, not shown to be minimal"),
             entry_state::holds);
  sink.paragraph(
      cover.is_minimal
          ? tr("Equivalent to the dependencies read, with one attribute on "
               "each right side, no extraneous attribute on a left side and "
               "no redundant dependency:")
          : tr("Equivalent to the dependencies read, with one attribute on "
               "each right side. Whether it is minimal is not shown: the "
               "work budget ran out before every extraneous attribute and "
               "redundant dependency was looked for, and the rest was kept "
               "as it was:"));
  list_dependencies(source, set, cover.minimal, sink);
  sink.entry(0, tr("The canonical cover"), entry_state::holds);
  sink.paragraph(tr("The cover above with equal left sides joined:"));
  // The canonical form joins equal left sides: A -> B and A -> C in the minimal cover become A ->
  // B, C here.
  list_dependencies(source, set, cover.canonical, sink);
  sink.entry(0, tr("How the minimal cover was made"), entry_state::holds);
  sink.paragraph(
      tr("Right sides split, then extraneous attributes removed, then "
         "redundant dependencies, each in the order of the input's lines:"));
  // Asks the total and not the stored steps, so the sentence stands only when the cover really
  // needed no change.
  if (cover.step_count == 0)
    sink.paragraph(
        tr("Nothing changed: the dependencies read are a minimal "
           "cover already."));
  auto dependency = [&](const indexed_dependency& d) {
    return set.dependency(d.lhs, d.rhs);
  };
  const std::size_t shown = std::min(cover.steps.size(), source.limits.steps);
  for (std::size_t k = 0; k < shown; ++k) {
    const cover_step& step = cover.steps[k];
    // Split and trivial steps name an input dependency by step.source and show its line; the later
    // kinds work on rewritten dependencies, which match no line as they stand, and so show
    // step.before.
    switch (step.what) {
      // The braces give parts a scope of its own: without them the later case labels would jump
      // over its initialization, which C++ does not allow. A -> B, C gives the parts A -> B and A
      // -> C.
      case cover_step::kind::split: {
        std::string parts;
        for (const indexed_dependency& d : step.into)
          parts += (parts.empty() ? "" : ", ") + dependency(d);
        sink.step(
            format_message(tr("%1$s splits into %2$s"),
                           {dependency_at(source, set, step.source), parts}));
        break;
      }
      case cover_step::kind::trivial:
        sink.step(format_message(
            tr("%s is trivial (its right side lies inside its left side), "
               "so it goes"),
            {dependency_at(source, set, step.source)}));
        break;
      // An attribute is extraneous when the rest of the left side gives the right side without it.
      // With A -> B and A,B -> C, dropping B leaves {A}, from which {A, B, C} is derived; that
      // holds C, so the dependency becomes A -> C. derived_whole tells whether the set shown is
      // the full closure or was followed only until the right side was in it.
      case cover_step::kind::extraneous:
        sink.step(format_message(
            step.derived_whole
                ? tr("in %1$s, %2$s is extraneous: from %3$s, the "
                     "dependencies derive %4$s, which holds %5$s; it becomes "
                     "%6$s")
                : tr("in %1$s, %2$s is extraneous: from %3$s, the "
                     "dependencies derive %4$s (the closure followed until "
                     "it holds %5$s); it becomes %6$s"),
            {dependency(step.before), set({step.name}), set(step.after.lhs),
             set(step.derived), set(step.after.rhs), dependency(step.after)}));
        break;
      // Here the dependency itself is set aside and its left side followed through the others.
      // With A -> B, B -> C and A -> C, the first two already take {A} to {A, B, C}, so A -> C can
      // go.
      case cover_step::kind::redundant:
        sink.step(format_message(
            tr("%1$s is redundant: from %2$s, the dependencies left derive "
               "%3$s (the closure followed until it holds %4$s); it goes"),
            {dependency(step.before), set(step.before.lhs), set(step.derived),
             set(step.before.rhs)}));
        break;
      // Removing an extraneous attribute can make two dependencies alike: A,B -> C cut down to A
      // -> C, next to an A -> C that was there already.
      case cover_step::kind::merged:
        sink.step(format_message(
            tr("%s now stands twice in the list: the two copies are one"),
            {dependency(step.before)}));
        break;
    }
  }
  if (shown < cover.step_count)
    sink.step(more_steps(cover.step_count - shown, steps_of::design));
}

// A new design as a file the tools read: its components, then the
// dependency lines read, so that checking it again judges the same F.
void report_design_file(const report_source& source,
                        const std::vector<std::string_view>& names,
                        const std::vector<attribute_indices>& components,
                        report_sink& sink) {
  // names must be the list that components are indexed by: report_multivalued's design passes the
  // multivalued one, the other two designs the analysis's.
  sink.entry(0, tr("As an input file"), entry_state::holds);
  // A name is plain when name_text leaves it as it is; one it would change could not be copied
  // into a line and read back as the same name. A single such name among them withholds the
  // listing, since a partial file would describe another design.
  const bool plain =
      std::all_of(names.begin(), names.end(), [](std::string_view name) {
        return !name.empty() && name_text(name) == name;
      });
  if (!plain) {
    sink.paragraph(
        tr("Not shown: some attribute names cannot be written on "
           "a line as they are."));
    return;
  }
  std::vector<std::string> lines;
  for (const attribute_indices& component : components) {
    std::string line;
    for (std::uint32_t i : component)
      line += (line.empty() ? "" : ",") + std::string(names[i]);
    lines.push_back(std::move(line));
  }
  // An empty line separates the components from the dependencies.
  lines.emplace_back();
  for (const source_line& l : source.input.lines)
    if (l.role == line_role::dependency || l.role == line_role::multivalued)
      lines.push_back(l.text.substr(0, l.parsed_size));
  // The dependency lines are cut to parsed_size, the part of the text that was read, and they keep
  // the input's order. Components come from the new design, dependencies from the input unchanged.
  sink.listing(lines);
}

// A design's components, a step each, those not searched for a
// violation marked so.
void design_components(const report_source& source, const set_writer& set,
                       const std::vector<attribute_indices>& components,
                       const std::vector<attribute_indices>& undecided,
                       report_sink& sink) {
  // undecided holds whole components, not positions, so each one shown is looked up by comparing
  // sets. That works only if both lists write a component's indices in the same order.
  const std::size_t shown = std::min(components.size(), source.limits.entries);
  for (std::size_t k = 0; k < shown; ++k) {
    const bool open = std::find(undecided.begin(), undecided.end(),
                                components[k]) != undecided.end();
    sink.step(open
                  ? format_message(tr("%s (not decided)"), {set(components[k])})
                  : set(components[k]));
  }
  if (shown < components.size())
    sink.step(more_components_text(components.size() - shown));
}

// What the explainer's join test says of a design the toolbox made, when
// it is not the lossless join the design's making promises.
std::string join_tested(bool decided, bool lossless) {
  // decided is tested first, since lossless says nothing about a chase that did not finish. The
  // lossless sentence is needed too: report_synthesis also calls this when the join is fine but a
  // dependency is not preserved.
  return !decided   ? tr("The explainer's join test on this design is not "
                           "decided: the chase ran past its budget.")
         : lossless ? tr("The explainer's join test finds this design "
                         "lossless.")
                    : tr("The explainer's join test finds this design lossy.");
}

// The sentence on undecided components says "more than 20" in its text
// (the Hungarian puts a suffix after the number, which a placeholder cannot
// carry); the tool runs with the default tuning.
static_assert(tuning{}.split_names == 20,
              "change the undecided components' sentence with split_names");

// Writes the design's components, its splits, the dependencies it loses and the design as an input
// file. The claim that the join is lossless is made only when the join test on the finished design
// agrees; otherwise the test's own result is written in its place.
void report_decomposition(const report_source& source, report_sink& sink) {
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  sink.section(report_part::decomposition, tr("BCNF decomposition"));
  const decomposition_evidence e = decomposition_entry_of(source);
  sink.entry(0, tr("A BCNF design"), entry_state::holds);
  // With no components there are no splits, losses or listing to write either, so the section ends
  // with this sentence.
  if (e.components.empty()) {
    sink.paragraph(
        tr("There is nothing to design: the input names no "
           "attribute."));
    return;
  }
  if (!e.join_decided || !e.lossless)
    sink.paragraph(join_tested(e.join_decided, e.lossless));
  else
    sink.paragraph(
        e.undecided.empty()
            ? tr("Lossless, with every component in BCNF: each split keeps "
                 "the join lossless (Heath's theorem).")
            : tr("Lossless: each split keeps the join lossless (Heath's "
                 "theorem). The components marked \"not decided\" were not "
                 "searched for a violation: they have more than 20 "
                 "attributes, or the work budget ran out."));
  design_components(source, set, e.components, e.undecided, sink);
  sink.entry(0, tr("The splits"), entry_state::holds);
  if (e.splits.empty())
    sink.paragraph(
        e.undecided.empty()
            ? tr("None: all the attributes are in BCNF together.")
            : tr("None: whether all the attributes are in BCNF together is "
                 "not decided."));
  const std::size_t steps = std::min(e.splits.size(), source.limits.steps);
  for (std::size_t k = 0; k < steps; ++k) {
    const bcnf_split& split = e.splits[k];
    // It splits on X -> (X+ ∩ schema) ∖ X, which moves every name X
    // determines there, not only the violation's right side.
    attribute_indices moved;
    // split.first is the left side with all it determines in the schema, so taking the left side
    // away leaves what moves. For {A, B, C, D} with the violation A -> B, where A also gives C,
    // first is {A, B, C} and moved {B, C}: the split is written as being on A -> B, C, and the
    // other part is {A, D}. set_difference needs both ranges ascending.
    std::set_difference(split.first.begin(), split.first.end(),
                        split.lhs.begin(), split.lhs.end(),
                        std::back_inserter(moved));
    sink.step(format_message(
        tr("%1$s splits on %2$s (the violation %3$s, whose left side is no "
           "superkey of it, with all that %4$s determines there) into %5$s "
           "and %6$s"),
        {set(split.schema), set.dependency(split.lhs, moved),
         set.dependency(split.lhs, {split.rhs}), set(split.lhs),
         set(split.first), set(split.second)}));
  }
  if (steps < e.splits.size())
    sink.step(more_steps(e.splits.size() - steps, steps_of::design));
  // A BCNF design is always possible without losing the join, but it may cost dependencies, so
  // this entry is marked failing when e.lost has members although the design itself stands.
  sink.entry(0, tr("What it loses"),
             e.lost.empty() ? entry_state::holds : entry_state::fails);
  if (e.lost.empty())
    sink.paragraph(tr("Nothing: it preserves every dependency."));
  const std::size_t lost = std::min(e.lost.size(), source.limits.entries);
  for (std::size_t k = 0; k < lost; ++k)
    sink.step(format_message(tr("%s is lost"),
                             {dependency_at(source, set, e.lost[k])}));
  if (lost < e.lost.size())
    sink.step(counted(tr_n("… and %s more dependency, not shown; "
                           "preservation_explain --all shows every one.",
                           "… and %s more dependencies, not shown; "
                           "preservation_explain --all shows every one.",
                           e.lost.size() - lost),
                      e.lost.size() - lost));
  report_design_file(source, why.attributes(), e.components, sink);
}

// The chase with F and M: its verdict, its final tableau when lossy, and
// its first steps.
void multivalued_join(const report_source& source, const set_writer& set,
                      report_sink& sink) {
  // source.multivalued must be set. The steps at the end are written for a lossless and for a
  // lossy join alike, while the table is for a lossy one, where it is the counterexample.
  const multivalued_join_evidence j = multivalued_join_of(source);
  const std::vector<std::string_view>& names = source.multivalued->attributes();
  // Marked as holding only when the chase finished and found a complete row; lossless is not
  // trusted without decided.
  sink.entry(0, tr("The join under both kinds of dependency"),
             j.decided && j.lossless ? entry_state::holds : entry_state::fails);
  if (!j.decided) {
    sink.paragraph(
        tr("Not decided: the chase, whose multivalued dependencies add rows, "
           "ran past its bound of rows or work."));
    return;
  }
  // Gives the bare row number, since the complete row may be one that the chase added. For
  // components {A, B} and {A, C} with A ->> B, the rows a a b1 and a b2 a agree on A, so the chase
  // adds a a a as row 3, and that row belongs to no component.
  if (j.lossless)
    sink.paragraph(format_message(
        tr("Lossless: chasing the tableau with the functional dependencies "
           "(making symbols equal) and the multivalued ones (adding the rows "
           "they require) gives row %s, with a on every attribute of the "
           "components."),
        {count_text(j.complete_row + 1)}));
  else
    sink.paragraph(
        tr("Lossy: the chase with the functional dependencies (making "
           "symbols equal) and the multivalued ones (adding the rows they "
           "require) ends with no row holding a on every attribute of the "
           "components. Its final tableau, read as a relation, satisfies "
           "every dependency, and the join of its projections onto the "
           "components holds the row of a's, which it does not: a "
           "counterexample. Row i's own symbol is bi; rows past the "
           "components' are those the chase added."));
  if (!j.lossless) {
    if (names.size() > kMaxTableAttributes ||
        j.rows.size() > 2 * kMaxTableRows) {
      // The tableau may have twice the rows that report_tableau draws, as this chase adds rows to
      // those of the components.
      sink.paragraph(format_message(
          tr("(%1$s and %2$s: too large to draw.)"),
          {counted(tr_n("%s row", "%s rows", j.rows.size()), j.rows.size()),
           counted(tr_n("%s attribute", "%s attributes", names.size()),
                   names.size())}));
    } else {
      report_table t;
      t.caption = tr("The chase's final tableau");
      t.row_heading = tr("row");
      for (std::string_view name : names) t.columns.push_back(name_text(name));
      for (std::size_t i = 0; i < j.rows.size(); ++i) {
        t.row_names.push_back(count_text(i + 1));
        std::vector<std::string> cells;
        // Rows are complete here, one symbol for each attribute in the order of names, unlike the
        // sparse rows in report_tableau. The cells can simply be appended, without filling in the
        // row's own symbol first.
        for (std::uint32_t symbol : j.rows[i])
          cells.push_back(
              symbol == kCommonSymbol ? "a" : "b" + count_text(symbol + 1));
        t.rows.push_back(std::move(cells));
      }
      sink.table(t);
    }
  }
  const std::vector<indexed_dependency>& f = source.multivalued->functional();
  const std::vector<indexed_dependency>& m = source.multivalued->multivalued();
  const std::size_t shown = std::min(j.steps.size(), source.limits.steps);
  for (std::size_t k = 0; k < shown; ++k) {
    const multivalued_chase_step& step = j.steps[k];
    // The two kinds change the tableau differently: a multivalued dependency adds a row, so
    // step.added is written, and a functional one makes symbols equal, so step.names is.
    // step.by.index counts within the list of its own kind.
    if (step.by.multivalued)
      sink.step(format_message(
          tr("%1$s: rows %2$s and %3$s agree on its left side, so row %4$s "
             "is added"),
          {set.multivalued(m[step.by.index].lhs, m[step.by.index].rhs),
           count_text(step.first + 1), count_text(step.second + 1),
           count_text(step.added + 1)}));
    else
      sink.step(format_message(
          tr("%1$s: rows %2$s and %3$s agree on its left side, so they are "
             "made equal on %4$s"),
          {set.dependency(f[step.by.index].lhs, f[step.by.index].rhs),
           count_text(step.first + 1), count_text(step.second + 1),
           set(step.names)}));
  }
  if (shown < j.step_count)
    sink.step(more_steps(j.step_count - shown, steps_of::design));
}

// The dependency basis of one list asked by --closure.
void dependency_basis(const report_source& source, const set_writer& set,
                      const closure_question& q, report_sink& sink) {
  // An empty result writes nothing at all, not even a heading. report_multivalued calls this for
  // each closure question, and some may have no basis to show.
  const std::optional<dependency_basis_evidence> b = basis_of(source, q);
  if (!b) return;
  sink.entry(0, format_message(tr("The dependency basis of %s"), {set(b->of)}),
             entry_state::holds);
  if (!b->decided) {
    sink.paragraph(tr("Not decided: the refinement ran past its budget."));
    return;
  }
  std::string blocks;
  for (const attribute_indices& block : b->blocks)
    blocks += (blocks.empty() ? "" : ", ") + set(block);
  // No blocks means that the list already holds every attribute. Otherwise the blocks part the
  // rest: with the blocks {B} and {C, D} for A, both A ->> B and A ->> C,D hold, but A ->> C does
  // not, since {C} is only a piece of a block.
  sink.paragraph(
      b->blocks.empty()
          ? format_message(tr("%s holds every attribute: its basis is "
                              "empty."),
                           {set(b->of)})
          : format_message(
                tr("Its blocks: %1$s. %2$s ->> W holds exactly when W's "
                   "attributes outside %2$s are a union of blocks; %2$s "
                   "determines %3$s."),
                {blocks, set(b->of), set(b->determined)}));
  basis_steps(source, set, *b, sink);
}

// The 4NF decomposition: its components, splits, losses and input file.
void fourth_decomposition(const report_source& source, const set_writer& set,
                          report_sink& sink) {
  // Built like report_decomposition, but splitting on multivalued dependencies, and with set and
  // the listing both over the attributes of source.multivalued. Whether the claim covers every
  // component depends on e.undecided being empty.
  const fourth_decomposition_evidence e = fourth_decomposition_of(source);
  sink.entry(0, tr("A 4NF design"), entry_state::holds);
  sink.paragraph(
      e.undecided.empty()
          ? tr("Lossless, with every component in 4NF: each split on a "
               "multivalued dependency X ->> Y that holds keeps the join "
               "lossless.")
          : tr("Lossless: each split on a multivalued dependency X ->> Y "
               "that holds keeps the join lossless. The components marked "
               "\"not decided\" were not searched for a violation: they have "
               "more than 20 attributes, or the work budget ran out."));
  design_components(source, set, e.components, e.undecided, sink);
  sink.entry(0, tr("The splits"), entry_state::holds);
  if (e.splits.empty())
    sink.paragraph(e.undecided.empty()
                       ? tr("None: all the attributes are in 4NF together.")
                       : tr("None: whether all the attributes are in 4NF "
                            "together is not decided."));
  const std::size_t steps = std::min(e.splits.size(), source.limits.steps);
  for (std::size_t k = 0; k < steps; ++k) {
    const fourth_split& split = e.splits[k];
    // The left side goes into both parts, which is what lets them be joined again: {A, B, C} split
    // on A ->> B gives {A, B} and {A, C}.
    sink.step(format_message(
        tr("%1$s splits on %2$s, whose left side is no superkey of it, into "
           "%3$s and %4$s"),
        {set(split.schema), set.multivalued(split.lhs, split.rhs),
         set(split.first), set(split.second)}));
  }
  if (steps < e.splits.size())
    sink.step(more_steps(e.splits.size() - steps, steps_of::design));
  // e.lost holds positions in the functional list and e.unheld in the multivalued one. They also
  // measure different things: a functional dependency is lost when the components no longer
  // enforce it, a multivalued one is listed when no single component has all its attributes.
  const std::vector<indexed_dependency>& f = source.multivalued->functional();
  const std::vector<indexed_dependency>& m = source.multivalued->multivalued();
  sink.entry(0, tr("What it loses"),
             e.lost.empty() && e.unheld.empty() ? entry_state::holds
                                                : entry_state::fails);
  if (e.lost.empty() && e.unheld.empty())
    sink.paragraph(
        tr("Nothing: it preserves every functional dependency, and one "
           "component holds all the attributes of each multivalued one."));
  for (std::size_t i : e.lost)
    sink.step(
        format_message(tr("%s is lost"), {set.dependency(f[i].lhs, f[i].rhs)}));
  for (std::size_t i : e.unheld)
    sink.step(format_message(tr("%s: no component holds all its attributes"),
                             {set.multivalued(m[i].lhs, m[i].rhs)}));
  report_design_file(source, source.multivalued->attributes(), e.components,
                     sink);
}

// The functional dependencies that the functional and multivalued ones
// imply and F alone does not, which every question about functional
// dependencies in the report is answered under.
void implied_dependencies_entry(const report_source& source,
                                report_sink& sink) {
  // Uses a writer over the analysis's own attributes, not the caller's: the dependencies here are
  // read through why.lhs and why.rhs, whose indices belong to that list.
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  sink.entry(0, tr("The functional dependencies they imply"),
             entry_state::holds);
  const std::size_t implied = why.implied_count();
  // The implied dependencies stand last in the analysis, so they begin where the input's end: of 7
  // with 2 implied, first is 5, and the loop shows 5 and 6. dependency_source_text depends on the
  // same order.
  const std::size_t first = why.dependency_count() - implied;
  sink.paragraph(
      implied == 0
          ? tr("Every question about functional dependencies here (closures, "
               "keys, normal forms, preservation, covers, projections) is "
               "answered under the functional dependencies that the "
               "functional and multivalued dependencies imply; within the "
               "components, they imply none that the functional ones do not.")
          : tr("Every question about functional dependencies here (closures, "
               "keys, normal forms, preservation, covers, projections) is "
               "answered under the functional dependencies that the "
               "functional and multivalued dependencies imply; within the "
               "components and the lists asked, they imply these, which the "
               "functional ones do not:"));
  const std::size_t shown = std::min(implied, source.limits.entries);
  for (std::size_t k = 0; k < shown; ++k)
    sink.step(set.dependency(why.lhs(first + k), why.rhs(first + k)));
  if (shown < implied) sink.step(more_steps(implied - shown, steps_of::design));
  // An incomplete search does not make the listed ones wrong, as each was derived. Only the
  // absence of a dependency proves nothing then, and the text says just that.
  if (source.implied != nullptr && !source.implied->complete())
    sink.paragraph(
        tr("Not all of them were found: a component has more than 63 "
           "attributes, or the search ran past its budget. What follows from "
           "them holds, but more may."));
}

// source.multivalued must be set, which both places in make_report check. It can be set while the
// input has no multivalued dependency; the section then says so and leaves out the implied ones
// and the chase.
void report_multivalued(const report_source& source, report_sink& sink) {
  const set_writer set(source.multivalued->attributes(), source.limits);
  sink.section(report_part::multivalued,
               tr("Multivalued dependencies and 4NF"));
  const annotated_input& input = source.input;
  sink.entry(0, tr("The multivalued dependencies"), entry_state::holds);
  if (input.multivalued.empty())
    sink.paragraph(tr("None: no dependency line has the arrow ->>."));
  const std::size_t shown =
      std::min(input.multivalued.size(), source.limits.entries);
  // These come straight from the input with their names, not as indices, so multivalued_text
  // writes them and not the set_writer.
  for (std::size_t k = 0; k < shown; ++k)
    sink.step(
        heading(input.multivalued_lines[k] + 1,
                multivalued_text(input.multivalued[k], source.limits.names)));
  if (shown < input.multivalued.size())
    sink.step(more_steps(input.multivalued.size() - shown, steps_of::design));
  if (!input.multivalued.empty()) implied_dependencies_entry(source, sink);
  if (input.multivalued.empty()) {
    // The chase then adds no row: the join is the one under F, above.
    if (input.component_count() > 0) {
      sink.entry(0, tr("The join under both kinds of dependency"),
                 entry_state::holds);
      sink.paragraph(
          tr("With no multivalued dependency the chase adds no row: the "
             "join is the one under the functional dependencies, above."));
    }
  } else if (input.component_count() > 0) {
    multivalued_join(source, set, sink);
  }
  // Every closure question gets a basis here too, in the order asked, which report_closures refers
  // to when it cannot compute a closure itself.
  for (const closure_question& q : source.asked.closures)
    dependency_basis(source, set, q, sink);
  if (source.asked.decompose_fourth) fourth_decomposition(source, set, sink);
}

void report_projections(const report_source& source, report_sink& sink) {
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  sink.section(report_part::projections, tr("Projected dependencies"));
  for_each_component(source, sink, [&](std::size_t c) {
    const std::size_t line = source.input.component_lines[c] + 1;
    sink.entry(line, heading(line, set(why.component_names(c))),
               entry_state::holds);
    const projection_evidence e = projection_entry_of(source, c);
    // No cover means that the search stopped. The reasons are asked from the most specific on: too
    // many attributes to start, too many sets held at once, and otherwise the step budget, so the
    // last text must be the only one left. A projection can need work that grows exponentially
    // with the component's size.
    if (!e.cover) {
      sink.paragraph(
          e.too_large
              ? format_message(
                    tr("Not decided: the component has %1$s attributes, "
                       "more than the %2$s projected."),
                    {count_text(source.input.component(c).size()),
                     count_text(kMaxProjectedNames)})
          : e.too_many_sets
              ? format_message(
                    tr("Not decided: the search would hold more than %s sets "
                       "of attributes at once."),
                    {count_text(e.max_sets)})
              : format_message(tr("Not decided: the search ran past its "
                                  "budget of %s steps."),
                               {count_text(e.budget)}));
      // Ends this component's entry only; the return leaves the lambda, and for_each_component
      // goes on with the next.
      return;
    }
    // An empty cover is a decided answer, unlike a missing one. It is caught here because
    // list_dependencies would speak of the dependencies read instead of this component.
    if (e.cover->empty()) {
      sink.paragraph(
          tr("The dependencies imply nothing on it but what is "
             "trivial."));
      return;
    }
    sink.paragraph(
        tr("A minimal cover of the dependencies that hold in "
           "it:"));
    list_dependencies(source, set, *e.cover, sink);
  });
}

// Writes a design made from the canonical cover, how it was made, and the design as an input file.
// What the first paragraph claims depends on the join test, on preservation, and on whether the
// cover and the added key were shown to be minimal.
void report_synthesis(const report_source& source, report_sink& sink) {
  analysis& why = source.analysed;
  const set_writer set(why, source.limits);
  sink.section(report_part::synthesis, tr("3NF synthesis"));
  const synthesis_evidence e = synthesis_entry_of(source);
  sink.entry(0, tr("A 3NF design"), entry_state::holds);
  if (e.components.empty()) {
    sink.paragraph(
        tr("There is nothing to design: the input names no "
           "attribute."));
    return;
  }
  // The synthesis should give a lossless and preserving design, so the usual sentence is for when
  // the tests agree on both. If one of them does not, the results are written side by side as the
  // tests gave them.
  if (!e.join_decided || !e.lossless || !e.preserving)
    sink.paragraph(join_tested(e.join_decided, e.lossless) + " " +
                   (e.preserving ? tr("It is dependency-preserving.")
                                 : tr("It is not dependency-preserving.")));
  else
    sink.paragraph(
        !e.cover_minimal
            ? tr("Lossless and dependency-preserving: a component for each "
                 "left side of the canonical cover with what it determines, "
                 "and a key of all the attributes when none of them holds one. "
                 "Whether every component is in 3NF is not shown: the work "
                 "budget ran out before the cover was shown to be minimal.")
        : e.key_minimal
            ? tr("Lossless, dependency-preserving and with every component in "
                 "3NF: a component for each left side of the canonical cover "
                 "with what it determines, and a key of all the attributes "
                 "when none of them holds one:")
            : tr("Lossless and dependency-preserving: a component for each "
                 "left side of the canonical cover with what it determines, "
                 "and a superkey of all the attributes, since none of them "
                 "holds a key. Whether the superkey is a key, and so in 3NF, "
                 "is not shown: the work budget ran out."));
  const std::size_t shown =
      std::min(e.components.size(), source.limits.entries);
  for (std::size_t k = 0; k < shown; ++k) sink.step(set(e.components[k]));
  if (shown < e.components.size())
    sink.step(more_components_text(e.components.size() - shown));
  sink.entry(0, tr("How it was made"), entry_state::holds);
  const std::size_t steps = std::min(e.steps.size(), source.limits.steps);
  for (std::size_t k = 0; k < steps; ++k) {
    const synthesis_step& step = e.steps[k];
    // Example: A,B -> C and C -> B give the components {A, B, C} and {B, C}. The second lies
    // inside the first, so it goes, and {A, B, C} holds the key {A, B}, so no key is added.
    switch (step.what) {
      case synthesis_step::kind::component:
        sink.step(format_message(
            tr("%1$s gives the component %2$s"),
            {set.dependency(step.from.lhs, step.from.rhs), set(step.names)}));
        break;
      case synthesis_step::kind::key_held:
        sink.step(format_message(
            tr("the component %s holds a key of all the attributes: its "
               "closure holds every one"),
            {set(step.names)}));
        break;
      // The component is added both when none was found to hold a key and when the budget ran out
      // before that was known. The second may add more than is needed, but it keeps the join
      // lossless, and step.decided picks the honest wording.
      case synthesis_step::kind::key_added:
        sink.step(format_message(
            step.decided
                ? tr("no component holds a key of all the attributes, so "
                     "the component %s, a key, is added")
                : tr("whether a component holds a key of all the "
                     "attributes is not shown (the work budget ran out), "
                     "so the component %s, a key, is added"),
            {set(step.names)}));
        break;
      case synthesis_step::kind::inside:
        sink.step(format_message(
            tr("the component %1$s lies inside %2$s, so it goes"),
            {set(step.names), set(step.within)}));
        break;
    }
  }
  if (steps < e.steps.size())
    sink.step(more_steps(e.steps.size() - steps, steps_of::design));
  report_design_file(source, why.attributes(), e.components, sink);
}

// Shows at most kMaxWarningsPerKind warnings of each kind, in the order they came, and then one
// line per kind with more. One repeated mistake in a long input thus cannot bury the warnings of
// other kinds.
void report_warnings(const report_source& source, report_sink& sink) {
  sink.section(report_part::warnings, tr("Warnings"));
  std::map<warning_kind, std::size_t> seen;
  for (const input_warning& w : source.warnings) {
    // The count goes up before the test, so warnings that are not shown are counted too. Were the
    // limit 3, five of a kind would show three and leave a count of 5, from which the closing loop
    // writes 2 more.
    if (++seen[w.kind] > kMaxWarningsPerKind) continue;
    const std::string kind(warning_name(w.kind));
    std::string where;
    if (w.line != 0) {
      std::string text = source.input.lines[w.line - 1].text;
      // A long line is shown by its start.
      constexpr std::size_t kShownBytes = 200;
      const bool cut = text.size() > kShownBytes;
      if (cut) {
        // Not inside a UTF-8 sequence, which would no longer decode.
        std::size_t end = kShownBytes;
        // text[end] is the first byte to be dropped. If it is a continuation byte (binary
        // 10xxxxxx), the cut would fall inside a character, so end moves back to that character's
        // first byte. For a two-byte é at bytes 199 and 200, byte 200 is 0xA9 and matches, byte
        // 199 is 0xC3 and does not, so 199 bytes are kept. end starts inside the text because cut
        // requires more than 200 bytes.
        while (end > 0 &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
          --end;
        text.resize(end);
      }
      where = heading(w.line, name_text(text) + (cut ? "…" : ""));
    }
    sink.warning({w.line, kind, w.message + " [" + kind + "]", where});
  }
  // The map is ordered, so these lines follow the order of the kinds and not that of the warnings.
  for (const auto& [kind, count] : seen)
    if (count > kMaxWarningsPerKind)
      sink.omitted(format_message(
          tr("... and %1$s more [%2$s]"),
          {count_text(count - kMaxWarningsPerKind), warning_name(kind)}));
}

}  // namespace

// Writes one lost dependency without a section heading. i is the dependency's own index, not its
// position by line, and it must name a lost one, since lost_entry reads the evidence of the loss
// unchecked.
void report_lost_entry(const report_source& source, std::size_t i,
                       report_sink& sink) {
  lost_entry(source, dependency_entry_of(source, i, entry_detail::evidence),
             sink);
}

void report_join_entry(const report_source& source, report_sink& sink) {
  // Judged under F and M, the join's evidence is that chase's.
  if (source.multivalued && !source.input.multivalued.empty()) {
    // The temporary writer lives until the call returns, which is as long as multivalued_join
    // needs it.
    multivalued_join(
        source, set_writer(source.multivalued->attributes(), source.limits),
        sink);
    return;
  }
  // The entry is computed once and shared, so the verdict and the steps of the chase describe the
  // same run.
  const join_entry entry = join_entry_of(source);
  join_body(source, entry, sink);
  chase_steps(source, entry, sink);
}

// The public way to a single component's entry; c counts components from zero in input order and
// must be below their number.
void report_component_entry(const report_source& source, std::size_t c,
                            report_sink& sink) {
  component_body(source, c, sink);
}

// Has two modes. With source.only it writes that part whatever source.asked.parts says, without a
// summary; otherwise it gathers the summary's sentences, sends them, and then writes the parts.
// The join's entry is made before the summary and kept for its section.
void make_report(const report_source& source, report_sink& sink) {
  const annotated_input& input = source.input;
  analysis& why = source.analysed;
  const std::size_t total = input.model.dependencies.size();
  // The tests below compare one value with different parts, so at most one of them writes
  // something. A part with nothing to show may give just its heading, as the checks for empty
  // parts further down are not made here.
  if (source.only) {
    if (*source.only == report_part::lost) report_lost(source, sink);
    if (*source.only == report_part::proofs) report_proofs(source, sink);
    if (*source.only == report_part::join)
      report_join(source, join_entry_of(source), sink);
    if (*source.only == report_part::components)
      report_components(source, sink);
    if (*source.only == report_part::warnings) report_warnings(source, sink);
    if (*source.only == report_part::closures) report_closures(source, sink);
    if (*source.only == report_part::cover) report_cover(source, sink);
    if (*source.only == report_part::synthesis) report_synthesis(source, sink);
    if (*source.only == report_part::decomposition)
      report_decomposition(source, sink);
    if (*source.only == report_part::projections)
      report_projections(source, sink);
    // report_multivalued reads source.multivalued without a test, so asking for this part without
    // it writes nothing.
    if (*source.only == report_part::multivalued && source.multivalued)
      report_multivalued(source, sink);
    return;
  }
  std::vector<std::string> sentences;
  const std::size_t components = input.component_count();
  const std::size_t attributes = why.attributes().size();
  const std::string dependencies =
      counted(tr_n("%s dependency", "%s dependencies", total), total);
  sentences.push_back(format_message(
      tr("Read %1$s, %2$s and %3$s."),
      {counted(tr_n("%s component", "%s components", components), components),
       counted(tr_n("%s attribute", "%s attributes", attributes), attributes),
       dependencies}));
  const std::size_t undecided = explainer(why).undecided();
  // Four cases, and their order matters: preserving; not preserving though none is lost, so some
  // are undecided; some lost and some undecided, where the number lost is only a lower bound ("at
  // least"); and some lost with all decided. With 2 lost and 1 undecided of 10, the third text
  // says that at least 2 are lost and 1 more was not decided.
  sentences.push_back(
      explainer(why).preserving()
          ? tr("Verdict: dependency-preserving: every dependency is enforced "
               "by "
               "the components.")
      : explainer(why).lost() == 0
          ? format_message(
                tr_n("Verdict: not decided: %1$s of %2$s is not shown "
                     "preserved, and not every functional dependency that the "
                     "functional and multivalued dependencies imply was found "
                     "(see below).",
                     "Verdict: not decided: %1$s of %2$s are not shown "
                     "preserved, and not every functional dependency that the "
                     "functional and multivalued dependencies imply was found "
                     "(see below).",
                     undecided),
                {count_text(undecided), dependencies})
      : undecided > 0
          ? format_message(
                tr_n("Verdict: not dependency-preserving: at least %1$s of "
                     "%2$s is lost; %3$s more were not decided within the "
                     "report's bound of work (preservation_explain --all "
                     "decides every one).",
                     "Verdict: not dependency-preserving: at least %1$s of "
                     "%2$s are lost; %3$s more were not decided within the "
                     "report's bound of work (preservation_explain --all "
                     "decides every one).",
                     explainer(why).lost()),
                {count_text(explainer(why).lost()), dependencies,
                 count_text(undecided)})
          : format_message(
                tr_n(
                    "Verdict: not dependency-preserving: %1$s of %2$s is lost.",
                    "Verdict: not dependency-preserving: %1$s of %2$s are "
                    "lost.",
                    explainer(why).lost()),
                {count_text(explainer(why).lost()), dependencies}));
  const report_parts& parts = source.asked.parts;
  // With multivalued dependencies read, the join is judged under both
  // kinds, in their part: the chase under F alone would call lossy what
  // they make lossless.
  const bool multivalued_join =
      source.multivalued && !input.multivalued.empty();
  // Left empty when the part is not wanted or when the join is judged with multivalued
  // dependencies. That one optional controls both the sentence in the summary and the section
  // further down, so the two appear or stay away together.
  const std::optional<join_entry> join =
      parts.has(report_part::join) && !multivalued_join
          ? std::optional(join_entry_of(source))
          : std::nullopt;
  // Follows the order of join_body: lossless, no components, undecided, lossy. Keeping the two
  // alike is what stops the summary from contradicting the section.
  if (join)
    sentences.push_back(
        join->evidence.lossless ? tr("Join: lossless.")
        : components == 0       ? tr("Join: nothing to join.")
        : !join->evidence.decided
            ? format_message(tr("Join: not decided: the chase ran past its "
                                "budget of %s steps."),
                             {count_text(join->evidence.budget)})
            : tr("Join: lossy: the components' projections can join to rows "
                 "the relation does not hold."));
  if (source.multivalued && parts.has(report_part::multivalued)) {
    const std::size_t m = input.multivalued.size();
    sentences.push_back(
        format_message(tr_n("With --mvd: %s multivalued dependency read.",
                            "With --mvd: %s multivalued dependencies read.", m),
                       {count_text(m)}));
    // Without components there is no tableau to chase, so the sentence on this join is left out,
    // as report_multivalued leaves out its entry.
    if (components > 0) {
      const multivalued_join_evidence j = multivalued_join_of(source);
      sentences.push_back(
          !j.decided   ? tr("Join under both kinds of dependency: not decided.")
          : j.lossless ? tr("Join under both kinds of dependency: lossless.")
                       : tr("Join under both kinds of dependency: lossy."));
    }
  }
  // Sent before any section, since it holds the verdict. An undecided result counts as not
  // preserving here; the difference is told by the sentences.
  sink.summary(explainer(why).preserving(),
               verdict_text(explainer(why).preserving()),
               explainer(why).preserving() ? tr("(dependency-preserving)")
                                           : tr("(not dependency-preserving)"),
               sentences);
  // The warnings first: a misread line explains what follows.
  auto wanted = [&](report_part part) { return parts.has(part); };
  if (!source.warnings.empty() && wanted(report_part::warnings))
    report_warnings(source, sink);
  // Asks for not preserving, which covers undecided dependencies as well as lost ones. When none
  // is lost but some are undecided, the section is written with its heading and no entries.
  if (!explainer(why).preserving() && wanted(report_part::lost))
    report_lost(source, sink);
  // Skipped when every dependency is lost, and also when there is none at all, because then 0 < 0
  // fails.
  if (source.with == proofs::included && explainer(why).lost() < total &&
      wanted(report_part::proofs))
    report_proofs(source, sink);
  if (join) report_join(source, *join, sink);
  if (components > 0 && wanted(report_part::components))
    report_components(source, sink);
  // The designer's parts are there when asked (--only asks them too).
  if (!source.asked.closures.empty()) report_closures(source, sink);
  if (source.asked.cover) report_cover(source, sink);
  // Projections are made per component, so without any the part is dropped; the cover, synthesis
  // and decomposition work on all the attributes and need no such test.
  if (source.asked.project && components > 0) report_projections(source, sink);
  if (source.asked.synthesize) report_synthesis(source, sink);
  if (source.asked.decompose) report_decomposition(source, sink);
  if (source.multivalued && wanted(report_part::multivalued))
    report_multivalued(source, sink);
}

}  // namespace pc
