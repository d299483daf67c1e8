#include "tool/report.h"

#include <cassert>
#include <map>

#include "tool/name_text.h"
#include "tool/verdict.h"

namespace pc {
namespace {

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string heading(std::size_t line, const dependency& xy) {
  return "line " + std::to_string(line) + ": " + dependency_text(xy);
}

std::string component_text(const annotated_input& input, std::size_t c) {
  return relation_text(input.model.components[c]) + " (line " +
         std::to_string(input.component_lines[c] + 1) + ")";
}

// Calls visit(dependency, its explanation, its first line) for each
// dependency whose preserved() is `preserved`, in the dependency order.
template <typename Visit>
void for_each_dependency(const report_source& source, bool preserved,
                         Visit visit) {
  std::size_t i = 0;
  for (const dependency& xy : source.input.model.dependencies) {
    const dependency_explanation& why = source.explained.dependencies[i];
    const std::size_t line = source.input.dependency_lines[i++] + 1;
    if (why.preserved() == preserved) visit(xy, why, line);
  }
}

void report_counterexample(const explanation& e,
                           const dependency_explanation& why,
                           const dependency& xy, report_sink& sink) {
  sink.paragraph(
      "Counterexample: two rows that agree on the reached names and differ "
      "on every other attribute. Each component's projection of them "
      "satisfies all of that component's dependencies, yet " +
      dependency_text(xy) + " fails.");
  if (e.attributes.size() > kMaxTableAttributes) {
    sink.paragraph(
        "(" + plural(e.attributes.size(), "attribute", "attributes") +
        ": the rows agree on the " + std::to_string(why.reached.size()) +
        " reached and differ on the other " +
        std::to_string(e.attributes.size() - why.reached.size()) + ".)");
    return;
  }
  report_table t;
  t.caption = "Counterexample for " + dependency_text(xy);
  t.row_heading = "row";
  t.row_names = {"t1", "t2"};
  t.rows.resize(2);
  for (const attribute_name& name : e.attributes)
    t.columns.push_back(name_text(name));
  for (const auto& [first, second] : counterexample_rows(e, why)) {
    t.rows[0].push_back(std::to_string(first));
    t.rows[1].push_back(std::to_string(second));
  }
  sink.table(t);
}

void report_lost(const report_source& source, report_sink& sink) {
  sink.section(report_part::lost, "Lost dependencies");
  for_each_dependency(
      source, false,
      [&](const dependency& xy, const dependency_explanation& why,
          std::size_t line) {
        sink.entry(line, heading(line, xy));
        sink.paragraph(
            "Reached from " + relation_text(xy.first) +
            " through the components: " + relation_text(why.reached));
        sink.paragraph("Missing: " + relation_text(why.missing));
        report_counterexample(source.explained, why, xy, sink);
        sink.paragraph("Repair: add the component " +
                       relation_text(why.repair) + ".");
      });
}

void report_proofs(const report_source& source, report_sink& sink) {
  sink.section(report_part::proofs, "Proofs of the preserved dependencies");
  for_each_dependency(
      source, true,
      [&](const dependency& xy, const dependency_explanation& why,
          std::size_t line) {
        sink.entry(line, heading(line, xy));
        if (why.proof.empty())
          sink.step("trivial: the right side lies inside the left side");
        for (const proof_step& step : why.proof)
          sink.step("in component " +
                    component_text(source.input, step.component) + ": from " +
                    relation_text(step.from) + " follows " +
                    relation_text(step.follows));
      });
}

void report_warnings(const report_source& source, report_sink& sink) {
  sink.section(report_part::warnings, "Warnings");
  std::map<warning_kind, std::size_t> seen;
  for (const input_warning& w : source.warnings) {
    if (++seen[w.kind] > kMaxWarningsPerKind) continue;
    const std::string kind(warning_name(w.kind));
    sink.warning({w.line, kind, w.message + " [" + kind + "]",
                  w.line == 0
                      ? std::string()
                      : "line " + std::to_string(w.line) + ": " +
                            name_text(source.input.lines[w.line - 1].text)});
  }
  for (const auto& [kind, count] : seen)
    if (count > kMaxWarningsPerKind)
      sink.omitted("... and " + std::to_string(count - kMaxWarningsPerKind) +
                   " more [" + std::string(warning_name(kind)) + "]");
}

}  // namespace

void make_report(const report_source& source, report_sink& sink) {
  const annotated_input& input = source.input;
  const explanation& e = source.explained;
  assert(e.dependencies.size() == input.model.dependencies.size());
  const std::size_t total = input.model.dependencies.size();
  std::vector<std::string> sentences;
  sentences.push_back(
      "Read " +
      plural(input.model.components.size(), "component", "components") + ", " +
      plural(e.attributes.size(), "attribute", "attributes") + " and " +
      plural(total, "dependency", "dependencies") + ".");
  sentences.push_back(
      e.preserving
          ? "Verdict: dependency-preserving: every dependency is enforced by "
            "the components."
          : "Verdict: not dependency-preserving: " + std::to_string(e.lost) +
                " of " + plural(total, "dependency", "dependencies") +
                (e.lost == 1 ? " is" : " are") + " lost.");
  sink.summary(
      e.preserving, verdict_text(e.preserving),
      e.preserving ? "(dependency-preserving)" : "(not dependency-preserving)",
      sentences);
  if (!e.preserving) report_lost(source, sink);
  if (source.with == proofs::included && e.lost < total)
    report_proofs(source, sink);
  if (!source.warnings.empty()) report_warnings(source, sink);
}

}  // namespace pc
