#include "core/internal/forms/normal_forms.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <tuple>

#include "core/internal/closure/closure_index.h"
#include "core/internal/graph/reachability.h"
#include "core/internal/ids/subsets.h"

namespace pc::internal {
namespace {

using mask = std::uint64_t;

mask bit(std::size_t i) { return mask{1} << i; }

// The dependencies that can fire from inside one component R, renumbered:
// names 0..|R|-1 are R's, in R's order; the names they derive follow. A
// local index of its own, not F's (model_index): its ids are the
// component's, so its closures touch only what lies in R's closure, and up
// to 64 names it is two words a dependency.
struct local_model {
  std::size_t r_size = 0;
  std::size_t names = 0;
  std::vector<std::uint32_t> pool;
  std::vector<std::size_t> bounds{0};  // left side, right side, alternating
  id_lists by_attribute;  // the dependencies whose left side holds each name
  std::vector<std::uint32_t> unconditional;

  std::size_t size() const { return (bounds.size() - 1) / 2; }
  id_range lhs(std::uint32_t d) const {
    return {pool.data() + bounds[2 * d], pool.data() + bounds[2 * d + 1]};
  }
  id_range rhs(std::uint32_t d) const {
    return {pool.data() + bounds[2 * d + 1], pool.data() + bounds[2 * d + 2]};
  }
};

// cl(S) on a local model, for S and the result given as masks over R.
class local_closure {
 public:
  explicit local_closure(const local_model& l)
      : l_(l), ws_(l.names, l.size()), full_(bit(l.r_size) - 1) {
    assert(l.r_size <= kMaxDecidedNames);
    if (l.names > 64) return;
    // Few enough names for one word: each dependency becomes two masks.
    small_ = true;
    for (std::uint32_t d = 0; d < l.size(); ++d) {
      mask x = 0, y = 0;
      for (std::uint32_t a : l.lhs(d)) x |= bit(a);
      for (std::uint32_t a : l.rhs(d)) y |= bit(a);
      lhs_.push_back(x);
      rhs_.push_back(y);
    }
  }

  // Returns cl(seed) ∩ R, or nothing when the budget runs out first.
  // With stop_when_full, stops once every name of R is derived.
  std::optional<mask> operator()(mask seed, bool stop_when_full,
                                 work_budget& budget) {
    if (small_) return in_one_word(seed, stop_when_full, budget);
    // R's names are looked at to make the seed.
    struct within_budget : closure_hooks {
      std::size_t r_size;
      mask full, out = 0;
      bool stop_when_full;
      std::uint64_t left;
      void joined(std::uint32_t a) {
        if (a < r_size) out |= bit(a);
      }
      bool done(std::uint64_t work) const {
        return (stop_when_full && out == full) || r_size + work > left;
      }
    } hooks;
    hooks.r_size = l_.r_size;
    hooks.full = full_;
    hooks.stop_when_full = stop_when_full;
    hooks.left = budget.left;
    closure_run run(l_, l_, ws_, hooks);
    seed_.clear();
    for (std::uint32_t i = 0; i < l_.r_size; ++i)
      if (seed & bit(i)) seed_.push_back(i);
    run.add(seed_);
    if (!budget.spend(l_.r_size + run.work())) return std::nullopt;
    return hooks.out;
  }

  mask full() const { return full_; }

 private:
  // Passes over the masks until one adds nothing: the third kernel, for a
  // closure of at most 64 names, where a dependency is two words and a
  // pass a few operations each, against closure_run's list per name
  // (several times faster on the components of a few names that most
  // schemas have).
  std::optional<mask> in_one_word(mask seed, bool stop_when_full,
                                  work_budget& budget) {
    std::uint64_t units = 1;
    mask now = seed;
    for (bool changed = true; changed;) {
      if (stop_when_full && (now & full_) == full_) break;
      if (units > budget.left) return std::nullopt;
      changed = false;
      units += lhs_.size();
      for (std::size_t d = 0; d < lhs_.size(); ++d)
        if ((lhs_[d] & ~now) == 0 && (rhs_[d] & ~now) != 0) {
          now |= rhs_[d];
          changed = true;
        }
    }
    if (!budget.spend(units)) return std::nullopt;
    return now & full_;
  }

