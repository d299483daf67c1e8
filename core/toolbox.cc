// The designer's tools: closures with their steps, and the minimal cover.
#include "preservation/toolbox.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "core/internal/analysis.h"
#include "core/internal/closure_index.h"
#include "preservation/explanation.h"

namespace pc {
namespace {

using internal::attribute_id;
using internal::closure_index;
using internal::closure_run;
using internal::closure_workspace;
using internal::dependency_id;
using internal::interned_model;

// Records the dependencies in the order they fire.
struct recording_hooks : internal::closure_hooks {
  std::vector<dependency_id> fired;
  bool fires(dependency_id d) {
    fired.push_back(d);
    return true;
  }
};

// Stops a closure once `target` joins it; fires only what `alive` allows,
// and never `skipped`.
struct target_hooks : internal::closure_hooks {
  attribute_id target = 0;
  bool found = false;
  const std::vector<bool>* alive = nullptr;
  dependency_id skipped = static_cast<dependency_id>(-1);
  void joined(attribute_id a) { found = found || a == target; }
  bool fires(dependency_id d) {
    return d != skipped && (alive == nullptr || (*alive)[d]);
  }
  bool done(std::uint64_t) const { return found; }
};

// The interned ids of the attributes, by index.
std::vector<attribute_id> ids_by_index(const internal::analysis& s) {
  std::vector<attribute_id> id_of(s.index_of.size());
  for (attribute_id a = 0; a < s.index_of.size(); ++a) id_of[s.index_of[a]] = a;
  return id_of;
}

// Whether closure(seed) under index's dependencies (those hooks fire) holds
// target; ws.members then holds what was derived up to that point.
bool derives(const interned_model& m, const closure_index& index,
             const std::vector<attribute_id>& seed, attribute_id target,
             closure_workspace& ws, target_hooks& hooks) {
  hooks.target = target;
  hooks.found = false;
  closure_run<interned_model, closure_index, target_hooks> run(m, index, ws,
                                                               hooks);
  run.add(seed);
  return hooks.found;
}

}  // namespace

closure_evidence explainer::closure(const attribute_indices& x) {
  const internal::analysis& s = *state_;
  const std::vector<attribute_id> id_of = ids_by_index(s);
  std::vector<attribute_id> seed;
  seed.reserve(x.size());
  for (std::uint32_t i : x) {
    assert(i < id_of.size());
    seed.push_back(id_of[i]);
  }
  closure_workspace ws(s.m.attribute_count, s.m.dependency_count());
  recording_hooks hooks;
  closure_run<interned_model, closure_index, recording_hooks> run(
      s.m, s.f.closures(), ws, hooks);
  run.add(seed);

  closure_evidence out;
  out.of = s.indices(seed);
  out.closure = s.indices(ws.members);
  // The steps replay the run: each fired dependency adds what was not
  // held when it fired.
  std::vector<bool> held(s.m.attribute_count, false);
  for (attribute_id a : seed) held[a] = true;
  for (dependency_id d : hooks.fired) {
    std::vector<attribute_id> adds;
    for (attribute_id a : s.m.rhs(d))
      if (!held[a]) {
        held[a] = true;
        adds.push_back(a);
      }
    if (!adds.empty()) out.steps.push_back({d, s.indices(adds)});
  }
  return out;
}

cover_evidence explainer::cover() {
  const internal::analysis& s = *state_;
  const std::vector<attribute_id> id_of = ids_by_index(s);
  cover_evidence out;

  // Split: X -> A for each A of Y outside X, in F's order.
  std::vector<indexed_dependency> list;
  for (dependency_id d = 0; d < s.m.dependency_count(); ++d) {
    const attribute_indices lhs = s.indices(s.m.lhs(d));
    const attribute_indices rhs = s.indices(s.m.rhs(d));
    std::vector<indexed_dependency> parts;
    for (std::uint32_t a : rhs)
      if (!std::binary_search(lhs.begin(), lhs.end(), a))
        parts.push_back({lhs, {a}});
    if (parts.empty()) {
      cover_step step;
      step.what = cover_step::kind::trivial;
      step.source = d;
      out.steps.push_back(std::move(step));
      continue;
    }
    if (parts.size() > 1 || parts.size() < rhs.size()) {
      cover_step step;
      step.what = cover_step::kind::split;
      step.source = d;
      step.into = parts;
      out.steps.push_back(std::move(step));
    }
    for (indexed_dependency& p : parts) list.push_back(std::move(p));
  }

  // Extraneous left-side names. Every set this phase makes is equivalent
  // to F, so closures under F decide it. Closures of a set hold only names
  // ranked at most as high as it (the derivation ranks), and a name on no
  // right side only where it starts.
  const internal::derivation_ranks& ranks = s.f.ranks();
  closure_workspace f_ws(s.m.attribute_count, s.m.dependency_count());
  target_hooks f_hooks;
  std::vector<attribute_id> seed;
  for (indexed_dependency& dep : list) {
    const attribute_id target = id_of[dep.rhs[0]];
    if (!s.f.on_some_rhs(target)) continue;
    for (std::size_t k = 0; k < dep.lhs.size();) {
      seed.clear();
      for (std::size_t j = 0; j < dep.lhs.size(); ++j)
        if (j != k) seed.push_back(id_of[dep.lhs[j]]);
      const bool ranked_below =
          ranks.highest(internal::id_range{
              seed.data(), seed.data() + seed.size()}) < ranks.rank[target];
      if (ranked_below ||
          !derives(s.m, s.f.closures(), seed, target, f_ws, f_hooks)) {
        ++k;
        continue;
      }
      cover_step step;
      step.what = cover_step::kind::extraneous;
      step.before = dep;
      step.name = dep.lhs[k];
      step.derived = s.indices(f_ws.members);
      dep.lhs.erase(dep.lhs.begin() + static_cast<std::ptrdiff_t>(k));
      step.after = dep;
      out.steps.push_back(std::move(step));
    }
  }

  // Redundant dependencies, under the list itself less what went before.
  interned_model g;
  g.attribute_count = s.m.attribute_count;
  closure_index g_index(s.m.attribute_count);
  for (const indexed_dependency& dep : list) {
    for (std::uint32_t i : dep.lhs) g.pool.push_back(id_of[i]);
    g.bounds.push_back(g.pool.size());
    g.pool.push_back(id_of[dep.rhs[0]]);
    g.bounds.push_back(g.pool.size());
    g_index.add(g, static_cast<dependency_id>(g.dependency_count() - 1));
  }
  std::vector<bool> alive(list.size(), true);
  closure_workspace g_ws(g.attribute_count, g.dependency_count());
  target_hooks g_hooks;
  g_hooks.alive = &alive;
  for (dependency_id d = 0; d < list.size(); ++d) {
    const indexed_dependency& dep = list[d];
    seed.clear();
    for (std::uint32_t i : dep.lhs) seed.push_back(id_of[i]);
    const attribute_id target = id_of[dep.rhs[0]];
    g_hooks.skipped = d;
    if (!s.f.on_some_rhs(target) ||
        ranks.highest(internal::id_range{
            seed.data(), seed.data() + seed.size()}) < ranks.rank[target] ||
        !derives(g, g_index, seed, target, g_ws, g_hooks))
      continue;
    alive[d] = false;
    cover_step step;
    step.what = cover_step::kind::redundant;
    step.before = dep;
    step.derived = s.indices(g_ws.members);
    out.steps.push_back(std::move(step));
  }

  for (dependency_id d = 0; d < list.size(); ++d)
    if (alive[d]) out.minimal.push_back(std::move(list[d]));
  std::sort(out.minimal.begin(), out.minimal.end(),
            [](const indexed_dependency& a, const indexed_dependency& b) {
              return a.lhs != b.lhs ? a.lhs < b.lhs : a.rhs < b.rhs;
            });
  for (const indexed_dependency& dep : out.minimal) {
    if (out.canonical.empty() || out.canonical.back().lhs != dep.lhs)
      out.canonical.push_back({dep.lhs, {}});
    out.canonical.back().rhs.push_back(dep.rhs[0]);
  }
  return out;
}

}  // namespace pc
