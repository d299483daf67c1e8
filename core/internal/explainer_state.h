// What an explainer keeps: shared by the parts of the core that explain a
// decomposition further. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_EXPLAINER_STATE_H_
#define PRESERVATION_CORE_INTERNAL_EXPLAINER_STATE_H_

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/internal/engine.h"
#include "core/internal/interned_model.h"
#include "core/internal/interner.h"
#include "preservation/explanation.h"

namespace pc {

// The interned form of the input, the engine over it, how each dependency
// was settled, and each interned id's index among the sorted attributes.
struct explainer::state {
  internal::interner ids;
  internal::interned_model m;
  std::optional<internal::preservation_engine> engine;
  std::vector<settlement> how;
  std::vector<std::string_view> attributes;
  std::vector<std::uint32_t> index_of;  // by interned id
  bool preserving = true;
  std::size_t lost = 0;

  // The indices of ids, ascending.
  template <typename Ids>
  attribute_indices indices(const Ids& ids_in) const {
    attribute_indices out;
    out.reserve(ids_in.size());
    for (internal::attribute_id a : ids_in) out.push_back(index_of[a]);
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace pc

#endif  // PRESERVATION_CORE_INTERNAL_EXPLAINER_STATE_H_
