#include "preservation/design.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "core/internal/analysis.h"
#include "core/internal/closure/closure_hooks.h"
#include "core/internal/closure/closure_index.h"
#include "core/internal/closure/keys.h"
#include "core/internal/forms/normal_forms.h"
#include "core/internal/graph/reachability.h"
#include "core/internal/join/chase.h"
#include "core/internal/join/repair.h"

namespace pc {
namespace {

using internal::attribute_id;
using internal::closure_run;
using internal::dependency_id;
using internal::interned_model;

// The dependencies a closure of seed under F fires, in order, until every
// name of target is derived.
std::vector<dependency_id> fired_towards(
    const internal::model_index& f, const std::vector<attribute_id>& seed,
    const std::vector<attribute_id>& target) {
  const interned_model& m = f.model();
  std::vector<bool> wanted(m.attribute_count, false);
  std::vector<dependency_id> fired;
  internal::until_all_of_hooks hooks;
  hooks.wanted = &wanted;
  hooks.fired = &fired;
  for (attribute_id a : target)
    if (!wanted[a]) {
      wanted[a] = true;
      ++hooks.left;
    }
  internal::closure_workspace ws(m.attribute_count, m.dependency_count());
  closure_run run(m, f.closures(), ws, hooks);
  run.add(seed);
  return fired;
}

// Below 3NF: whether a name outside every key depends on a proper part of
// a key. A part that determines it lies in a key less one name, so each key
// less each of its names, in order, is closed (with the forms search's
// shared closures) until it holds such a name of the component. Sets out's form
// to first with that evidence, or leaves it second; resets it when the budget
// runs out first.
void find_partial_dependency(
    internal::analysis& s, std::size_t c,
    const std::vector<
        std::pair<attribute_indices, const std::vector<attribute_id>*>>& keys,
    internal::work_budget& budget, component_design& out) {
  const internal::id_range names = s.m.components[c];
  if (!s.non_prime) s.non_prime.emplace(s.m.attribute_count);
  internal::epoch_set& non_prime = *s.non_prime;
  non_prime.clear();
  for (attribute_id a : names) non_prime.insert(a);
  for (const auto& key : keys)
    for (attribute_id a : *key.second) non_prime.erase(a);
  // Bit i of a closure's mask is the component's i-th name.
  std::uint64_t outside_keys = 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (non_prime.contains(names.begin()[i]))
      outside_keys |= std::uint64_t{1} << i;
  auto bit_of = [&](attribute_id a) {
    const auto at = std::find(names.begin(), names.end(), a);
    return std::uint64_t{1} << (at - names.begin());
  };
  const auto id = static_cast<internal::component_id>(c);
  for (const auto& [indices, ids] : keys) {
    if (ids->empty()) continue;  // a key of one name has one part: {}
    // The key's names by index, so that the part shown is the first.
    std::vector<attribute_id> by_index;
    for (std::uint32_t i : indices)
      for (attribute_id a : *ids)
        if (s.index_of[a] == i) by_index.push_back(a);
    for (std::size_t left_out = 0; left_out < by_index.size(); ++left_out) {
      std::vector<attribute_id> part;
      for (std::size_t k = 0; k < by_index.size(); ++k)
        if (k != left_out) part.push_back(by_index[k]);
      const std::optional<std::uint64_t> held =
          s.finder->closure_within(id, internal::whole(part), budget);
      if (!held) {
        out.form.reset();
        return;
      }
      if ((*held & outside_keys) == 0) continue;
      // Each name outside every key that the part determines, in the
      // component's order, with the part shrunk for it as far as the budget
      // allows (each name in turn goes while the rest still determines the
      // name); the smallest part is shown, of equal ones that with the name
      // that sorts first.
      std::optional<attribute_id> best;
      std::vector<attribute_id> best_part;
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (!(*held & outside_keys & (std::uint64_t{1} << i))) continue;
        const attribute_id a = names.begin()[i];
        std::vector<attribute_id> shrunk = part;
        for (std::size_t k = 0; k < shrunk.size() && budget.left > 0;) {
          std::vector<attribute_id> rest = shrunk;
          rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
          const std::optional<std::uint64_t> still =
              s.finder->closure_within(id, internal::whole(rest), budget);
          if (still && (*still & bit_of(a)))
            shrunk = std::move(rest);
          else
            ++k;
        }
        if (!best || shrunk.size() < best_part.size() ||
            (shrunk.size() == best_part.size() &&
             s.index_of[a] < s.index_of[*best])) {
          best = a;
          best_part = std::move(shrunk);
        }
      }
      const attribute_id a = *best;
      part = std::move(best_part);
      out.form = normal_form::first;
      out.violation_lhs = s.indices(part);
      out.violation_rhs = s.index_of[a];
      out.partial_key = indices;
      return;
    }
  }
}

// The names of R that no chase step gives a row, and which names a
// dependency that can apply has on its right side.
struct underivable_names {
  // Names on the right side of a dependency whose left side lies in
  // closure(R, F): every key of R holds the others.
  std::vector<bool> on_rhs;
  std::vector<bool> underivable;    // by id
  std::vector<attribute_id> fixed;  // the underivable names of R
  std::size_t on_no_rhs = 0;        // of them, those on no right side
};

underivable_names find_underivable(const internal::analysis& s) {
  // Two rows agree only on names of closure(R, F), so a dependency whose
  // left side leaves it never fires: names only such dependencies derive
  // are as underivable as those on no right side.
  const internal::interned_model& m = s.m;
  underivable_names out;
  internal::growing_closure all(s.f);
  for (attribute_id a : s.r) all.add(a);
  std::vector<bool>& on_rhs = out.on_rhs;
  on_rhs.assign(m.attribute_count, false);
  out.underivable.assign(m.attribute_count, false);
  for (internal::dependency_id d = 0; d < m.dependency_count(); ++d) {
    const internal::id_range x = m.lhs(d);
    if (std::all_of(x.begin(), x.end(),
                    [&](attribute_id a) { return all.has(a); }))
      for (attribute_id a : m.rhs(d)) on_rhs[a] = true;
  }
  // The column of a name on no right side never changes, so two rows
  // agree on it only where both components hold it: a dependency with such
  // a name on its left that one component alone holds never applies, and
  // names only such dependencies derive are underivable too (Z -> K, with
  // Z in one component, gives K to no row). on_rhs stays as it is: it
  // tells which names every key of R holds.
  std::vector<std::uint8_t> holders(m.attribute_count, 0);
  for (internal::component_id c = 0; c < m.components.size(); ++c)
    for (attribute_id a : m.components[c])
      if (holders[a] < 2) ++holders[a];
  std::vector<bool> applies_to(m.attribute_count, false);
  for (internal::dependency_id d = 0; d < m.dependency_count(); ++d) {
    const internal::id_range x = m.lhs(d);
    if (std::all_of(x.begin(), x.end(), [&](attribute_id a) {
          return all.has(a) && (on_rhs[a] || holders[a] > 1);
        }))
      for (attribute_id a : m.rhs(d)) applies_to[a] = true;
  }
  for (attribute_id a : s.r)
    if (!applies_to[a]) {
      out.fixed.push_back(a);
      out.underivable[a] = true;
      out.on_no_rhs += on_rhs[a] ? 0 : 1;
    }
  return out;
}

// The chase steps that complete row c: each step of Z grown from c's
// names is a chase of two rows, the complete row and the component's,
// which agree on the step's seed, so on its closure under F, where the
// component's row holds the common symbol on what it gains.
std::vector<chase_step> chase_of_growth(
    const internal::analysis& s, internal::component_id c,
    std::vector<internal::reach_step> steps) {
  const internal::interned_model& m = s.m;
  std::vector<chase_step> out;
  for (internal::reach_step& step :
       internal::needed_steps(std::move(steps), m.components[c],
                              internal::whole(s.r), m.attribute_count)) {
    std::vector<bool> needed(m.attribute_count, false),
        in_seed(m.attribute_count, false);
    for (attribute_id a : step.from) in_seed[a] = true;
    for (attribute_id a : step.gained) needed[a] = true;
    const std::vector<internal::dependency_id> fired =
        fired_towards(s.f, step.from, step.gained);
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
    out.insert(out.end(), chased.rbegin(), chased.rend());
  }
  return out;
}

// The chase's final tableau by indices, each row ascending.
std::vector<tableau_row> tableau_of(
    const internal::analysis& s,
    const std::vector<std::vector<std::pair<attribute_id, std::uint32_t>>>&
        chased) {
  std::vector<tableau_row> out;
  for (const auto& row : chased) {
    tableau_row cells;
    cells.reserve(row.size());
    for (const auto& [a, symbol] : row)
      cells.emplace_back(s.index_of[a], symbol);
    std::sort(cells.begin(), cells.end());
    out.push_back(std::move(cells));
  }
  return out;
}

}  // namespace

