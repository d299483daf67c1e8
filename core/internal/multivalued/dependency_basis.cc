/*
 * Partitions the names outside a set X into the blocks of its dependency basis, by splitting
 * blocks until no rule splits one further, the watched names are alone, or the budget runs out.
 * Multivalued and functional dependencies first become one list of rules, which a workspace can
 * then apply to many sets X in turn. A run places X, then takes rules off a queue; each split
 * queues the rules it may have enabled. The names not split off yet, the rest, are counted but not
 * listed, and stamps compared with epoch_ spare each run from clearing the arrays.
 */
#include "core/internal/multivalued/dependency_basis.h"

#include <algorithm>
#include <iterator>

namespace pc::internal {

// Left-side names are taken out of each right side, and a rule left with nothing is dropped, since
// it could split no block. Both sides must be ascending, as set_difference needs; the right sides
// then stay ascending for the binary search in run.
basis_rules make_basis_rules(std::size_t names,
                             const std::vector<indexed_dependency>& f,
                             const std::vector<indexed_dependency>& m) {
  basis_rules r;
  r.names = names;
  r.functional_target.assign(names, false);
  const auto outside = [](const attribute_indices& rhs,
                          const attribute_indices& lhs) {
    attribute_indices out;
    std::set_difference(rhs.begin(), rhs.end(), lhs.begin(), lhs.end(),
                        std::back_inserter(out));
    return out;
  };
  for (std::size_t i = 0; i < m.size(); ++i) {
    attribute_indices rhs = outside(m[i].rhs, m[i].lhs);
    if (!rhs.empty())
      r.rules.push_back({m[i].lhs, std::move(rhs), {true, i}, 0});
  }
  // One rule per name given: {0} -> {0, 1, 2} yields a rule for 1 and a rule for 2, and marks both
  // as functional targets.
  for (std::size_t i = 0; i < f.size(); ++i)
    for (std::uint32_t a : outside(f[i].rhs, f[i].lhs)) {
      r.functional_target[a] = true;
      r.rules.push_back({f[i].lhs, {a}, {false, i}, a});
    }
  return r;
}

basis_workspace::basis_workspace(const basis_rules& r)
    : r_(r),
      by_lhs_(r.names),
      by_rhs_(r.names),
      stamp_(r.names, 0),
      block_(r.names, kRest),
      rule_stamp_(r.rules.size(), 0),
      queued_(r.rules.size(), 0),
      count_(r.rules.size(), 0),
      watched_(r.names, 0) {
  for (std::uint32_t i = 0; i < r.rules.size(); ++i) {
    // With no left-side name to leave the rest, leave_rest never queues such a rule, so run has
    // to.
    if (r.rules[i].lhs.empty()) free_rules_.push_back(i);
    for (std::uint32_t a : r.rules[i].lhs) by_lhs_[a].push_back(i);
    for (std::uint32_t a : r.rules[i].rhs) by_rhs_[a].push_back(i);
  }
}

void basis_workspace::place(std::uint32_t a, std::uint32_t block) {
  stamp_[a] = epoch_;
  block_[a] = block;
}

// How many left-side names are still in the rest. The first use in a run resets it to the whole
// left side, so start need not visit every rule.
std::uint32_t& basis_workspace::count_of(std::uint32_t rule) {
  if (rule_stamp_[rule] != epoch_) {
    rule_stamp_[rule] = epoch_;
    count_[rule] = static_cast<std::uint32_t>(r_.rules[rule].lhs.size());
  }
  return count_[rule];
}

void basis_workspace::enqueue(std::uint32_t rule) {
  if (queued_[rule] == epoch_) return;
  queued_[rule] = epoch_;
  queue_.push_back(rule);
}

// Call exactly once for each name that leaves the rest, or the counts go wrong. At zero the whole
// left side is outside the rest, so the rule may now split it.
void basis_workspace::leave_rest(std::uint32_t a) {
  for (std::uint32_t rule : by_lhs_[a])
    if (--count_of(rule) == 0) enqueue(rule);
}

void basis_workspace::enqueue_meeting(std::uint32_t a) {
  for (std::uint32_t rule : by_rhs_[a]) enqueue(rule);
}

// A name outside X is determined when it is alone in its block and some functional dependency
// gives it nontrivially. With names 0 to 2, X = {0} and the one rule 0 -> 1, the blocks are {1}
// and {2}: 1 is determined, 2 is alone but no functional target.
bool basis_workspace::determined(std::uint32_t a) const {
  const std::uint32_t b = block_of(a);
  if (b == kInX) return true;
  const std::size_t size = b == kRest ? rest_size_ : members_[b].size();
  return size == 1 && r_.functional_target[a];
}

attribute_indices basis_workspace::rest() const {
  attribute_indices out;
  for (std::uint32_t a = 0; a < r_.names; ++a)
    if (block_of(a) == kRest) out.push_back(a);
  return out;
}

std::vector<attribute_indices> basis_workspace::blocks() const {
  std::vector<attribute_indices> out;
  if (rest_size_ > 0) out.push_back(rest());
  for (std::size_t b = 1; b < members_.size(); ++b)
    if (!members_[b].empty()) {
      out.push_back(members_[b]);
      std::sort(out.back().begin(), out.back().end());
    }
  // Blocks are disjoint and each is ascending by now, so their first names differ and the order
  // does not depend on the order of the splits.
  std::sort(out.begin(), out.end(),
            [](const attribute_indices& p, const attribute_indices& q) {
              return p.front() < q.front();
            });
  return out;
}

// Names in X count as settled. A block of one name cannot be split again, so once this holds,
// further rules change nothing for the watched names. Needs watch_ to be set.
bool basis_workspace::watched_alone() const {
  for (std::uint32_t a : *watch_) {
    const std::uint32_t b = block_of(a);
    if (b == kInX) continue;
    if ((b == kRest ? rest_size_ : members_[b].size()) > 1) return false;
  }
  return true;
}

bool basis_workspace::start(const attribute_indices& x,
                            const attribute_indices* watch,
                            work_budget& budget) {
  ++epoch_;
  watch_ = watch;
  // Index 0 holds no block; those split off are numbered from 1.
  members_.assign(1, {});
  queue_.clear();
  // Counts on x having no duplicates and only names below r_.names.
  rest_size_ = r_.names - x.size();
  if (!budget.spend(x.size() + (watch ? watch->size() : 0) +
                    free_rules_.size() + 1))
    return false;
  for (std::uint32_t a : x) place(a, kInX);
  if (watch)
    for (std::uint32_t a : *watch) watched_[a] = epoch_;
  return true;
}

bool basis_workspace::refine(const attribute_indices& x, work_budget& budget,
                             std::vector<basis_step>* steps,
                             std::size_t kept_steps, std::size_t* step_count) {
  return start(x, nullptr, budget) &&
         run(x, budget, steps, kept_steps, step_count);
}

bool basis_workspace::refine_until_alone(const attribute_indices& x,
                                         const attribute_indices& watch,
                                         work_budget& budget) {
  return start(x, &watch, budget) && run(x, budget, nullptr, 0, nullptr);
}

bool basis_workspace::run(const attribute_indices& x, work_budget& budget,
                          std::vector<basis_step>* steps,
                          std::size_t kept_steps, std::size_t* step_count) {
  // Whether this split is recorded; every one is counted.
  const auto recorded = [&] {
    // Adds to what the caller's counter holds, so this must be called once per split, and the
    // counter is not reset here.
    if (step_count) ++*step_count;
    return steps && steps->size() < kept_steps;
  };
  // Whether a split that moved these names (or left the rest of one)
  // leaves every watched name alone.
  const auto touches = [&](const attribute_indices& names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::uint32_t a) { return watched_[a] == epoch_; });
  };
  const auto settled = [&](const attribute_indices& inside,
                           const attribute_indices& outside) {
    // A cheap filter before the scan of all watched names. The names remaining in the rest are not
    // passed in, so a watched name left alone there is caught by rest_size_ == 1.
    return watch_ && (touches(inside) || touches(outside) || rest_size_ == 1) &&
           watched_alone();
  };
  if (watch_ && watched_alone()) return true;
  for (std::uint32_t rule : free_rules_) enqueue(rule);
  for (std::uint32_t a : x) leave_rest(a);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> met;  // block, count
  // The queue grows while it is walked. It ends because each split adds a block, and there are at
  // most as many blocks as names.
  for (std::size_t next = 0; next < queue_.size(); ++next) {
    const std::uint32_t id = queue_[next];
    queued_[id] = 0;  // a later split may bring it back
    const basis_rule& rule = r_.rules[id];
    if (!budget.spend(rule.lhs.size() + rule.rhs.size() + 1)) return false;
    // The rest, once no name of the left side is in it.
    if (count_of(id) == 0) {
      attribute_indices inside;
      for (std::uint32_t a : rule.rhs)
        if (block_of(a) == kRest) inside.push_back(a);
      // Only a proper, nonempty part is split off. With a rest of {1, 2, 3, 4} and a right side
      // {1, 2}, block {1, 2} is made and rest_size_ falls from 4 to 2.
      if (!inside.empty() && inside.size() < rest_size_) {
        if (recorded()) {
          attribute_indices before = rest(), outside;
          std::set_difference(before.begin(), before.end(), inside.begin(),
                              inside.end(), std::back_inserter(outside));
          steps->push_back(
              {rule.by, rule.name, std::move(before), inside, outside});
          if (!budget.spend(r_.names)) return false;
        }
        const auto fresh = static_cast<std::uint32_t>(members_.size());
        for (std::uint32_t a : inside) place(a, fresh);
        rest_size_ -= inside.size();
        members_.push_back(inside);
        // Leaving the rest can free rules to split what remains of it; rules whose right side
        // meets the new block may split that block. A rule already applied to the rest needs no
        // second try there: its right side holds all or none of what remains.
        for (std::uint32_t a : inside) {
          leave_rest(a);
          enqueue_meeting(a);
        }
        if (settled(inside, {})) return true;
      }
    }
    // The blocks split off that the right side meets and the left side
    // does not.
    ++scratch_;
    block_stamp_.resize(members_.size(), 0);
    block_count_.resize(members_.size(), 0);
    met.clear();
    for (std::uint32_t a : rule.rhs) {
      const std::uint32_t b = block_of(a);
      if (b == kInX || b == kRest) continue;
      if (block_stamp_[b] != scratch_) {
        block_stamp_[b] = scratch_;
        block_count_[b] = 0;
        met.emplace_back(b, 0);
      }
      ++block_count_[b];
    }
    if (met.empty()) continue;
    for (std::uint32_t a : rule.lhs) {
      const std::uint32_t b = block_of(a);
      if (b != kInX && b != kRest && block_stamp_[b] == scratch_)
        block_count_[b] = 0;  // the left side meets it: not split
    }
    for (const auto& [b, unused] : met) {
      (void)unused;
      const std::uint32_t on_rhs = block_count_[b];
      // The block is split only if the right side holds some but not all of it. For block {1, 2,
      // 3} and rule 4 ->> 2 the count is 1 of 3, giving {2} and {1, 3}; a left side containing 3
      // would have set the count to 0.
      if (on_rhs == 0 || on_rhs == members_[b].size()) continue;
      if (!budget.spend(members_[b].size())) return false;
      attribute_indices inside, outside;
      for (std::uint32_t a : members_[b])
        (std::binary_search(rule.rhs.begin(), rule.rhs.end(), a) ? inside
                                                                 : outside)
            .push_back(a);
      if (recorded()) {
        attribute_indices before = members_[b];
        std::sort(before.begin(), before.end());
        steps->push_back(
            {rule.by, rule.name, std::move(before), inside, outside});
      }
      const auto fresh = static_cast<std::uint32_t>(members_.size());
      for (std::uint32_t a : inside) place(a, fresh);
      // The outside part keeps number b, so only the inside names had to be placed anew.
      members_[b] = std::move(outside);
      members_.push_back(std::move(inside));
      // Both halves matter: a rule whose left side met the old block may miss one of the halves,
      // and can now split it.
      for (std::uint32_t a : members_[b]) enqueue_meeting(a);
      for (std::uint32_t a : members_[fresh]) enqueue_meeting(a);
      if (settled(members_[fresh], members_[b])) return true;
      block_stamp_.resize(members_.size(), 0);
      block_count_.resize(members_.size(), 0);
    }
  }
  return true;
}

}  // namespace pc::internal
