#include "core/internal/design/projection.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/internal/closure/closure_hooks.h"

namespace pc::internal {
namespace {

// The dependencies that matter to C, renumbered: C's names are 0..n-1,
// every other name they need follows. A counting closure over them costs
// what it touches; epochs make each run start clean without a reset.
class local_closure {
 public:
  std::size_t names = 0;
  std::vector<std::vector<std::uint32_t>> lhs, rhs;
  std::vector<std::vector<std::uint32_t>> by_name;  // deps by a lhs name
  std::vector<std::uint32_t> unconditional;

  void finish() {
    // Up to 64 names, a dependency is two masks and a closure whole passes
    // over them: a few operations a dependency, where counting touches
    // each name's list.
    if (names <= 64) {
      for (std::size_t d = 0; d < lhs.size(); ++d) {
        std::uint64_t l = 0, r = 0;
        for (std::uint32_t a : lhs[d]) l |= std::uint64_t{1} << a;
        for (std::uint32_t a : rhs[d]) r |= std::uint64_t{1} << a;
        masks_.emplace_back(l, r);
      }
      return;
    }
    by_name.assign(names, {});
    for (std::uint32_t d = 0; d < lhs.size(); ++d) {
      if (lhs[d].empty()) unconditional.push_back(d);
      for (std::uint32_t a : lhs[d]) by_name[a].push_back(d);
    }
    held_.assign(names, 0);
    counted_.assign(lhs.size(), 0);
    missing_.assign(lhs.size(), 0);
  }

  // The names of C that closure(seed) holds, seed a mask over C; adds its
  // work to work.
  // Every name of seed's closure is known to be in it, `known` too: the
  // passes start from both.
  std::uint64_t close(std::uint64_t seed, std::uint64_t known, std::size_t n,
                      std::uint64_t& work) {
    if (names <= 64) {
      std::uint64_t s = seed | known;
      for (bool changed = true; changed;) {
        changed = false;
        work += masks_.size();
        for (const auto& [l, r] : masks_)
          if ((l & ~s) == 0 && (r & ~s) != 0) {
            s |= r;
            changed = true;
          }
      }
      return n == 64 ? s : s & ((std::uint64_t{1} << n) - 1);
    }
    ++epoch_;
    members_.clear();
    for (std::size_t k = 0; k < n; ++k)
      if (seed >> k & 1) hold(static_cast<std::uint32_t>(k));
    for (std::uint32_t d : unconditional) fire(d, work);
    for (std::size_t next = 0; next < members_.size(); ++next)
      for (std::uint32_t d : by_name[members_[next]]) {
        ++work;
        if (counted_[d] != epoch_) {
          counted_[d] = epoch_;
          missing_[d] = static_cast<std::uint32_t>(lhs[d].size());
        }
        if (--missing_[d] == 0) fire(d, work);
      }
    std::uint64_t out = 0;
    for (std::uint32_t a : members_)
      if (a < n) out |= std::uint64_t{1} << a;
    return out;
  }

 private:
  void hold(std::uint32_t a) {
    if (held_[a] == epoch_) return;
    held_[a] = epoch_;
    members_.push_back(a);
  }
  void fire(std::uint32_t d, std::uint64_t& work) {
    work += rhs[d].size();
    for (std::uint32_t a : rhs[d]) hold(a);
  }

  std::vector<std::pair<std::uint64_t, std::uint64_t>> masks_;
  std::uint32_t epoch_ = 0;
  std::vector<std::uint32_t> held_, counted_, missing_;
  std::vector<std::uint32_t> members_;
};

// The closure of s under the found dependencies that alive allows (all
// when null), none skipped but `skip`; each pass over them is work.
std::uint64_t close_found(const std::vector<projected>& found,
                          const std::vector<bool>* alive, std::size_t skip,
                          std::uint64_t s, std::uint64_t& work) {
  for (bool changed = true; changed;) {
    changed = false;
    work += found.size();
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (k == skip || (alive != nullptr && !(*alive)[k])) continue;
      const projected& p = found[k];
      if ((p.lhs & ~s) == 0 && !(s >> p.rhs & 1)) {
        s |= std::uint64_t{1} << p.rhs;
        changed = true;
      }
    }
  }
  return s;
}

// A free set and what the search knows of it.
struct free_set {
  std::uint64_t names = 0;
  std::uint64_t closure = 0;  // the names of C that closure(names) holds
  std::uint64_t below = 0;    // those some closure(names ∖ {x}) holds
};

}  // namespace

