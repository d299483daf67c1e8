// What evaluating a component from a given seed gained, remembered across
// exact tests. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_PRESERVATION_EVALUATION_MEMO_H_
#define PRESERVATION_CORE_INTERNAL_PRESERVATION_EVALUATION_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/internal/ids/id_lists.h"

namespace pc::internal {

// The gain of component R from seed S, R ∩ closure(S, F) outside S, depends
// on R and S only, so exact tests of different dependencies that meet the
// same component with the same names in Z can share it. Holds at most a
// fixed number of ids in all, so that memory stays linear in the input;
// past that it stores nothing more.
class evaluation_memo {
 public:
  explicit evaluation_memo(std::size_t id_budget) : budget_(id_budget) {}

  // Returns the gain stored for (c, seed), or nothing. The range stays
  // valid until the next insert.
  std::optional<id_range> find(component_id c, id_range seed) const;
  // Stores the gain of (c, seed) unless the budget is spent.
  // REQUIRES: find(c, seed) found nothing.
  void insert(component_id c, id_range seed, id_range gained);

 private:
  struct entry {
    component_id component;
    std::uint32_t next;  // the next entry with the same hash bucket, or 0
    std::size_t seed_begin;
    std::size_t gained_begin;
    std::size_t end;
  };
  static std::uint64_t hash(component_id c, id_range seed);
  bool matches(const entry& e, component_id c, id_range seed) const;

  std::size_t budget_;
  std::unordered_map<std::uint64_t, std::uint32_t> first_;  // entry + 1
  std::vector<entry> entries_;
  std::vector<std::uint32_t> ids_;
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_PRESERVATION_EVALUATION_MEMO_H_
