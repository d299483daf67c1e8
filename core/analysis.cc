/*
 * Interns the names of a decomposition and its dependencies into ids, has the engine settle each
 * dependency, and answers queries about the result by name index. The internal constructors fill
 * the model and the name maps first and end in decide(), which reads them. Dependencies of F take
 * the lowest ids and implied ones follow, so a comparison with given tells them apart. The public
 * class owns that state and turns ids into indices into the sorted names on the way out.
 */
#include "preservation/analysis.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <utility>

#include "core/internal/analysis.h"

namespace pc {
namespace internal {
namespace {

// of's names and dependencies with the given components.
interned_model with_components(
    const interned_model& of,
    const std::vector<std::vector<attribute_id>>& components) {
  interned_model out;
  // The pool and bounds are copied whole, so a dependency id means the same in both models.
  out.pool = of.pool;
  out.bounds = of.bounds;
  out.attribute_count = of.attribute_count;
  for (const std::vector<attribute_id>& component : components) {
    assert(std::is_sorted(component.begin(), component.end()));
    out.components.items.insert(out.components.items.end(), component.begin(),
                                component.end());
    out.components.close_list();
  }
  return out;
}

}  // namespace

analysis::analysis(const decomposition& d,
                   const std::vector<std::size_t>* component_of,
                   const dependency_set& f, const tuning& limits_in,
                   const implied_dependencies* implied)
    : limits(limits_in), f(m) {
  // F must go in before given is read, and the implied dependencies after it: decide() takes every
  // id from given on as implied.
  add_dependencies(f, ids, m);
  given = m.dependency_count();
  if (implied != nullptr) add_dependencies(implied->dependencies, ids, m);
  add_components(d, component_of, ids, m);
  if (implied != nullptr && !implied->open_components.empty()) {
    // Filled only when some component is open; elsewhere an empty vector stands for none.
    open_component.assign(m.components.size(), false);
    for (std::size_t c : implied->open_components) open_component[c] = true;
  }
  attributes.resize(ids.names().size());
  index_of.resize(attributes.size());
  id_of.resize(attributes.size());
  // Names are distinct, so one sort of (name, id) pairs gives both maps.
  std::vector<std::pair<std::string_view, attribute_id>> by_name;
  by_name.reserve(attributes.size());
  for (attribute_id a = 0; a < ids.names().size(); ++a)
    by_name.emplace_back(ids.names()[a], a);
  std::sort(by_name.begin(), by_name.end());
  // With c, a, b interned as 0, 1, 2 the sorted names are a, b, c, so id_of becomes 1, 2, 0 and
  // index_of becomes 2, 0, 1.
  for (std::uint32_t i = 0; i < by_name.size(); ++i) {
    attributes[i] = by_name[i].first;
    id_of[i] = by_name[i].second;
    index_of[by_name[i].second] = i;
  }
  decide();
}

// Keeps the ids, the name maps and the boundary given of the other analysis, so indices agree
// between the two; only the components differ, and everything is settled anew against them.
analysis::analysis(const analysis& of,
                   const std::vector<std::vector<attribute_id>>& components)
    : ids(of.ids),
      m(with_components(of.m, components)),
      limits(of.limits),
      f(m, of.f),
      attributes(of.attributes),
      index_of(of.index_of),
      id_of(of.id_of) {
  given = of.given;
  decide();
}

void analysis::decide() {
  // Collects into r each name that some component holds, once however many hold it, in ascending
  // id order.
  std::vector<bool> in_r(m.attribute_count, false);
  for (attribute_id a : m.components.items)
    if (!in_r[a]) {
      in_r[a] = true;
      r.push_back(a);
    }
  std::sort(r.begin(), r.end());
  r_indices = indices(r);
  how.resize(m.dependency_count(), settlement::one_component);
  input_work = m.pool.size() + m.components.items.size() + m.dependency_count();
  // Without dependencies the engine stays empty, which work() counts as zero engine work.
  if (m.dependency_count() == 0) return;
  engine.emplace(f, limits);
  engine->decide_all([&](dependency_id id, settlement settled) {
    how[id] = settled;
    // What the implied dependencies settle counts for nothing: only F is
    // to be preserved.
    if (id >= given) return true;
    // More implied dependencies may preserve it: not decided.
    if (settled == settlement::lost && !open_component.empty())
      how[id] = settled = settlement::undecided;
    // The post-increment makes this true for the first lost dependency alone. One turned into
    // undecided just above is not counted as lost.
    if (settled == settlement::lost && lost++ == 0)
      work_at_first_lost = engine->work();
    if (settled == settlement::undecided) ++undecided;
    return true;
  });
  // With open components, no lost and one undecided dependency still gives false, so false need
  // not mean that something was lost.
  preserving = lost == 0 && (open_component.empty() || undecided == 0);
}

}  // namespace internal

analysis::analysis(const decomposition& d, const dependency_set& f,
                   const tuning& limits)
    : state_(std::make_unique<internal::analysis>(d, nullptr, f, limits)) {}

analysis::analysis(const decomposition& d,
                   const std::vector<std::size_t>& component_of,
                   const dependency_set& f, const tuning& limits)
    : state_(
          std::make_unique<internal::analysis>(d, &component_of, f, limits)) {}

analysis::analysis(const decomposition& d,
                   const std::vector<std::size_t>& component_of,
                   const dependency_set& f, const implied_dependencies& implied,
                   const tuning& limits)
    : state_(std::make_unique<internal::analysis>(d, &component_of, f, limits,
                                                  &implied)) {}

// Takes over a state that is already settled, since both internal constructors run decide().
analysis::analysis(std::unique_ptr<internal::analysis> state)
    : state_(std::move(state)) {}

// Defined here because unique_ptr needs the complete internal type to delete it.
analysis::~analysis() = default;

// Hands out a mutable state from a const method: design_check keeps its caches there and adds to
// design_work, so a later work() can report more.
internal::analysis& analysis::state() const { return *state_; }

analysis::work_spent analysis::work() const {
  const internal::analysis& s = *state_;
  const std::uint64_t engine = s.engine ? s.engine->work() : 0;
  work_spent out;
  // The check ends at the first lost dependency, if there is one. With input work 100, engine work
  // 500, first loss at 40 and design work 30, check is 140 and all is 630.
  out.check = s.input_work + s.work_at_first_lost.value_or(engine);
  out.all = s.input_work + engine + s.design_work;
  return out;
}

const std::vector<std::string_view>& analysis::attributes() const {
  return state_->attributes;
}

std::optional<std::uint32_t> analysis::index_of(std::string_view name) const {
  const std::vector<std::string_view>& names = state_->attributes;
  // Binary search relies on the names being sorted; the position found is the index itself.
  const auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) return std::nullopt;
  return static_cast<std::uint32_t>(at - names.begin());
}

std::size_t analysis::component_count() const {
  return state_->m.components.size();
}

attribute_indices analysis::component_names(std::size_t c) const {
  assert(c < component_count());
  return state_->indices(state_->m.components[c]);
}

const attribute_indices& analysis::joined_names() const {
  return state_->r_indices;
}

// Counts F and the implied dependencies together, so lhs() and rhs() accept both; those of F come
// first.
std::size_t analysis::dependency_count() const {
  return state_->m.dependency_count();
}

std::size_t analysis::implied_count() const {
  return state_->m.dependency_count() - state_->given;
}

attribute_indices analysis::lhs(std::size_t i) const {
  assert(i < dependency_count());
  return state_->indices(
      state_->m.lhs(static_cast<internal::dependency_id>(i)));
}

attribute_indices analysis::rhs(std::size_t i) const {
  assert(i < dependency_count());
  return state_->indices(
      state_->m.rhs(static_cast<internal::dependency_id>(i)));
}

}  // namespace pc
