// The dependencies F implies on a set of names C, as a minimal cover: the
// minimal left sides found level by level among C's free sets. Internal to
// the core.
//
// A set X ⊆ C is free when no name of X follows from the others
// (x ∉ closure(X ∖ {x}) for every x). Every minimal left side X of an
// implied X -> A is free, and so is every subset of a free set, so the
// free sets are searched smallest first, each level made from the one
// before (as TANE builds its lattice), and a set with a subset that is not
// free is never closed. Only names of C on the left side of a dependency
// that matters are tried: one that is on none adds only itself to a
// closure, so it is never needed on a minimal left side. The dependencies
// that matter are those whose left side closure(C) holds and whose right
// side leads back into C; the closures run over those alone, renumbered,
// so that what lies beyond them in the input costs nothing per set.
//
// For a free X, the names of C that closure(X) holds and no closure(X ∖ {x})
// does are those X is a minimal left side of: each becomes X -> A unless
// the dependencies found so far derive it. A last pass drops each one that
// the others derive, in the order found. What is left is a minimal cover:
// one name on each right side, minimal left sides, none redundant.
#ifndef PRESERVATION_CORE_INTERNAL_DESIGN_PROJECTION_H_
#define PRESERVATION_CORE_INTERNAL_DESIGN_PROJECTION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"

namespace pc::internal {

// The most names of C a projection searches: one bit each in a mask.
constexpr std::size_t kMaxMaskNames = 64;

// One dependency of the projection: names of C by their position in C.
struct projected {
  std::uint64_t lhs = 0;  // bit k: the k-th name of C
  std::uint32_t rhs = 0;  // a position in C
};

struct projection_found {
  // Set when decided: a minimal cover of what F implies on C, in the order
  // found (by the size of the left side, then by its positions).
  std::optional<std::vector<projected>> cover;
  // Why it was not decided: past the work budget, or a level of free sets
  // larger than the cap on sets held.
  enum class stop { none, budget, sets };
  stop why = stop::none;
  // Work units spent (a dependency or name looked at, a set compared).
  std::uint64_t spent = 0;
};

// Projects the dependencies of index (over m) onto the names c, in that
// order, within `budget` work units and at most `max_sets` free sets held
// in one level; with at most `dense_names` names (24 at most) a level is
// looked up in a table of 2^names slots instead of searched. ws is scratch
// for one closure under the whole of F.
// REQUIRES: c.size() <= kMaxMaskNames, c's ids distinct; ws made for m's
// attribute and dependency counts.
projection_found project_names(const interned_model& m,
                               const closure_index& index,
                               const std::vector<attribute_id>& c,
                               std::uint64_t budget, std::size_t max_sets,
                               std::size_t dense_names, closure_workspace& ws);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_DESIGN_PROJECTION_H_
