// Dense integer ids and lists of them stored back to back. Internal to the
// core.
#ifndef PRESERVATION_CORE_INTERNAL_IDS_ID_LISTS_H_
#define PRESERVATION_CORE_INTERNAL_IDS_ID_LISTS_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::internal {

using attribute_id = std::uint32_t;
using dependency_id = std::uint32_t;
using component_id = std::uint32_t;

// A read-only range of ids, such as one side of a dependency.
struct id_range {
  const std::uint32_t* first = nullptr;
  const std::uint32_t* last = nullptr;

  const std::uint32_t* begin() const { return first; }
  const std::uint32_t* end() const { return last; }
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
  bool empty() const { return first == last; }
};

// Returns a range over the whole of v. The range is invalidated when v
// reallocates.
inline id_range whole(const std::vector<std::uint32_t>& v) {
  return {v.data(), v.data() + v.size()};
}

// A hash of a sequence of ids, splitmix64 over each after start: equal
// sequences hash alike.
inline std::uint64_t hash_ids(id_range ids, std::uint64_t start = 0) {
  auto mix = [](std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
  };
  std::uint64_t h = mix(start);
  for (std::uint32_t a : ids) h = mix(h ^ a);
  return h;
}

// Lists of ids stored back to back, which costs two allocations in all
// rather than one per list: list i is items[offsets[i], offsets[i+1]).
struct id_lists {
  std::vector<std::size_t> offsets{0};
  std::vector<std::uint32_t> items;

  std::size_t size() const { return offsets.size() - 1; }
  // REQUIRES: i < size().
  id_range operator[](std::size_t i) const {
    assert(i < size());
    return {items.data() + offsets[i], items.data() + offsets[i + 1]};
  }
  // Ends the list being built: the items appended since the last call.
  void close_list() { offsets.push_back(items.size()); }
};

// Builds lists 0..key_count-1 from (key, value) pairs. for_each_pair(emit)
// must call emit(key, value) for every pair, the same pairs in the same order
// each time it is called (twice: once to count, once to fill). Each list
// holds its values in that order.
// REQUIRES: every key < key_count.
template <typename ForEachPair>
id_lists group_by_key(std::size_t key_count, ForEachPair for_each_pair) {
  id_lists result;
  result.offsets.assign(key_count + 1, 0);
  for_each_pair([&](std::uint32_t key, std::uint32_t) {
    assert(key < key_count);
    ++result.offsets[key + 1];
  });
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

// Returns, for every id below id_count, the indices of the lists that hold
// it, in ascending order.
// REQUIRES: every item of lists < id_count.
id_lists invert(const id_lists& lists, std::size_t id_count);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_IDS_ID_LISTS_H_
