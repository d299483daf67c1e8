#include "preservation/design.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "core/internal/chase.h"
#include "core/internal/closure_index.h"
#include "core/internal/explainer_state.h"
#include "core/internal/normal_forms.h"
#include "core/internal/reachability.h"
#include "core/internal/repair.h"

namespace pc {
namespace {

using internal::attribute_id;

// Work units (dependencies and names a closure looks at). A component's
// keys and normal form get kTotalBudget shared out equally among the
// components, at most kComponentBudget and at least kComponentFloor, which
// a component of a few names fits whatever the others cost; shrinking the
// key of R and finding the repair of a lossy join have budgets of their
// own. A unit costs a few to about 15 nanoseconds, by the shape.
constexpr std::uint64_t kComponentBudget = std::uint64_t{1} << 28;
constexpr std::uint64_t kTotalBudget = std::uint64_t{1} << 28;
constexpr std::uint64_t kComponentFloor = std::uint64_t{1} << 14;
constexpr std::uint64_t kKeyBudget = std::uint64_t{1} << 27;
// The repair's budget grows with the input, as each of its chases costs
// about the input's size: a few dozen chases at any size.
constexpr std::uint64_t kRepairFloor = std::uint64_t{1} << 22;
constexpr std::uint64_t kRepairPerUnit = 32;
// How many components whose closure under F holds R join() tries to grow
// to R under G before it chases the tableau instead.
constexpr std::size_t kMaxGrownComponents = 16;

}  // namespace

struct design_checker::state {
  explainer::state& why;
  internal::derivation_ranks ranks;  // of F, for the join and the forms
  internal::normal_form_finder finder;
  std::optional<internal::closure_index> index;  // F, for the join
  explicit state(explainer::state& s)
      : why(s), ranks(internal::rank_derivations(s.m)), finder(s.m, ranks) {}
};

design_checker::design_checker(explainer& why)
    : state_(std::make_unique<state>(*why.state_)) {}

design_checker::~design_checker() = default;

namespace {

// closure(S, F) grown one seed name at a time, each dependency firing once
// its left side is derived: linear in F over all the names added.
class growing_closure {
 public:
  growing_closure(const internal::interned_model& m,
                  const internal::closure_index& index)
      : m_(m),
        index_(index),
        derived_(m.attribute_count, false),
        missing_(m.dependency_count()) {
    for (internal::dependency_id d = 0; d < m.dependency_count(); ++d)
      missing_[d] = static_cast<std::uint32_t>(m.lhs(d).size());
    for (internal::dependency_id d : index.unconditional) fire(d);
    run();
  }
  void add(attribute_id a) {
    derive(a);
    run();
  }
  bool has(attribute_id a) const { return derived_[a]; }

 private:
  void derive(attribute_id a) {
    if (derived_[a]) return;
    derived_[a] = true;
    pending_.push_back(a);
  }
  void fire(internal::dependency_id d) {
    for (attribute_id a : m_.rhs(d)) derive(a);
  }
  void run() {
    while (!pending_.empty()) {
      const attribute_id a = pending_.back();
      pending_.pop_back();
      for (internal::dependency_id d : index_.by_attribute[a])
        if (--missing_[d] == 0) fire(d);
    }
  }

