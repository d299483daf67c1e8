#include "preservation/design.h"

#include <algorithm>
#include <cassert>

#include "core/internal/chase.h"
#include "core/internal/closure_index.h"
#include "core/internal/explainer_state.h"
#include "core/internal/normal_forms.h"

namespace pc {
namespace {

using internal::attribute_id;

// Work units (dependencies and names a closure looks at) for one
// component's keys and normal form, for all components together, and for
// shrinking the repair of a lossy join. A unit costs a few nanoseconds.
constexpr std::uint64_t kComponentBudget = std::uint64_t{1} << 28;
constexpr std::uint64_t kTotalBudget = std::uint64_t{1} << 30;
constexpr std::uint64_t kRepairBudget = std::uint64_t{1} << 27;

}  // namespace

struct design_checker::state {
  const explainer::state& why;
  internal::normal_form_finder finder;
  internal::work_budget total{kTotalBudget};
  explicit state(const explainer::state& s) : why(s), finder(s.m) {}
};

design_checker::design_checker(const explainer& why)
    : state_(std::make_unique<state>(*why.state_)) {}

design_checker::~design_checker() = default;

namespace {

// A key of the union R of m's components, shrunk from R itself by leaving
// out each name (on some right side) whose absence still derives R, while
// the budget lasts. Returns the key and whether it is minimal.
std::pair<std::vector<attribute_id>, bool> key_of_union(
    const internal::interned_model& m) {
  std::vector<bool> in_r(m.attribute_count, false), on_rhs(m.attribute_count);
  std::vector<attribute_id> key;
  for (std::size_t c = 0; c < m.components.size(); ++c)
    for (attribute_id a : m.components[c])
      if (!in_r[a]) {
        in_r[a] = true;
        key.push_back(a);
      }
  std::sort(key.begin(), key.end());
  internal::closure_index index(m.attribute_count);
  for (internal::dependency_id d = 0; d < m.dependency_count(); ++d) {
    index.add(m, d);
    for (attribute_id a : m.rhs(d)) on_rhs[a] = true;
  }
  internal::closure_workspace ws(m.attribute_count, m.dependency_count());
  internal::epoch_set target(m.attribute_count);
  const std::uint64_t per_test = m.pool.size() + key.size() + 1;
  std::uint64_t tests_left = kRepairBudget / per_test;
  bool minimal = true;
  for (std::size_t i = key.size(); i-- > 0;) {
    const attribute_id a = key[i];
    if (!on_rhs[a]) continue;
    if (tests_left-- == 0) {
      minimal = false;
      break;
    }
    std::vector<attribute_id> rest(key);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    target.clear();
    for (std::size_t c = 0; c < m.components.size(); ++c)
      for (attribute_id b : m.components[c]) target.insert(b);
    if (internal::run_closure(m, index, internal::whole(rest), ws, &target))
      key = std::move(rest);
  }
  return {key, minimal};
}

}  // namespace

join_evidence design_checker::join(proofs wanted) {
  const explainer::state& s = state_->why;
  const internal::chase_result chased =
      internal::run_chase(s.m, wanted == proofs::included);
  join_evidence out;
  out.lossless = chased.lossless;
  if (chased.lossless) {
    out.complete_row = chased.complete_row;
    for (const internal::chase_step& step : chased.proof)
      out.steps.push_back(
          {step.dependency, step.first, step.second, s.indices(step.follows)});
    return out;
  }
  for (const auto& row : chased.tableau) {
    tableau_row cells;
    cells.reserve(row.size());
    for (const auto& [a, symbol] : row)
      cells.emplace_back(s.index_of[a], symbol);
    std::sort(cells.begin(), cells.end());
    out.tableau.push_back(std::move(cells));
  }
  auto [key, minimal] = key_of_union(s.m);
  out.repair = s.indices(key);
  out.repair_minimal = minimal;
  return out;
}

component_design design_checker::component(std::size_t c) {
  const explainer::state& s = state_->why;
  assert(c < s.m.components.size());
  internal::work_budget budget{std::min(kComponentBudget, state_->total.left)};
  const std::uint64_t given = budget.left;
  const internal::component_forms found =
      state_->finder.find(static_cast<internal::component_id>(c), budget);
  state_->total.left -= given - budget.left;
  component_design out;
  if (found.keys) {
    out.keys.emplace();
    for (const auto& key : *found.keys) out.keys->push_back(s.indices(key));
    std::sort(out.keys->begin(), out.keys->end(),
              [](const attribute_indices& a, const attribute_indices& b) {
                return a.size() != b.size() ? a.size() < b.size() : a < b;
              });
  }
  if (found.form) {
    switch (*found.form) {
      case internal::form_found::bcnf:
        out.form = normal_form::bcnf;
        break;
      case internal::form_found::third:
        out.form = normal_form::third;
        break;
      case internal::form_found::none:
        out.form = normal_form::none;
        break;
    }
    out.violation_lhs = s.indices(found.violation_lhs);
    if (*out.form != normal_form::bcnf)
      out.violation_rhs = s.index_of[found.violation_rhs];
  }
  return out;
}

}  // namespace pc
