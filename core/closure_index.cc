/*
 * Runs closures on reusable scratch state. ws.members is both the result and the work queue: a
 * name is appended once, and visiting it counts down the dependencies that wait for it. The caller
 * fills target beforehand, since run_closure does not clear it.
 */
#include "core/closure_index.h"

#include <algorithm>

namespace pc::internal {

void closure_index::add(const interned_model& m, dependency_id d) {
  const id_range lhs = m.lhs(d);
  // With no left-side name to visit, the main loop would never fire it.
  if (lhs.size() == 0) unconditional.push_back(d);
  for (attribute_id a : lhs) by_attribute[a].push_back(d);
}

void epoch_set::clear() {
  if (++epoch == 0) {  // wrapped: old stamps could alias the new epoch
    std::fill(stamp.begin(), stamp.end(), 0);
    epoch = 1;
  }
  remaining = 0;
}

bool epoch_set::insert(std::uint32_t id) {
  if (stamp[id] == epoch) return false;
  stamp[id] = epoch;
  ++remaining;
  return true;
}

bool run_closure(const interned_model& m, const closure_index& index,
                 id_range seed, closure_workspace& ws, epoch_set* target) {
  ws.derived.clear();
  ws.counting.clear();
  ws.members.clear();
  auto derive = [&](attribute_id a) {
    if (!ws.derived.insert(a)) return;
    ws.members.push_back(a);
    if (target != nullptr) target->reached(a);
  };
  auto done = [&] { return target != nullptr && target->remaining == 0; };
  auto fire = [&](dependency_id d) {
    for (attribute_id a : m.rhs(d)) derive(a);
  };
  for (attribute_id a : seed) derive(a);
  for (dependency_id d : index.unconditional) fire(d);
  for (std::size_t next = 0; next < ws.members.size() && !done(); ++next) {
    for (dependency_id d : index.by_attribute[ws.members[next]]) {
      // The first touch in a run sets the counter: a left side {A, B} starts at 2, A leaves 1, and
      // B leaves 0 and fires d.
      if (ws.counting.insert(d))
        ws.missing[d] = static_cast<std::uint32_t>(m.lhs(d).size());
      if (--ws.missing[d] == 0) fire(d);
    }
  }
  return done();
}

}  // namespace pc::internal
