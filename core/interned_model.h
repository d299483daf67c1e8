// Dependencies and components with attribute names replaced by dense integer
// ids, the form in which the closure and the preservation test work. Internal
// to the core.
#ifndef PRESERVATION_CHECK_CORE_INTERNED_MODEL_H_
#define PRESERVATION_CHECK_CORE_INTERNED_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/relation.h"

namespace pc::internal {

using attribute_id = std::uint32_t;
using dependency_id = std::uint32_t;

// A range of ids, such as one side of a dependency.
struct id_range {
  const attribute_id* first;
  const attribute_id* last;
  const attribute_id* begin() const { return first; }
  const attribute_id* end() const { return last; }
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
};

// Lists of ids stored back to back, which costs two allocations in all
// rather than one per list: list i is items[offsets[i], offsets[i+1]).
struct id_lists {
  std::vector<std::size_t> offsets{0};
  std::vector<std::uint32_t> items;

  std::size_t size() const { return offsets.size() - 1; }
  id_range operator[](std::size_t i) const {
    return {items.data() + offsets[i], items.data() + offsets[i + 1]};
  }
};

// Builds lists 0..key_count-1 from (key, value) pairs: for_each_pair(emit)
// must call emit(key, value) for every pair, the same pairs in the same order
// each time it is called (twice: once to count, once to fill). Each list
// holds its values in that order.
template <typename ForEachPair>
id_lists group_by_key(std::size_t key_count, ForEachPair for_each_pair) {
  id_lists result;
  result.offsets.assign(key_count + 1, 0);
  for_each_pair(
      [&](std::uint32_t key, std::uint32_t) { ++result.offsets[key + 1]; });
  for (std::size_t k = 0; k < key_count; ++k)
    result.offsets[k + 1] += result.offsets[k];
  result.items.resize(result.offsets.back());
  std::vector<std::size_t> fill(result.offsets.begin(),
                                result.offsets.end() - 1);
  for_each_pair([&](std::uint32_t key, std::uint32_t value) {
    result.items[fill[key]++] = value;
  });
  return result;
}

// Returns, for every id below id_count, the lists that hold it, in order.
id_lists invert(const id_lists& lists, std::size_t id_count);

// The ids of one relation are distinct because a relation is a set.
struct interned_model {
  // Dependency d: left side pool[bounds[2d], bounds[2d+1]), right side
  // pool[bounds[2d+1], bounds[2d+2]).
  std::vector<attribute_id> pool;
  std::vector<std::size_t> bounds{0};
  // Components, each sorted ascending.
  id_lists components;
  std::size_t attribute_count = 0;

  std::size_t dependency_count() const { return (bounds.size() - 1) / 2; }
  id_range lhs(dependency_id d) const {
    return {pool.data() + bounds[2 * d], pool.data() + bounds[2 * d + 1]};
  }
  id_range rhs(dependency_id d) const {
    return {pool.data() + bounds[2 * d + 1], pool.data() + bounds[2 * d + 2]};
  }
};

// Assigns ids to names in order of first sight. The views point into the
// caller's relations, which must outlive the interner.
//
// An open-addressing table whose slots keep each name's hash and, for names
// of up to 16 bytes, the bytes themselves: looking a name up then touches
// one slot, not the far-away node that first held the name.
class interner {
 public:
  attribute_id id_of(const attribute_name& name);
  void append(const relation& r, std::vector<attribute_id>& out);
  std::size_t size() const { return names_.size(); }
  // The name of every id, indexed by id.
  const std::vector<std::string_view>& names() const { return names_; }

 private:
  static constexpr std::size_t kInline = 16;
  struct slot {
    std::uint64_t hash = 0;
    attribute_id id_plus_one = 0;  // 0: empty
    std::uint32_t size = 0;
    char bytes[kInline] = {};
  };
  bool matches(const slot& s, std::uint64_t hash, std::string_view name) const;
  void grow();

  std::vector<slot> slots_;
  std::vector<std::string_view> names_;
};

// Appends f's dependencies, in f's order, to m; sets m.attribute_count.
void add_dependencies(const dependency_set& f, interner& names,
                      interned_model& m);
// Appends d's components, in d's order, to m; sets m.attribute_count.
void add_components(const decomposition& d, interner& names, interned_model& m);

}  // namespace pc::internal

#endif  // PRESERVATION_CHECK_CORE_INTERNED_MODEL_H_
