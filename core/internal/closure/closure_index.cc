/*
 * Fills the index that counting closures read, and wraps closure_run for callers that want one
 * whole closure or an early stop at a target.
 */
#include "core/internal/closure/closure_index.h"

#include <cassert>

#include "core/internal/closure/closure_hooks.h"

namespace pc::internal {

void closure_index::add(const interned_model& m, dependency_id d) {
  const id_range lhs = m.lhs(d);
  if (lhs.empty()) unconditional.push_back(d);
  for (attribute_id a : lhs) {
    assert(a < by_attribute.size());
    // AB->C is listed under both A and B, so its counter starts at 2 and reaches 0 once both are
    // taken.
    by_attribute[a].push_back(d);
  }
}

bool run_closure(const interned_model& m, const closure_index& index,
                 id_range seed, closure_workspace& ws, epoch_set* target,
                 std::uint64_t* work) {
  assert(ws.derived.capacity() >= m.attribute_count);
  assert(ws.counting.capacity() >= m.dependency_count());
  until_target_hooks hooks;
  hooks.target = target;
  closure_run run(m, index, ws, hooks);
  // With a null target this is false even though the closure is complete.
  const bool reached = run.add(seed);
  if (work != nullptr) *work += run.work() + seed.size();
  return reached;
}

}  // namespace pc::internal
