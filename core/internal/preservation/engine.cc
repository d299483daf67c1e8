#include "core/internal/preservation/engine.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace pc::internal {
namespace {

// Whether some name of from reaches a in the graph.
bool reached_from(const proven_graph& graph, id_range from, attribute_id a) {
  for (attribute_id u : from)
    if (graph.reaches(u, a)) return true;
  return false;
}

// Links in g the left side L of d to each left side L' of two names or
// more that lies in L ∪ Y, among a few of the dependencies whose left side
// holds a name of L ∪ Y: closure(L) holds L' whole, so a walk along a chain
// of multi-name left sides, such as H,A1 -> A2 and H,A2 -> A3, or from C
// through C -> K to C,K -> G, becomes a path. At most `tried` dependencies
// are looked at per name, so that a name on thousands of left sides costs
// no more. mark is scratch.
void link_next_sides(const interned_model& m, const closure_index& index,
                     dependency_id d, std::size_t tried, proven_graph& g,
                     epoch_set& mark) {
  mark.clear();
  for (attribute_id a : m.lhs(d)) mark.insert(a);
  for (attribute_id a : m.rhs(d)) mark.insert(a);
  auto try_sides_of = [&](attribute_id r) {
    const std::vector<dependency_id>& next = index.by_attribute[r];
    for (std::size_t i = 0; i < next.size() && i < tried; ++i) {
      const id_range side = m.lhs(next[i]);
      if (next[i] == d || side.size() < 2) continue;
      if (std::all_of(side.begin(), side.end(),
                      [&](attribute_id a) { return mark.contains(a); }))
        g.link(m.lhs(d), side);
    }
  };
  for (attribute_id a : m.lhs(d)) try_sides_of(a);
  for (attribute_id a : m.rhs(d)) try_sides_of(a);
}

// For each name, the components that hold it, one of each set of equal
// components (the first): equal components answer alike.
id_lists holders_of_distinct(const interned_model& m) {
  std::unordered_map<std::uint64_t, std::vector<component_id>> by_hash;
  id_lists distinct;
  std::vector<component_id> first_of_kind;
  for (component_id c = 0; c < m.components.size(); ++c) {
    const id_range r = m.components[c];
    std::vector<component_id>& same = by_hash[hash_ids(r)];
    const bool seen =
        std::any_of(same.begin(), same.end(), [&](component_id e) {
          const id_range o = m.components[e];
          return std::equal(o.begin(), o.end(), r.begin(), r.end());
        });
    if (seen) continue;
    same.push_back(c);
    first_of_kind.push_back(c);
    distinct.items.insert(distinct.items.end(), r.begin(), r.end());
    distinct.offsets.push_back(distinct.items.size());
  }
  id_lists holders = invert(distinct, m.attribute_count);
  for (std::uint32_t& c : holders.items) c = first_of_kind[c];
  return holders;
}

}  // namespace

preservation_engine::all_dependencies::all_dependencies(const model_index& f,
                                                        const tuning& limits)
    : ws(f.model().attribute_count, f.model().dependency_count()),
      latest(f.model().attribute_count, f.model().dependency_count()),
      largest(f.model().attribute_count, f.model().dependency_count()),
      // Room for a few times the model's own ids keeps memory linear.
      memo(limits.memo_ids_per_input *
               (f.model().pool.size() + f.model().components.items.size()) +
           limits.memory_floor),
      graph(f.model().attribute_count,
            limits.graph_ids_per_input * f.model().pool.size() +
                limits.memory_floor,
            limits.min_rebuild, limits.reach_search) {
  const interned_model& m = f.model();
  for (dependency_id e = 0; e < m.dependency_count(); ++e)
    if (!m.lhs(e).empty()) graph.learn(m.lhs(e), m.rhs(e));
  epoch_set mark(m.attribute_count);
  for (dependency_id e = 0; e < m.dependency_count(); ++e)
    if (!m.lhs(e).empty())
      link_next_sides(m, f.closures(), e, limits.max_linked_sides, graph, mark);
  graph.refresh();
}

