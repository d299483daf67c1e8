#include "preservation/explanation.h"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "core/internal/engine.h"
#include "core/internal/interned_model.h"
#include "core/internal/interner.h"

namespace pc {
namespace {

using internal::attribute_id;
using internal::dependency_id;
using internal::id_range;

// Relations from ids, by way of the interner's names.
struct names_of {
  const std::vector<std::string_view>& name;

  template <typename Ids>
  relation operator()(const Ids& ids) const {
    relation r;
    for (attribute_id a : ids) r.emplace(name[a]);
    return r;
  }
};

// Keeps the steps needed to reach the names of Y outside X, walking back
// from the last: a step stays when it gains a needed name, and the names it
// starts from then become needed unless X holds them.
std::vector<internal::reach_step> trim(std::vector<internal::reach_step> steps,
                                       id_range x, id_range y,
                                       std::size_t attribute_count) {
  std::vector<bool> needed(attribute_count, false), in_x(attribute_count);
  for (attribute_id a : x) in_x[a] = true;
  for (attribute_id a : y)
    if (!in_x[a]) needed[a] = true;
  std::vector<internal::reach_step> kept;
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

// Whether X->Y is trivial: every name of Y is in X.
bool trivial(const dependency& xy) {
  return std::includes(xy.first.begin(), xy.first.end(), xy.second.begin(),
                       xy.second.end());
}

}  // namespace

explanation explain(const decomposition& d, const dependency_set& f,
                    proofs wanted) {
  explanation result;
  for (const relation& r : d) result.attributes.insert(r.begin(), r.end());
  for (const dependency& dep : f) {
    result.attributes.insert(dep.first.begin(), dep.first.end());
    result.attributes.insert(dep.second.begin(), dep.second.end());
  }
  result.dependencies.resize(f.size());
  if (f.empty()) return result;

  internal::interner ids;
  internal::interned_model m;
  add_dependencies(f, ids, m);
  add_components(d, ids, m);
  const names_of to_relation{ids.names()};
  internal::preservation_engine engine(m);

  result.preserving = engine.decide_all([&](dependency_id id, settlement how) {
    dependency_explanation& e = result.dependencies[id];
    e.how = how;
    if (how == settlement::one_component) {
      e.component = engine.component_holding(id);
    } else if (how == settlement::lost) {
      // A lost dependency's test ran to its end: Z is the whole closure.
      const std::vector<attribute_id>& z = engine.reached();
      e.reached = to_relation(z);
      for (attribute_id a : m.rhs(id))
        if (std::find(z.begin(), z.end(), a) == z.end())
          e.missing.emplace(ids.names()[a]);
      e.repair = to_relation(m.lhs(id));
      e.repair.insert(e.missing.begin(), e.missing.end());
      ++result.lost;
    }
    return true;
  });

  if (wanted == proofs::included) {
    auto xy = f.begin();
    for (dependency_id id = 0; id < m.dependency_count(); ++id, ++xy) {
      dependency_explanation& e = result.dependencies[id];
      if (!e.preserved() || trivial(*xy)) continue;
      if (e.how == settlement::one_component) {
        // Not trivial, so some component holds it (only ∅->∅ needs none).
        e.proof.push_back(
            {*e.component, to_relation(m.lhs(id)), to_relation(m.rhs(id))});
        continue;
      }
      std::vector<internal::reach_step> steps;
      const bool reached = engine.exact_test(id, &steps);
      assert(reached);
      (void)reached;
      for (internal::reach_step& step :
           trim(std::move(steps), m.lhs(id), m.rhs(id), m.attribute_count))
        e.proof.push_back(
            {step.component, to_relation(step.from), to_relation(step.gained)});
    }
  }
  return result;
}

std::vector<std::pair<int, int>> counterexample_rows(
    const explanation& e, const dependency_explanation& dependency) {
  assert(!dependency.preserved());
  std::vector<std::pair<int, int>> rows;
  rows.reserve(e.attributes.size());
  for (const attribute_name& name : e.attributes)
    rows.emplace_back(0, dependency.reached.count(name) != 0 ? 0 : 1);
  return rows;
}

}  // namespace pc
