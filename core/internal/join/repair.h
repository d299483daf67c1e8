// A component whose addition makes a lossy join lossless, every answer
// checked by the chase of the repaired decomposition. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_JOIN_REPAIR_H_
#define PRESERVATION_CORE_INTERNAL_JOIN_REPAIR_H_

#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"
#include "core/internal/ids/work_budget.h"
#include "core/internal/preservation/engine.h"

namespace pc::internal {

// What the search knows of a lossy join.
struct lossy_join {
  const interned_model& m;
  const closure_index& index;  // every dependency of m
  // R, the names of m's components, ascending by id.
  const std::vector<attribute_id>& r;
  // A key of R (R ⊆ closure(key, F), key ⊆ R) and whether it is minimal.
  const std::vector<attribute_id>& key;
  bool key_minimal = false;
  // The engine over m (closure under G), or null when m has no
  // dependencies.
  preservation_engine* engine = nullptr;
  // False when no row of m's components can become complete in any
  // tableau that holds them: each component misses an underivable name or
  // has a closure under F that misses a name of R. Then only the added
  // row can complete, and it can only if its names are a superkey of R.
  bool old_rows_may_complete = true;
};

struct repair_found {
  // The added component, ascending by id: the chase of m's components with
  // it ends with a complete row.
  std::vector<attribute_id> names;
  // Whether leaving any one name out of it leaves the join lossy; false
  // when the budget ran out before that was shown.
  bool minimal = false;
  // Whether names is the minimal key of R the search started from.
  bool key = false;
};

// Adding a component S to a lossy decomposition D makes the join lossless
// when the chase of D ∪ {S} completes a row, and a larger S completes
// whatever a smaller one does. The search starts from the key of R, adds,
// while the chase leaves S's row incomplete, the first name of R that the
// row misses, and then leaves out each name in turn (the added ones
// latest first, then the key's) while the join stays lossless, so that
// the result is minimal. R itself always repairs (its row is complete from
// the start): it is the answer when the budget runs out while growing.
// REQUIRES: m has a component and the join of its components is lossy.
repair_found find_repair(const lossy_join& join, work_budget& budget);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_JOIN_REPAIR_H_
