/*
 * Flattens dependencies and components into the model's id arrays, and resets the attribute count
 * from the interner after each batch.
 */
#include "core/internal/interned_model.h"

#include <algorithm>

namespace pc::internal {

void add_dependencies(const dependency_set& f, interner& names,
                      interned_model& m) {
  // Each dependency adds two bounds, the ends of its sides: sides of 2 and 1 names on an empty
  // pool give 2, then 3.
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
  check_item_count(d.size(), "components");
  id_lists& lists = m.components;
  lists.offsets.reserve(lists.offsets.size() + d.size());
  for (const relation& r : d) {
    const std::size_t begin = lists.items.size();
    names.append(r, lists.items);
    // Sorts the new list alone; equal components are later found by comparing their ids in order.
    std::sort(lists.items.begin() + static_cast<std::ptrdiff_t>(begin),
              lists.items.end());
    lists.close_list();
  }
  m.attribute_count = names.size();
}

}  // namespace pc::internal
