// Everything one explainer knows of its input, built once and shared by the
// explanations (explanation.cc) and the design's questions (design.cc):
// the interned input, F's index, the engine over it, how each dependency
// was settled, and each name's index among the sorted attributes.
// Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_ANALYSIS_H_
#define PRESERVATION_CORE_INTERNAL_ANALYSIS_H_

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/closure/model_index.h"
#include "core/internal/forms/normal_forms.h"
#include "core/internal/ids/epoch_set.h"
#include "core/internal/ids/interned_model.h"
#include "core/internal/ids/interner.h"
#include "core/internal/preservation/engine.h"
#include "preservation/explanation.h"
#include "preservation/tuning.h"

namespace pc::internal {

struct analysis {
  interner ids;
  interned_model m;
  tuning limits;
  model_index f{m};
  // Over f; unset when F is empty.
  std::optional<preservation_engine> engine;
  std::optional<normal_form_finder> finder;  // made on the first component
  // The closures of the 2NF test and the names outside every key, made on
  // the first component below 3NF.
  std::optional<closure_workspace> partial_ws;
  std::optional<epoch_set> non_prime;
  // The closure under F that each projection starts from, made on the
  // first.
  std::optional<closure_workspace> projection_ws;
  // The closures of the textbook test's replays, made on the first.
  std::optional<closure_workspace> trace_ws;
  // The sum of the components' weights in the design budget (see tuning),
  // of those small enough to be searched; set on the first component.
  std::optional<std::uint64_t> component_weights;
  std::vector<settlement> how;
  std::vector<std::string_view> attributes;
  std::vector<std::uint32_t> index_of;  // by interned id
  // R, the names of the components, ascending by id and as indices.
  std::vector<attribute_id> r;
  attribute_indices r_indices;
  bool preserving = true;
  std::size_t lost = 0;

  // The indices of ids, ascending.
  template <typename Ids>
  attribute_indices indices(const Ids& ids_in) const {
    attribute_indices out;
    out.reserve(ids_in.size());
    for (attribute_id a : ids_in) out.push_back(index_of[a]);
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_ANALYSIS_H_
