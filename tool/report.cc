/*
 * Turns an analysed decomposition into a sequence of calls on a report_sink: sections, entries,
 * paragraphs, steps and tables, whose look is left to the sink. make_report() either writes the
 * one part asked for or a summary followed by the parts that apply. The parts draw their facts
 * from the explainer and the design in the report_source, and those that list dependencies or
 * components go through for_each_entry(), which applies the limits and says how much was left out.
 * Sets of names travel as ascending indices into the explainer's attribute list and become text
 * only in set_writer.
 */
#include "tool/report.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "tool/name_text.h"
#include "tool/verdict.h"

namespace pc {
namespace {

// Only 1 takes the singular, so zero reads as "0 components".
std::string plural(std::size_t n, const char* one, const char* many) {
  return count_text(n) + " " + (n == 1 ? one : many);
}

// "4,900 more lost dependencies"
std::string more(std::size_t n, const char* one, const char* many) {
  return count_text(n) + " more " + (n == 1 ? one : many);
}

// Writes sets of names by their indices, shortened past the limit.
class set_writer {
 public:
  set_writer(const explainer& why, const report_limits& limits)
      : names_(why.attributes()), max_(limits.names) {}
  std::string operator()(const attribute_indices& set) const {
    return relation_text(names_, set, max_);
  }
  std::string dependency(const attribute_indices& x,
                         const attribute_indices& y) const {
    return (*this)(x) + " -> " + (*this)(y);
  }

