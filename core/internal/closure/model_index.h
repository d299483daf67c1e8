// F of one interned model, indexed once for every part of the core that
// closes sets under it or ranks its names: the preservation engine, the
// join, the chase, the repair and the normal forms all take it by const
// reference. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_CLOSURE_MODEL_INDEX_H_
#define PRESERVATION_CORE_INTERNAL_CLOSURE_MODEL_INDEX_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/graph/reachability.h"
#include "core/internal/ids/interned_model.h"

namespace pc::internal {

// Built on first use, since a check that settles every dependency inside
// one component never needs it; one model_index is used by one thread at a
// time.
class model_index {
 public:
  // REQUIRES: m outlives the index and does not change.
  explicit model_index(const interned_model& m);
  // The index of `same`'s F for m, shared with `same` and built once for
  // both: m holds the same names and dependencies (other components).
  // REQUIRES: m and same outlive the index; m's dependencies and attribute
  // count are same.model()'s.
  model_index(const interned_model& m, const model_index& same);
  ~model_index();
  model_index(const model_index&) = delete;
  model_index& operator=(const model_index&) = delete;

  const interned_model& model() const { return m_; }
  // Every dependency of F, by left-side name, and those with an empty
  // left side.
  const closure_index& closures() const { return built().index; }
  // Whether some dependency of F has a on its right side: only such a name
  // can be derived from names that do not hold it.
  bool on_some_rhs(attribute_id a) const { return built().on_some_rhs[a]; }
  bool has_unconditional() const {
    return !built().index.unconditional.empty();
  }
  // The derivation ranks of F's names.
  const derivation_ranks& ranks() const { return built().ranks; }

  // For the tests that check that one run builds one index: how many
  // indexes every model_index together has built.
  static std::size_t builds_for_tests();

 private:
  struct parts {
    closure_index index;
    std::vector<bool> on_some_rhs;
    derivation_ranks ranks;
    explicit parts(const interned_model& m);
  };
  const parts& built() const {
    if (!parts_) build();
    return *parts_;
  }
  void build() const;

  const interned_model& m_;
  mutable std::shared_ptr<const parts> parts_;
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_CLOSURE_MODEL_INDEX_H_