preservation_engine::preservation_engine(const model_index& f,
                                         const tuning& limits,
                                         bool eager_index_for_tests)
    : f_(f),
      m_(f.model()),
      limits_(limits),
      eager_index_(eager_index_for_tests),
      components_of_(invert(m_.components, m_.attribute_count)),
      known_targets_(m_.attribute_count),
      z_(m_.attribute_count),
      y_(m_.attribute_count),
      queued_(m_.components.size()),
      cover_(m_.attribute_count) {}

std::optional<component_id> preservation_engine::component_holding(
    dependency_id d) {
  if (!distinct_holders_) distinct_holders_ = holders_of_distinct(m_);
  const id_lists& holders = *distinct_holders_;
  names_.assign(m_.lhs(d).begin(), m_.lhs(d).end());
  names_.insert(names_.end(), m_.rhs(d).begin(), m_.rhs(d).end());
  if (names_.empty()) {  // ∅->∅, which any component holds
    if (m_.components.size() == 0) return std::nullopt;
    return 0;
  }
  // The rarest names first: the candidates, the holders of the rarest,
  // shrink fastest, and the search stops once none is left.
  std::sort(names_.begin(), names_.end(), [&](attribute_id a, attribute_id b) {
    return holders[a].size() < holders[b].size();
  });
  const id_range rarest = holders[names_.front()];
  candidates_.assign(rarest.begin(), rarest.end());
  spent_ += names_.size() + candidates_.size() * names_.size();
  for (std::size_t i = 1; i < names_.size() && !candidates_.empty(); ++i) {
    const id_range held = holders[names_[i]];
    candidates_.erase(std::remove_if(candidates_.begin(), candidates_.end(),
                                     [&](component_id c) {
                                       return !std::binary_search(
                                           held.begin(), held.end(), c);
                                     }),
                      candidates_.end());
  }
  if (candidates_.empty()) return std::nullopt;
  return candidates_.front();
}

bool preservation_engine::decide_all(
    const std::function<bool(dependency_id, settlement)>& on_decided) {
  for (dependency_id d = 0; d < m_.dependency_count(); ++d) {
    spent_ += 1 + m_.lhs(d).size() + m_.rhs(d).size();
    if (inside_one_component(d)) {
      inside_.push_back(d);
      if (!on_decided(d, settlement::one_component)) return true;
    } else {
      spanning_.push_back(d);
    }
  }
  if (spanning_.empty()) return true;
  // Room for a few times the model's own ids keeps memory linear.
  proven_.emplace(m_.attribute_count,
                  limits_.graph_ids_per_input *
                          (m_.pool.size() + m_.components.items.size()) +
                      limits_.memory_floor,
                  limits_.min_rebuild, limits_.reach_search, eager_index_);
  for (dependency_id d : inside_) learn(m_.lhs(d), m_.rhs(d));
  known_.emplace(m_);
  for (dependency_id d : inside_) known_->index.add(m_, d);
  {
    epoch_set mark(m_.attribute_count);
    for (dependency_id d : inside_)
      if (!m_.lhs(d).empty())
        link_next_sides(m_, known_->index, d, limits_.max_linked_sides,
                        *proven_, mark);
  }

  // The dependency set is ordered by left side, so dependencies sharing X
  // are adjacent here and share one closure under H.
  bool all_preserved = true;
  for (std::size_t i = 0; i < spanning_.size();) {
    const std::size_t group_end = same_lhs_end(spanning_, i);
    bool closed = false;
    for (std::size_t k = i; k < group_end; ++k) {
      const dependency_id d = spanning_[k];
      spent_ += 2 * (m_.lhs(d).size() + m_.rhs(d).size());
      settlement how = settlement::implied;
      proven_->refresh();
      if (!unheld_rhs(d).empty() || kept_closure_loses(d)) {
        how = settlement::lost;
        all_preserved = false;
      } else if (!lookup_settles(d)) {
        if (!all_preserved && limits_.keep_lost_closures) {
          // Past the first lost dependency the caller wants every verdict:
          // the closures left are taken together at the end.
          deferred_.push_back(d);
          continue;
        }
        if (!closed) {
          close_under_known(spanning_, i, group_end);
          closed = true;
        }
        if (!known_closure_holds_rhs(d)) {
          how = exact_verdict(d);
          if (how == settlement::lost) all_preserved = false;
        }
      }
      if (!on_decided(d, how)) return all_preserved;
    }
    i = group_end;
  }
  if (deferred_.empty()) return all_preserved;
  // The check's work: the input's ids, and this engine's up to here, where
  // the check has stopped.
  const long double bound =
      static_cast<long double>(limits_.decide_floor) +
      static_cast<long double>(limits_.decide_per_check) *
          static_cast<long double>(m_.pool.size() + m_.components.items.size() +
                                   m_.dependency_count() + spent_);
  auto within_bound = [&] {
    return limits_.decide_per_check == 0 ||
           static_cast<long double>(spent_) <= bound;
  };
  close_deferred_together();
  // Dependencies sharing X are still adjacent, and share one closure under
  // H.
  for (std::size_t i = 0; i < deferred_.size();) {
    const std::size_t group_end = same_lhs_end(deferred_, i);
    bool closed = false;
    for (std::size_t k = i; k < group_end; ++k) {
      const dependency_id d = deferred_[k];
      spent_ += m_.lhs(d).size() + m_.rhs(d).size();
      settlement how = settlement::lost;
      if (kept_closure_loses(d)) {
        // lost without a test
      } else if (!within_bound()) {
        how = settlement::undecided;
      } else {
        if (!closed) {
          close_under_known(deferred_, i, group_end);
          closed = true;
        }
        how =
            known_closure_holds_rhs(d) ? settlement::implied : exact_verdict(d);
      }
      if (how == settlement::lost) all_preserved = false;
      if (!on_decided(d, how)) return all_preserved;
    }
    i = group_end;
  }
  return all_preserved;
}

