#include "core/internal/ids/epoch_set.h"

#include <algorithm>

namespace pc::internal {

void epoch_set::clear() {
  if (++epoch_ == 0) {  // wrapped: old stamps could alias the new epoch
    std::fill(stamp_.begin(), stamp_.end(), 0);
    epoch_ = 1;
  }
  remaining_ = 0;
}

}  // namespace pc::internal
