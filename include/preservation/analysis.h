// One input's analysis, built once and asked by three faces: explainer
// (preservation: evidence, proofs, traces; explanation.h), design_check
// (the join, keys and normal forms; design.h) and toolbox (closures,
// covers, projections, synthesis, decomposition; toolbox.h). Each face is
// a light handle over the analysis, made where it is needed; what their
// questions share (F's index, the engine, the closures' workspaces) is
// made once, here. No I/O.
#ifndef PRESERVATION_ANALYSIS_H_
#define PRESERVATION_ANALYSIS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "preservation/relation.h"
#include "preservation/tuning.h"
#include "preservation/types.h"

namespace pc {

namespace internal {
struct analysis;
}  // namespace internal

// Functional dependencies known to hold beside F: those that F and the
// multivalued dependencies imply (multivalued.h makes them), and where the
// search for them was left open, past its limits.
struct implied_dependencies {
  std::vector<dependency> dependencies;
  // The components (indices into the analysis's components) inside which
  // more may hold than is listed, and the sets asked (by index) whose
  // closures may hold more.
  std::vector<std::size_t> open_components;
  std::vector<std::size_t> open_sets;
  bool complete() const { return open_components.empty() && open_sets.empty(); }
};

class analysis {
 public:
  // Interns d and f and decides every dependency of f against d. Throws
  // input_too_large past kMaxItems. The limits bound the work of the
  // searches that are exponential or superlinear in general; they change
  // how much is decided and how fast, never a decided answer.
  // REQUIRES: d and f outlive the analysis and do not change.
  analysis(const decomposition& d, const dependency_set& f,
           const tuning& limits = {});
  // The same for the decomposition whose c-th component is
  // d[component_of[c]], for c < component_of.size(): a reader that keeps a
  // repeated component once passes each distinct one in d, and component_of
  // says which one each component is. Component indices in the answers are
  // indices into component_of.
  // REQUIRES: every element of component_of < d.size(); d and f outlive the
  // analysis and do not change.
  analysis(const decomposition& d, const std::vector<std::size_t>& component_of,
           const dependency_set& f, const tuning& limits = {});
  // The same with `implied`: functional dependencies that hold wherever F
  // and the rest of what is known hold (what F and multivalued dependencies
  // imply: multivalued.h), numbered after F's. They take part in every
  // closure, key, normal form, projection, cover and chase, and are decided
  // as F's are, but only F is to be preserved: preserving() and the counts
  // of lost dependencies are F's. Where the search for them was left open,
  // nothing is claimed that more of them could undo: an open component's
  // keys and normal form are not decided, and with any component open a
  // dependency of F that they do not preserve is undecided, not lost.
  // REQUIRES: d, component_of, f and implied outlive the analysis and do
  // not change.
  analysis(const decomposition& d, const std::vector<std::size_t>& component_of,
           const dependency_set& f, const implied_dependencies& implied,
           const tuning& limits = {});
  // An analysis of state the core made itself (the design tools judge
  // their designs so); internal::analysis is the core's own.
  explicit analysis(std::unique_ptr<internal::analysis> state);
  ~analysis();
  analysis(const analysis&) = delete;
  analysis& operator=(const analysis&) = delete;

  // Every name of the decomposition and of the dependencies, ascending;
  // the views point into d and f.
  const std::vector<std::string_view>& attributes() const;
  // The index of name among attributes(), unset when no component and no
  // dependency names it.
  std::optional<std::uint32_t> index_of(std::string_view name) const;
  // The number of components, the c-th one's names, and R, the union of
  // all of them, as indices.
  // REQUIRES: c < component_count().
  std::size_t component_count() const;
  attribute_indices component_names(std::size_t c) const;
  const attribute_indices& joined_names() const;
  // The number of dependencies, and the i-th one's sides as indices: F's
  // in f's order, then the implied ones, the last implied_count().
  // REQUIRES: i < dependency_count().
  std::size_t dependency_count() const;
  std::size_t implied_count() const;
  attribute_indices lhs(std::size_t i) const;
  attribute_indices rhs(std::size_t i) const;

  // Work in the units of the preservation engine: one dependency, name,
  // component, memo probe or bounded reachability query looked at, and one
  // unit of the design searches' budgets. `check` is what the check alone
  // spends on this input: the input's ids, and the engine's work up to the
  // first lost dependency, where the check stops (everything when none is
  // lost). `all` is the input's ids and the work of every question asked
  // so far, deciding included.
  struct work_spent {
    std::uint64_t check = 0;
    std::uint64_t all = 0;
  };
  work_spent work() const;

  // The core's own state, which the faces ask their questions of; an
  // incomplete type outside the core.
  internal::analysis& state() const;

 private:
  std::unique_ptr<internal::analysis> state_;
};

}  // namespace pc

#endif  // PRESERVATION_ANALYSIS_H_
