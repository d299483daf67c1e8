#include "core/interned_model.h"

#include <algorithm>

namespace pc::internal {

attribute_id interner::id_of(const attribute_name& name) {
  // try_emplace allocates a node only for a new name.
  const auto next = static_cast<attribute_id>(ids.size());
  return ids.try_emplace(name, next).first->second;
}

void interner::append(const relation& r, std::vector<attribute_id>& out) {
  for (const attribute_name& name : r) out.push_back(id_of(name));
}

std::vector<std::string_view> interner::names() const {
  std::vector<std::string_view> result(ids.size());
  for (const auto& [name, id] : ids) result[id] = name;
  return result;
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
  m.attribute_count = names.ids.size();
}

void add_components(const decomposition& d, interner& names,
                    interned_model& m) {
  m.components.reserve(m.components.size() + d.size());
  for (const relation& r : d) {
    std::vector<attribute_id> ids;
    ids.reserve(r.size());
    names.append(r, ids);
    std::sort(ids.begin(), ids.end());
    m.components.push_back(std::move(ids));
  }
  m.attribute_count = names.ids.size();
}

}  // namespace pc::internal
