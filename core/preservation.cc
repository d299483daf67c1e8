#include "core/preservation.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

// How the test stays fast.
//
// Names are interned once per call to dense ids, so all later work is on
// integer arrays. Closures use the linear-time counting method: each
// dependency counts the names of its left side not yet derived, an index maps
// every name to the dependencies whose left side holds it, and per-closure
// state is invalidated by bumping an epoch instead of clearing arrays.
//
// is_dependency_preserving then decides each dependency X->Y of F in the
// cheapest way that is still exact:
//  1. X ∪ Y inside one component: the dependency is enforced there.
//  2. Otherwise Y ⊆ closure(X, H), where H holds dependencies known to be
//     implied by G (those of step 1, and those that step 3 proved). Since
//     closure(X, H) ⊆ closure(X, G), this proves preservation; dependencies
//     with the same X share one such closure.
//  3. Otherwise the exact test: Z grows from X, and only components that
//     hold a name newly added to Z are evaluated again, each with a closure
//     under the whole of F that stops once the component is covered. The
//     test stops as soon as Y ⊆ Z, and a failure ends the whole test.
// Steps 1 and 2 only ever answer "preserved" when step 3 would, so the
// verdict equals that of the plain pass-by-pass algorithm.

namespace pc {
namespace {

using attribute_id = std::uint32_t;
using dependency_id = std::uint32_t;

// Dependencies and components with names replaced by ids. The ids of one
// relation are distinct because a relation is a set.
struct interned_model {
  std::vector<attribute_id> pool;
  // Dependency i: left side pool[bounds[2i], bounds[2i+1]), right side
  // pool[bounds[2i+1], bounds[2i+2]).
  std::vector<std::size_t> bounds{0};
  // Components, each sorted ascending for binary search.
  std::vector<std::vector<attribute_id>> components;
  std::size_t attribute_count = 0;

  std::size_t dependency_count() const { return (bounds.size() - 1) / 2; }
  const attribute_id* lhs_begin(dependency_id d) const {
    return pool.data() + bounds[2 * d];
  }
  const attribute_id* lhs_end(dependency_id d) const {
    return pool.data() + bounds[2 * d + 1];
  }
  const attribute_id* rhs_begin(dependency_id d) const { return lhs_end(d); }
  const attribute_id* rhs_end(dependency_id d) const {
    return pool.data() + bounds[2 * d + 2];
  }
  std::size_t lhs_size(dependency_id d) const {
    return bounds[2 * d + 1] - bounds[2 * d];
  }
};

// Assigns ids to names. The views point into the caller's relations, which
// outlive the interner.
struct interner {
  std::unordered_map<std::string_view, attribute_id> ids;

  attribute_id id_of(const attribute_name& name) {
    // try_emplace allocates a node only for a new name.
    const auto next = static_cast<attribute_id>(ids.size());
    return ids.try_emplace(name, next).first->second;
  }
  void append(const relation& r, std::vector<attribute_id>& out) {
    for (const attribute_name& name : r) out.push_back(id_of(name));
  }
};

void add_dependencies(const dependency_set& f, interner& names,
                      interned_model& m) {
  m.bounds.reserve(2 * f.size() + 1);
  for (const dependency& dep : f) {
    names.append(dep.first, m.pool);
    m.bounds.push_back(m.pool.size());
    names.append(dep.second, m.pool);
    m.bounds.push_back(m.pool.size());
  }
}

// For every attribute, the dependencies whose left side holds it; plus the
// dependencies with an empty left side, which fire unconditionally. Grows as
// dependencies are added.
struct implication_index {
  std::vector<std::vector<dependency_id>> by_attribute;
  std::vector<dependency_id> unconditional;

  explicit implication_index(std::size_t attribute_count)
      : by_attribute(attribute_count) {}

