/*
 * Runs one analysis of d against f and queries it through short-lived explainers, first for the
 * totals and then dependency by dependency. The evidence arrives as positions in the analysis's
 * list of names, and to_relation turns those into relations of names.
 */
#include "tests/support/explain_all.h"

#include <string_view>

namespace pc::testing {

explanation explain(const decomposition& d, const dependency_set& f,
                    proofs wanted, const tuning& limits) {
  analysis why(d, f, limits);
  explanation result;
  result.preserving = explainer(why).preserving();
  result.lost = explainer(why).lost();
  const std::vector<std::string_view>& names = why.attributes();
  for (std::string_view name : names) result.attributes.emplace(name);
  auto to_relation = [&](const attribute_indices& indices) {
    relation r;
    for (std::uint32_t k : indices) r.emplace(names[k]);
    return r;
  };
  result.dependencies.resize(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    dependency_explanation& e = result.dependencies[i];
    // The settlement picks the evidence: a lost dependency fills reached, missing and repair, a
    // preserved one fills proof if wanted. Whatever does not apply stays empty.
    e.how = explainer(why).how(i);
    if (e.how == settlement::lost) {
      const lost_dependency lost = explainer(why).explain_lost(i);
      e.reached = to_relation(lost.reached);
      e.missing = to_relation(lost.missing);
      e.repair = to_relation(lost.repair);
    } else if (wanted == proofs::included) {
      for (const indexed_proof_step& step : explainer(why).prove(i))
        e.proof.push_back({step.component, to_relation(step.from),
                           to_relation(step.follows)});
    }
  }
  return result;
}

}  // namespace pc::testing
