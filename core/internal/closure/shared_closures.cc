#include "core/internal/closure/shared_closures.h"

#include <algorithm>
#include <cassert>

#include "core/internal/graph/reachability.h"

namespace pc::internal {

shared_closures::walk::walk(std::size_t names, std::size_t dependencies,
                            std::size_t depth)
    : derived(names),
      seen(dependencies),
      scan(dependencies),
      waiting(names),
      first_waiting(names),
      next_waiting(dependencies),
      base_asked(names),
      base_holds(names),
      depth(depth) {}

shared_closures::shared_closures(const model_index& f, const tuning& when)
    : f_(f),
      m_(f.model()),
      when_(when),
      is_target_(m_.attribute_count),
      target_bit_(m_.attribute_count) {
  walks_.push_back(
      std::make_unique<walk>(m_.attribute_count, m_.dependency_count(), 0));
  build();
}

void shared_closures::build() {
  const std::size_t names = m_.attribute_count;
  const std::size_t deps = m_.dependency_count();
  lhs_count_.assign(names, 0);
  for (dependency_id d = 0; d < deps; ++d) {
    for (attribute_id a : m_.lhs(d)) ++lhs_count_[a];
  }
  // Each dependency under the name of its left side held by the fewest:
  // an index beside F's own (model_index lists a dependency under every
  // name of its left side), since a walk waits on one name a dependency,
  // so that a hub on thousands of left sides is not looked at by each.
  listed_ = group_by_key(names, [&](auto emit) {
    for (dependency_id d = 0; d < deps; ++d) {
      const id_range lhs = m_.lhs(d);
      if (lhs.empty()) continue;
      attribute_id key = *lhs.begin();
      for (attribute_id a : lhs)
        if (lhs_count_[a] < lhs_count_[key]) key = a;
      emit(key, d);
    }
  });

  // d -> d' when lhs(d') ⊆ lhs(d) ∪ rhs(d); a dependency d' lies in that
  // union only when the name it is listed under does.
  epoch_set sides(names);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
  for (dependency_id d = 0; d < deps; ++d) {
    sides.clear();
    for (attribute_id a : m_.lhs(d)) sides.insert(a);
    for (attribute_id a : m_.rhs(d)) sides.insert(a);
    auto link_from = [&](attribute_id a) {
      const id_range under = listed_[a];
      const std::size_t n = std::min(under.size(), when_.shared_links_per_name);
      for (std::size_t i = 0; i < n; ++i) {
        const dependency_id to = under.begin()[i];
        const id_range lhs = m_.lhs(to);
        if (to != d && std::all_of(lhs.begin(), lhs.end(), [&](attribute_id b) {
              return sides.contains(b);
            }))
          links.emplace_back(d, to);
      }
    };
    for (attribute_id a : m_.lhs(d)) link_from(a);
    for (attribute_id a : m_.rhs(d)) link_from(a);
  }
  // Dependencies with the same left side fire together, so they are one
  // class: a ring of links through each group.
  std::vector<std::uint64_t> side(deps);
  std::vector<attribute_id> sorted, other;
  auto sorted_lhs = [&](dependency_id d, std::vector<attribute_id>& out) {
    out.assign(m_.lhs(d).begin(), m_.lhs(d).end());
    std::sort(out.begin(), out.end());
  };
  for (dependency_id d = 0; d < deps; ++d) {
    sorted_lhs(d, sorted);
    side[d] = hash_ids(whole(sorted), sorted.size());
  }
  std::vector<dependency_id> by_side(deps);
  for (dependency_id d = 0; d < deps; ++d) by_side[d] = d;
  std::sort(by_side.begin(), by_side.end(),
            [&](dependency_id a, dependency_id b) {
              return side[a] != side[b] ? side[a] < side[b] : a < b;
            });
  for (std::size_t i = 0; i < deps;) {
    std::size_t end = i + 1;
    sorted_lhs(by_side[i], sorted);
    // Equal hashes whose sides differ are left unlinked.
    while (end < deps && side[by_side[end]] == side[by_side[i]] &&
           (sorted_lhs(by_side[end], other), other == sorted))
      ++end;
    if (end - i >= 2)
      for (std::size_t j = i; j < end; ++j)
        links.emplace_back(by_side[j], by_side[j + 1 < end ? j + 1 : i]);
    i = end;
  }
  const id_lists graph = group_by_key(deps, [&](auto emit) {
    for (const auto& [from, to] : links) emit(from, to);
  });
  links = {};
  std::uint32_t classes = 0;
  class_of_ = strong_components(graph, classes);
  // A set pays where several left sides lead to the same closure (counted
  // up to two), or where a class derives many names at once.
  std::vector<std::size_t> left_sides(classes, 0), derives(classes, 0);
  std::vector<std::uint64_t> first_side(classes, 0);
  member_of_class_.assign(classes, 0);
  for (dependency_id d = 0; d < deps; ++d) {
    const std::uint32_t k = class_of_[d];
    if (left_sides[k] == 0 || (left_sides[k] == 1 && side[d] != first_side[k]))
      ++left_sides[k];
    if (left_sides[k] == 1) first_side[k] = side[d];
    derives[k] += m_.rhs(d).size();
    member_of_class_[k] = d;
  }
  worth_a_set_.assign(classes, false);
  for (std::uint32_t k = 0; k < classes; ++k)
    worth_a_set_[k] = left_sides[k] >= when_.shared_left_sides ||
                      derives[k] >= when_.shared_wide_rhs;
  set_of_class_.assign(classes, kNone);
  being_made_.assign(classes, false);
  own_set_.assign(classes, false);
  set_ids_left_ =
      when_.shared_set_ids_per_input * m_.pool.size() + when_.memory_floor;
  set_work_.left = when_.shared_set_budget;
  first_owner_.assign(names, kNone);
  owner_count_.assign(names, 0);
  first_boundary_.assign(names, kNone);
}

void shared_closures::restrict_to(const std::vector<std::uint32_t>* rank,
                                  std::uint32_t floor) {
  rank_ = rank;
  floor_ = floor;
}

void shared_closures::set_targets(id_range targets) {
  assert(targets.size() <= 64);
  targets_.assign(targets.begin(), targets.end());
  is_target_.clear();
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    is_target_.insert(targets_[i]);
    target_bit_[targets_[i]] = static_cast<std::uint8_t>(i);
  }
}