settlement preservation_engine::exact_verdict(dependency_id d) {
  if (exact_test(d)) {
    known_->index.add(m_, d);
    learn(m_.lhs(d), m_.rhs(d));
    return settlement::reached;
  }
  keep_lost_closure();
  return settlement::lost;
}

void preservation_engine::close_deferred_together() {
  // Z grows from the union of the left sides towards every right side.
  // When it closes short of one, that closed set holds each X: every
  // dependency whose Y it misses is lost, and one closure decided them all
  // (lost dependencies fanning into one chain, or out of one).
  epoch_set mark(m_.attribute_count);
  std::vector<attribute_id> seed, target;
  for (dependency_id d : deferred_) {
    for (attribute_id a : m_.lhs(d))
      if (mark.insert(a)) seed.push_back(a);
  }
  for (dependency_id d : deferred_)
    for (attribute_id a : m_.rhs(d))
      if (mark.insert(a)) target.push_back(a);
  if (!grow_from(whole(seed), whole(target))) keep_lost_closure();
}

bool preservation_engine::closed_set::holds(id_range x) const {
  if (!kept) return false;
  for (attribute_id a : x)
    if (!names.contains(a)) return false;
  return true;
}

void preservation_engine::keep_lost_closure() {
  if (!limits_.keep_lost_closures) return;
  closed_set& into =
      !largest_lost_.kept || z_members_.size() >= largest_lost_.size
          ? largest_lost_
          : latest_lost_;
  if (into.names.capacity() == 0) into.names = epoch_set(m_.attribute_count);
  into.names.clear();
  spent_ += z_members_.size();
  for (attribute_id a : z_members_) into.names.insert(a);
  into.size = z_members_.size();
  into.kept = true;
}

const preservation_engine::closed_set*
preservation_engine::kept_closure_holding(id_range x) const {
  if (latest_lost_.holds(x)) return &latest_lost_;
  if (largest_lost_.holds(x)) return &largest_lost_;
  return nullptr;
}

bool preservation_engine::kept_closure_loses(dependency_id d) const {
  const closed_set* closed = kept_closure_holding(m_.lhs(d));
  if (closed == nullptr) return false;
  for (attribute_id a : m_.rhs(d))
    if (!closed->names.contains(a)) return true;
  return false;
}

