/*
 * Closes a seed with a worklist: ws.members is both the result and the queue, and each name taken
 * from it counts down the dependencies listed under it.
 */
#include "core/internal/closure_index.h"

#include <cassert>

namespace pc::internal {

void closure_index::add(const interned_model& m, dependency_id d) {
  const id_range lhs = m.lhs(d);
  // No name's list would ever reach such a dependency, so its counter could not fire it.
  if (lhs.empty()) unconditional.push_back(d);
  for (attribute_id a : lhs) {
    assert(a < by_attribute.size());
    by_attribute[a].push_back(d);
  }
}

bool run_closure(const interned_model& m, const closure_index& index,
                 id_range seed, closure_workspace& ws, epoch_set* target) {
  assert(ws.derived.capacity() >= m.attribute_count);
  assert(ws.counting.capacity() >= m.dependency_count());
  ws.derived.clear();
  ws.counting.clear();
  ws.members.clear();
  auto derive = [&](attribute_id a) {
    // Queues a name once even if repeated, so no counter drops twice for it.
    if (!ws.derived.insert(a)) return;
    ws.members.push_back(a);
    if (target != nullptr) target->reached(a);
  };
  auto done = [&] { return target != nullptr && target->remaining() == 0; };
  auto fire = [&](dependency_id d) {
    for (attribute_id a : m.rhs(d)) derive(a);
  };
  for (attribute_id a : seed) derive(a);
  for (dependency_id d : index.unconditional) fire(d);
  for (std::size_t next = 0; next < ws.members.size() && !done(); ++next) {
    for (dependency_id d : index.by_attribute[ws.members[next]]) {
      // First touch in this run reloads the stale counter: for a left side of two names, 2, then
      // 1, then 0 fires.
      if (ws.counting.insert(d))
        ws.missing[d] = static_cast<std::uint32_t>(m.lhs(d).size());
      if (--ws.missing[d] == 0) fire(d);
    }
  }
  // Always false with a null target.
  return done();
}

}  // namespace pc::internal