bool shared_closures::within(std::uint32_t inner, std::uint32_t s) const {
  if (sets_[inner].depth > sets_[s].depth) return false;
  std::uint32_t up = sets_[s].depth - sets_[inner].depth;
  for (std::size_t k = 0; up != 0; ++k, up >>= 1)
    if (up & 1) s = sets_[s].up[k];
  return s == inner;
}

bool shared_closures::in_set(std::uint32_t s, attribute_id a,
                             std::uint64_t& units) const {
  // A hub that every cycle's closure derives has thousands of owners, and
  // a set a few layers: each layer's names are sorted.
  if (sets_[s].depth < owner_count_[a]) {
    for (std::uint32_t t = s; t != kNone; t = sets_[t].parent) {
      ++units;
      const std::vector<attribute_id>& own = sets_[t].own;
      if (std::binary_search(own.begin(), own.end(), a)) return true;
    }
    return false;
  }
  for (std::uint32_t e = first_owner_[a]; e != kNone; e = owners_[e].next) {
    ++units;
    if (within(owners_[e].set, s)) return true;
  }
  return false;
}

bool shared_closures::in_base(walk& w, attribute_id a,
                              std::uint64_t& units) const {
  if (w.base == kNone) return false;
  if (!w.base_asked.insert(a)) return w.base_holds.contains(a);
  if (!in_set(w.base, a, units)) return false;
  w.base_holds.insert(a);
  return true;
}

bool shared_closures::holds(attribute_id a) const {
  std::uint64_t uncounted = 0;  // asked after the walk, outside its budget
  return held(*walks_[0], a, uncounted);
}

bool shared_closures::run(id_range seed, bool stop_at_targets, bool with_sets,
                          work_budget& budget, std::size_t larger_than) {
  walks_[0]->larger_than = larger_than;
  return run_walk(*walks_[0], seed, rank_ != nullptr, stop_at_targets,
                  with_sets ? jumps::kept_or_new : jumps::none, budget);
}

bool shared_closures::run_walk(walk& w, id_range seed, bool filtered, bool stop,
                               jumps j, work_budget& budget) {
  w.base = kNone;
  w.rebases = 0;
  w.cut = false;
  std::uint64_t units = 0;
  for (;;) {
    std::uint32_t rebase_to = kNone;
    const outcome o =
        walk_once(w, seed, filtered, stop, j, units, budget, rebase_to);
    if (o == outcome::rebase) {
      w.base = rebase_to;
      ++w.rebases;
      continue;
    }
    if (o == outcome::done && budget.spend(units)) return true;
    budget.left = 0;  // the work done is spent, finished or not
    return false;
  }
}