 private:
  // A reference into the explainer, not a copy, so a set_writer must not outlive the explainer it
  // was made from.
  const std::vector<std::string_view>& names_;
  // Limits the names written for one set; it has nothing to do with how many entries a part shows.
  std::size_t max_;
};

// Calls visit(i) for each i < count that is_member(i), up to the part's
// limit; then says how many more of the total there were.
template <typename IsMember, typename Visit>
void for_each_entry(const report_limits& limits, std::size_t count,
                    IsMember is_member, std::size_t total, const char* one,
                    const char* many, const char* how_to_see, report_sink& sink,
                    Visit visit) {
  // Counts members, not indices, and includes the skipped ones. With first_entry 10 and entries 5,
  // the 11th to 15th members are visited and the 16th breaks the loop.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_member(i)) continue;
    if (seen++ < limits.first_entry) continue;
    if (seen - limits.first_entry > limits.entries) break;
    visit(i);
  }
  // The entries from the first shown on, and those past the shown ones.
  const std::size_t rest =
      total > limits.first_entry ? total - limits.first_entry : 0;
  // total comes from the caller because the loop stops early and has not seen every member. With
  // 40 members, first_entry 10 and entries 5, rest is 30 and the line speaks of 25 more. Entries
  // skipped before first_entry are not mentioned.
  if (rest > limits.entries)
    sink.omitted("… and " + more(rest - limits.entries, one, many) +
                 ", not shown; " + how_to_see + " shows every one.");
}

// The dependencies of a part, lost or preserved.
template <typename Visit>
void for_each_dependency(const report_source& source, bool lost,
                         std::size_t total, const char* one, const char* many,
                         const char* how_to_see, report_sink& sink,
                         Visit visit) {
  // total must count the same side as lost selects, or the line about omitted entries would be
  // wrong. The visitor gets the dependency's index together with its line, which is stored from 0
  // and shown from 1.
  for_each_entry(
      source.limits, source.input.model.dependencies.size(),
      [&](std::size_t i) {
        // Comparing the two truth values lets one test serve both parts: with lost true it picks
        // the lost dependencies, with lost false all the others.
        return (source.explained.how(i) == settlement::lost) == lost;
      },
      total, one, many, how_to_see, sink,
      [&](std::size_t i) { visit(i, source.input.dependency_lines[i] + 1); });
}

std::string heading(std::size_t line, const std::string& dependency) {
  return "line " + count_text(line) + ": " + dependency;
}

// Needs reached in ascending order, since the table below looks names up in it by binary search.
void report_counterexample(const report_source& source,
                           const attribute_indices& reached,
                           const std::string& dependency, report_sink& sink) {
  const std::vector<std::string_view>& names = source.explained.attributes();
  sink.paragraph(
      "Counterexample: two rows that agree on the reached names and differ "
      "on every other attribute. Each component's projection of them "
      "satisfies all of that component's dependencies, yet " +
      dependency + " fails.");
  // Too many columns to draw, so the two rows are described by their counts instead, and the table
  // is left out.
  if (names.size() > kMaxTableAttributes) {
    sink.paragraph("(" + plural(names.size(), "attribute", "attributes") +
                   ": the rows agree on the " + count_text(reached.size()) +
                   " reached and differ on the other " +
                   count_text(names.size() - reached.size()) + ".)");
    return;
  }
  report_table t;
  t.caption = "Counterexample for " + dependency;
  t.row_heading = "row";
  t.row_names = {"t1", "t2"};
  t.rows.resize(2);
  // 0 in the first row; in the second, 0 on the reached names and 1 on
  // every other attribute.
  for (std::uint32_t k = 0; k < names.size(); ++k) {
    // With the names A, B, C and only A reached, t1 becomes 0 0 0 and t2 becomes 0 1 1: they agree
    // on A and differ elsewhere.
    t.columns.push_back(name_text(names[k]));
    t.rows[0].push_back("0");
    t.rows[1].push_back(
        std::binary_search(reached.begin(), reached.end(), k) ? "0" : "1");
  }
  sink.table(t);
}

void report_lost(const report_source& source, report_sink& sink) {
  explainer& why = source.explained;
  const set_writer set(why, source.limits);
  sink.section(report_part::lost, "Lost dependencies");
  for_each_dependency(
      source, true, why.lost(), "lost dependency", "lost dependencies",
      "preservation_explain --all", sink, [&](std::size_t i, std::size_t line) {
        const attribute_indices x = why.lhs(i);
        const std::string dependency = set.dependency(x, why.rhs(i));
        // Worked out inside the visitor, and so only for the entries the limits let through, not
        // for every lost dependency.
        const lost_dependency lost = why.explain_lost(i);
        sink.entry(line, heading(line, dependency));
        sink.paragraph("Reached from " + set(x) +
                       " through the components: " + set(lost.reached));
        sink.paragraph("Missing: " + set(lost.missing));
        report_counterexample(source, lost.reached, dependency, sink);
        sink.paragraph("Repair: add the component " + set(lost.repair) + ".");
      });
}

void report_proofs(const report_source& source, report_sink& sink) {
  explainer& why = source.explained;
  const set_writer set(why, source.limits);
  const std::vector<std::size_t>& lines = source.input.component_lines;
  sink.section(report_part::proofs, "Proofs of the preserved dependencies");
  // The explainer counts the lost ones; whatever remains is preserved and has a proof to show.
  const std::size_t kept = source.input.model.dependencies.size() - why.lost();
  for_each_dependency(
      source, false, kept, "proof", "proofs",
      "preservation_explain --all --proofs", sink,
      [&](std::size_t i, std::size_t line) {
        sink.entry(line, heading(line, set.dependency(why.lhs(i), why.rhs(i))));
        const std::vector<indexed_proof_step> proof = why.prove(i);
        // An empty proof is not a failure: no component was needed. shown is then 0 as well, so
        // neither the loop nor the line about omitted steps adds anything.
        if (proof.empty())
          sink.step("trivial: the right side lies inside the left side");
        const std::size_t shown = std::min(proof.size(), source.limits.steps);
        for (std::size_t k = 0; k < shown; ++k) {
          const indexed_proof_step& step = proof[k];
          // Each step names the component it takes place in, by its names and its line in the
          // input, then what was known before and what the step adds.
          sink.step("in component " +
                    relation_text(source.input.model.components[step.component],
                                  source.limits.names) +
                    " (line " + count_text(lines[step.component] + 1) +
                    "): from " + set(step.from) + " follows " +
                    set(step.follows));
        }
        if (shown < proof.size())
          sink.step("… and " + more(proof.size() - shown, "step", "steps") +
                    ", not shown; preservation_explain --all --proofs shows "
                    "every one.");
      });
}

// The ascending indices of a component's names among the attributes.
attribute_indices indices_of(const explainer& why, const relation& r) {
  // Relies on this list being sorted and on every name of r being in it: lower_bound gives the
  // first name that is not less, and nothing checks that it is the same name.
  const std::vector<std::string_view>& names = why.attributes();
  attribute_indices out;
  out.reserve(r.size());
  for (const attribute_name& name : r)
    out.push_back(static_cast<std::uint32_t>(
        std::lower_bound(names.begin(), names.end(), name) - names.begin()));
  return out;
}

// "row 2 (component {A, B}, line 2)"
std::string row_text(const report_source& source, std::size_t row) {
  // Row i of the tableau belongs to component i, so one index finds both the component and its
  // line. Rows and lines count from 0 inside and from 1 in the text.
  return "row " + count_text(row + 1) + " (component " +
         relation_text(source.input.model.components[row],
                       source.limits.names) +
         ", line " + count_text(source.input.component_lines[row] + 1) + ")";
}

// The join's evidence; the tableau is chased for a table even when the
// underivable names say enough.
join_evidence join_of(const report_source& source) {
  // Uses the same two limits as the drawing in report_tableau(). Past them no table would come of
  // it, so the chase is then asked for only when needed.
  const bool drawable =
      source.explained.attributes().size() <= kMaxTableAttributes &&
      source.input.model.components.size() <= kMaxTableRows;
  return source.design.join(source.with,
                            drawable ? tableau::always : tableau::when_needed);
}

// Called only for a lossy join. It first says why no row can become complete, where the evidence
// allows that, and then shows the final tableau, or the closest row if the tableau is too large.
void report_tableau(const report_source& source, const join_evidence& join,
                    const attribute_indices& r, report_sink& sink) {
  const explainer& why = source.explained;
  const set_writer set(why, source.limits);
  const std::vector<std::string_view>& names = why.attributes();
  const std::size_t rows = join.tableau.size();
  // Names no dependency derives get a paragraph of their own only when there are no unreachable
  // rows to list; otherwise they are worked into the longer text below.
  if (!join.underivable.empty() && join.unreachable.empty())
    sink.paragraph(
        "No row can become complete: no component holds all of " +
        set(join.underivable) +
        ", the names of the components that no dependency derives, and a row "
        "holds a on such a name only where its component has it.");
  if (!join.unreachable.empty()) {
    std::string text =
        "No row can become complete: a row holds a only on names in the "
        "closure of its component under the dependencies";
    if (!join.underivable.empty())
      text += ", a row whose component lacks one of " + set(join.underivable) +
              " (names no dependency derives) never gets it,";
    text += " and the closure of each other component misses a name: ";
    // The limit on names also caps how many rows are listed here, one missing name for each.
    const std::size_t shown =
        std::min(join.unreachable.size(), source.limits.names);
    for (std::size_t k = 0; k < shown; ++k)
      text += (k == 0 ? "row " : ", row ") +
              count_text(join.unreachable[k].first + 1) + " misses " +
              set({join.unreachable[k].second});
    if (shown < join.unreachable.size())
      text += " … and " + more(join.unreachable.size() - shown, "row", "rows");
    sink.paragraph(text + ".");
  }
  // No tableau came with the evidence, so the reasons given above have to stand alone.
  if (rows == 0) return;
  sink.paragraph(
      "Counterexample: the chase's final tableau, read as a relation with a "
      "row per component. It satisfies every dependency, and each row holds "
      "a on its component's names, so the join of its projections onto the "
      "components holds the row of a's, which it does not. Row i's own "
      "symbol is bi, shared where the chase made rows agree.");
  if (names.size() > kMaxTableAttributes || rows > kMaxTableRows) {
    // The row that comes closest, the first of those.
    std::size_t best = 0, best_count = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      std::size_t count = 0;
      // A row lists only some of its cells, as pairs of column and symbol. A column it does not
      // list still holds the row's own symbol, as the table code below shows, so it does not count
      // as an a.
      for (const auto& [k, symbol] : join.tableau[i])
        count += symbol == kCommonSymbol ? 1 : 0;
      // Strictly greater, so the first of several equal rows is kept, and row 0 when no row holds
      // an a.
      if (count > best_count) {
        best = i;
        best_count = count;
      }
    }
    attribute_indices held, missing;
    for (const auto& [k, symbol] : join.tableau[best])
      if (symbol == kCommonSymbol) held.push_back(k);
    // set_difference needs both ranges ascending: r comes so from indices_of(), and held follows
    // the order of the row's cells, which therefore has to be by column.
    std::set_difference(r.begin(), r.end(), held.begin(), held.end(),
                        std::back_inserter(missing));
    // row_text() starts with a small "row"; its first letter is replaced because it opens a
    // sentence here.
    sink.paragraph("(" + plural(rows, "row", "rows") + " and " +
                   plural(names.size(), "attribute", "attributes") +
                   ": too large to draw. R" + row_text(source, best).substr(1) +
                   " comes closest, with a on " + count_text(best_count) +
                   " of the " + count_text(r.size()) +
                   " names of the components; it misses " + set(missing) +
                   ".)");
    return;
  }
  report_table t;
  t.caption = "The chase's final tableau";
  t.row_heading = "row";
  for (std::uint32_t k = 0; k < names.size(); ++k)
    t.columns.push_back(name_text(names[k]));
  for (std::size_t i = 0; i < rows; ++i) {
    t.row_names.push_back(count_text(i + 1));
    // Every cell starts with the row's own symbol and the listed ones are then overwritten. In the
    // second row all cells begin as b2; a listed cell with symbol 0 becomes b1, and one with the
    // common symbol becomes a.
    std::vector<std::string> cells(names.size(), "b" + count_text(i + 1));
    for (const auto& [k, symbol] : join.tableau[i])
      cells[k] = symbol == kCommonSymbol ? "a" : "b" + count_text(symbol + 1);
    t.rows.push_back(std::move(cells));
  }
  sink.table(t);
}

