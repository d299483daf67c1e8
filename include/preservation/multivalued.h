// Multivalued dependencies beside the functional ones: a schema under a set
// F of functional dependencies X -> Y and a set M of multivalued ones
// X ->> Y. X ->> Y says that in every instance, two rows that agree on X
// can swap their values on Y and stay rows: each X-value's Y-values and
// its values on the rest, U \ X \ Y, combine freely. U is every name of the
// components, of F and of M.
//
// Implication under F and M is decided by the dependency basis of X
// (Beeri's refinement, with each X -> Y of F read as X ->> A for each name
// A of Y), the join and the fourth normal form by the chase with the
// tuple-generating rule. Every search that can grow past the input's size
// spends from tuning::multivalued_budget and says when it ran out: never a
// guess. No I/O.
#ifndef PRESERVATION_MULTIVALUED_H_
#define PRESERVATION_MULTIVALUED_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "preservation/analysis.h"
#include "preservation/relation.h"
#include "preservation/tuning.h"
#include "preservation/types.h"

namespace pc {

// dependency_ref, basis_step, multivalued_chase_step and
// multivalued_join_evidence are in types.h, which the core's internals share.

// Whether a schema of names S is in fourth normal form under F and M: for
// every X inside S that is no superkey of S (X -> S does not hold), no
// X ->> Y holds on S's projection with Y inside S, Y not inside X and
// X ∪ Y not all of S. X ->> Y holds on the projection exactly when every
// block of X's basis, less the names X determines, lies within Y or
// outside it on S. The sets X are tried by size, of one size in
// colexicographic order; the violation is the first X found, with Y the
// part of S \ X holding its first name: a block's names in S, or one name X
// determines.
struct fourth_normal_form_evidence {
  // False past kMaxDecidedNames names (too_large) or when the search ran
  // past its budget of `budget` units.
  bool decided = true;
  bool too_large = false;
  std::uint64_t budget = 0;
  bool fourth = false;
  attribute_indices lhs;  // the violation, when not fourth
  attribute_indices rhs;
  // Whether the violation is also a functional one, X -> Y (then S is not
  // in BCNF either).
  bool functional = false;
};

// One split of a 4NF decomposition: `schema` violates 4NF by lhs ->> rhs,
// so it becomes `first`, lhs ∪ rhs, and `second`, lhs with the rest.
struct fourth_split {
  attribute_indices schema;
  attribute_indices lhs;
  attribute_indices rhs;
  attribute_indices first;
  attribute_indices second;
};

// A 4NF decomposition of U: starting from U, each schema is split on its
// first violation (as fourth_normal_form_evidence finds it), the first part
// before the second, until none is left. Each split is lossless, since the
// MVD it splits on holds. A schema that is one of the components is
// judged as fourth_normal_form judged that component, whatever its size.
// `undecided` are the schemas left of more than tuning::split_names names
// or reached once the budget ran out, not claimed to be in 4NF. `lost` are the
// dependencies of F (indices) the components do not preserve under what F
// and M imply; `unheld` those of M whose names no one component holds.
struct fourth_decomposition_evidence {
  std::vector<attribute_indices> components;
  std::vector<fourth_split> splits;
  std::vector<attribute_indices> undecided;
  std::vector<std::size_t> lost;
  // False when a component was too large, or the budget too small, to find
  // every functional dependency F and M imply inside it: lost then lists
  // only those shown lost, and others may be.
  bool lost_decided = true;
  std::vector<std::size_t> unheld;
};

// The functional dependencies that F and M imply and F alone does not,
// as many as the questions asked need (coalescence: from X ->> Y and
// W -> Z with Z ⊆ Y and W ∩ Y = ∅ follows X -> Z, so F ∪ M can imply
// more X -> A than F). For each schema S: X -> Y for the X ⊆ S, smallest
// first, whose closure under F and M within S holds more than the ones
// found before give, Y being that closure less what F alone gives X; for
// each set X asked: X -> its closure under F and M, less what F gives.
// With F they give each X inside a schema its closure under F and M within
// the schema, and each set asked its whole closure, so that an analysis of
// F with them (analysis.h) answers every question about functional
// dependencies inside the schemas under F and M. A schema of more than
// kMaxDecidedNames names, or one or a set reached once the budget ran out,
// is open: what is listed then holds, but may not be all.
struct implied_functional_evidence {
  std::vector<indexed_dependency> dependencies;
  // The schemas and sets (indices into those asked) of which more may hold
  // than is listed.
  std::vector<std::size_t> open_schemas;
  std::vector<std::size_t> open_sets;
};

// The same by names, for an input as the front ends read it
// (implied_dependencies is in analysis.h, which takes them): the schemas
// are the components d[component_of[c]], and the dependencies are named as
// the input names them (d, f, m and sets may be gone once it is made).
implied_dependencies implied_by_both(
    const decomposition& d, const std::vector<std::size_t>& component_of,
    const dependency_set& f, const std::vector<dependency>& m,
    const std::vector<relation>& sets = {}, const tuning& limits = {});

namespace internal {
struct multivalued_state;
}  // namespace internal

// An input's functional and multivalued dependencies, interned once.
class multivalued_analysis {
 public:
  // With M empty, 4NF is BCNF and the join's chase adds no row: F's own
  // analysis of the same components answers, `functional_only` when given
  // (so that its index is not built twice), else one made when first asked.
  // REQUIRES: every element of component_of < d.size(); d, f and m (and
  // functional_only, an analysis of d, component_of and f) outlive the
  // analysis and do not change.
  multivalued_analysis(const decomposition& d,
                       const std::vector<std::size_t>& component_of,
                       const dependency_set& f,
                       const std::vector<dependency>& m,
                       const tuning& limits = {},
                       analysis* functional_only = nullptr);
  ~multivalued_analysis();
  multivalued_analysis(const multivalued_analysis&) = delete;
  multivalued_analysis& operator=(const multivalued_analysis&) = delete;