shared_closures::outcome shared_closures::walk_once(
    walk& w, id_range seed, bool filtered, bool stop, jumps j,
    std::uint64_t& units, work_budget& budget, std::uint32_t& rebase_to) {
  const bool tracked = w.depth == 0;
  const std::uint64_t all_targets =
      targets_.size() == 64 ? ~std::uint64_t{0}
                            : (std::uint64_t{1} << targets_.size()) - 1;
  w.derived.clear();
  w.seen.clear();
  w.waiting.clear();
  w.base_asked.clear();
  w.base_holds.clear();
  w.members.clear();
  w.fired.clear();
  w.targets_held = 0;
  units += seed.size() + 1;
  if (tracked && w.base != kNone) {
    units += targets_.size();
    for (std::size_t i = 0; i < targets_.size(); ++i)
      if (in_base(w, targets_[i], units))
        w.targets_held |= std::uint64_t{1} << i;
  }

  auto derive = [&](attribute_id a) {
    if (filtered && (*rank_)[a] < floor_) return;
    if (in_base(w, a, units) || !w.derived.insert(a)) return;
    w.members.push_back(a);
    if (tracked && is_target_.contains(a))
      w.targets_held |= std::uint64_t{1} << target_bit_[a];
  };
  auto fire = [&](dependency_id d) {
    const std::uint32_t s =
        j == jumps::none
            ? kNone
            : closed_set_of(class_of_[d], j == jumps::kept_or_new, w.depth);
    // A class's own set holds rhs(d), and so does every set above it; one
    // it shares may not.
    if (s != kNone && w.base != kNone && own_set_[class_of_[d]] &&
        within(s, w.base))
      return outcome::done;
    if (s != kNone && s != w.base &&
        (w.base == kNone || (w.rebases < when_.shared_max_rebases &&
                             sets_[s].size > sets_[w.base].size))) {
      rebase_to = s;
      return outcome::rebase;
    }
    w.fired.push_back(d);
    units += m_.rhs(d).size();
    for (attribute_id a : m_.rhs(d)) derive(a);
    return outcome::done;
  };
  // Looks at d again: fires it once its whole left side is held, or waits
  // on the first name it still misses.
  auto examine = [&](dependency_id d) {
    ++units;
    std::uint32_t known = w.seen.insert(d) ? 0 : w.scan[d];
    if (known == kFired) return outcome::done;
    const id_range lhs = m_.lhs(d);
    while (known < lhs.size() && held(w, lhs.begin()[known], units)) ++known;
    units += known;
    if (known < lhs.size()) {
      w.scan[d] = known;
      const attribute_id a = lhs.begin()[known];
      if (w.waiting.insert(a)) w.first_waiting[a] = kNone;
      w.next_waiting[d] = w.first_waiting[a];
      w.first_waiting[a] = d;
      return outcome::done;
    }
    w.scan[d] = kFired;
    return fire(d);
  };

  for (attribute_id a : seed) derive(a);
  for (dependency_id d : f_.closures().unconditional) {
    w.seen.insert(d);
    w.scan[d] = kFired;
    const outcome o = fire(d);
    if (o != outcome::done) return o;
  }
  for (std::size_t next = 0; next < w.members.size(); ++next) {
    if (stop && w.targets_held == all_targets) break;
    if (w.base != kNone &&
        w.members.size() + sets_[w.base].size > w.larger_than) {
      w.cut = true;
      break;
    }
    if (units > budget.left) return outcome::out_of_budget;
    const attribute_id a = w.members[next];
    for (dependency_id d : listed_[a]) {
      const outcome o = examine(d);
      if (o != outcome::done) return o;
    }
    if (w.base != kNone) {
      // The dependencies that a layer of the base lists under a: by index,
      // as a set made while examining moves the lists.
      for (std::uint32_t e = first_boundary_[a]; e != kNone;
           e = boundary_[e].next) {
        ++units;
        if (!within(boundary_[e].set, w.base)) continue;
        const outcome o = examine(boundary_[e].dependency);
        if (o != outcome::done) return o;
      }
    }
    if (w.waiting.contains(a)) {
      std::uint32_t d = w.first_waiting[a];
      w.first_waiting[a] = kNone;
      while (d != kNone) {
        const std::uint32_t after = w.next_waiting[d];
        const outcome o = examine(d);
        if (o != outcome::done) return o;
        d = after;
      }
    }
  }
  return outcome::done;
}

