/*
 * Turns attribute names into dense ids and lays the model out as flat id lists. Both add functions
 * pass their relations through the interner's append, so a name has one id across dependencies and
 * components when the same interner serves both. Each then refreshes attribute_count from the
 * names seen so far.
 */
#include "core/interned_model.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace pc::internal {

bool interner::matches(const slot& s, std::uint64_t hash,
                       std::string_view name) const {
  if (s.hash != hash || s.size != name.size()) return false;
  if (name.size() <= kInline)
    return std::memcmp(s.bytes, name.data(), name.size()) == 0;
  // A longer name has no bytes in its slot, so it is compared through the stored view.
  return names_[s.id_plus_one - 1] == name;
}

void interner::grow() {
  std::vector<slot> old = std::move(slots_);
  // Doubling from 1024 keeps the size a power of two, which masking the hash relies on.
  slots_.assign(old.empty() ? 1024 : 2 * old.size(), slot{});
  const std::size_t mask = slots_.size() - 1;
  // Old slots hold distinct names, so each needs just a free place, found from its kept hash.
  for (const slot& s : old) {
    if (s.id_plus_one == 0) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].id_plus_one != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

attribute_id interner::id_of(const attribute_name& name) {
  // With 512 names in 1024 slots, the next call sees 1026 > 1024 and doubles. The empty slots that
  // remain end every probe.
  if (2 * (names_.size() + 1) > slots_.size()) grow();  // load at most 1/2
  const std::uint64_t hash = std::hash<std::string_view>()(name);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].id_plus_one != 0; i = (i + 1) & mask)
    if (matches(slots_[i], hash, name)) return slots_[i].id_plus_one - 1;
  const auto id = static_cast<attribute_id>(names_.size());
  slot& s = slots_[i];
  s.hash = hash;
  s.id_plus_one = id + 1;
  s.size = static_cast<std::uint32_t>(name.size());
  if (name.size() <= kInline) std::memcpy(s.bytes, name.data(), name.size());
  names_.push_back(name);
  return id;
}

void interner::append(const relation& r, std::vector<attribute_id>& out) {
  for (const attribute_name& name : r) out.push_back(id_of(name));
}

void add_dependencies(const dependency_set& f, interner& names,
                      interned_model& m) {
  m.bounds.reserve(m.bounds.size() + 2 * f.size());
  for (const dependency& dep : f) {
    names.append(dep.first, m.pool);
    m.bounds.push_back(m.pool.size());
    names.append(dep.second, m.pool);
    m.bounds.push_back(m.pool.size());
  }
  m.attribute_count = names.size();
}

void add_components(const decomposition& d, interner& names,
                    interned_model& m) {
  id_lists& lists = m.components;
  lists.offsets.reserve(lists.offsets.size() + d.size());
  for (const relation& r : d) {
    const std::size_t begin = lists.items.size();
    names.append(r, lists.items);
    // Ids follow first sight, not relation order, so the new list alone is sorted: 5, 2 becomes 2,
    // 5.
    std::sort(lists.items.begin() + static_cast<std::ptrdiff_t>(begin),
              lists.items.end());
    lists.offsets.push_back(lists.items.size());
  }
  m.attribute_count = names.size();
}

// Every id must be below id_count. Lists {0,2} and {2} with id_count 3 give {0}, {} and {0,1}.
id_lists invert(const id_lists& lists, std::size_t id_count) {
  return group_by_key(id_count, [&](auto emit) {
    for (std::size_t list = 0; list < lists.size(); ++list)
      for (std::uint32_t id : lists[list])
        emit(id, static_cast<std::uint32_t>(list));
  });
}

}  // namespace pc::internal