  void add(const interned_model& m, dependency_id d) {
    if (m.lhs_size(d) == 0) unconditional.push_back(d);
    for (const attribute_id* a = m.lhs_begin(d); a != m.lhs_end(d); ++a)
      by_attribute[*a].push_back(d);
  }
};

// Scratch state of one closure computation at a time. A name is in the
// current closure when its stamp equals the epoch; a dependency's counter is
// valid only when its stamp equals the epoch, so starting a new closure costs
// nothing beyond bumping the epoch.
struct closure_workspace {
  std::vector<std::uint32_t> attribute_stamp;
  std::vector<std::uint32_t> dependency_stamp;
  std::vector<std::uint32_t> missing;  // left-side names not yet derived
  std::vector<attribute_id> members;   // the closure, in order of derivation
  std::uint32_t epoch = 0;

  closure_workspace(std::size_t attributes, std::size_t dependencies)
      : attribute_stamp(attributes, 0),
        dependency_stamp(dependencies, 0),
        missing(dependencies, 0) {}

  void begin() {
    if (++epoch == 0) {  // wrapped: old stamps could alias the new epoch
      std::fill(attribute_stamp.begin(), attribute_stamp.end(), 0);
      std::fill(dependency_stamp.begin(), dependency_stamp.end(), 0);
      epoch = 1;
    }
    members.clear();
  }
  bool contains(attribute_id a) const { return attribute_stamp[a] == epoch; }
};

// Marks a set of names so that a closure can stop as soon as all of them are
// derived; the same epoch trick as the workspace.
struct target_set {
  std::vector<std::uint32_t> stamp;
  std::uint32_t epoch = 0;
  std::size_t remaining = 0;

  explicit target_set(std::size_t attributes) : stamp(attributes, 0) {}

  void begin() {
    if (++epoch == 0) {
      std::fill(stamp.begin(), stamp.end(), 0);
      epoch = 1;
    }
    remaining = 0;
  }
  void add(attribute_id a) {
    if (stamp[a] != epoch) {
      stamp[a] = epoch;
      ++remaining;
    }
  }
  // Call once per name when it becomes derived.
  void reached(attribute_id a) {
    if (stamp[a] == epoch) --remaining;
  }
};

// Computes the closure of the names in seed under the dependencies of index
// into ws.members, stopping early once every name of target is derived
// (target may be null). Returns true when the target was reached.
template <typename Seed>
bool run_closure(const interned_model& m, const implication_index& index,
                 const Seed& seed, closure_workspace& ws, target_set* target) {
  ws.begin();
  auto derive = [&](attribute_id a) {
    if (ws.attribute_stamp[a] == ws.epoch) return;
    ws.attribute_stamp[a] = ws.epoch;
    ws.members.push_back(a);
    if (target != nullptr) target->reached(a);
  };
  auto done = [&] { return target != nullptr && target->remaining == 0; };
  auto fire = [&](dependency_id d) {
    for (const attribute_id* a = m.rhs_begin(d); a != m.rhs_end(d); ++a)
      derive(*a);
  };
  for (attribute_id a : seed) derive(a);
  for (dependency_id d : index.unconditional) fire(d);
  for (std::size_t next = 0; next < ws.members.size() && !done(); ++next) {
    for (dependency_id d : index.by_attribute[ws.members[next]]) {
      if (ws.dependency_stamp[d] != ws.epoch) {
        ws.dependency_stamp[d] = ws.epoch;
        ws.missing[d] = static_cast<std::uint32_t>(m.lhs_size(d));
      }
      if (--ws.missing[d] == 0) fire(d);
    }
  }
  return done();
}

// A view of a dependency's side as a range of ids.
struct id_range {
  const attribute_id* first;
  const attribute_id* last;
  const attribute_id* begin() const { return first; }
  const attribute_id* end() const { return last; }
};

bool component_holds(const std::vector<attribute_id>& component,
                     id_range names) {
  for (attribute_id a : names)
    if (!std::binary_search(component.begin(), component.end(), a))
      return false;
  return true;
}

// The engine's state for one call of is_dependency_preserving.
struct preservation_engine {
  const interned_model& m;
  // components_of[a]: the components that hold attribute a.
  std::vector<std::vector<std::uint32_t>> components_of;
  implication_index known;  // H: implied by the components' dependencies
  closure_workspace known_ws;
  target_set known_targets;
  // Built on first use: many inputs never need the exact test.
  std::vector<implication_index> all;  // the whole of F, at most one element
  std::vector<closure_workspace> all_ws;
  bool has_unconditional = false;

