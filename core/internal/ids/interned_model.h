// Dependencies and components with attribute names replaced by dense ids,
// the form in which the closure and the preservation test work. Internal to
// the core.
#ifndef PRESERVATION_CORE_INTERNAL_IDS_INTERNED_MODEL_H_
#define PRESERVATION_CORE_INTERNAL_IDS_INTERNED_MODEL_H_

#include <cassert>
#include <cstddef>
#include <vector>

#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interner.h"
#include "preservation/relation.h"

namespace pc::internal {

// The ids of one side or one component are distinct, as a relation is a
// set; components are sorted ascending by id, dependency sides are not.
struct interned_model {
  // Dependency d: left side pool[bounds[2d], bounds[2d+1]), right side
  // pool[bounds[2d+1], bounds[2d+2]).
  std::vector<attribute_id> pool;
  std::vector<std::size_t> bounds{0};
  id_lists components;
  // Every id in the model is below this.
  std::size_t attribute_count = 0;

  std::size_t dependency_count() const { return (bounds.size() - 1) / 2; }
  // REQUIRES: d < dependency_count().
  id_range lhs(dependency_id d) const {
    assert(d < dependency_count());
    return {pool.data() + bounds[2 * d], pool.data() + bounds[2 * d + 1]};
  }
  // REQUIRES: d < dependency_count().
  id_range rhs(dependency_id d) const {
    assert(d < dependency_count());
    return {pool.data() + bounds[2 * d + 1], pool.data() + bounds[2 * d + 2]};
  }
};

// Appends f's dependencies, in f's order, to m; sets m.attribute_count.
// REQUIRES: f outlives names (the interner keeps views of its names).
void add_dependencies(const dependency_set& f, interner& names,
                      interned_model& m);
// The same for dependencies in a list's order.
void add_dependencies(const std::vector<dependency>& f, interner& names,
                      interned_model& m);
// Appends d's components, in d's order, to m; sets m.attribute_count.
// REQUIRES: d outlives names.
void add_components(const decomposition& d, interner& names, interned_model& m);
// Appends the components d[(*component_of)[c]] for each c in turn, or d's
// components in d's order when component_of is null; an element of d named
// again costs a copy of its ids, not its names' lookups.
// REQUIRES: d outlives names; every element of *component_of < d.size().
void add_components(const decomposition& d,
                    const std::vector<std::size_t>* component_of,
                    interner& names, interned_model& m);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_IDS_INTERNED_MODEL_H_
