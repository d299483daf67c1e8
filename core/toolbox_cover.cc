// The toolbox's minimal cover (toolbox.h), in a file of its own: its
// closures are the toolbox's hottest loop, and the compiler inlines the
// closure run into them fully only in a unit of this size (in one with the
// rest of the toolbox it stopped, a tenth more instructions).
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/internal/analysis.h"
#include "core/internal/closure/closure_hooks.h"
#include "core/internal/closure/closure_index.h"
#include "preservation/toolbox.h"

namespace pc {
namespace {

using internal::attribute_id;
using internal::closure_index;
using internal::closure_run;
using internal::closure_workspace;
using internal::dependency_id;
using internal::interned_model;

// A target no closure reaches: the closure runs whole.
constexpr attribute_id kNoTarget = static_cast<attribute_id>(-1);

// A hash of a list of ids, for sets and maps keyed by one.
struct ids_hash {
  std::size_t operator()(const std::vector<std::uint32_t>& ids) const {
    return static_cast<std::size_t>(internal::hash_ids(internal::whole(ids)));
  }
};

// Closures under F of seeds asked for more than once, kept whole: a
// schema with few names and many dependencies asks for the same few seeds
// again and again, each closure touching much of F. A seed is kept from
// its second time on, while the ids held (the seeds asked for and the
// closures kept) stay within the cap.
class closure_memo {
 public:
  explicit closure_memo(std::size_t cap) : cap_(cap) {}

  // The whole closure of seed when kept, else null.
  const std::vector<attribute_id>* find(const std::vector<attribute_id>& seed) {
    const auto it = kept_.find(seed);
    return it != kept_.end() ? &it->second : nullptr;
  }
  // Whether seed, asked for now and not kept, should be closed whole and
  // kept: from its second time on, while there is room.
  bool keep_next(const std::vector<attribute_id>& seed) {
    if (held_ >= cap_) return false;
    if (asked_.insert(seed).second) {
      held_ += seed.size();
      return false;
    }
    return true;
  }
  const std::vector<attribute_id>& keep(const std::vector<attribute_id>& seed,
                                        std::vector<attribute_id> closure) {
    std::sort(closure.begin(), closure.end());
    held_ += seed.size() + closure.size();
    return kept_.emplace(seed, std::move(closure)).first->second;
  }

 private:
  std::size_t cap_;
  std::size_t held_ = 0;
  std::unordered_set<std::vector<attribute_id>, ids_hash> asked_;
  std::unordered_map<std::vector<attribute_id>, std::vector<attribute_id>,
                     ids_hash>
      kept_;
};

// Whether closure(seed) under index's dependencies (those hooks fire) holds
// target, spending its work from budget; ws.members then holds what was
// derived up to that point. When budget runs out first the answer is false
// and budget is 0.
bool derives(const interned_model& m, const closure_index& index,
             const std::vector<attribute_id>& seed, attribute_id target,
             closure_workspace& ws, internal::until_name_hooks& hooks,
             std::uint64_t& budget) {
  hooks.target = target;
  hooks.found = false;
  hooks.budget = budget;
  closure_run<interned_model, closure_index, internal::until_name_hooks> run(
      m, index, ws, hooks);
  const bool stopped = run.add(seed);
  budget -= std::min(budget, run.work());
  if (stopped && !hooks.found) budget = 0;
  return hooks.found;
}

// The minimal cover's making, phase by phase (cover_evidence says in which
// order): split the right sides, drop extraneous left-side names, drop
// redundant dependencies, then sort and join what is left.
class cover_making {
 public:
  cover_making(const internal::analysis& s, std::size_t kept_steps,
               const std::vector<std::size_t>& order)
      : s_(s),
        kept_steps_(kept_steps),
        order_(order),
        budget_(s.limits.cover_budget) {}

  cover_evidence make() {
    split();
    drop_extraneous();
    drop_redundant();
    finish();
    return std::move(out_);
  }

 private:
  // Counts a step, and says whether it is one to keep.
  bool kept() { return out_.step_count++ < kept_steps_; }