  explicit preservation_engine(const interned_model& model)
      : m(model),
        components_of(model.attribute_count),
        known(model.attribute_count),
        known_ws(model.attribute_count, model.dependency_count()),
        known_targets(model.attribute_count),
        z(model.attribute_count),
        y(model.attribute_count),
        cover(model.attribute_count) {
    for (std::uint32_t c = 0; c < m.components.size(); ++c)
      for (attribute_id a : m.components[c]) components_of[a].push_back(c);
  }

  bool inside_one_component(dependency_id d) const {
    // Any component holding X ∪ Y holds its rarest name, so only the
    // components of that name need checking.
    const std::vector<std::uint32_t>* fewest = nullptr;
    auto consider = [&](id_range names) {
      for (attribute_id a : names)
        if (fewest == nullptr || components_of[a].size() < fewest->size())
          fewest = &components_of[a];
    };
    const id_range lhs{m.lhs_begin(d), m.lhs_end(d)};
    const id_range rhs{m.rhs_begin(d), m.rhs_end(d)};
    consider(lhs);
    consider(rhs);
    if (fewest == nullptr) {
      // Both sides empty: trivially true, and enforced anywhere.
      return true;
    }
    for (std::uint32_t c : *fewest)
      if (component_holds(m.components[c], lhs) &&
          component_holds(m.components[c], rhs))
        return true;
    return false;
  }

  // Scratch state of exact_test, kept across calls so that each call costs
  // only what it touches. z: the names in Z; y: the names of Y still missing
  // from Z; queued: the components waiting to be evaluated again; cover: the
  // names of the component under evaluation that are not yet in Z.
  target_set z;
  target_set y;
  std::vector<std::uint32_t> queued;
  std::uint32_t queued_epoch = 0;
  target_set cover;
  std::vector<std::uint32_t> work;
  std::vector<attribute_id> seed;

  void prepare_exact_test() {
    all.emplace_back(m.attribute_count);
    for (dependency_id e = 0; e < m.dependency_count(); ++e) {
      all.front().add(m, e);
      if (m.lhs_size(e) == 0) has_unconditional = true;
    }
    all_ws.emplace_back(m.attribute_count, m.dependency_count());
    queued.assign(m.components.size(), 0);
  }

  // The exact test for X->Y: grows Z to the closure of X under the
  // components' dependencies, or until Y ⊆ Z.
  bool exact_test(dependency_id d) {
    if (all.empty()) prepare_exact_test();
    const implication_index& f = all.front();
    closure_workspace& ws = all_ws.front();

    z.begin();
    y.begin();
    if (++queued_epoch == 0) {
      std::fill(queued.begin(), queued.end(), 0);
      queued_epoch = 1;
    }
    work.clear();
    for (const attribute_id* a = m.rhs_begin(d); a != m.rhs_end(d); ++a)
      y.add(*a);
    auto enqueue = [&](std::uint32_t c) {
      if (queued[c] != queued_epoch) {
        queued[c] = queued_epoch;
        work.push_back(c);
      }
    };
    auto add_to_z = [&](attribute_id a) {
      if (z.stamp[a] == z.epoch) return;
      z.add(a);
      y.reached(a);
      for (std::uint32_t c : components_of[a]) enqueue(c);
    };
    for (const attribute_id* a = m.lhs_begin(d); a != m.lhs_end(d); ++a)
      add_to_z(*a);
    // A component sharing no name with Z still contributes when some
    // dependency fires from nothing.
    if (has_unconditional)
      for (std::uint32_t c = 0; c < m.components.size(); ++c) enqueue(c);

    while (y.remaining > 0 && !work.empty()) {
      const std::uint32_t c = work.back();
      work.pop_back();
      queued[c] = 0;
      const std::vector<attribute_id>& component = m.components[c];
      seed.clear();
      cover.begin();
      for (attribute_id a : component) {
        if (z.stamp[a] == z.epoch) {
          seed.push_back(a);
        } else {
          cover.add(a);
        }
      }
      if (cover.remaining == 0) continue;  // nothing left to gain here
      run_closure(m, f, seed, ws, &cover);
      for (attribute_id a : component)
        if (ws.contains(a)) add_to_z(a);
    }
    return y.remaining == 0;
  }