  // U: every name of the components, of F and of M, ascending; the views
  // point into d, f and m.
  const std::vector<std::string_view>& attributes() const;
  std::optional<std::uint32_t> index_of(std::string_view name) const;
  std::size_t component_count() const;
  // REQUIRES: c < component_count().
  const attribute_indices& component_names(std::size_t c) const;
  // F's dependencies in f's order, and M's in m's order, as indices.
  const std::vector<indexed_dependency>& functional() const;
  const std::vector<indexed_dependency>& multivalued() const;

  // The dependency basis of x, with the refinements that made it.
  // REQUIRES: every element of x < attributes().size().
  // A refinement of the rest lists it, which costs |U|: only the first
  // kept_steps are kept, so that a report showing a few stays linear.
  dependency_basis_evidence basis(
      const attribute_indices& x,
      std::size_t kept_steps = static_cast<std::size_t>(-1));
  // Whether F and M imply lhs ->> rhs, and lhs -> rhs; unset when the
  // basis was not decided.
  std::optional<bool> implies_multivalued(const attribute_indices& lhs,
                                          const attribute_indices& rhs);
  std::optional<bool> implies_functional(const attribute_indices& lhs,
                                         const attribute_indices& rhs);
  // The join of the components under F and M, within
  // tuning::multivalued_budget, or, bounded as fourth_normal_form says,
  // within the deciding's bound when less.
  multivalued_join_evidence join();
  // The fourth normal form of the c-th component, within its share of
  // tuning::design_budget by weight, or, with limits.decide_per_check set
  // and functional_only given, of decide_floor + decide_per_check x the
  // check's work on it (analysis::work), whichever is less.
  // REQUIRES: c < component_count().
  fourth_normal_form_evidence fourth_normal_form(std::size_t c);
  // The same of any set of names.
  fourth_normal_form_evidence fourth_normal_form_of(
      const attribute_indices& schema);
  // A 4NF decomposition of U.
  fourth_decomposition_evidence decompose();
  // What F and M imply for the questions asked of these schemas and sets
  // (see implied_functional_evidence), within tuning::multivalued_budget.
  // REQUIRES: every element of schemas and sets < attributes().size(),
  // each ascending.
  implied_functional_evidence implied_functional(
      const std::vector<attribute_indices>& schemas,
      const std::vector<attribute_indices>& sets = {});

 private:
  std::unique_ptr<internal::multivalued_state> s_;
};

}  // namespace pc

#endif  // PRESERVATION_MULTIVALUED_H_