  void split() {
    // Split: X -> A for each A of Y outside X, in F's order.
    assert(order_.empty() || order_.size() == s_.m.dependency_count());
    for (std::size_t k = 0; k < s_.m.dependency_count(); ++k) {
      const auto d = static_cast<dependency_id>(order_.empty() ? k : order_[k]);
      const attribute_indices lhs = s_.indices(s_.m.lhs(d));
      const attribute_indices rhs = s_.indices(s_.m.rhs(d));
      std::vector<indexed_dependency> parts;
      for (std::uint32_t a : rhs)
        if (!std::binary_search(lhs.begin(), lhs.end(), a))
          parts.push_back({lhs, {a}});
      if (parts.empty()) {
        if (!kept()) continue;
        cover_step step;
        step.what = cover_step::kind::trivial;
        step.source = d;
        out_.steps.push_back(std::move(step));
        continue;
      }
      if ((parts.size() > 1 || parts.size() < rhs.size()) && kept()) {
        cover_step step;
        step.what = cover_step::kind::split;
        step.source = d;
        step.into = parts;
        out_.steps.push_back(std::move(step));
      }
      for (indexed_dependency& p : parts) list_.push_back(std::move(p));
    }
  }

  void drop_extraneous() {
    const internal::derivation_ranks& ranks = s_.f.ranks();
    // Locals for the hot loop: the compiler keeps them in registers.
    std::uint64_t budget = budget_;
    std::vector<attribute_id>& seed = seed_;
    const std::vector<attribute_id>& id_of = s_.id_of;
    // Extraneous left-side names. Every set this phase makes is equivalent
    // to F, so closures under F decide it. Closures of a set hold only names
    // ranked at most as high as it (the derivation ranks), and a name on no
    // right side only where it starts.
    closure_workspace f_ws(s_.m.attribute_count, s_.m.dependency_count());
    internal::until_name_hooks f_hooks;
    closure_memo memo(s_.limits.memo_ids_per_input * s_.m.pool.size() +
                      s_.limits.memory_floor);
    for (indexed_dependency& dep : list_) {
      if (budget == 0) break;
      const attribute_id target = id_of[dep.rhs[0]];
      if (!s_.f.on_some_rhs(target)) continue;
      for (std::size_t k = 0; k < dep.lhs.size();) {
        seed.clear();
        for (std::size_t j = 0; j < dep.lhs.size(); ++j)
          if (j != k) seed.push_back(id_of[dep.lhs[j]]);
        const bool ranked_below =
            ranks.highest(internal::id_range{
                seed.data(), seed.data() + seed.size()}) < ranks.rank[target];
        std::sort(seed.begin(), seed.end());
        const std::vector<attribute_id>* whole =
            ranked_below ? nullptr : memo.find(seed);
        if (whole == nullptr && !ranked_below && memo.keep_next(seed)) {
          derives(s_.m, s_.f.closures(), seed, kNoTarget, f_ws, f_hooks,
                  budget);
          if (budget == 0) break;
          whole = &memo.keep(seed, f_ws.members);
        }
        const bool extraneous =
            !ranked_below &&
            (whole != nullptr
                 ? std::binary_search(whole->begin(), whole->end(), target)
                 : derives(s_.m, s_.f.closures(), seed, target, f_ws, f_hooks,
                           budget));
        if (budget == 0) break;
        if (!extraneous) {
          ++k;
          continue;
        }
        if (!kept()) {
          dep.lhs.erase(dep.lhs.begin() + static_cast<std::ptrdiff_t>(k));
          continue;
        }
        cover_step step;
        step.what = cover_step::kind::extraneous;
        step.before = dep;
        step.name = dep.lhs[k];
        step.derived = s_.indices(whole != nullptr ? *whole : f_ws.members);
        step.derived_whole = whole != nullptr;
        dep.lhs.erase(dep.lhs.begin() + static_cast<std::ptrdiff_t>(k));
        step.after = dep;
        out_.steps.push_back(std::move(step));
      }
    }
    budget_ = budget;
  }