projection_found project_names(const interned_model& m,
                               const closure_index& index,
                               const std::vector<attribute_id>& c,
                               std::uint64_t budget, std::size_t max_sets,
                               std::size_t dense_names, closure_workspace& ws) {
  projection_found out;
  const std::size_t n = c.size();
  std::uint64_t& work = out.spent;
  auto past_budget = [&] {
    if (work < budget) return false;
    out.why = projection_found::stop::budget;
    return true;
  };

  // The dependencies whose left side closure(C) holds: those that fire.
  recording_hooks hooks;
  hooks.budget = budget;
  {
    closure_run<interned_model, closure_index, recording_hooks> run(m, index,
                                                                    ws, hooks);
    run.add(c);
    work += run.work();
  }
  if (past_budget()) return out;

  // Of those, the ones whose right side leads back into C: from C's names
  // backwards, a dependency matters when it gives a name that matters, and
  // then every name of its left side matters.
  std::unordered_map<attribute_id, std::uint32_t> local;  // id -> local name
  for (std::size_t k = 0; k < n; ++k)
    local.emplace(c[k], static_cast<std::uint32_t>(k));
  std::unordered_map<attribute_id, std::vector<std::uint32_t>> giving;
  for (std::uint32_t f = 0; f < hooks.fired.size(); ++f)
    for (attribute_id a : m.rhs(hooks.fired[f])) giving[a].push_back(f);
  std::vector<bool> matters(hooks.fired.size(), false);
  std::vector<attribute_id> pending(c.begin(), c.end());
  while (!pending.empty()) {
    const attribute_id a = pending.back();
    pending.pop_back();
    const auto it = giving.find(a);
    if (it == giving.end()) continue;
    for (std::uint32_t f : it->second) {
      ++work;
      if (matters[f]) continue;
      matters[f] = true;
      for (attribute_id b : m.lhs(hooks.fired[f]))
        if (local.emplace(b, static_cast<std::uint32_t>(local.size())).second)
          pending.push_back(b);
    }
  }
  local_closure lc;
  lc.names = local.size();
  std::uint64_t on_lhs = 0;  // C's names on some left side that matters
  for (std::uint32_t f = 0; f < hooks.fired.size(); ++f) {
    if (!matters[f]) continue;
    const dependency_id d = hooks.fired[f];
    std::vector<std::uint32_t> l, r;
    for (attribute_id a : m.lhs(d)) {
      l.push_back(local.at(a));
      if (l.back() < n) on_lhs |= std::uint64_t{1} << l.back();
    }
    for (attribute_id a : m.rhs(d)) {
      const auto it = local.find(a);
      if (it != local.end()) r.push_back(it->second);
    }
    work += l.size() + r.size();
    lc.lhs.push_back(std::move(l));
    lc.rhs.push_back(std::move(r));
  }
  lc.finish();
  if (past_budget()) return out;

  // The free sets level by level, each level ascending by its masks.
  std::vector<projected> found;
  std::vector<free_set> level = {{0, lc.close(0, 0, n, work), 0}};
  std::vector<free_set> next;
  // Up to dense_names names, a level of more than a few hundred sets is
  // looked up in a table of 2^n slots, made when first needed, not searched.
  const bool may_be_dense = n <= std::min<std::size_t>(dense_names, 24);
  std::vector<std::uint32_t> slot;
  while (!level.empty()) {
    // What each free set of this level is a minimal left side of.
    for (const free_set& x : level) {
      const std::uint64_t fresh = x.closure & ~x.names & ~x.below;
      if (fresh == 0) continue;
      std::uint64_t derived =
          close_found(found, nullptr, found.size(), x.names | x.below, work);
      for (std::uint32_t a = 0; a < n; ++a) {
        if (!(fresh >> a & 1) || (derived >> a & 1)) continue;
        found.push_back({x.names, a});
        derived = close_found(found, nullptr, found.size(),
                              derived | std::uint64_t{1} << a, work);
      }
      if (past_budget()) return out;
    }
    // The next level: each set with one more name of on_lhs above its
    // highest, kept when every subset one smaller is free and no name
    // follows from the others.
    next.clear();
    const bool dense = may_be_dense && level.size() > 256;
    if (dense) {
      if (slot.empty()) slot.assign(std::size_t{1} << n, 0);
      for (std::uint32_t k = 0; k < level.size(); ++k)
        slot[level[k].names] = k + 1;
    }
    auto find = [&](std::uint64_t names) -> const free_set* {
      ++work;
      if (dense) {
        const std::uint32_t k = slot[names];
        return k != 0 ? &level[k - 1] : nullptr;
      }
      const auto it = std::lower_bound(
          level.begin(), level.end(), names,
          [](const free_set& s, std::uint64_t v) { return s.names < v; });
      return it != level.end() && it->names == names ? &*it : nullptr;
    };
    for (const free_set& x : level) {
      const std::size_t from =
          x.names == 0
              ? 0
              : 64 - static_cast<std::size_t>(__builtin_clzll(x.names));
      for (std::size_t b = from; b < n; ++b) {
        const std::uint64_t bit = std::uint64_t{1} << b;
        if (!(on_lhs & bit) || (x.closure & bit)) continue;
        const std::uint64_t y = x.names | bit;
        std::uint64_t below = x.closure;
        bool free = true;
        for (std::uint64_t rest = x.names; rest != 0 && free;
             rest &= rest - 1) {
          const std::uint64_t drop = rest & (~rest + 1);
          const free_set* z = find(y & ~drop);
          free = z != nullptr && !(z->closure & drop);
          if (free) below |= z->closure;
        }
        if (!free) continue;
        if (next.size() >= max_sets) {
          out.why = projection_found::stop::sets;
          return out;
        }
        next.push_back({y, lc.close(y, below, n, work), below});
        if (past_budget()) return out;
      }
    }
    if (dense)
      for (const free_set& x : level) slot[x.names] = 0;
    std::sort(
        next.begin(), next.end(),
        [](const free_set& a, const free_set& b) { return a.names < b.names; });
    level.swap(next);
  }

  // Each found dependency that the others derive goes, in the order found.
  std::vector<bool> alive(found.size(), true);
  for (std::size_t k = 0; k < found.size(); ++k) {
    alive[k] = !(
        close_found(found, &alive, k, found[k].lhs, work) >> found[k].rhs & 1);
    if (past_budget()) return out;
  }
  out.cover.emplace();
  for (std::size_t k = 0; k < found.size(); ++k)
    if (alive[k]) out.cover->push_back(found[k]);
  return out;
}

}  // namespace pc::internal
