// The design face of an analysis (analysis.h): whether the components join
// losslessly, and each component's candidate keys and normal form, with
// evidence a person can check. No I/O.
#ifndef PRESERVATION_DESIGN_H_
#define PRESERVATION_DESIGN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "preservation/analysis.h"
#include "preservation/types.h"

namespace pc {

// Let R be the union of the components. The tableau has a row per
// component and a column per attribute (the names only dependencies
// mention too): row i holds the common symbol on component i's names and a
// symbol of its own elsewhere. The chase applies the dependencies: while
// two rows agree on X for some X->Y of F, their symbols on Y are made
// equal. The join of the components' projections is lossless exactly when
// some row ends with the common symbol on every name of R.

// One step of the chase: rows `first` < `second` (component indices)
// agreed on the left side of the `dependency`-th dependency of F, so the
// chase made them agree on `follows`, names of its right side.
struct chase_step {
  std::size_t dependency = 0;
  std::size_t first = 0;
  std::size_t second = 0;
  attribute_indices follows;
};

// One row of the chase's final tableau, sparse: (attribute, symbol) for
// each cell that holds kCommonSymbol or a symbol shared with an earlier
// row, named by the first row that holds it; every other cell holds a
// symbol of the row's own, named by the row itself. Ascending by
// attribute.
using tableau_row = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The chase as a course runs it by hand, for display (design_check::chase):
// each application that makes symbols equal, in the order the chase took
// them: rows `first` < `second` agreed on the left side of the
// `dependency`-th dependency of F, and their symbols on each name of
// `equated` were made one, (name, kCommonSymbol or the first row that
// holds the symbol now). The join's decision is join()'s; this replays the
// whole chase, which stops when a row is complete.
struct chase_application {
  std::size_t dependency = 0;
  std::size_t first = 0;
  std::size_t second = 0;
  tableau_row equated;
};
struct chase_trace {
  // The first of the applications, as many as were asked for, and how many
  // there were in all.
  std::vector<chase_application> steps;
  std::size_t step_count = 0;
  // False when the chase ran past its budget of `budget` units (the join's
  // chase budget): then nothing else is set.
  bool decided = true;
  std::uint64_t budget = 0;
  // Whether a row ended complete (holding the common symbol on every name
  // of R), and which.
  bool lossless = false;
  std::size_t complete_row = 0;
};

struct join_evidence {
  bool lossless = false;
  // False when the chase ran past its budget of `budget` units before it
  // could tell: then lossless is false and nothing else is set.
  bool decided = true;
  std::uint64_t budget = 0;
  // When lossy: the names of R that no dependency gives a row: none that
  // derives one can apply, as rows agree only on names of closure(R, F),
  // and on a name that no dependency derives only where both components
  // hold it. A row holds the common symbol on such a name only when its
  // component does.
  attribute_indices underivable;
  // When lossy without a chase: for each component that holds every
  // underivable name, (component, a name of R outside the component's
  // closure under F). A row holds the common symbol only on names of its
  // component's closure, so with underivable this shows that no row can
  // become complete.
  std::vector<std::pair<std::size_t, std::uint32_t>> unreachable;
  // When lossless: the component whose row became complete, and with
  // proofs, the steps that made it so, only those needed, in order.
  std::size_t complete_row = 0;
  std::vector<chase_step> steps;
  // When lossy: the final tableau, a counterexample. Read as a relation it
  // satisfies F, and the join of its projections onto the components
  // holds the row of common symbols, which it does not. Empty when
  // underivable and unreachable say why and the tableau was not asked for.
  std::vector<tableau_row> tableau;
  // When lossy and there are components: a set S ⊆ R such that the chase
  // of the components together with S completes a row, so adding S as a
  // component makes the join lossless; it loses no preserved dependency,
  // since a component only adds enforced ones. Unset when there are no
  // components (nothing to join).
  std::optional<attribute_indices> repair;
  // Whether leaving any one name out of repair leaves the join lossy;
  // false when the work budget ran out before that was shown.
  bool repair_minimal = false;
  // Whether repair is a minimal key of R (R ⊆ closure(S, F)), so that its
  // own row is the one the chase completes.
  bool repair_is_key = false;
};

// A component's keys and normal form under the dependencies F implies on
// it, each unset when not decided within the work budget.
struct component_design {
  std::optional<std::vector<attribute_indices>> keys;  // smallest first
  std::optional<normal_form> form;
  // Why what is unset is: the component has more than kMaxDecidedNames
  // names, or else the search ran past its budget of this many units.
  bool too_large = false;
  std::uint64_t budget = 0;
  // The units of work the search spent: all of budget when it ran out.
  std::uint64_t spent = 0;
  // When form is below BCNF: X -> A holds in the component and X is not a
  // superkey of it; below 3NF, A lies in no key either; when first, X is a
  // proper part of the key partial_key, so A depends on part of a key.
  attribute_indices violation_lhs;
  std::uint32_t violation_rhs = 0;
  // Below BCNF (and not first): the closure of violation_lhs within the
  // component, which misses a name of it.
  attribute_indices violation_closure;
  attribute_indices partial_key;
};

// The design face: a light handle over an analysis, made where needed.
class design_check {
 public:
  // REQUIRES: of outlives the handle.
  explicit design_check(analysis& of);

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
  // The chase replayed step by step, keeping the first max_steps
  // applications; within the join's chase budget.
  chase_trace chase(std::size_t max_steps);

 private:
  internal::analysis* s_;
};

}  // namespace pc

#endif  // PRESERVATION_DESIGN_H_