std::uint32_t shared_closures::closed_set_of(std::uint32_t k, bool make,
                                             std::size_t depth) {
  if (set_of_class_[k] != kNone || !make || !worth_a_set_[k] ||
      being_made_[k] || set_ids_left_ == 0 || depth >= when_.shared_max_depth)
    return set_of_class_[k];
  being_made_[k] = true;
  // Made with the pool's work, not the closure's: running out of it leaves
  // the class without a set, and the closure walks on.
  bool pool_spent = false;
  const std::uint32_t s = make_closed_set(k, depth + 1, set_work_, pool_spent);
  being_made_[k] = false;
  if (pool_spent) {
    set_ids_left_ = 0;
    set_work_.left = 0;
    return kNone;
  }
  return s;
}

std::uint32_t shared_closures::make_closed_set(std::uint32_t k,
                                               std::size_t depth,
                                               work_budget& budget,
                                               bool& out_of_budget) {
  if (walks_.size() <= depth)
    walks_.push_back(std::make_unique<walk>(m_.attribute_count,
                                            m_.dependency_count(), depth));
  walk& making = *walks_[depth];
  const dependency_id d = member_of_class_[k];
  // The walk may make the sets of the classes it reaches first.
  if (!run_walk(making, m_.lhs(d), false, false, jumps::kept_or_new, budget)) {
    out_of_budget = true;
    return kNone;
  }
  if (making.base != kNone &&
      making.members.size() <= when_.shared_few_beyond_base) {
    // Little beyond the set it jumped into: the class jumps into that set
    // and walks the rest, which costs less than a copy of the set.
    set_of_class_[k] = making.base;
    own_set_[k] = false;
    return making.base;
  }
  // A layer over the set the walk jumped into, if any: the names it adds.
  closed_set c;
  c.own = making.members;
  std::sort(c.own.begin(), c.own.end());
  c.parent = making.base;
  c.size = c.own.size();
  if (c.parent != kNone) {
    c.depth = sets_[c.parent].depth + 1;
    c.size += sets_[c.parent].size;
  }
  std::uint64_t units = c.own.size();
  auto inside = [&](attribute_id a) {
    return std::binary_search(c.own.begin(), c.own.end(), a) ||
           (c.parent != kNone && in_set(c.parent, a, units));
  };
  // The dependencies that need a name outside: those listed under the
  // names it adds, and those a lower layer lists under them.
  std::vector<std::pair<attribute_id, dependency_id>> boundary;
  auto list_outside = [&](dependency_id e) {
    const id_range lhs = m_.lhs(e);
    units += lhs.size();
    const auto outside = std::find_if_not(lhs.begin(), lhs.end(), inside);
    if (outside != lhs.end()) boundary.emplace_back(*outside, e);
  };
  for (attribute_id a : c.own) {
    for (dependency_id e : listed_[a]) list_outside(e);
    if (c.parent == kNone) continue;
    for (std::uint32_t e = first_boundary_[a]; e != kNone;
         e = boundary_[e].next)
      if (within(boundary_[e].set, c.parent))
        list_outside(boundary_[e].dependency);
  }
  if (!budget.spend(units)) {
    budget.left = 0;
    out_of_budget = true;
    return kNone;
  }
  if (c.parent != kNone) {
    c.up.push_back(c.parent);
    // 2^k below is 2^(k-1) below the set 2^(k-1) below, while it has one.
    while (sets_[c.up.back()].up.size() >= c.up.size())
      c.up.push_back(sets_[c.up.back()].up[c.up.size() - 1]);
  }
  const std::size_t ids = 2 * c.own.size() + 3 * boundary.size() + c.up.size();
  if (ids > set_ids_left_) {
    set_ids_left_ = 0;  // every class is walked as any other from now on
    return kNone;
  }
  set_ids_left_ -= ids;
  const auto id = static_cast<std::uint32_t>(sets_.size());
  for (attribute_id a : c.own) {
    owners_.push_back({id, first_owner_[a]});
    ++owner_count_[a];
    first_owner_[a] = static_cast<std::uint32_t>(owners_.size() - 1);
  }
  for (const auto& [a, e] : boundary) {
    boundary_.push_back({id, e, first_boundary_[a]});
    first_boundary_[a] = static_cast<std::uint32_t>(boundary_.size() - 1);
  }
  sets_.push_back(std::move(c));
  set_of_class_[k] = id;
  own_set_[k] = true;
  return id;
}

}  // namespace pc::internal
