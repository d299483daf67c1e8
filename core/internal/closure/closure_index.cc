#include "core/internal/closure/closure_index.h"

#include <cassert>

namespace pc::internal {

void closure_index::add(const interned_model& m, dependency_id d) {
  const id_range lhs = m.lhs(d);
  if (lhs.empty()) unconditional.push_back(d);
  for (attribute_id a : lhs) {
    assert(a < by_attribute.size());
    by_attribute[a].push_back(d);
  }
}

namespace {

// Marks each name of the target as it joins; done once all of it has.
struct towards_target : closure_hooks {
  epoch_set* target;
  void joined(attribute_id a) {
    if (target != nullptr) target->reached(a);
  }
  bool done(std::uint64_t) const {
    return target != nullptr && target->remaining() == 0;
  }
};

}  // namespace

bool run_closure(const interned_model& m, const closure_index& index,
                 id_range seed, closure_workspace& ws, epoch_set* target) {
  assert(ws.derived.capacity() >= m.attribute_count);
  assert(ws.counting.capacity() >= m.dependency_count());
  towards_target hooks;
  hooks.target = target;
  closure_run run(m, index, ws, hooks);
  return run.add(seed);
}

}  // namespace pc::internal
