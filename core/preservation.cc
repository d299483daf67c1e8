#include "core/preservation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/closure_index.h"
#include "core/interned_model.h"
#include "core/reachability.h"

// How the test stays fast.
//
// Names are interned once per call to dense ids, and closures use the
// linear-time counting method (closure_index.h). is_dependency_preserving
// then decides each dependency X->Y of F in the cheapest way that is still
// exact:
//  1. X ∪ Y inside one component: the dependency is enforced there.
//  2. Otherwise Y ⊆ closure(X, H), where H holds dependencies known to be
//     implied by G, the components' enforceable dependencies: those of step
//     1, and those that step 3 proved. Since closure(X, H) ⊆ closure(X, G),
//     this proves preservation. Each name of Y is first looked up in a
//     reachability index over H's single-name dependencies, which settles
//     long chains in constant time; only the rest need the closure, which
//     dependencies with the same X share.
//  3. Otherwise the exact test: Z grows from X, and only components that
//     hold a name newly added to Z are evaluated again. A component's names
//     outside Z are looked up in a reachability index over all of F first,
//     and only names it cannot settle need a closure under the whole of F,
//     which stops once they are derived. The test stops as soon as Y ⊆ Z,
//     and a failure ends the whole test.
// Steps 1 and 2 only ever answer "preserved" when step 3 would, and the
// lookups only ever add names that the closure would add, so the verdict
// equals that of the plain pass-by-pass algorithm.

namespace pc {
namespace {

using internal::attribute_id;
using internal::build_reachability;
using internal::closure_index;
using internal::closure_workspace;
using internal::dependency_id;
using internal::epoch_set;
using internal::id_lists;
using internal::id_range;
using internal::interned_model;
using internal::interner;
using internal::invert;
using internal::reachability_index;
using internal::run_closure;

// Lookups cost |seed| x |targets|; past this a closure is as cheap.
constexpr std::size_t kMaxLookups = 256;

bool component_holds(id_range component, id_range names) {
  for (attribute_id a : names)
    if (!std::binary_search(component.begin(), component.end(), a))
      return false;
  return true;
}

// Whether some name of from reaches a, by the index.
bool reached_from(const reachability_index& index, id_range from,
                  attribute_id a) {
  for (attribute_id u : from)
    if (index.reaches(u, a)) return true;
  return false;
}

// The engine's state for one call of is_dependency_preserving.
struct preservation_engine {
  const interned_model& m;
  // components_of[a]: the components that hold attribute a.
  id_lists components_of;

  // Step 2: the dependencies it decides, in order; H, its closure scratch,
  // and the names its closure must reach.
  std::vector<dependency_id> spanning;
  std::vector<dependency_id> inside;  // step 1's dependencies, all in H
  bool known_ready = false;           // H is indexed on first use
  closure_index known;
  closure_workspace known_ws;
  epoch_set known_targets;

  // Step 3, built on first use: many inputs never need the exact test.
  bool exact_ready = false;
  closure_index all;
  closure_workspace all_ws;
  reachability_index all_reach;
  std::vector<bool> on_some_rhs;  // names a closure can derive at all
  bool has_unconditional = false;
  // Scratch of exact_test, kept across calls so that each call costs only
  // what it touches. z: the names in Z; y: the names of Y, counting those
  // still missing from Z; queued: components waiting to be evaluated again;
  // cover: names of the component under evaluation still to be derived.
  epoch_set z;
  epoch_set y;
  epoch_set queued;
  epoch_set cover;
  std::vector<std::uint32_t> work;
  std::vector<attribute_id> seed;
  std::vector<attribute_id> gained;

  explicit preservation_engine(const interned_model& model)
      : m(model),
        components_of(invert(model.components, model.attribute_count)),
        known(0),
        known_ws(0, 0),
        known_targets(model.attribute_count),
        all(0),
        all_ws(0, 0),
        z(model.attribute_count),
        y(model.attribute_count),
        queued(model.components.size()),
        cover(model.attribute_count) {}

  bool inside_one_component(dependency_id d) const {
    // Any component holding X ∪ Y holds its rarest name, so only the
    // components of that name need checking.
    bool any = false;
    id_range fewest{nullptr, nullptr};
    auto consider = [&](id_range names) {
      for (attribute_id a : names)
        if (!any || components_of[a].size() < fewest.size()) {
          fewest = components_of[a];
          any = true;
        }
    };
    consider(m.lhs(d));
    consider(m.rhs(d));
    if (!any) return true;  // ∅->∅ holds everywhere
    for (std::uint32_t c : fewest)
      if (component_holds(m.components[c], m.lhs(d)) &&
          component_holds(m.components[c], m.rhs(d)))
        return true;
    return false;
  }

  void prepare_exact_test() {
    all = closure_index(m.attribute_count);
    on_some_rhs.assign(m.attribute_count, false);
    std::vector<dependency_id> every(m.dependency_count());
    for (dependency_id e = 0; e < m.dependency_count(); ++e) {
      every[e] = e;
      all.add(m, e);
      if (m.lhs(e).size() == 0) has_unconditional = true;
      for (attribute_id a : m.rhs(e)) on_some_rhs[a] = true;
    }
    all_ws = closure_workspace(m.attribute_count, m.dependency_count());
    all_reach = build_reachability(m, every);
    exact_ready = true;
  }

