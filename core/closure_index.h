// The linear-time attribute closure: each dependency counts the names of its
// left side not yet derived, and an index maps every name to the
// dependencies whose left side holds it. Internal to the core.
#ifndef PRESERVATION_CHECK_CORE_CLOSURE_INDEX_H_
#define PRESERVATION_CHECK_CORE_CLOSURE_INDEX_H_

#include <cstdint>
#include <vector>

#include "core/interned_model.h"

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
  void add(const interned_model& m, dependency_id d);
};

// A set of ids that is emptied in constant time: an id is a member when its
// stamp equals the current epoch. Optionally counts members not yet reached,
// so that a computation can stop as soon as all of them are.
struct epoch_set {
  std::vector<std::uint32_t> stamp;
  std::uint32_t epoch = 1;
  std::size_t remaining = 0;

  explicit epoch_set(std::size_t size) : stamp(size, 0) {}
  // Empties the set.
  void clear();
  bool contains(std::uint32_t id) const { return stamp[id] == epoch; }
  // Inserts id; returns false when it was already a member.
  bool insert(std::uint32_t id);
  // Marks a member as reached, once per member.
  void reached(std::uint32_t id) {
    if (contains(id)) --remaining;
  }
  // Removes a member not yet reached, so that reaching it later counts for
  // nothing.
  void erase(std::uint32_t id) {
    if (contains(id)) {
      stamp[id] = 0;
      --remaining;
    }
  }
};

// Scratch state of one closure computation at a time; reusable, so that
// each closure costs only what it touches.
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
// ws.members, stopping early once every member of target is reached (target
// may be null: then the closure is complete). Returns whether the whole
// target was reached.
bool run_closure(const interned_model& m, const closure_index& index,
                 id_range seed, closure_workspace& ws, epoch_set* target);

}  // namespace pc::internal

#endif  // PRESERVATION_CHECK_CORE_CLOSURE_INDEX_H_
