// Everything the core knows of one input, built once and shared by the
// three faces (explanation.cc, design.cc, toolbox.cc): the interned input,
// F's index, the engine over it, how each dependency was settled, and each
// name's index among the sorted attributes; and the workspaces the faces'
// questions make on their first use. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_ANALYSIS_H_
#define PRESERVATION_CORE_INTERNAL_ANALYSIS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
#include "preservation/analysis.h"
#include "preservation/relation.h"
#include "preservation/tuning.h"
#include "preservation/types.h"

namespace pc::internal {

struct analysis {
  // Interns d (its components in component_of's order, or d's when null)
  // and f, and decides every dependency. Throws input_too_large past
  // kMaxItems.
  // REQUIRES: d and f outlive the analysis and do not change.
  // With implied set, its dependencies follow F's (see pc::analysis): they
  // take part in every closure and are decided, but are not counted in
  // preserving, lost and undecided.
  analysis(const decomposition& d, const std::vector<std::size_t>* component_of,
           const dependency_set& f, const tuning& limits,
           const implied_dependencies* implied = nullptr);
  // The input of `of` with the components `components` (ids of of's names,
  // each ascending) instead of its own: the same names, ids and F, whose
  // index is shared with `of`, not built again; every dependency decided
  // against the new components. The design tools judge their designs so.
  // REQUIRES: of outlives the analysis.
  analysis(const analysis& of,
           const std::vector<std::vector<attribute_id>>& components);
  analysis(const analysis&) = delete;
  analysis& operator=(const analysis&) = delete;

  interner ids;
  interned_model m;
  tuning limits;
  model_index f;
  // Over f; unset when F is empty.
  std::optional<preservation_engine> engine;
  std::optional<normal_form_finder> finder;  // made on the first component
  // The names outside every key, made on the first component below 3NF.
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
  std::vector<attribute_id> id_of;      // by index
  // R, the names of the components, ascending by id and as indices.
  std::vector<attribute_id> r;
  attribute_indices r_indices;
  // F's dependencies, the first `given` of m; the implied ones follow.
  std::size_t given = 0;
  // The components inside which more implied dependencies may hold, by
  // component; empty when none is open.
  std::vector<bool> open_component;
  bool preserving = true;
  std::size_t lost = 0;
  std::size_t undecided = 0;  // see tuning::decide_per_check
  // The input's ids (names of the components and of the dependencies, and
  // one per dependency), and the engine's work when the first lost
  // dependency was decided: see pc::analysis::work.
  std::uint64_t input_work = 0;
  std::optional<std::uint64_t> work_at_first_lost;
  // The work of the design searches, from their budgets.
  std::uint64_t design_work = 0;

  // The indices of ids, ascending.
  template <typename Ids>
  attribute_indices indices(const Ids& ids_in) const {
    attribute_indices out;
    out.reserve(ids_in.size());
    for (attribute_id a : ids_in) out.push_back(index_of[a]);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The ids of indices, in their order.
  std::vector<attribute_id> ids_of(const attribute_indices& in) const {
    std::vector<attribute_id> out;
    out.reserve(in.size());
    for (std::uint32_t i : in) out.push_back(id_of[i]);
    return out;
  }

 private:
  // R from the components, then every dependency decided.
  void decide();
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_ANALYSIS_H_
