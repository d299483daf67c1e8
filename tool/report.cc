#include "tool/report.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "tool/name_text.h"
#include "tool/verdict.h"

namespace pc {
namespace {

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
  const std::vector<std::string_view>& names_;
  std::size_t max_;
};

// The dependencies of a part.
enum class entries { lost, preserved };

// Calls visit(index, first line) for each dependency of the part, in the
// dependency order, up to the part's limit; then says how many more there
// were.
template <typename Visit>
void for_each_entry(const report_source& source, entries which,
                    std::size_t total, const char* one, const char* many,
                    const char* how_to_see, report_sink& sink, Visit visit) {
  const bool lost = which == entries::lost;
  const report_limits& limits = source.limits;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < source.input.model.dependencies.size(); ++i) {
    if ((source.explained.how(i) == settlement::lost) != lost) continue;
    if (seen++ < limits.first_entry) continue;
    if (seen - limits.first_entry > limits.entries) break;
    visit(i, source.input.dependency_lines[i] + 1);
  }
  // The entries from the first shown on, and those past the shown ones.
  const std::size_t rest =
      total > limits.first_entry ? total - limits.first_entry : 0;
  if (rest > limits.entries)
    sink.omitted("… and " + more(rest - limits.entries, one, many) +
                 ", not shown; " + how_to_see + " shows every one.");
}

std::string heading(std::size_t line, const std::string& dependency) {
  return "line " + count_text(line) + ": " + dependency;
}

void report_counterexample(const report_source& source,
                           const attribute_indices& reached,
                           const std::string& dependency, report_sink& sink) {
  const std::vector<std::string_view>& names = source.explained.attributes();
  sink.paragraph(
      "Counterexample: two rows that agree on the reached names and differ "
      "on every other attribute. Each component's projection of them "
      "satisfies all of that component's dependencies, yet " +
      dependency + " fails.");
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
  for_each_entry(
      source, entries::lost, why.lost(), "lost dependency", "lost dependencies",
      "preservation_explain --all", sink, [&](std::size_t i, std::size_t line) {
        const attribute_indices x = why.lhs(i);
        const std::string dependency = set.dependency(x, why.rhs(i));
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
  const std::size_t kept = source.input.model.dependencies.size() - why.lost();
  for_each_entry(
      source, entries::preserved, kept, "proof", "proofs",
      "preservation_explain --all --proofs", sink,
      [&](std::size_t i, std::size_t line) {
        sink.entry(line, heading(line, set.dependency(why.lhs(i), why.rhs(i))));
        const std::vector<indexed_proof_step> proof = why.prove(i);
        if (proof.empty())
          sink.step("trivial: the right side lies inside the left side");
        const std::size_t shown = std::min(proof.size(), source.limits.steps);
        for (std::size_t k = 0; k < shown; ++k) {
          const indexed_proof_step& step = proof[k];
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

void report_warnings(const report_source& source, report_sink& sink) {
  sink.section(report_part::warnings, "Warnings");
  std::map<warning_kind, std::size_t> seen;
  for (const input_warning& w : source.warnings) {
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
  if (source.only) {
    if (*source.only == report_part::lost) report_lost(source, sink);
    if (*source.only == report_part::proofs) report_proofs(source, sink);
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
  sink.summary(why.preserving(), verdict_text(why.preserving()),
               why.preserving() ? "(dependency-preserving)"
                                : "(not dependency-preserving)",
               sentences);
  if (!why.preserving()) report_lost(source, sink);
  if (source.with == proofs::included && why.lost() < total)
    report_proofs(source, sink);
  if (!source.warnings.empty()) report_warnings(source, sink);
}

}  // namespace pc
