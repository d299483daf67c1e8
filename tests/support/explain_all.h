// The explainer's evidence with names, for every dependency at once: for
// tests and small inputs only, since the reached sets of all lost
// dependencies together can be quadratic in the input.
#ifndef PRESERVATION_TESTS_EXPLAIN_ALL_H_
#define PRESERVATION_TESTS_EXPLAIN_ALL_H_

#include <cstddef>
#include <vector>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "preservation/toolbox.h"

namespace pc::testing {

struct proof_step {
  std::size_t component = 0;
  relation from;
  relation follows;
};

struct dependency_explanation {
  settlement how = settlement::one_component;
  bool preserved() const { return how != settlement::lost; }
  // For lost: as in lost_dependency.
  relation reached;
  relation missing;
  relation repair;
  // With proofs, for a preserved dependency: as explainer::prove.
  std::vector<proof_step> proof;
};

struct explanation {
  bool preserving = true;
  std::size_t lost = 0;
  relation attributes;
  // One per dependency of F, in F's order.
  std::vector<dependency_explanation> dependencies;
};

// Returns the whole explanation of d against f, made by an explainer.
explanation explain(const decomposition& d, const dependency_set& f,
                    proofs wanted, const tuning& limits = {});

}  // namespace pc::testing

#endif  // PRESERVATION_TESTS_EXPLAIN_ALL_H_
