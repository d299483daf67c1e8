// Dense ids for attribute names. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_IDS_INTERNER_H_
#define PRESERVATION_CORE_INTERNAL_IDS_INTERNER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/internal/ids/id_lists.h"
#include "preservation/relation.h"

namespace pc::internal {

// Assigns ids 0, 1, 2, ... to distinct names in order of first sight; equal
// names (byte for byte) get equal ids. Keeps views of the names, not copies.
//
// An open-addressing table whose slots keep each name's hash and, for names
// of up to kInline bytes, the bytes themselves: looking a name up then
// touches one slot, not the far-away string that first held the name.
class interner {
 public:
  static constexpr std::size_t kInline = 16;

  // Returns the id of name, assigning the next one when name is new.
  // REQUIRES: the bytes of every name passed in stay alive and unchanged for
  // the interner's lifetime.
  attribute_id id_of(std::string_view name);
  // Appends the ids of r's names, in r's order, to out.
  void append(const relation& r, std::vector<attribute_id>& out);
  // The number of distinct names seen.
  std::size_t size() const { return names_.size(); }
  // The name of every id, indexed by id.
  const std::vector<std::string_view>& names() const { return names_; }

 private:
  struct slot {
    std::uint64_t hash = 0;
    std::size_t size = 0;
    attribute_id id_plus_one = 0;  // 0: empty
    char bytes[kInline] = {};
  };
  bool matches(const slot& s, std::uint64_t hash, std::string_view name) const;
  void grow();

  std::vector<slot> slots_;
  std::vector<std::string_view> names_;
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_IDS_INTERNER_H_