  const internal::interned_model& m_;
  const internal::closure_index& index_;
  std::vector<bool> derived_;
  std::vector<std::uint32_t> missing_;
  std::vector<attribute_id> pending_;
};

// R, the names of the components, ascending by id.
std::vector<attribute_id> union_of(const internal::interned_model& m) {
  std::vector<bool> in_r(m.attribute_count, false);
  std::vector<attribute_id> r;
  for (std::size_t c = 0; c < m.components.size(); ++c)
    for (attribute_id a : m.components[c])
      if (!in_r[a]) {
        in_r[a] = true;
        r.push_back(a);
      }
  std::sort(r.begin(), r.end());
  return r;
}

// A key of R: the names no dependency derives, then each name of R that
// is not yet derived, in order; then each of those added names is left
// out again when the rest still derives R, while the budget lasts. The
// names no dependency derives are in every key, and a name needed beside
// more names is needed beside fewer, so the result is minimal. Returns
// the key and whether it is minimal.
std::pair<std::vector<attribute_id>, bool> key_of_union(
    const internal::interned_model& m, const internal::closure_index& index,
    const std::vector<attribute_id>& r, const std::vector<bool>& on_rhs) {
  growing_closure closure(m, index);
  std::vector<attribute_id> key, added;
  for (attribute_id a : r)
    if (!on_rhs[a]) {
      key.push_back(a);
      closure.add(a);
    }
  for (attribute_id a : r)
    if (!closure.has(a)) {
      key.push_back(a);
      added.push_back(a);
      closure.add(a);
    }
  internal::closure_workspace ws(m.attribute_count, m.dependency_count());
  internal::epoch_set target(m.attribute_count);
  const std::uint64_t per_test = m.pool.size() + 2 * r.size() + 1;
  std::uint64_t tests_left = kKeyBudget / per_test;
  bool minimal = true;
  for (auto a = added.rbegin(); a != added.rend(); ++a) {
    if (tests_left-- == 0) {
      minimal = false;
      break;
    }
    std::vector<attribute_id> rest;
    for (attribute_id b : key)
      if (b != *a) rest.push_back(b);
    target.clear();
    for (attribute_id b : r) target.insert(b);
    if (internal::run_closure(m, index, internal::whole(rest), ws, &target))
      key = std::move(rest);
  }
  std::sort(key.begin(), key.end());
  return {key, minimal};
}

// The dependencies a closure of seed under F fires, in order, until every
// name of target is derived.
std::vector<internal::dependency_id> fired_towards(
    const internal::interned_model& m, const internal::closure_index& index,
    const std::vector<attribute_id>& seed,
    const std::vector<attribute_id>& target) {
  std::vector<bool> derived(m.attribute_count, false),
      wanted(m.attribute_count);
  std::size_t left = 0;
  for (attribute_id a : target)
    if (!wanted[a]) {
      wanted[a] = true;
      ++left;
    }
  std::vector<attribute_id> members;
  std::vector<std::uint32_t> missing(m.dependency_count());
  for (internal::dependency_id d = 0; d < m.dependency_count(); ++d)
    missing[d] = static_cast<std::uint32_t>(m.lhs(d).size());
  std::vector<internal::dependency_id> fired;
  auto derive = [&](attribute_id a) {
    if (derived[a]) return;
    derived[a] = true;
    members.push_back(a);
    if (wanted[a]) --left;
  };
  auto fire = [&](internal::dependency_id d) {
    fired.push_back(d);
    for (attribute_id a : m.rhs(d)) derive(a);
  };
  for (attribute_id a : seed) derive(a);
  for (internal::dependency_id d : index.unconditional)
    if (left > 0) fire(d);
  for (std::size_t next = 0; next < members.size() && left > 0; ++next)
    for (internal::dependency_id d : index.by_attribute[members[next]])
      if (--missing[d] == 0 && left > 0) fire(d);
  return fired;
}

}  // namespace

join_evidence design_checker::join(proofs wanted, tableau drawn) {
  explainer::state& s = state_->why;
  const internal::interned_model& m = s.m;
  if (!state_->index) {
    state_->index.emplace(m.attribute_count);
    for (internal::dependency_id d = 0; d < m.dependency_count(); ++d)
      state_->index->add(m, d);
  }
  const internal::closure_index& index = *state_->index;
  const internal::derivation_ranks& ranks = state_->ranks;
  const std::vector<attribute_id> r = union_of(m);
  // Two rows agree only on names of closure(R, F), so a dependency whose
  // left side leaves it never fires: names only such dependencies derive
  // are as underivable as those on no right side.
  growing_closure all(m, index);
  for (attribute_id a : r) all.add(a);
  std::vector<bool> on_rhs(m.attribute_count, false),
      underivable(m.attribute_count, false);
  for (internal::dependency_id d = 0; d < m.dependency_count(); ++d) {
    const internal::id_range x = m.lhs(d);
    if (std::all_of(x.begin(), x.end(),
                    [&](attribute_id a) { return all.has(a); }))
      for (attribute_id a : m.rhs(d)) on_rhs[a] = true;
  }
  std::vector<attribute_id> fixed;  // names of R no dependency derives
  for (attribute_id a : r)
    if (!on_rhs[a]) {
      fixed.push_back(a);
      underivable[a] = true;
    }

  join_evidence out;
  // Whether a component's row might complete in a tableau with more rows:
  // one holds every underivable name and has a closure under F that holds
  // R.
  bool undecided = false;
  auto lossy = [&]() -> join_evidence& {
    out.lossless = false;
    if (m.components.size() == 0) return out;  // nothing to join
    const auto [key, minimal] = key_of_union(m, index, r, on_rhs);
    internal::work_budget budget{std::max<std::uint64_t>(
        kRepairFloor,
        kRepairPerUnit *
            (m.pool.size() + m.components.items.size() + m.attribute_count))};
    const internal::repair_found found = internal::find_repair(
        {m, index, r, key, minimal, s.engine ? &*s.engine : nullptr, undecided},
        budget);
    out.repair = s.indices(found.names);
    out.repair_minimal = found.minimal;
    out.repair_is_key = found.key;
    return out;
  };
  // Only a component holding every underivable name can complete its row.
  std::vector<internal::component_id> candidates;
  for (internal::component_id c = 0; c < m.components.size(); ++c) {
    std::size_t held = 0;
    for (attribute_id a : m.components[c]) held += underivable[a] ? 1 : 0;
    if (held == fixed.size()) candidates.push_back(c);
  }
  if (m.components.size() > 0) out.underivable = s.indices(fixed);
  if (candidates.empty() && m.components.size() > 0 &&
      drawn == tableau::when_needed)
    return lossy();

  // A row holds the common symbol only on names of its component's closure
  // under F, so a component whose closure misses a name of R never
  // completes; one whose Z (its closure under G) reaches R does.
  const bool with_proof = wanted == proofs::included;
  std::vector<internal::reach_step> steps;
  internal::closure_workspace ws(m.attribute_count, m.dependency_count());
  internal::epoch_set target(m.attribute_count);
  std::size_t grown = 0;
  for (const internal::component_id c : candidates) {
    const internal::id_range seed = m.components[c];
    // A closure derives no name ranked above its seed's names (and what
    // fires from nothing): such a name of R is missed without a closure.
    const std::uint32_t highest = ranks.highest(seed);
    const auto above = std::find_if(r.begin(), r.end(), [&](attribute_id a) {
      return ranks.rank[a] > highest;
    });
    if (above != r.end()) {
      out.unreachable.emplace_back(c, s.index_of[*above]);
      continue;
    }
    target.clear();
    for (attribute_id a : r) target.insert(a);
    if (!internal::run_closure(m, index, seed, ws, &target)) {
      for (attribute_id a : r)
        if (!ws.contains(a)) {
          out.unreachable.emplace_back(c, s.index_of[a]);
          break;
        }
      continue;
    }
    if (grown++ == kMaxGrownComponents) {
      undecided = true;
      break;
    }
    bool complete = seed.size() == r.size();
    steps.clear();
    if (!complete && s.engine)
      complete = s.engine->grow_from(seed, internal::whole(r),
                                     with_proof ? &steps : nullptr);
    if (!complete) {
      undecided = true;
      continue;
    }
    out.lossless = true;
    out.complete_row = c;
    out.underivable.clear();
    out.unreachable.clear();
    if (!with_proof) return out;
    // Each step of Z is a chase of two rows: the complete row and the
    // component's agree on the step's seed, so on its closure under F,
    // where the component's row holds the common symbol on what it gains.
    for (internal::reach_step& step : internal::needed_steps(
             std::move(steps), seed, internal::whole(r), m.attribute_count)) {
      std::vector<bool> needed(m.attribute_count, false),
          in_seed(m.attribute_count, false);
      for (attribute_id a : step.from) in_seed[a] = true;
      for (attribute_id a : step.gained) needed[a] = true;
      const std::vector<internal::dependency_id> fired =
          fired_towards(m, index, step.from, step.gained);
      std::vector<chase_step> chased;
      for (auto d = fired.rbegin(); d != fired.rend(); ++d) {
        std::vector<attribute_id> follows;
        for (attribute_id a : m.rhs(*d))
          if (needed[a]) {
            follows.push_back(a);
            needed[a] = false;
          }
        if (follows.empty()) continue;
        for (attribute_id a : m.lhs(*d))
          if (!in_seed[a]) needed[a] = true;
        chased.push_back({*d, std::min<std::size_t>(c, step.component),
                          std::max<std::size_t>(c, step.component),
                          s.indices(follows)});
      }
      out.steps.insert(out.steps.end(), chased.rbegin(), chased.rend());
    }
    return out;
  }

  if (!undecided && m.components.size() > 0 && drawn == tableau::when_needed)
    return lossy();
  if (undecided) {
    out.underivable.clear();
    out.unreachable.clear();
  }
  const internal::chase_result chased =
      internal::run_chase(m, index, m.components, with_proof);
  out.lossless = chased.lossless;
  if (chased.lossless) {
    out.underivable.clear();
    out.unreachable.clear();
    out.complete_row = chased.complete_row;
    for (const internal::chase_step& step : chased.proof)
      out.steps.push_back({step.dependency, std::min(step.first, step.second),
                           std::max(step.first, step.second),
                           s.indices(step.follows)});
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
  return lossy();
}

component_design design_checker::component(std::size_t c) {
  const explainer::state& s = state_->why;
  assert(c < s.m.components.size());
  const std::uint64_t share = std::clamp<std::uint64_t>(
      kTotalBudget / s.m.components.size(), kComponentFloor, kComponentBudget);
  internal::work_budget budget{share};
  const internal::component_forms found =
      state_->finder.find(static_cast<internal::component_id>(c), budget);
  component_design out;
  out.too_large = s.m.components[c].size() > kMaxDecidedNames;
  out.budget = share;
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