  bool small_ = false;
  std::vector<mask> lhs_, rhs_;
  const local_model& l_;
  closure_workspace ws_;
  std::vector<std::uint32_t> seed_;
  mask full_;
};

// Keys and the normal form of R, given cl(S) for S ⊆ R as a function of
// masks over R's names: cl(seed, stop_when_full, budget) returns the
// closure's names of R, or nothing when the budget runs out. in_lhs and
// on_rhs hold at least the names of R on some left side, and on some right
// side, of the dependencies that fire inside R; more only costs time, as
// names outside in_lhs are in no key but the core and in no smallest
// violation.
template <typename Closure>
component_forms search(id_range r, mask full, mask in_lhs, mask on_rhs,
                       Closure cl, work_budget& budget) {
  component_forms out;
  const std::size_t r_size = r.size();
  // Names in every key: those the rest of R does not derive.
  mask core = full & ~on_rhs;
  for (std::size_t i = 0; i < r_size; ++i) {
    if (!(on_rhs & bit(i))) continue;
    const auto rest = cl(full & ~bit(i), false, budget);
    if (!rest) return out;
    if (!(*rest & bit(i))) core |= bit(i);
  }

  // The keys: the core with a minimal set of the other names that take
  // part.
  std::vector<mask> keys;
  bool in_budget = true;
  auto contains_key = [&](mask s) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](mask k) { return (k & ~s) == 0; });
  };
  const mask candidates = full & ~core & in_lhs;
  // A superkey found by size is a key unless it holds a smaller one.
  const bool all_keys = for_each_subset(candidates, [&](mask s) {
    const auto reach = cl(s | core, true, budget);
    if (!reach) return in_budget = false, visited::stop;
    if (*reach != full) return visited::other;
    if (!budget.spend(keys.size())) return in_budget = false, visited::stop;
    if (!contains_key(s | core)) keys.push_back(s | core);
    return visited::superkey;
  });
  if (!all_keys || !in_budget) return out;
  auto ids_of = [&](mask s) {
    std::vector<attribute_id> ids;
    for (std::size_t i = 0; i < r_size; ++i)
      if (s & bit(i)) ids.push_back(r.begin()[i]);
    return ids;
  };
  out.keys.emplace();
  mask prime = 0, one_name_keys = 0;
  for (mask k : keys) {
    out.keys->push_back(ids_of(k));
    prime |= k;
    if ((k & (k - 1)) == 0) one_name_keys |= k;
  }

  // A core name is outside the closure of every set of R's other names, so
  // no left side gains one: with only core names (as when nothing in F
  // leads from one name of R to another), no dependency that is not
  // trivial holds in R, and R is in BCNF without a search.
  if ((full & ~core) == 0) {
    out.form = form_found::bcnf;
    return out;
  }

  // The violations: a left side that is not a superkey and derives a name
  // outside itself.
  // (X, the name of X+ that makes it a violation, X+ ∩ R).
  std::optional<std::tuple<mask, std::size_t, mask>> not_bcnf, not_third;
  auto lowest = [](mask s) {
    std::size_t i = 0;
    while (!(s & bit(i))) ++i;
    return i;
  };
  const bool searched = for_each_subset(full & in_lhs, [&](mask s) {
    // A set that holds a one-name key is a superkey without a closure;
    // half the sets hold any given name, and a key's closure can be long.
    if (s & one_name_keys) return visited::superkey;
    const auto reach = cl(s, false, budget);
    if (!reach) return in_budget = false, visited::stop;
    if (*reach == full) return visited::superkey;
    const mask gained = *reach & ~s;
    if (gained == 0) return visited::other;
    if (gained & ~prime) {
      not_third.emplace(s, lowest(gained & ~prime), *reach);
      return visited::stop;
    }
    if (!not_bcnf) not_bcnf.emplace(s, lowest(gained), *reach);
    return visited::other;
  });
  if (!in_budget || (!searched && !not_third)) return out;
  const auto& evidence = not_third ? not_third : not_bcnf;
  out.form = not_third  ? form_found::none
             : not_bcnf ? form_found::third
                        : form_found::bcnf;
  if (evidence) {
    out.violation_lhs = ids_of(std::get<0>(*evidence));
    out.violation_rhs = r.begin()[std::get<1>(*evidence)];
    out.violation_closure = ids_of(std::get<2>(*evidence));
  }
  return out;
}

}  // namespace

normal_form_finder::normal_form_finder(const model_index& f, const tuning& when)
    : f_(f),
      m_(f.model()),
      when_(when),
      ranks_(f.ranks()),
      local_of_(m_.attribute_count) {}

std::optional<std::uint64_t> normal_form_finder::closure_within(
    component_id c, id_range seed, work_budget& budget) {
  const id_range r = m_.components[c];
  assert(r.size() <= kMaxDecidedNames);
  if (!closures_) closures_.emplace(f_, when_);
  std::uint32_t floor = 0xFFFFFFFF;
  for (attribute_id a : r) floor = std::min(floor, ranks_.rank[a]);
  closures_->restrict_to(&ranks_.rank, floor);
  closures_->set_targets(r);
  if (!closures_->run(seed, true, true, budget)) return std::nullopt;
  return closures_->targets_held();
}

