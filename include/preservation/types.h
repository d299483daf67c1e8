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

// Components with more names than this are never decided.
constexpr std::size_t kMaxDecidedNames = 63;

// Components with more names than this are never projected.
constexpr std::size_t kMaxProjectedNames = 64;

}  // namespace pc

#endif  // PRESERVATION_TYPES_H_