  bool run() {
    const std::size_t n = m.dependency_count();
    std::vector<dependency_id> spanning;
    for (dependency_id d = 0; d < n; ++d) {
      if (inside_one_component(d)) {
        known.add(m, d);
      } else {
        spanning.push_back(d);
      }
    }
    // The dependency set is ordered by left side, so dependencies sharing X
    // are adjacent here and share one closure under H.
    for (std::size_t i = 0; i < spanning.size();) {
      std::size_t group_end = i + 1;
      while (group_end < spanning.size() &&
             same_lhs(spanning[i], spanning[group_end]))
        ++group_end;
      known_targets.begin();
      for (std::size_t k = i; k < group_end; ++k)
        for (const attribute_id* a = m.rhs_begin(spanning[k]);
             a != m.rhs_end(spanning[k]); ++a)
          known_targets.add(*a);
      const dependency_id first = spanning[i];
      const bool all_reached =
          run_closure(m, known, id_range{m.lhs_begin(first), m.lhs_end(first)},
                      known_ws, &known_targets);
      for (std::size_t k = i; k < group_end; ++k) {
        const dependency_id d = spanning[k];
        if (all_reached || rhs_derived(d)) continue;
        if (!exact_test(d)) return false;
        known.add(m, d);
      }
      i = group_end;
    }
    return true;
  }

  bool same_lhs(dependency_id a, dependency_id b) const {
    return std::equal(m.lhs_begin(a), m.lhs_end(a), m.lhs_begin(b),
                      m.lhs_end(b));
  }
  // Whether the closure last computed in known_ws holds all of d's Y.
  bool rhs_derived(dependency_id d) const {
    for (const attribute_id* a = m.rhs_begin(d); a != m.rhs_end(d); ++a)
      if (!known_ws.contains(*a)) return false;
    return true;
  }
};

}  // namespace

relation closure(relation x, const dependency_set& f) {
  interner names;
  interned_model m;
  add_dependencies(f, names, m);
  std::vector<attribute_id> seed;
  names.append(x, seed);
  m.attribute_count = names.ids.size();

  implication_index index(m.attribute_count);
  for (dependency_id d = 0; d < m.dependency_count(); ++d) index.add(m, d);
  closure_workspace ws(m.attribute_count, m.dependency_count());
  run_closure(m, index, seed, ws, nullptr);

  // Names derived but absent from x come from f; map every id back.
  std::vector<std::string_view> name_of(m.attribute_count);
  for (const auto& [name, id] : names.ids) name_of[id] = name;
  for (attribute_id a : ws.members) x.emplace(name_of[a]);
  return x;
}

bool is_dependency_preserving(const decomposition& d, const dependency_set& f) {
  if (f.empty()) return true;
  interner names;
  interned_model m;
  add_dependencies(f, names, m);
  m.components.reserve(d.size());
  for (const relation& r : d) {
    std::vector<attribute_id> ids;
    ids.reserve(r.size());
    names.append(r, ids);
    std::sort(ids.begin(), ids.end());
    m.components.push_back(std::move(ids));
  }
  m.attribute_count = names.ids.size();
  preservation_engine engine(m);
  return engine.run();
}

}  // namespace pc
