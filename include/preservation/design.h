// What the design's other questions beside preservation are answered with:
// whether the components join losslessly, and each component's candidate
// keys and normal form, with evidence a person can check. The explainer
// (explanation.h) answers them. No I/O.
#ifndef PRESERVATION_DESIGN_H_
#define PRESERVATION_DESIGN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pc {

// A set of names as ascending indices into explainer::attributes().
using attribute_indices = std::vector<std::uint32_t>;

// Whether evidence includes proofs of what holds.
enum class proofs : bool { omitted = false, included = true };

// Let R be the union of the components. The tableau has a row per
// component and a column per attribute (the names only dependencies
// mention too): row i holds the common symbol on component i's names and a
// symbol of its own elsewhere. The chase applies the dependencies: while
// two rows agree on X for some X->Y of F, their symbols on Y are made
// equal. The join of the components' projections is lossless exactly when
// some row ends with the common symbol on every name of R.

// The symbol every row holds on its own component's names.
constexpr std::uint32_t kCommonSymbol = 0xFFFFFFFF;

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

// Whether join() chases a lossy join to its final tableau even when the
// underivable names already show it lossy: the tableau can hold rows
// times names cells.
enum class tableau { when_needed, always };

// The highest normal form a component is in: BCNF, else 3NF, else 2NF
// (no name outside every key depends on a proper part of a key), else
// 1NF, which every component of atomic names is in.
enum class normal_form { bcnf, third, second, first };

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
  attribute_indices partial_key;
};

// Components with more names than this are never decided.
constexpr std::size_t kMaxDecidedNames = 63;

}  // namespace pc

#endif  // PRESERVATION_DESIGN_H_
