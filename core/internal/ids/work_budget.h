// A bound on the work of a search whose cost the input can make
// exponential or superlinear. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_IDS_WORK_BUDGET_H_
#define PRESERVATION_CORE_INTERNAL_IDS_WORK_BUDGET_H_

#include <cstdint>

namespace pc::internal {

// Work left for a search, in units of one dependency or name looked at.
struct work_budget {
  std::uint64_t left = 0;
  // Takes units; returns false, taking nothing, when fewer are left.
  bool spend(std::uint64_t units) {
    if (units > left) return false;
    left -= units;
    return true;
  }
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_IDS_WORK_BUDGET_H_