void report_join(const report_source& source, const join_evidence& join,
                 report_sink& sink) {
  const explainer& why = source.explained;
  const set_writer set(why, source.limits);
  const decomposition& d = source.input.model.components;
  // The union of the components' names. It can be smaller than the explainer's attributes, as a
  // name may occur in a dependency only, and a complete row needs an a just on this union.
  relation all;
  for (const relation& c : d) all.insert(c.begin(), c.end());
  const attribute_indices r = indices_of(why, all);
  sink.section(report_part::join, "Lossless join");
  if (join.lossless) {
    sink.entry(0, "The join is lossless.");
    sink.paragraph(
        "The chase of the tableau (a row per component, holding a on the "
        "component's names and a symbol of its own elsewhere) ends with " +
        row_text(source, join.complete_row) +
        " holding a on every name of the components, " + set(r) +
        ", so the join of the components' projections of any relation that "
        "satisfies the dependencies is that relation.");
    if (source.with == proofs::included) {
      // No step means that the complete row was complete before the chase began: its component
      // already holds every name.
      if (join.steps.empty())
        sink.step("the row holds every name from the start");
      const std::size_t shown =
          std::min(join.steps.size(), source.limits.steps);
      for (std::size_t k = 0; k < shown; ++k) {
        // Two rows that agree on a dependency's left side are made to agree on names of its right
        // side; the step records the rows, the dependency and what follows.
        const chase_step& step = join.steps[k];
        sink.step(
            "rows " + count_text(step.first + 1) + " and " +
            count_text(step.second + 1) + " agree on " +
            set(why.lhs(step.dependency)) + ", so by " +
            set.dependency(why.lhs(step.dependency), why.rhs(step.dependency)) +
            " (line " +
            count_text(source.input.dependency_lines[step.dependency] + 1) +
            ") they agree on " + set(step.follows));
      }
      if (shown < join.steps.size())
        sink.step("… and " + more(join.steps.size() - shown, "step", "steps") +
                  ", not shown; preservation_explain --all --proofs shows "
                  "every one.");
    }
    return;
  }
  sink.entry(0, "The join is lossy.");
  sink.paragraph(
      "The chase of the tableau (a row per component, holding a on the "
      "component's names and a symbol of its own elsewhere) cannot end with a "
      "row that holds a on every name of the components, " +
      set(r) + ".");
  // The evidence comes before the repair, and the tableau is explained against the same union r as
  // the paragraph above.
  report_tableau(source, join, r, sink);
  sink.paragraph(
      "Repair: add the component " + set(join.repair) +
      ", a key of all the names" +
      (join.repair_minimal ? ""
                           : " (not made minimal: the work budget ran out)") +
      ": its row holds a everywhere from the start, so the join becomes "
      "lossless. Adding a component never loses a preserved dependency.");
}

