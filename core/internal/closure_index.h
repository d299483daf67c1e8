// The linear-time attribute closure: each dependency counts the names of its
// left side not yet derived, and an index maps every name to the
// dependencies whose left side holds it. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_CLOSURE_INDEX_H_
#define PRESERVATION_CORE_INTERNAL_CLOSURE_INDEX_H_

#include <cstdint>
#include <vector>

#include "core/internal/epoch_set.h"
#include "core/internal/id_lists.h"
#include "core/internal/interned_model.h"

namespace pc::internal {

// A set of dependencies of one interned_model, indexed for closures. Grows as
// dependencies are added.
struct closure_index {
  // by_attribute[a]: the dependencies whose left side holds a.
  std::vector<std::vector<dependency_id>> by_attribute;
  // Dependencies with an empty left side, which fire unconditionally.
  std::vector<dependency_id> unconditional;

  explicit closure_index(std::size_t attribute_count)
      : by_attribute(attribute_count) {}
  // Adds dependency d of m.
  // REQUIRES: d < m.dependency_count(), and m's ids < the attribute count
  // this index was made for.
  void add(const interned_model& m, dependency_id d);
};

// Scratch state of one closure computation at a time, reused so that each
// closure costs only what it touches.
struct closure_workspace {
  epoch_set derived;
  epoch_set counting;                  // dependencies whose counter is valid
  std::vector<std::uint32_t> missing;  // left-side names not yet derived
  std::vector<attribute_id> members;   // the closure, in order of derivation

  closure_workspace(std::size_t attributes, std::size_t dependencies)
      : derived(attributes), counting(dependencies), missing(dependencies) {}
  bool contains(attribute_id a) const { return derived.contains(a); }
};

// Computes the closure of seed under the dependencies of index into
// ws.members (and ws.derived), stopping early once every member of target is
// reached; with a null target the closure is complete. Returns whether the
// whole target was reached.
// REQUIRES: ws was made for m's attribute and dependency counts, and target,
// when given, has no member marked reached.
bool run_closure(const interned_model& m, const closure_index& index,
                 id_range seed, closure_workspace& ws, epoch_set* target);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_CLOSURE_INDEX_H_
