// The small types that every layer shares: sets of names as indices, how a
// dependency was settled, the choices a question takes, the normal forms,
// and the limits fixed by the representation (a component's names in one
// machine word). The faces (explanation.h, design.h, toolbox.h) and the
// core's internals include this, never each other. No I/O.
#ifndef PRESERVATION_TYPES_H_
#define PRESERVATION_TYPES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

// A set of names as ascending indices into analysis::attributes().
using attribute_indices = std::vector<std::uint32_t>;

// A dependency lhs -> rhs as indices, each side ascending.
struct indexed_dependency {
  attribute_indices lhs;
  attribute_indices rhs;
};

// How a dependency was settled.
enum class settlement {
  one_component,  // X ∪ Y lies inside one component, which enforces it
  implied,        // follows from dependencies already shown to be enforced
  reached,        // the closure of X under G, grown step by step, holds Y
  lost,           // the closure of X under G misses a name of Y
  // Not decided: another dependency was lost first, so the verdict is
  // known, and deciding this one would have taken the work past its bound
  // (tuning::decide_per_check). Only a bounded analysis leaves any.
  undecided,
};

// Whether a dependency so settled is known to be preserved.
constexpr bool is_preserved(settlement how) {
  return how != settlement::lost && how != settlement::undecided;
}

// Whether evidence includes proofs of what holds.
enum class proofs : bool { omitted = false, included = true };

// Whether join() chases a lossy join to its final tableau even when the
// underivable names already show it lossy: the tableau can hold rows
// times names cells.
enum class tableau { when_needed, always };

// The highest normal form a component is in: BCNF, else 3NF, else 2NF
// (no name outside every key depends on a proper part of a key), else
// 1NF, which every component of atomic names is in.
enum class normal_form { bcnf, third, second, first };

// The symbol every row holds on its own component's names.
constexpr std::uint32_t kCommonSymbol = 0xFFFFFFFF;

// What the multivalued dependencies' searches give (multivalued.h).

// A dependency of F or of M, named by its list and its index there.
struct dependency_ref {
  bool multivalued = false;
  std::size_t index = 0;
};

// One refinement of a dependency basis: the block `block` of the basis
// holds no name of the left side of `by` and meets its right side without
// lying inside it, so it becomes `inside` (its names on that right side)
// and `outside` (the others). A functional X -> Y of F splits as X ->> A
// for one name A of Y: `name`.
struct basis_step {
  dependency_ref by;
  std::uint32_t name = 0;  // by a functional dependency only
  attribute_indices block;
  attribute_indices inside;
  attribute_indices outside;
};

// The dependency basis of X: the finest partition of U \ X into blocks such
// that X ->> W holds for exactly the W whose names outside X are a union of
// blocks. `determined` holds X and each name A with X -> A (a block {A} of
// one name that some dependency of F gives and does not take). Blocks are
// ordered by their first name. Unset but `of` when the budget ran out
// (decided false).
struct dependency_basis_evidence {
  attribute_indices of;
  bool decided = true;
  std::vector<attribute_indices> blocks;
  attribute_indices determined;
  // The first refinements, as many as were asked for, and how many there
  // were in all.
  std::vector<basis_step> steps;
  std::size_t step_count = 0;
};

// One application of the chase with F and M.
struct multivalued_chase_step {
  dependency_ref by;
  // Rows first and second agree on by's left side. A functional step made
  // their symbols equal on `names` (the common symbol, else the earlier
  // row's, wins); a multivalued one added row `added`: first's symbols on
  // the left and right side, second's elsewhere.
  std::size_t first = 0;
  std::size_t second = 0;
  attribute_indices names;
  std::size_t added = 0;
};

// The chase of the components' tableau with F and M: a row per component,
// the common symbol on its names and a symbol of its own elsewhere. Rows
// are added by M and symbols made equal by F until nothing changes; the
// join is lossless exactly when some row ends with the common symbol on
// every name of the components. `decided` is false when the rows or the
// work would pass tuning::multivalued_rows or multivalued_budget: not
// decided, never a guess.
struct multivalued_join_evidence {
  bool decided = true;
  bool lossless = false;
  std::size_t complete_row = 0;  // when lossless
  // The final tableau (when decided and the chase with M ran: not when F's
  // own chase answered, M being empty), a row per line and a symbol per name
  // of U: kCommonSymbol, or the index of the first row whose own symbol on
  // that name it is. Rows past the components' are those the chase added.
  std::vector<std::vector<std::uint32_t>> rows;
  // The first tuning::multivalued_steps applications, and how many there
  // were.
  std::vector<multivalued_chase_step> steps;
  std::size_t step_count = 0;
};

// Components with more names than this are never decided.
constexpr std::size_t kMaxDecidedNames = 63;

// Components with more names than this are never projected.
constexpr std::size_t kMaxProjectedNames = 64;

}  // namespace pc

#endif  // PRESERVATION_TYPES_H_