  // The exact test for X->Y: grows Z to the closure of X under the
  // components' dependencies, or until Y ⊆ Z.
  bool exact_test(dependency_id d) {
    if (!exact_ready) prepare_exact_test();
    z.clear();
    y.clear();
    queued.clear();
    work.clear();
    for (attribute_id a : m.rhs(d)) y.insert(a);
    auto enqueue = [&](std::uint32_t c) {
      if (queued.insert(c)) work.push_back(c);
    };
    auto add_to_z = [&](attribute_id a) {
      if (!z.insert(a)) return;
      y.reached(a);
      for (std::uint32_t c : components_of[a]) enqueue(c);
    };
    for (attribute_id a : m.lhs(d)) add_to_z(a);
    // A component sharing no name with Z still contributes when some
    // dependency fires from nothing.
    if (has_unconditional)
      for (std::uint32_t c = 0; c < m.components.size(); ++c) enqueue(c);

    while (y.remaining > 0 && !work.empty()) {
      const std::uint32_t c = work.back();
      work.pop_back();
      const id_range component = m.components[c];
      seed.clear();
      cover.clear();
      for (attribute_id a : component) {
        if (z.contains(a)) {
          seed.push_back(a);
        } else if (on_some_rhs[a]) {
          // A name on no right side (a key, typically) is never derived,
          // so a closure need not run, or run on, to look for it.
          cover.insert(a);
        }
      }
      if (cover.remaining == 0) {  // nothing left to gain here
        queued.erase(c);
        continue;
      }
      const id_range from{seed.data(), seed.data() + seed.size()};
      gained.clear();
      if (seed.size() * cover.remaining <= kMaxLookups) {
        for (attribute_id a : component)
          if (cover.contains(a) && reached_from(all_reach, from, a)) {
            gained.push_back(a);
            cover.erase(a);  // the closure need not look for it
          }
      }
      if (cover.remaining > 0) {
        run_closure(m, all, from, all_ws, &cover);
        for (attribute_id a : component)
          if (all_ws.contains(a)) gained.push_back(a);
      }
      // c stays queued while its own gains enter Z, and is then dropped: a
      // closure taken again from them would be the one just taken.
      for (attribute_id a : gained) add_to_z(a);
      queued.erase(c);
    }
    return y.remaining == 0;
  }

  // Whether the reachability index over H settles every name of d's Y.
  bool settled_by_lookup(const reachability_index& reach,
                         dependency_id d) const {
    const id_range lhs = m.lhs(d);
    const id_range rhs = m.rhs(d);
    if (lhs.size() * rhs.size() > kMaxLookups) return false;
    for (attribute_id a : rhs)
      if (std::find(lhs.begin(), lhs.end(), a) == lhs.end() &&
          !reached_from(reach, lhs, a))
        return false;
    return true;
  }

  bool run() {
    for (dependency_id d = 0; d < m.dependency_count(); ++d) {
      if (inside_one_component(d)) {
        inside.push_back(d);
      } else {
        spanning.push_back(d);
      }
    }
    if (spanning.empty()) return true;
    // Built over the dependencies of step 1 only: those that step 3 adds to
    // H later are rare, and the index stays sound without them.
    const reachability_index known_reach = build_reachability(m, inside);

    // The dependency set is ordered by left side, so dependencies sharing X
    // are adjacent here and share one closure under H.
    for (std::size_t i = 0; i < spanning.size();) {
      std::size_t group_end = i + 1;
      while (group_end < spanning.size() &&
             same_lhs(spanning[i], spanning[group_end]))
        ++group_end;
      bool closed = false;
      for (std::size_t k = i; k < group_end; ++k) {
        const dependency_id d = spanning[k];
        if (settled_by_lookup(known_reach, d)) continue;
        if (!closed) {
          close_under_known(i, group_end);
          closed = true;
        }
        if (rhs_derived(d)) continue;
        if (!exact_test(d)) return false;
        known.add(m, d);
      }
      i = group_end;
    }
    return true;
  }

  // Computes the closure of the group's X under H into known_ws, stopping
  // once every Y of the group is derived.
  void close_under_known(std::size_t group_begin, std::size_t group_end) {
    if (!known_ready) {
      known = closure_index(m.attribute_count);
      for (dependency_id d : inside) known.add(m, d);
      known_ws = closure_workspace(m.attribute_count, m.dependency_count());
      known_ready = true;
    }
    known_targets.clear();
    for (std::size_t k = group_begin; k < group_end; ++k)
      for (attribute_id a : m.rhs(spanning[k])) known_targets.insert(a);
    run_closure(m, known, m.lhs(spanning[group_begin]), known_ws,
                &known_targets);
  }

  bool same_lhs(dependency_id a, dependency_id b) const {
    const id_range x = m.lhs(a);
    const id_range w = m.lhs(b);
    return std::equal(x.begin(), x.end(), w.begin(), w.end());
  }
  // Whether the closure last computed in known_ws holds all of d's Y.
  bool rhs_derived(dependency_id d) const {
    for (attribute_id a : m.rhs(d))
      if (!known_ws.contains(a)) return false;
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
  m.attribute_count = names.size();

  closure_index index(m.attribute_count);
  for (dependency_id d = 0; d < m.dependency_count(); ++d) index.add(m, d);
  closure_workspace ws(m.attribute_count, m.dependency_count());
  run_closure(m, index, {seed.data(), seed.data() + seed.size()}, ws, nullptr);

  // Names derived but absent from x come from f; map every id back.
  const std::vector<std::string_view>& name_of = names.names();
  for (attribute_id a : ws.members) x.emplace(name_of[a]);
  return x;
}

bool is_dependency_preserving(const decomposition& d, const dependency_set& f) {
  if (f.empty()) return true;
  interner names;
  interned_model m;
  add_dependencies(f, names, m);
  add_components(d, names, m);
  preservation_engine engine(m);
  return engine.run();
}

}  // namespace pc
