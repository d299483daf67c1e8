// The chase of a tableau with functional and multivalued dependencies: the
// equality rule for F, the tuple-generating rule for M. Internal to the
// core.
#ifndef PRESERVATION_CORE_INTERNAL_MULTIVALUED_MULTIVALUED_CHASE_H_
#define PRESERVATION_CORE_INTERNAL_MULTIVALUED_MULTIVALUED_CHASE_H_

#include <cstddef>
#include <vector>

#include "core/internal/ids/work_budget.h"
#include "preservation/types.h"

namespace pc::internal {

// Chases the tableau of `components` over `names` names: a row per
// component, kCommonSymbol on its names and the row's own index elsewhere.
// In rounds until no row is added: rows that agree on an X -> Y of f get
// equal symbols on Y (the common symbol, else the smaller, wins, in the
// whole column), to a fixpoint; then two rows t1, t2 that agree on an
// X ->> Y of m give the row with t1's symbols on X ∪ Y and t2's
// elsewhere. A row that became equal to an earlier one is merged into it:
// it keeps its place (steps name rows by index) but is read and counted no
// more. Stops at the first row that holds the common symbol on every name
// of `goal`. Each row compared or made spends `names` units; past the
// budget, `max_rows` distinct rows or a tableau of budget / 4 cells of
// distinct rows the result is not decided.
multivalued_join_evidence chase_with_multivalued(
    std::size_t names, const std::vector<attribute_indices>& components,
    const attribute_indices& goal, const std::vector<indexed_dependency>& f,
    const std::vector<indexed_dependency>& m, work_budget& budget,
    std::size_t max_rows, std::size_t kept_steps);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_MULTIVALUED_MULTIVALUED_CHASE_H_