component_forms normal_form_finder::find(component_id c, work_budget& budget) {
  const id_range r = m_.components[c];
  if (r.size() > kMaxDecidedNames) return {};
  if (!closures_) closures_.emplace(f_, when_);
  // Names ranked below every name of R reach none of them.
  std::uint32_t floor = 0xFFFFFFFF;
  for (attribute_id a : r) floor = std::min(floor, ranks_.rank[a]);
  closures_->restrict_to(&ranks_.rank, floor);
  closures_->set_targets(r);
  // A component has at most kMaxDecidedNames < 64 names: one word.
  const mask full = bit(r.size()) - 1;

  // closure(R, F), jumping into closed sets where a cycle leads; once it
  // is known to be too large to renumber, the rest of it is not needed.
  if (!closures_->run(r, false, true, budget, when_.local_names)) return {};
  if (closures_->cut_short() ||
      (closures_->used_base() && closures_->size() > when_.local_names)) {
    // Too large to renumber: each closure is one under F. Names of R on no
    // left side, or on no right side, of F are on none of those that fire
    // inside R either.
    mask in_lhs = 0, on_rhs = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (closures_->on_some_lhs(r.begin()[i])) in_lhs |= bit(i);
      if (closures_->on_some_rhs(r.begin()[i])) on_rhs |= bit(i);
    }
    return search(
        r, full, in_lhs, on_rhs,
        [&](mask s, bool, work_budget& b) -> std::optional<mask> {
          // Once every name of R is held the answer is R, whatever else
          // the closure holds: each run stops there.
          seed_.clear();
          for (std::size_t i = 0; i < r.size(); ++i)
            if (s & bit(i)) seed_.push_back(r.begin()[i]);
          if (!closures_->run(whole(seed_), true, true, b)) return std::nullopt;
          return closures_->targets_held();
        },
        budget);
  }
  // Small enough: walked again name by name, it gives the dependencies
  // that fire.
  if (closures_->used_base() && !closures_->run(r, false, false, budget))
    return {};

  // The same dependencies over local ids.
  const std::vector<attribute_id>& members = closures_->members();
  local_model l;
  l.r_size = r.size();
  l.names = members.size();
  {
    // members holds R first, in R's order, then the derived names.
    for (std::uint32_t i = 0; i < members.size(); ++i)
      local_of_[members[i]] = i;
    auto local = [&](attribute_id a) { return local_of_[a]; };
    for (dependency_id d : closures_->fired()) {
      const auto first = l.pool.size();
      for (attribute_id a : m_.lhs(d)) l.pool.push_back(local(a));
      const auto middle = l.pool.size();
      for (attribute_id a : m_.rhs(d))
        if (closures_->holds(a)) l.pool.push_back(local(a));
      // A right side inside its left side derives nothing.
      bool derives = false;
      for (auto i = middle; i < l.pool.size() && !derives; ++i)
        derives =
            std::find(l.pool.begin() + static_cast<std::ptrdiff_t>(first),
                      l.pool.begin() + static_cast<std::ptrdiff_t>(middle),
                      l.pool[i]) ==
            l.pool.begin() + static_cast<std::ptrdiff_t>(middle);
      if (!derives) {
        l.pool.resize(first);
        continue;
      }
      l.bounds.push_back(middle);
      l.bounds.push_back(l.pool.size());
      const auto id = static_cast<std::uint32_t>(l.size() - 1);
      if (middle == first) l.unconditional.push_back(id);
    }
  }
  // Renumbering costs about as much as the closure.
  if (!budget.spend(l.pool.size() + l.names)) return {};

  l.by_attribute = group_by_key(l.names, [&](auto emit) {
    for (std::uint32_t d = 0; d < l.size(); ++d)
      for (std::uint32_t a : l.lhs(d)) emit(a, d);
  });
  local_closure cl(l);
  mask in_lhs = 0, on_rhs = 0;
  for (std::uint32_t d = 0; d < l.size(); ++d) {
    for (std::uint32_t a : l.lhs(d))
      if (a < l.r_size) in_lhs |= bit(a);
    for (std::uint32_t a : l.rhs(d))
      if (a < l.r_size) on_rhs |= bit(a);
  }
  return search(
      r, full, in_lhs, on_rhs,
      [&](mask s, bool stop_when_full, work_budget& b) {
        return cl(s, stop_when_full, b);
      },
      budget);
}

}  // namespace pc::internal
