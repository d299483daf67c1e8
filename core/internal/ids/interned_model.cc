/*
 * Flattens named dependencies and components into the id arrays of a model, appending to what it
 * already holds. Calls that fill one model must share one interner, so that a name has the same id
 * in dependencies and components. Each call ends by setting attribute_count to the interner's
 * size, which then also bounds the ids placed earlier.
 */
#include "core/internal/ids/interned_model.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace pc::internal {

namespace {

template <typename Dependencies>
void append_dependencies(const Dependencies& f, interner& names,
                         interned_model& m) {
  m.bounds.reserve(m.bounds.size() + 2 * f.size());
  for (const dependency& dep : f) {
    names.append(dep.first, m.pool);
    // Each side ends where the next begins: from an empty model, AB->C leaves bounds at {0, 2, 3}.
    m.bounds.push_back(m.pool.size());
    names.append(dep.second, m.pool);
    m.bounds.push_back(m.pool.size());
  }
  m.attribute_count = names.size();
}

}  // namespace

void add_dependencies(const dependency_set& f, interner& names,
                      interned_model& m) {
  append_dependencies(f, names, m);
}

void add_dependencies(const std::vector<dependency>& f, interner& names,
                      interned_model& m) {
  append_dependencies(f, names, m);
}

void add_components(const decomposition& d, interner& names,
                    interned_model& m) {
  add_components(d, nullptr, names, m);
}

void add_components(const decomposition& d,
                    const std::vector<std::size_t>* component_of,
                    interner& names, interned_model& m) {
  const std::size_t count =
      component_of != nullptr ? component_of->size() : d.size();
  check_item_count(count, counted_items::components);
  id_lists& lists = m.components;
  lists.offsets.reserve(lists.offsets.size() + count);
  // Where the ids of each element of d were first placed, so that an
  // element named again is copied, not interned again.
  constexpr std::size_t kUnplaced = static_cast<std::size_t>(-1);
  // Holds list numbers, not item offsets; stays empty without component_of, so each use tests that
  // pointer first.
  std::vector<std::size_t> placed(component_of != nullptr ? d.size() : 0,
                                  kUnplaced);
  for (std::size_t c = 0; c < count; ++c) {
    const std::size_t k = component_of != nullptr ? (*component_of)[c] : c;
    assert(k < d.size());
    const std::size_t begin = lists.items.size();
    if (component_of != nullptr && placed[k] != kUnplaced) {
      const std::size_t from = lists.offsets[placed[k]];
      const std::size_t to = lists.offsets[placed[k] + 1];
      // Copies by index because push_back may reallocate the very vector being read. The source is
      // already sorted.
      for (std::size_t i = from; i < to; ++i)
        lists.items.push_back(lists.items[i]);
    } else {
      names.append(d[k], lists.items);
      // Sorts only the ids just appended, leaving earlier lists intact.
      std::sort(lists.items.begin() + static_cast<std::ptrdiff_t>(begin),
                lists.items.end());
      // Before close_list, size() is the number this list is about to get.
      if (component_of != nullptr) placed[k] = lists.size();
    }
    lists.close_list();
  }
  m.attribute_count = names.size();
}

}  // namespace pc::internal
