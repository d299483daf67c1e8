// Why a decomposition does or does not preserve its dependencies: for every
// dependency, whether it is preserved and how that was settled; for a lost
// one, what the test reached, what is missing, a counterexample and a
// repair; on request, a proof for a preserved one. The same explainer
// answers the design's other questions (design.h). No I/O.
#ifndef PRESERVATION_EXPLANATION_H_
#define PRESERVATION_EXPLANATION_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "preservation/design.h"
#include "preservation/relation.h"
#include "preservation/toolbox.h"
#include "preservation/tuning.h"

namespace pc {

namespace internal {
struct analysis;
struct work_budget;
}  // namespace internal

// Let G be the components' enforceable dependencies: for each component R,
// the dependencies S->T with S, T ⊆ R that F implies.

// How a dependency was settled.
enum class settlement {
  one_component,  // X ∪ Y lies inside one component, which enforces it
  implied,        // follows from dependencies already shown to be enforced
  reached,        // the closure of X under G, grown step by step, holds Y
  lost,           // the closure of X under G misses a name of Y
};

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

// Explains a decomposition one dependency at a time: the constructor
// decides every dependency (keeping only how each was settled), and the
// evidence of one dependency is made when asked for, so that a report of
// any size needs memory linear in the input beside the one entry it is
// writing.
class explainer {
 public:
  // Decides every dependency of f against d; preserving() equals
  // is_dependency_preserving(d, f). Throws input_too_large past kMaxItems.
  // The limits bound the work of the searches that are exponential or
  // superlinear in general; they change how much is decided and how fast,
  // never a decided answer.
  // REQUIRES: d and f outlive the explainer and do not change.
  explainer(const decomposition& d, const dependency_set& f,
            const tuning& limits = {});
  // The same for the decomposition whose c-th component is
  // d[component_of[c]], for c < component_of.size(): a reader that keeps a
  // repeated component once passes each distinct one in d, and component_of
  // says which one each component is. Component indices in the answers are
  // indices into component_of.
  // REQUIRES: every element of component_of < d.size(); d and f outlive the
  // explainer and do not change.
  explainer(const decomposition& d,
            const std::vector<std::size_t>& component_of,
            const dependency_set& f, const tuning& limits = {});
  ~explainer();
  explainer(const explainer&) = delete;
  explainer& operator=(const explainer&) = delete;

  bool preserving() const;
  // The number of lost dependencies.
  std::size_t lost() const;
  // Every name of the decomposition and of the dependencies, ascending;
  // the views point into d and f.
  const std::vector<std::string_view>& attributes() const;
  // The number of components, the c-th one's names, and R, the union of
  // all of them, as indices.
  // REQUIRES: c < component_count().
  std::size_t component_count() const;
  attribute_indices component_names(std::size_t c) const;
  const attribute_indices& joined_names() const;
  // How the i-th dependency of f (in f's order) was settled.
  // REQUIRES: i < f.size().
  settlement how(std::size_t i) const;
  // The i-th dependency's sides as indices.
  // REQUIRES: i < f.size().
  attribute_indices lhs(std::size_t i) const;
  attribute_indices rhs(std::size_t i) const;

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

  // Decides the join. A component whose closure under G (grown as the
  // preservation test grows Z) holds R makes the join lossless, its row
  // completed by two-row chases with the components it reaches through;
  // when every component misses an underivable name or has a closure under
  // F that misses a name of R, it is lossy; otherwise the chase decides.
  // With proofs, the steps of a lossless join.
  join_evidence join(proofs wanted, tableau drawn = tableau::when_needed);
  // The keys and normal form of the c-th component, searched within its
  // share of limits.design_budget (tuning::component_budget, by the
  // component's weight among those of every component) units of work.
  // REQUIRES: c < the number of components.
  component_design component(std::size_t c);

  // The closure of x under F, with its steps (toolbox.h). Linear in F.
  // REQUIRES: every element of x < attributes().size().
  closure_evidence closure(const attribute_indices& x);
  // A minimal and a canonical cover of F, with the first kept_steps steps
  // that made them (toolbox.h), so that a report that shows a few needs
  // no memory for the rest: a closure under F for each left-side name of
  // each split dependency, and one for each of them, each stopped once it
  // holds the name sought.
  cover_evidence cover(std::size_t kept_steps = static_cast<std::size_t>(-1));
  // A 3NF synthesis of R (toolbox.h) from the canonical cover. Whether a
  // component holds a key of R is a closure each, within
  // limits.key_budget units, which also bounds the key's shrinking.
  synthesis_evidence synthesize();
  // The dependencies F implies on the c-th component (toolbox.h); all the
  // components' projections share one limits.cover_budget.
  // REQUIRES: c < component_count().
  projection_evidence project(std::size_t c);
  // The textbook search for the c-th component's keys (toolbox.h), from its
  // projection.
  // REQUIRES: c < component_count().
  key_search_evidence key_search(std::size_t c);
  // A BCNF decomposition of R (toolbox.h), its violations searched within
  // limits.cover_budget.
  decomposition_evidence decompose();

 private:
  // component()'s 2NF test below 3NF.
  void find_partial_dependency(
      std::size_t c,
      const std::vector<std::pair<attribute_indices,
                                  const std::vector<std::uint32_t>*>>& keys,
      internal::work_budget& budget, component_design& out);
  // Both public constructors: component_of null means d's own order.
  explainer(const decomposition& d,
            const std::vector<std::size_t>* component_of,
            const dependency_set& f, const tuning& limits);

  std::unique_ptr<internal::analysis> state_;
};

}  // namespace pc

#endif  // PRESERVATION_EXPLANATION_H_
