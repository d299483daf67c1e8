/*
 * Builds the closure index of F, its right-side marks and its ranks together when one is first
 * asked for, and lets another model with the same F share them.
 */
#include "core/internal/closure/model_index.h"

#include <atomic>
#include <cassert>

namespace pc::internal {
namespace {

std::atomic<std::size_t> build_count{0};

}  // namespace

model_index::parts::parts(const interned_model& m)
    : index(m.attribute_count),
      on_some_rhs(m.attribute_count, false),
      ranks(rank_derivations(m)) {
  for (dependency_id d = 0; d < m.dependency_count(); ++d) {
    index.add(m, d);
    for (attribute_id a : m.rhs(d)) on_some_rhs[a] = true;
  }
}

model_index::model_index(const interned_model& m) : m_(m) {}
model_index::model_index(const interned_model& m, const model_index& same)
    : m_(m) {
  assert(m.attribute_count == same.model().attribute_count &&
         m.dependency_count() == same.model().dependency_count());
  // This must come before the copy: a null parts_ copied here would leave each of the two to build
  // its own.
  same.built();
  parts_ = same.parts_;
}
model_index::~model_index() = default;

void model_index::build() const {
  parts_ = std::make_shared<const parts>(m_);
  // Counts real builds; an index that shares another's parts adds nothing.
  ++build_count;
}

std::size_t model_index::builds_for_tests() { return build_count.load(); }

}  // namespace pc::internal
