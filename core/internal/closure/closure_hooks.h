// The hooks that closure_run's callers share (closure_index.h): what a
// counting closure records, and when it stops. One kernel, closure_run,
// runs every counting closure under F; these say what each caller wants of
// it. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_CLOSURE_CLOSURE_HOOKS_H_
#define PRESERVATION_CORE_INTERNAL_CLOSURE_CLOSURE_HOOKS_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/ids/epoch_set.h"
#include "core/internal/ids/id_lists.h"

namespace pc::internal {

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// Stops a run once it has spent `budget` units.
struct within_budget_hooks : closure_hooks {
  std::uint64_t budget = kUnbounded;
  bool done(std::uint64_t work) const { return work >= budget; }
};

// Records the dependencies in the order they fire; stops at the budget.
struct recording_hooks : closure_hooks {
  std::vector<dependency_id> fired;
  std::uint64_t budget = kUnbounded;
  bool fires(dependency_id d) {
    fired.push_back(d);
    return true;
  }
  bool done(std::uint64_t work) const { return work >= budget; }
};

// Stops once `target` joins (found) or the budget is spent; fires only the
// dependencies `alive` marks (every one when null), never `skipped`.
struct until_name_hooks : closure_hooks {
  attribute_id target = 0;
  bool found = false;
  const std::vector<bool>* alive = nullptr;
  dependency_id skipped = static_cast<dependency_id>(-1);
  std::uint64_t budget = kUnbounded;
  void joined(attribute_id a) { found = found || a == target; }
  bool fires(dependency_id d) {
    return d != skipped && (alive == nullptr || (*alive)[d]);
  }
  bool done(std::uint64_t work) const { return found || work >= budget; }
};

// Stops once every name `wanted` marks has joined (`left` counts those not
// yet held) or the budget is spent; records what fires into `fired` when
// it is set.
struct until_all_of_hooks : closure_hooks {
  const std::vector<bool>* wanted = nullptr;
  std::size_t left = 0;
  std::uint64_t budget = kUnbounded;
  std::vector<dependency_id>* fired = nullptr;
  void joined(attribute_id a) {
    if ((*wanted)[a]) --left;
  }
  bool fires(dependency_id d) {
    if (fired != nullptr) fired->push_back(d);
    return true;
  }
  bool done(std::uint64_t work) const { return left == 0 || work >= budget; }
};

// Marks each name of `target` reached as it joins; stops once all of it
// has (never when target is null).
struct until_target_hooks : closure_hooks {
  epoch_set* target = nullptr;
  void joined(attribute_id a) {
    if (target != nullptr) target->reached(a);
  }
  bool done(std::uint64_t) const {
    return target != nullptr && target->remaining() == 0;
  }
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_CLOSURE_CLOSURE_HOOKS_H_
