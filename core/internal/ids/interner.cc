/*
 * Maps names to dense ids by linear probing over a table of slots. A lookup first makes room, then
 * walks from the hash's slot to a match or an empty slot, which takes the new name.
 */
#include "core/internal/ids/interner.h"

#include <cassert>
#include <cstring>
#include <functional>

namespace pc::internal {

bool interner::matches(const slot& s, std::uint64_t hash,
                       std::string_view name) const {
  if (s.hash != hash || s.size != name.size()) return false;
  if (name.size() <= kInline)
    return std::memcmp(s.bytes, name.data(), name.size()) == 0;
  // Longer names have no bytes in the slot, so the kept view decides.
  return names_[s.id_plus_one - 1] == name;
}

void interner::grow() {
  std::vector<slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : 2 * old.size(), slot{});
  // Sizes are 1024 doubled, always a power of two, so the mask replaces a modulo.
  const std::size_t mask = slots_.size() - 1;
  for (const slot& s : old) {
    if (s.id_plus_one == 0) continue;
    // The stored hash places the slot again without reading its name.
    std::size_t i = s.hash & mask;
    while (slots_[i].id_plus_one != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

attribute_id interner::id_of(std::string_view name) {
  // Growing moves slots, so it must precede probing; 1024 slots grow once 512 names are held. The
  // empty half ends every probe.
  if (2 * (names_.size() + 1) > slots_.size()) grow();  // load at most 1/2
  const std::uint64_t hash = std::hash<std::string_view>()(name);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].id_plus_one != 0; i = (i + 1) & mask) {
    if (matches(slots_[i], hash, name)) {
      const attribute_id id = slots_[i].id_plus_one - 1;
      // The view kept for the id must still show the name's bytes.
      assert(names_[id] == name);
      return id;
    }
  }
  check_item_count(names_.size() + 1, counted_items::names);
  const auto id = static_cast<attribute_id>(names_.size());
  slot& s = slots_[i];
  s.hash = hash;
  s.size = name.size();
  s.id_plus_one = id + 1;
  if (name.size() <= kInline) std::memcpy(s.bytes, name.data(), name.size());
  names_.push_back(name);
  return id;
}

void interner::append(const relation& r, std::vector<attribute_id>& out) {
  for (const attribute_name& name : r) out.push_back(id_of(name));
}

}  // namespace pc::internal
