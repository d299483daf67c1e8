/*
 * Stores each seed and its gain back to back in one id array, and finds them through a map from
 * hash to a chain of entries. A lookup compares component and seed in full, so keys that share a
 * hash stay apart.
 */
#include "core/internal/preservation/evaluation_memo.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace pc::internal {

std::uint64_t evaluation_memo::hash(component_id c, id_range seed) {
  return hash_ids(seed, c);
}

bool evaluation_memo::matches(const entry& e, component_id c,
                              id_range seed) const {
  return e.component == c &&
         std::equal(seed.begin(), seed.end(), ids_.begin() + e.seed_begin,
                    ids_.begin() + e.gained_begin);
}

std::optional<id_range> evaluation_memo::find(component_id c,
                                              id_range seed) const {
  const auto bucket = first_.find(hash(c, seed));
  if (bucket == first_.end()) return std::nullopt;
  for (std::uint32_t k = bucket->second; k != 0; k = entries_[k - 1].next) {
    const entry& e = entries_[k - 1];
    if (matches(e, c, seed))
      return id_range{ids_.data() + e.gained_begin, ids_.data() + e.end};
  }
  return std::nullopt;
}

void evaluation_memo::insert(component_id c, id_range seed, id_range gained) {
  assert(!find(c, seed));
  // Checked before first_ is touched, so a refused insert leaves no empty chain head behind.
  if (ids_.size() + seed.size() + gained.size() > budget_ ||
      entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
    return;
  std::uint32_t& head = first_[hash(c, seed)];
  // The new entry links to the old head, 0 for a fresh hash. The third entry stored makes head 3,
  // which find reads as entries_[2].
  entry e{c, head, ids_.size(), 0, 0};
  ids_.insert(ids_.end(), seed.begin(), seed.end());
  e.gained_begin = ids_.size();
  ids_.insert(ids_.end(), gained.begin(), gained.end());
  e.end = ids_.size();
  entries_.push_back(e);
  head = static_cast<std::uint32_t>(entries_.size());
}

}  // namespace pc::internal
