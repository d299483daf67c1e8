// Why a decomposition does or does not preserve its dependencies: for every
// dependency, whether it is preserved and how that was settled; for a lost
// one, what the test reached, what is missing, a counterexample and a
// repair; on request, a proof for a preserved one. No I/O.
#ifndef PRESERVATION_EXPLANATION_H_
#define PRESERVATION_EXPLANATION_H_

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "preservation/relation.h"

namespace pc {

// Let G be the components' enforceable dependencies: for each component R,
// the dependencies S->T with S, T ⊆ R that F implies.

// How a dependency was settled.
enum class settlement {
  one_component,  // X ∪ Y lies inside one component, which enforces it
  implied,        // follows from dependencies already shown to be enforced
  reached,        // the closure of X under G, grown step by step, holds Y
  lost,           // the closure of X under G misses a name of Y
};

// One step of a proof: inside component `component` (an index into the
// decomposition), the names `from`, all reached before this step, determine
// the names `follows` under F, so from->follows is enforced there.
struct proof_step {
  std::size_t component = 0;
  relation from;
  relation follows;
};

// The explanation of one dependency X->Y.
struct dependency_explanation {
  settlement how = settlement::one_component;
  bool preserved() const { return how != settlement::lost; }
  // For one_component: the first component holding X ∪ Y.
  std::optional<std::size_t> component;
  // For lost: Z, the closure of X under G, and Y ∖ Z. The counterexample is
  // two rows that agree exactly on Z and differ on every other attribute:
  // each component's projection of them satisfies all its dependencies
  // (closure(Z ∩ R, F) ∩ R ⊆ Z), yet X->Y fails. Adding the component
  // `repair` = X ∪ (Y ∖ Z) preserves X->Y and loses no other dependency.
  relation reached;
  relation missing;
  relation repair;
  // With proofs, for a preserved dependency: steps that reach every name of
  // Y not in X, each from names of X or of earlier steps, only those needed.
  // A trivial dependency (Y ⊆ X) needs none; any other inside one component
  // is proved in one step.
  std::vector<proof_step> proof;
};

// The explanation of a whole decomposition.
struct explanation {
  bool preserving = true;
  std::size_t lost = 0;
  // Every name of the decomposition and of the dependencies, ascending.
  relation attributes;
  // One per dependency of F, in F's order.
  std::vector<dependency_explanation> dependencies;
};

// Whether explain proves the preserved dependencies.
enum class proofs : bool { omitted = false, included = true };

// Explains decomposition d against f: every dependency is examined, not only
// up to the first lost one, and the verdict equals
// is_dependency_preserving(d, f). With proofs::included, every preserved
// dependency gets its proof.
explanation explain(const decomposition& d, const dependency_set& f,
                    proofs wanted);

// Returns, for each attribute of e.attributes in order, its values in the
// two rows of a lost dependency's counterexample: 0 in the first row; in
// the second, 0 on the reached names and 1 on every other attribute.
// REQUIRES: !dependency.preserved().
std::vector<std::pair<int, int>> counterexample_rows(
    const explanation& e, const dependency_explanation& dependency);

}  // namespace pc

#endif  // PRESERVATION_EXPLANATION_H_
