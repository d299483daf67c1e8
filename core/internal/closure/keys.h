// A key of a set of names under F, found without a search: shared by the
// join's repair and the 3NF synthesis. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_CLOSURE_KEYS_H_
#define PRESERVATION_CORE_INTERNAL_CLOSURE_KEYS_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/closure/model_index.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"

namespace pc::internal {

// closure(S, F) grown a few names at a time.
class growing_closure {
 public:
  explicit growing_closure(const model_index& f)
      : ws_(f.model().attribute_count, f.model().dependency_count()),
        run_(f.model(), f.closures(), ws_, hooks_) {
    run_.add(id_range{});
  }
  void add(attribute_id a) { run_.add(a); }
  bool has(attribute_id a) const { return ws_.contains(a); }

 private:
  closure_workspace ws_;
  closure_hooks hooks_;
  closure_run<interned_model, closure_index> run_;
};

// A key of r: the names of r not on_rhs, then each name of r that is not
// yet derived, in order; then each of those added names is left out again
// when the rest still derives r, while key_budget lasts (each test costs
// about F's size plus twice r's). Every key of r holds its names that no
// dependency derives, so on_rhs may mark any superset of the names on some
// right side; and a name needed beside more names is needed beside fewer,
// so the result is minimal when the budget lasts. Returns the key,
// ascending by id, and whether it is minimal (else a superkey).
// REQUIRES: on_rhs has an entry for every id of f's model.
std::pair<std::vector<attribute_id>, bool> key_of_union(
    const model_index& f, const std::vector<attribute_id>& r,
    const std::vector<bool>& on_rhs, std::uint64_t key_budget);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_CLOSURE_KEYS_H_
