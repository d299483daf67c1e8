/*
 * Prints an explanation straight to the stream, section by section, each section opening with a
 * blank line. write_text_report decides which sections appear; the lost and the proofs sections
 * both go through for_each_dependency, which pairs a dependency with its explanation and line and
 * filters by outcome. Explanations and line numbers are matched to the model by position, so their
 * order must be the model's.
 */
#include "tool/report_text.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "tool/name_text.h"

namespace pc {
namespace {

// Warnings of one kind past this many are counted, not listed.
constexpr std::size_t kMaxWarningsPerKind = 50;

// Zero takes the plural: "0 attributes", "1 attribute", "2 attributes".
std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// c is a position in the model's components, and component_lines is read at the same position; its
// lines count from 0.
std::string component_text(const annotated_input& input, std::size_t c) {
  return relation_text(input.model.components[c]) + " (line " +
         std::to_string(input.component_lines[c] + 1) + ")";
}

void write_counterexample(std::ostream& out, const explanation& e,
                          const dependency_explanation& x,
                          const dependency& xy) {
  // The subtraction is unsigned, so it relies on the reached names all being attributes. With 5
  // attributes and 2 reached, the rows differ on 3.
  const std::size_t differ = e.attributes.size() - x.reached.size();
  out << "    Counterexample: two rows that agree on the reached names and "
         "differ on every\n"
         "    other attribute. Each component's projection of them "
         "satisfies all of that\n"
         "    component's dependencies, yet "
      << dependency_text(xy) << " fails.\n";
  // A table of exactly kMaxTableAttributes columns is still drawn; one more attribute switches to
  // the sentence.
  if (e.attributes.size() > kMaxTableAttributes) {
    out << "    (" << plural(e.attributes.size(), "attribute", "attributes")
        << ": the rows agree on the " << x.reached.size()
        << " reached and differ on the other " << differ << ".)\n";
    return;
  }
  std::vector<std::string> heads;
  for (const attribute_name& name : e.attributes)
    heads.push_back(name_text(name));
  // One pair per attribute, read below by the same index as heads, so it must follow the order of
  // e.attributes. The first of a pair belongs to row t1, the second to t2.
  const std::vector<std::pair<int, int>> rows = counterexample_rows(e, x);
  // All three prefixes are eight characters long, which is what lines the columns up.
  std::string line1 = "        ", line2 = "      t1", line3 = "      t2";
  for (std::size_t k = 0; k < heads.size(); ++k) {
    // The heading alone sets the width, at least 1 for an empty one. A value must not be longer
    // than that, or the unsigned padding in cell would wrap around. Under the heading "City" the
    // value 0 gets three blanks after it.
    const std::size_t width = std::max<std::size_t>(heads[k].size(), 1);
    auto cell = [&](const std::string& text) {
      return "  " + text + std::string(width - text.size(), ' ');
    };
    line1 += cell(heads[k]);
    line2 += cell(std::to_string(rows[k].first));
    line3 += cell(std::to_string(rows[k].second));
  }
  for (std::string* line : {&line1, &line2, &line3}) {
    // Drops the padding of the last column. On a line of blanks only, npos + 1 wraps to 0 and the
    // line is emptied.
    line->erase(line->find_last_not_of(' ') + 1);
    out << *line << "\n";
  }
}

// Calls write(dependency, its explanation, its first line) for each
// dependency whose preserved() is `preserved`, in the dependency order.
template <typename Write>
void for_each_dependency(const annotated_input& input, const explanation& e,
                         bool preserved, Write write) {
  std::size_t i = 0;
  for (const dependency& xy : input.model.dependencies) {
    const dependency_explanation& x = e.dependencies[i];
    // The index advances before the filter below, so dependencies that are passed over still keep
    // the explanations and lines in step.
    const std::size_t line = input.dependency_lines[i++] + 1;
    if (x.preserved() == preserved) write(xy, x, line);
  }
}

void write_lost(std::ostream& out, const annotated_input& input,
                const explanation& e) {
  out << "\nLost dependencies:\n";
  for_each_dependency(
      input, e, false,
      [&](const dependency& xy, const dependency_explanation& x,
          std::size_t line) {
        out << "\n  line " << line << ": " << dependency_text(xy) << "\n"
            << "    Reached from " << relation_text(xy.first)
            << " through the components: " << relation_text(x.reached) << "\n"
            << "    Missing: " << relation_text(x.missing) << "\n";
        write_counterexample(out, e, x, xy);
        out << "    Repair: add the component " << relation_text(x.repair)
            << ".\n";
      });
}

void write_proofs(std::ostream& out, const annotated_input& input,
                  const explanation& e) {
  out << "\nProofs of the preserved dependencies:\n";
  for_each_dependency(
      input, e, true,
      [&](const dependency& xy, const dependency_explanation& x,
          std::size_t line) {
        out << "\n  line " << line << ": " << dependency_text(xy) << "\n";
        // An empty proof means no component was needed; the loop after it then prints nothing.
        if (x.proof.empty())
          out << "    trivial: the right side lies inside the left side\n";
        for (const proof_step& step : x.proof)
          out << "    in component " << component_text(input, step.component)
              << ": from " << relation_text(step.from) << " follows "
              << relation_text(step.follows) << "\n";
      });
}

void write_warnings(std::ostream& out, const std::string& file,
                    const std::vector<input_warning>& warnings) {
  out << "\nWarnings:\n";
  std::map<warning_kind, std::size_t> seen;
  for (const input_warning& w : warnings) {
    // Warnings past the limit are still counted, so the closing lines know the excess: 53 of one
    // kind give 50 listed and "... and 3 more".
    if (++seen[w.kind] > kMaxWarningsPerKind) continue;
    out << file;
    if (w.line != 0) out << ":" << w.line;
    out << ": warning: " << w.message << " [" << warning_name(w.kind) << "]\n";
  }
  // The map is ordered, so the closing lines follow the order of the warning_kind values, not that
  // of first appearance.
  for (const auto& [kind, count] : seen)
    if (count > kMaxWarningsPerKind)
      out << "... and " << count - kMaxWarningsPerKind << " more ["
          << warning_name(kind) << "]\n";
}

}  // namespace

void write_text_report(std::ostream& out, const std::string& file,
                       const annotated_input& input, const explanation& e,
                       const std::vector<input_warning>& warnings,
                       bool proofs) {
  // for_each_dependency indexes the explanations by the model's positions, so a shorter list would
  // be read past its end.
  assert(e.dependencies.size() == input.model.dependencies.size());
  const std::size_t total = input.model.dependencies.size();
  out << "Read "
      << plural(input.model.components.size(), "component", "components")
      << ", " << plural(e.attributes.size(), "attribute", "attributes")
      << " and " << plural(total, "dependency", "dependencies") << ".\n";
  if (e.preserving) {
    out << "Verdict: dependency-preserving: every dependency is enforced "
           "by the components.\n";
  } else {
    // The verb follows the number lost, the noun the total: "1 of 3 dependencies is lost".
    out << "Verdict: not dependency-preserving: " << e.lost << " of "
        << plural(total, "dependency", "dependencies")
        << (e.lost == 1 ? " is" : " are") << " lost.\n";
    write_lost(out, input, e);
  }
  if (proofs) write_proofs(out, input, e);
  if (!warnings.empty()) write_warnings(out, file, warnings);
}

}  // namespace pc