void report_components(const report_source& source, report_sink& sink) {
  const explainer& why = source.explained;
  const set_writer set(why, source.limits);
  const decomposition& d = source.input.model.components;
  sink.section(report_part::components, "Keys and normal forms");
  for_each_entry(
      source.limits, d.size(), [](std::size_t) { return true; }, d.size(),
      "component", "components", "preservation_explain --all", sink,
      [&](std::size_t c) {
        const std::size_t line = source.input.component_lines[c] + 1;
        sink.entry(line,
                   heading(line, relation_text(d[c], source.limits.names)));
        // Asked for inside the visitor, so keys and normal forms are worked out only for the
        // components that are shown.
        const component_design found = source.design.component(c);
        // Shared by the keys and the normal form, which are tested separately below, as either may
        // be left undecided.
        const std::string not_decided = "not decided: the component has " +
                                        plural(d[c].size(), "name", "names") +
                                        ".";
        if (!found.keys) {
          sink.paragraph("Keys: " + not_decided);
        } else {
          const std::vector<attribute_indices>& keys = *found.keys;
          std::string text = keys.size() == 1 ? "Key: " : "Keys: ";
          // The limit on names is applied twice: to the number of keys listed here, and by set()
          // to the names within each key.
          const std::size_t shown = std::min(keys.size(), source.limits.names);
          for (std::size_t k = 0; k < shown; ++k)
            text += (k == 0 ? "" : ", ") + set(keys[k]);
          if (shown < keys.size())
            text += " … and " + more(keys.size() - shown, "key", "keys");
          sink.paragraph(text + ".");
        }
        if (!found.form) {
          sink.paragraph("Normal form: " + not_decided);
          // Leaves only this component's visit; the walk goes on with the next component.
          return;
        }
        const std::string x = set(found.violation_lhs);
        // The right side of a violation is a single attribute index, put in braces to be written
        // as a set of one.
        const std::string a = set({found.violation_rhs});
        switch (*found.form) {
          case normal_form::bcnf:
            sink.paragraph(
                "In BCNF: every dependency that holds in it and is not "
                "trivial has a superkey as its left side.");
            break;
          case normal_form::third:
            sink.paragraph("In 3NF, not in BCNF: " + x + " -> " + a +
                           " holds in it and " + x +
                           " is not a superkey, but " + a + " lies in a key.");
            break;
          case normal_form::none:
            sink.paragraph("In neither 3NF nor BCNF: " + x + " -> " + a +
                           " holds in it, " + x + " is not a superkey, and " +
                           a + " lies in no key.");
            break;
        }
      });
}