design_check::design_check(analysis& of) : s_(&of.state()) {}

join_evidence design_check::join(proofs wanted, tableau drawn) {
  internal::analysis& s = *s_;
  const internal::interned_model& m = s.m;
  const internal::closure_index& index = s.f.closures();
  const internal::derivation_ranks& ranks = s.f.ranks();
  const std::vector<attribute_id>& r = s.r;
  const underivable_names found = find_underivable(s);
  const std::vector<bool>& on_rhs = found.on_rhs;
  const std::vector<bool>& underivable = found.underivable;
  const std::vector<attribute_id>& fixed = found.fixed;
  const std::size_t on_no_rhs = found.on_no_rhs;

  join_evidence out;
  // Whether a component's row might complete in a tableau with more rows:
  // one holds every underivable name and has a closure under F that holds
  // R.
  bool undecided = false;
  // Whether some row was ruled out only by a name that one component alone
  // holds: a repair adds a row, which may hold it too, so for the repair
  // that row may still complete.
  bool lone_rows = false;
  auto lossy = [&]() -> join_evidence& {
    out.lossless = false;
    if (m.components.size() == 0) return out;  // nothing to join
    const auto [key, minimal] =
        internal::key_of_union(s.f, r, on_rhs, s.limits.key_budget);
    internal::work_budget budget{std::max<std::uint64_t>(
        s.limits.repair_floor,
        s.limits.repair_per_unit *
            (m.pool.size() + m.components.items.size() + m.attribute_count))};
    const std::uint64_t repair_given = budget.left;
    const internal::repair_found found = internal::find_repair(
        {m, index, r, key, minimal, s.engine ? &*s.engine : nullptr,
         undecided || lone_rows},
        budget);
    s.design_work += repair_given - budget.left;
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
    if (held == fixed.size()) {
      candidates.push_back(c);
      continue;
    }
    std::size_t held_on_no_rhs = 0;
    for (attribute_id a : m.components[c])
      held_on_no_rhs += underivable[a] && !on_rhs[a] ? 1 : 0;
    if (held_on_no_rhs == on_no_rhs) lone_rows = true;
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
    if (grown++ == s.limits.max_grown_components) {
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
    out.steps = chase_of_growth(s, c, std::move(steps));
    return out;
  }

  if (!undecided && m.components.size() > 0 && drawn == tableau::when_needed)
    return lossy();
  if (undecided) {
    out.underivable.clear();
    out.unreachable.clear();
  }
  internal::work_budget chase_budget{s.limits.chase_budget(
      m.pool.size() + m.components.items.size() + m.attribute_count)};
  const std::uint64_t given = chase_budget.left;
  const internal::chase_result chased =
      internal::run_chase(m, index, m.components, with_proof, &chase_budget);
  s.design_work += given - chase_budget.left;
  if (!chased.finished) {
    // Known lossy, the tableau is not drawn; else the join is not decided.
    if (!undecided) return lossy();
    out.decided = false;
    out.budget = given;
    return out;
  }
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
  out.tableau = tableau_of(s, chased.tableau);
  return lossy();
}

chase_trace design_check::chase(std::size_t max_steps) {
  const internal::analysis& s = *s_;
  const internal::interned_model& m = s.m;
  internal::work_budget budget{s.limits.chase_budget(
      m.pool.size() + m.components.items.size() + m.attribute_count)};
  chase_trace out;
  out.budget = budget.left;
  internal::chase_trace_log log;
  log.cap = max_steps;
  const internal::chase_result chased = internal::run_chase(
      m, s.f.closures(), m.components, false, &budget, &log);
  if (!chased.finished) {
    out.decided = false;
    return out;
  }
  out.lossless = chased.lossless;
  out.complete_row = chased.complete_row;
  out.step_count = log.count;
  for (const internal::chase_application& a : log.applications) {
    chase_application step{a.dependency, a.first, a.second, {}};
    for (const auto& [name, symbol] : a.equated)
      step.equated.emplace_back(s.index_of[name], symbol);
    std::sort(step.equated.begin(), step.equated.end());
    out.steps.push_back(std::move(step));
  }
  return out;
}

component_design design_check::component(std::size_t c) {
  internal::analysis& s = *s_;
  assert(c < s.m.components.size());
  auto weight = [&](internal::id_range r) -> std::uint64_t {
    return r.size() > kMaxDecidedNames ? 0
                                       : s.limits.component_weight(r.size());
  };
  if (!s.component_weights) {
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < s.m.components.size(); ++k)
      total += weight(s.m.components[k]);
    s.component_weights = total;
  }
  const std::uint64_t share = s.limits.component_budget(
      weight(s.m.components[c]), *s.component_weights);
  if (!s.open_component.empty() && s.open_component[c]) {
    // More implied dependencies may hold inside it than the analysis has:
    // neither its keys nor its form are claimed.
    component_design open;
    open.too_large = s.m.components[c].size() > kMaxDecidedNames;
    open.budget = s.limits.multivalued_budget;
    open.spent = open.budget;
    return open;
  }
  internal::work_budget budget{share};
  if (!s.finder) s.finder.emplace(s.f, s.limits);
  const internal::component_forms found =
      s.finder->find(static_cast<internal::component_id>(c), budget);
  component_design out;
  out.too_large = s.m.components[c].size() > kMaxDecidedNames;
  out.budget = share;
  out.spent = share - budget.left;
  // The keys as indices, each with its ids, smallest first.
  std::vector<std::pair<attribute_indices, const std::vector<attribute_id>*>>
      keys;
  if (found.keys) {
    for (const auto& key : *found.keys) keys.emplace_back(s.indices(key), &key);
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
      return a.first.size() != b.first.size() ? a.first.size() < b.first.size()
                                              : a.first < b.first;
    });
    out.keys.emplace();
    for (const auto& key : keys) out.keys->push_back(key.first);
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
        out.form = normal_form::second;
        break;
    }
    out.violation_lhs = s.indices(found.violation_lhs);
    out.violation_closure = s.indices(found.violation_closure);
    if (*out.form != normal_form::bcnf)
      out.violation_rhs = s.index_of[found.violation_rhs];
  }
  if (out.form == normal_form::second) {
    if (!found.keys)
      out.form.reset();
    else
      find_partial_dependency(s, c, keys, budget, out);
  }
  s.design_work += share - budget.left;
  return out;
}

}  // namespace pc