  void drop_redundant() {
    const internal::derivation_ranks& ranks = s_.f.ranks();
    // Locals for the hot loop: the compiler keeps them in registers.
    std::uint64_t budget = budget_;
    std::vector<attribute_id>& seed = seed_;
    const std::vector<attribute_id>& id_of = s_.id_of;
    // Redundant dependencies, under the list_ itself less what went before:
    // a local model of the list_, not F, so its index is its own, made again
    // as the list_ shrinks.
    interned_model g;
    g.attribute_count = s_.m.attribute_count;
    closure_index g_index(s_.m.attribute_count);
    for (const indexed_dependency& dep : list_) {
      for (std::uint32_t i : dep.lhs) g.pool.push_back(id_of[i]);
      g.bounds.push_back(g.pool.size());
      g.pool.push_back(id_of[dep.rhs[0]]);
      g.bounds.push_back(g.pool.size());
      g_index.add(g, static_cast<dependency_id>(g.dependency_count() - 1));
    }
    alive_.assign(list_.size(), true);
    closure_workspace g_ws(g.attribute_count, g.dependency_count());
    internal::until_name_hooks g_hooks;
    g_hooks.alive = &alive_;
    // The index lists what went too, which the closures pass over; once half
    // of what it lists has gone it is made again of what is left, so that a
    // very redundant set costs what remains of it.
    std::size_t indexed = list_.size(), gone = 0;
    // A dependency listed again later is redundant at once: when its turn
    // comes, the later copy is still there and derives it. Split right sides
    // and reduced left sides make many such copies.
    std::vector<bool> copied_later(list_.size(), false);
    {
      std::unordered_set<std::vector<std::uint32_t>, ids_hash> seen;
      for (std::size_t d = list_.size(); d-- > 0;) {
        std::vector<std::uint32_t> key = list_[d].lhs;
        key.push_back(static_cast<std::uint32_t>(-1));
        key.push_back(list_[d].rhs[0]);
        copied_later[d] = !seen.insert(std::move(key)).second;
      }
    }
    for (dependency_id d = 0; d < list_.size(); ++d) {
      if (gone > indexed / 2 && gone >= s_.limits.min_rebuild) {
        g_index = closure_index(g.attribute_count);
        indexed = 0;
        for (dependency_id e = 0; e < list_.size(); ++e)
          if (alive_[e]) {
            g_index.add(g, e);
            ++indexed;
          }
        gone = 0;
      }
      const indexed_dependency& dep = list_[d];
      seed.clear();
      for (std::uint32_t i : dep.lhs) seed.push_back(id_of[i]);
      const attribute_id target = id_of[dep.rhs[0]];
      g_hooks.skipped = d;
      // What shows it redundant: the names derived up to the target; a
      // copy is merged with the later one.
      const bool copy = copied_later[d];
      if (copy) {
        // The later copy stays and derives it.
      } else if (!s_.f.on_some_rhs(target) ||
                 ranks.highest(internal::id_range{seed.data(),
                                                  seed.data() + seed.size()}) <
                     ranks.rank[target] ||
                 !derives(g, g_index, seed, target, g_ws, g_hooks, budget)) {
        if (budget == 0) break;
        continue;
      }
      alive_[d] = false;
      ++gone;
      if (!kept()) continue;
      cover_step step;
      step.what = copy ? cover_step::kind::merged : cover_step::kind::redundant;
      step.before = dep;
      if (!copy) step.derived = s_.indices(g_ws.members);
      out_.steps.push_back(std::move(step));
    }
    budget_ = budget;
  }

  void finish() {
    out_.is_minimal = budget_ > 0;
    for (dependency_id d = 0; d < list_.size(); ++d)
      if (alive_[d]) out_.minimal.push_back(std::move(list_[d]));
    std::sort(out_.minimal.begin(), out_.minimal.end(),
              [](const indexed_dependency& a, const indexed_dependency& b) {
                return a.lhs != b.lhs ? a.lhs < b.lhs : a.rhs < b.rhs;
              });
    // Copies are left only when the budget_ ran out before their turn.
    out_.minimal.erase(std::unique(out_.minimal.begin(), out_.minimal.end(),
                                   [](const indexed_dependency& a,
                                      const indexed_dependency& b) {
                                     return a.lhs == b.lhs && a.rhs == b.rhs;
                                   }),
                       out_.minimal.end());
    for (const indexed_dependency& dep : out_.minimal) {
      if (out_.canonical.empty() || out_.canonical.back().lhs != dep.lhs)
        out_.canonical.push_back({dep.lhs, {}});
      out_.canonical.back().rhs.push_back(dep.rhs[0]);
    }
  }

  const internal::analysis& s_;
  std::size_t kept_steps_;
  const std::vector<std::size_t>& order_;
  // Every closure spends from one budget; past it the rest of the list is
  // kept as it stands, equivalent to F but perhaps not minimal.
  std::uint64_t budget_;
  cover_evidence out_;
  std::vector<indexed_dependency> list_;  // the split dependencies
  std::vector<bool> alive_;               // by list_ index
  std::vector<attribute_id> seed_;
};

}  // namespace

cover_evidence toolbox::cover(std::size_t kept_steps,
                              const std::vector<std::size_t>& order) {
  return cover_making(*s_, kept_steps, order).make();
}

}  // namespace pc