std::vector<attribute_id> preservation_engine::missing(dependency_id d) {
  const id_range x = m_.lhs(d);
  const id_range y = m_.rhs(d);
  std::vector<attribute_id> out;
  if (const closed_set* closed = kept_closure_holding(x)) {
    // Y's names outside the closed set are missing; those inside it beyond
    // X are missing only if the test does not reach them.
    std::vector<attribute_id> inside;
    for (attribute_id a : y) {
      if (std::find(x.begin(), x.end(), a) != x.end()) continue;
      (closed->names.contains(a) ? inside : out).push_back(a);
    }
    if (!inside.empty() && !grow_from(x, whole(inside)))
      for (attribute_id a : inside)
        if (!z_.contains(a)) out.push_back(a);
  } else {
    close_lost(d);
    for (attribute_id a : y)
      if (!z_.contains(a)) out.push_back(a);
    keep_lost_closure();
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<attribute_id> preservation_engine::unheld_rhs(
    dependency_id d) const {
  std::vector<attribute_id> out;
  for (attribute_id a : m_.rhs(d))
    if (components_of_[a].size() == 0) out.push_back(a);
  if (out.empty()) return out;
  // Sides are not sorted: X's names are looked up in the few found.
  std::sort(out.begin(), out.end());
  std::vector<bool> in_x(out.size(), false);
  for (attribute_id a : m_.lhs(d)) {
    const auto at = std::lower_bound(out.begin(), out.end(), a);
    if (at != out.end() && *at == a) in_x[at - out.begin()] = true;
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < out.size(); ++k)
    if (!in_x[k]) out[kept++] = out[k];
  out.resize(kept);
  return out;
}

bool preservation_engine::lookup_settles(dependency_id d) {
  const id_range lhs = m_.lhs(d);
  const id_range rhs = m_.rhs(d);
  if (lhs.size() * rhs.size() > limits_.max_lookups) return false;
  spent_ += lhs.size() * rhs.size() + rhs.size();
  const std::optional<std::uint32_t> x = proven_->find(lhs);
  for (attribute_id a : rhs) {
    if (std::find(lhs.begin(), lhs.end(), a) != lhs.end()) continue;
    if (x && proven_->reaches(*x, a)) continue;
    bool reached = false;
    for (attribute_id u : lhs)
      if (proven_->reaches(u, a)) reached = true;
    if (!reached) return false;
  }
  return true;
}

void preservation_engine::learn(id_range names, id_range gained) {
  spent_ += names.size() + gained.size();
  if (proven_) proven_->learn(names, gained);
}

void preservation_engine::jump_from(std::uint32_t u) {
  if (y_.remaining() > limits_.max_jump_targets) return;
  spent_ += targets_.size();
  for (attribute_id b : targets_)
    if (!z_.contains(b) && proven_->reaches(u, b)) add_to_z(b);
}

void preservation_engine::reduce_seed() {
  reduced_.clear();
  if (seed_.size() > limits_.max_reduced_seed) {
    reduced_ = seed_;
    return;
  }
  spent_ += seed_.size() * seed_.size();
  for (attribute_id h : seed_) {
    bool implied = false;
    for (attribute_id s : seed_) {
      if (s == h || !all_->graph.reaches_in_tree(s, h)) continue;
      // Of names that reach each other, the first is kept.
      if (!all_->graph.reaches_in_tree(h, s) || s < h) implied = true;
    }
    if (!implied) reduced_.push_back(h);
  }
}

void preservation_engine::close_under_known(
    const std::vector<dependency_id>& list, std::size_t group_begin,
    std::size_t group_end) {
  known_targets_.clear();
  for (std::size_t k = group_begin; k < group_end; ++k)
    for (attribute_id a : m_.rhs(list[k])) known_targets_.insert(a);
  run_closure(m_, known_->index, m_.lhs(list[group_begin]), known_->ws,
              &known_targets_, &spent_);
}

bool preservation_engine::known_closure_holds_rhs(dependency_id d) const {
  for (attribute_id a : m_.rhs(d))
    if (!known_->ws.contains(a)) return false;
  return true;
}

std::size_t preservation_engine::same_lhs_end(
    const std::vector<dependency_id>& list, std::size_t i) const {
  std::size_t end = i + 1;
  while (end < list.size() && same_lhs(list[i], list[end])) ++end;
  return end;
}

bool preservation_engine::same_lhs(dependency_id a, dependency_id b) const {
  const id_range x = m_.lhs(a);
  const id_range w = m_.lhs(b);
  return std::equal(x.begin(), x.end(), w.begin(), w.end());
}

void preservation_engine::add_to_z(attribute_id a) {
  ++spent_;
  if (!z_.insert(a)) return;
  z_members_.push_back(a);
  y_.reached(a);
  if (jumping_ && y_.remaining() != 0) jump_from(a);
  // Once Y is reached, a's components are queued only if a test of the
  // same X goes on from this Z: a hub name would queue thousands.
  if (y_.remaining() == 0) {
    unqueued_.push_back(a);
    return;
  }
  queue_components_of(a);
}

void preservation_engine::queue_components_of(attribute_id a) {
  // A name on no left side fires nothing, so closure(S ∪ {a}, F) is
  // closure(S, F) ∪ {a}: a component gains nothing from it that its other
  // names of Z, which queued it themselves, do not bring, nor anything
  // alone but what fires from nothing, for which every component was
  // queued. A wide component that Z enters one such name at a time is
  // evaluated once, not once per name, and a hub that every component
  // holds queues none of them.
  if (f_.closures().by_attribute[a].empty()) return;
  spent_ += components_of_[a].size();
  for (component_id c : components_of_[a])
    if (queued_.insert(c)) work_.push_back(c);
}

bool preservation_engine::evaluate_component(component_id c) {
  const id_range component = m_.components[c];
  spent_ += component.size();
  seed_.clear();
  cover_.clear();
  for (attribute_id a : component) {
    if (z_.contains(a)) {
      seed_.push_back(a);
    } else if (f_.on_some_rhs(a)) {
      // A name on no right side (a key, typically) is never derived, so a
      // closure need not run, or run on, to look for it.
      cover_.insert(a);
    }
  }
  if (cover_.remaining() == 0) return true;  // nothing left to gain here
  reduce_seed();
  if (jumping_ && reduced_.size() > 1) {
    if (const std::optional<std::uint32_t> s =
            proven_->node(whole(reduced_), false)) {
      jump_from(*s);
      if (y_.remaining() == 0) return false;
    }
  }
  drop_underivable(component);
  if (cover_.remaining() == 0) return true;
  const id_range from = whole(seed_);
  if (seed_.size() * cover_.remaining() <= limits_.max_lookups) {
    spent_ += component.size() + seed_.size() * cover_.remaining();
    // A seed that is a set of the graph of F may reach names that none of
    // its names reaches alone.
    const std::optional<std::uint32_t> set =
        reduced_.size() > 1 ? all_->graph.node(whole(reduced_), false)
                            : std::nullopt;
    for (attribute_id a : component)
      if (cover_.contains(a) && ((set && all_->graph.reaches(*set, a)) ||
                                 reached_from(all_->graph, from, a))) {
        gained_.push_back(a);
        cover_.erase(a);  // the closure need not look for it
      }
  }
  if (cover_.remaining() == 0) return true;
  // The gain is a function of the component and the seed alone, so a gain
  // remembered from another test replaces the lookups' part as well.
  spent_ += from.size();
  if (const std::optional<id_range> known = all_->memo.find(c, from)) {
    gained_.assign(known->begin(), known->end());
    return true;
  }
  close_seed(component);
  all_->memo.insert(c, from, whole(gained_));
  return true;
}

void preservation_engine::drop_underivable(id_range component) {
  // A closure of the seed derives only names ranked at most as high as a
  // name of the seed, or as what fires from nothing.
  const std::uint32_t highest = f_.ranks().highest(whole(seed_));
  spent_ += component.size() + seed_.size();
  for (attribute_id a : component)
    if (cover_.contains(a) && f_.ranks().rank[a] > highest) cover_.erase(a);
  if (cover_.remaining() == 0) return;
  auto holds_seed = [&](bool kept, const closure_workspace& ws) {
    if (!kept) return false;
    for (attribute_id a : seed_)
      if (!ws.contains(a)) return false;
    return true;
  };
  // The latest is tried first: it is often the smaller, and drops more.
  const closure_workspace* closed = nullptr;
  if (holds_seed(all_->has_latest, all_->latest)) {
    closed = &all_->latest;
  } else if (holds_seed(all_->has_largest, all_->largest)) {
    closed = &all_->largest;
  } else {
    return;
  }
  for (attribute_id a : component)
    if (cover_.contains(a) && !closed->contains(a)) cover_.erase(a);
}

void preservation_engine::close_seed(id_range component) {
  const bool stopped_early =
      run_closure(m_, f_.closures(), whole(seed_), all_->ws, &cover_, &spent_);
  for (attribute_id a : component)
    if (cover_.contains(a) && all_->ws.contains(a)) gained_.push_back(a);
  if (stopped_early) return;
  if (!all_->has_largest ||
      all_->ws.members.size() >= all_->largest.members.size()) {
    std::swap(all_->ws, all_->largest);
    all_->has_largest = true;
  } else {
    std::swap(all_->ws, all_->latest);
    all_->has_latest = true;
  }
}

std::vector<reach_step> needed_steps(std::vector<reach_step> steps, id_range x,
                                     id_range y, std::size_t attribute_count) {
  std::vector<bool> needed(attribute_count, false), in_x(attribute_count);
  for (attribute_id a : x) in_x[a] = true;
  for (attribute_id a : y)
    if (!in_x[a]) needed[a] = true;
  std::vector<reach_step> kept;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    std::vector<attribute_id> follows;
    for (attribute_id a : step->gained)
      if (needed[a]) {
        follows.push_back(a);
        needed[a] = false;
      }
    if (follows.empty()) continue;
    for (attribute_id a : step->from)
      if (!in_x[a]) needed[a] = true;
    step->gained = std::move(follows);
    kept.push_back(std::move(*step));
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

bool preservation_engine::exact_test(dependency_id d,
                                     std::vector<reach_step>* steps) {
  // Z depends on X only: a test of the same X goes on from where the last
  // one stopped. A proof's steps start from X itself.
  const bool resume =
      steps == nullptr && last_exact_ && all_ && same_lhs(*last_exact_, d);
  last_exact_ = d;
  return grow(m_.lhs(d), m_.rhs(d), resume, steps);
}

void preservation_engine::close_lost(dependency_id d) {
  last_exact_ = d;
  const bool reached = grow(m_.lhs(d), m_.rhs(d), false, nullptr, false);
  assert(!reached);
  (void)reached;
}

bool preservation_engine::grow_from(id_range seed, id_range target,
                                    std::vector<reach_step>* steps) {
  last_exact_.reset();
  return grow(seed, target, false, steps);
}

bool preservation_engine::grow(id_range x, id_range y, bool resume,
                               std::vector<reach_step>* steps, bool jumps) {
  if (!all_) all_.emplace(f_, limits_);
  if (proven_) proven_->refresh();
  // Jumps skip the evaluations a proof shows.
  jumping_ = jumps && proven_.has_value() && steps == nullptr;
  targets_ = y;
  y_.clear();
  for (attribute_id a : y)
    if (!resume || !z_.contains(a)) y_.insert(a);
  if (resume) {
    // The names left unqueued may reach the new Y at once.
    for (std::size_t i = 0; jumping_ && i < unqueued_.size(); ++i)
      if (y_.remaining() != 0) jump_from(unqueued_[i]);
    if (y_.remaining() == 0) {
      jumping_ = false;
      return true;
    }
    for (attribute_id a : unqueued_) queue_components_of(a);
  }
  unqueued_.clear();
  if (!resume) {
    z_.clear();
    queued_.clear();
    work_.clear();
    z_members_.clear();
    for (attribute_id a : x) add_to_z(a);
    // A component sharing no name with Z still contributes when some
    // dependency fires from nothing.
    if (f_.has_unconditional())
      for (component_id c = 0; c < m_.components.size(); ++c)
        if (queued_.insert(c)) work_.push_back(c);
  }

  while (y_.remaining() != 0 && !work_.empty()) {
    const component_id c = work_.back();
    work_.pop_back();
    gained_.clear();
    if (!evaluate_component(c)) {
      // A jump reached Y first: c stays queued for a test that resumes.
      work_.push_back(c);
      break;
    }
    if (steps != nullptr && !gained_.empty())
      steps->push_back({c, seed_, gained_});
    if (!gained_.empty()) learn(whole(reduced_), whole(gained_));
    // c stays queued while its own gains enter Z, and is then dropped: a
    // closure taken again from them would be the one just taken.
    for (attribute_id a : gained_) add_to_z(a);
    queued_.erase(c);
  }
  jumping_ = false;
  return y_.remaining() == 0;
}

}  // namespace pc::internal