void report_warnings(const report_source& source, report_sink& sink) {
  sink.section(report_part::warnings, "Warnings");
  std::map<warning_kind, std::size_t> seen;
  for (const input_warning& w : source.warnings) {
    // Counts first and then decides, so that warnings past the limit are still counted and the
    // closing lines can say how many there were.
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
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until it
        // stands before a first byte. If a three-byte character fills bytes 199 to 201, byte 200
        // is a continuation, end drops to 199 and the whole character is left out.
        while (end > 0 &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
          --end;
        text.resize(end);
      }
      where = "line " + count_text(w.line) + ": " + name_text(text) +
              (cut ? "…" : "");
    }
    sink.warning({w.line, kind, w.message + " [" + kind + "]", where});
  }
  for (const auto& [kind, count] : seen)
    if (count > kMaxWarningsPerKind)
      sink.omitted("... and " + count_text(count - kMaxWarningsPerKind) +
                   " more [" + std::string(warning_name(kind)) + "]");
}

}  // namespace

void make_report(const report_source& source, report_sink& sink) {
  const annotated_input& input = source.input;
  const explainer& why = source.explained;
  const std::size_t total = input.model.dependencies.size();
  // A single part is written without the summary, and without the conditions further down: the
  // lost part, say, gets its section even when nothing is lost.
  if (source.only) {
    if (*source.only == report_part::lost) report_lost(source, sink);
    if (*source.only == report_part::proofs) report_proofs(source, sink);
    if (*source.only == report_part::join)
      report_join(source, join_of(source), sink);
    if (*source.only == report_part::components)
      report_components(source, sink);
    if (*source.only == report_part::warnings) report_warnings(source, sink);
    return;
  }
  std::vector<std::string> sentences;
  sentences.push_back(
      "Read " +
      plural(input.model.components.size(), "component", "components") + ", " +
      plural(why.attributes().size(), "attribute", "attributes") + " and " +
      plural(total, "dependency", "dependencies") + ".");
  sentences.push_back(
      why.preserving()
          ? "Verdict: dependency-preserving: every dependency is enforced by "
            "the components."
          : "Verdict: not dependency-preserving: " + count_text(why.lost()) +
                " of " + plural(total, "dependency", "dependencies") +
                (why.lost() == 1 ? " is" : " are") + " lost.");
  // Worked out once and used twice, for the sentence in the summary and for the join part, so that
  // the chase is not run again.
  const join_evidence join = join_of(source);
  sentences.push_back(join.lossless ? "Join: lossless."
                                    : "Join: lossy: the components' "
                                      "projections can join to rows the "
                                      "relation does not hold.");
  // The verdict follows dependency preservation alone; a lossy join is told in a sentence but does
  // not change it.
  sink.summary(why.preserving(), verdict_text(why.preserving()),
               why.preserving() ? "(dependency-preserving)"
                                : "(not dependency-preserving)",
               sentences);
  if (!why.preserving()) report_lost(source, sink);
  // Proofs have to be asked for, and at least one dependency must be preserved, or the section
  // would be empty.
  if (source.with == proofs::included && why.lost() < total)
    report_proofs(source, sink);
  // Written in every full report, lossless or lossy, unlike the parts around it, which depend on
  // there being something to tell.
  report_join(source, join, sink);
  if (!input.model.components.empty()) report_components(source, sink);
  if (!source.warnings.empty()) report_warnings(source, sink);
}

}  // namespace pc
