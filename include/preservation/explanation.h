// Why a decomposition does or does not preserve its dependencies: for every
// dependency, whether it is preserved and how that was settled; for a lost
// one, what the test reached, what is missing, a counterexample and a
// repair; on request, a proof for a preserved one, or the textbook test
// step by step. The preservation face of an analysis (analysis.h). No I/O.
#ifndef PRESERVATION_EXPLANATION_H_
#define PRESERVATION_EXPLANATION_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "preservation/analysis.h"
#include "preservation/types.h"

namespace pc {

// Let G be the components' enforceable dependencies: for each component R,
// the dependencies S->T with S, T ⊆ R that F implies.

// What makes a lost dependency X->Y lost: Z, the closure of X under G, and
// Y ∖ Z. The counterexample is two rows that agree exactly on Z and differ
// on every other attribute: each component's projection of them satisfies
// all its dependencies (closure(Z ∩ R, F) ∩ R ⊆ Z), yet X->Y fails. Adding
// the component `repair` = X ∪ (Y ∖ Z) preserves X->Y and loses no other
// dependency.
struct lost_dependency {
  attribute_indices reached;
  attribute_indices missing;
  attribute_indices repair;
};

// One step of a proof: inside component `component` (an index into the
// decomposition), the names `from`, all in X or reached by earlier steps,
// determine the names `follows` under F, so from->follows is enforced
// there.
struct indexed_proof_step {
  std::size_t component = 0;
  attribute_indices from;
  attribute_indices follows;
};

// One step of the textbook preservation test: component `component` (an
// index into the decomposition) adds `added` to Z, the names of
// (Z ∩ R)+ ∩ R, closed under F, that Z does not hold yet.
struct trace_step {
  std::size_t component = 0;
  attribute_indices added;
};

// The textbook test of X -> Y, as a course teaches it by hand: Z := X; then
// passes over the components in order, each replacing Z by
// Z ∪ ((Z ∩ R)+ ∩ R), until a pass adds nothing. `rounds` lists each pass's
// steps that added something, the last pass (which adds nothing) as an
// empty list; `reached` is Z at the end, the closure of X under G, and
// `holds` whether it holds Y. A replay for display: the engine decides
// otherwise. Unset rounds (`decided` false) when it ran past its budget of
// `budget` closure units.
struct preservation_trace {
  std::vector<std::vector<trace_step>> rounds;
  attribute_indices reached;
  bool holds = false;
  bool decided = true;
  std::uint64_t budget = 0;
};

// The preservation face of an analysis: how each dependency was settled,
// and the evidence of one dependency made when asked for, so that a report
// of any size needs memory linear in the input beside the one entry it is
// writing. A light handle: copy it or make another over the same analysis
// freely.
class explainer {
 public:
  // REQUIRES: of outlives the explainer.
  explicit explainer(analysis& of);

  // Whether every dependency is preserved: is_dependency_preserving(d, f).
  bool preserving() const;
  // The number of lost dependencies, and of those left undecided past the
  // analysis' work bound (tuning::decide_per_check; none when unbounded):
  // lost() is then a lower bound.
  std::size_t lost() const;
  std::size_t undecided() const;
  // How the i-th dependency of f (in f's order) was settled.
  // REQUIRES: i < f.size().
  settlement how(std::size_t i) const;

  // Returns why the i-th dependency is lost. Without the reached set,
  // reached is left empty, and the test that grows it runs only when the
  // missing names need it: not when every name of Y outside X lies in no
  // component, since Z never holds such a name.
  // REQUIRES: how(i) == settlement::lost.
  enum class reached_set { included, omitted };
  lost_dependency explain_lost(std::size_t i,
                               reached_set wanted = reached_set::included);
  // Returns steps that reach every name of Y not in X, each from names of
  // X or of earlier steps, only those needed: none for a trivial dependency
  // (Y ⊆ X), one for any other inside a component.
  // REQUIRES: how(i) != settlement::lost.
  std::vector<indexed_proof_step> prove(std::size_t i);
  // Returns the textbook test of the i-th dependency, round by round,
  // within limits.trace_budget closure units.
  // REQUIRES: i < f.size().
  preservation_trace trace(std::size_t i);

 private:
  internal::analysis* s_;
};

}  // namespace pc

#endif  // PRESERVATION_EXPLANATION_H_
