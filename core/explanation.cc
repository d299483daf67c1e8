/*
 * Answers questions about single dependencies of an input that has already been decided: how each
 * was settled, what a lost one misses and which names would repair it, the steps that prove a
 * preserved one, and a round-by-round replay of the textbook test. The explainer holds only a
 * pointer to the analysis's state, which must outlive it. Explanations and proofs go back to the
 * engine, while the replay runs its own closures in a workspace kept in that state. Ids are turned
 * into sorted indices on the way out, which the set algorithms here rely on.
 */
#include "preservation/explanation.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string_view>

#include "core/internal/analysis.h"
#include "core/internal/closure/closure_hooks.h"

namespace pc {
namespace {

using internal::attribute_id;
using internal::dependency_id;
using internal::id_range;

}  // namespace

explainer::explainer(analysis& of) : s_(&of.state()) {}

bool explainer::preserving() const { return s_->preserving; }
std::size_t explainer::lost() const { return s_->lost; }
std::size_t explainer::undecided() const { return s_->undecided; }

settlement explainer::how(std::size_t i) const {
  assert(i < s_->how.size());
  return s_->how[i];
}

lost_dependency explainer::explain_lost(std::size_t i, reached_set wanted) {
  assert(how(i) == settlement::lost);
  internal::analysis& s = *s_;
  const auto id = static_cast<dependency_id>(i);
  const attribute_indices x = s.indices(s.m.lhs(static_cast<dependency_id>(i))),
                          y = s.indices(s.m.rhs(static_cast<dependency_id>(i)));
  lost_dependency out;
  // Without the reached set, when no component holds any name of Y outside
  // X, Z misses them all and no test is needed.
  bool tested = true;
  if (wanted == reached_set::omitted) {
    std::set_difference(y.begin(), y.end(), x.begin(), x.end(),
                        std::back_inserter(out.missing));
    // Equal counts mean that no component holds any name of Y outside X, so the difference above
    // stands; otherwise the engine works out which names are missing.
    if (s.engine->unheld_rhs(id).size() != out.missing.size())
      out.missing = s.indices(s.engine->missing(id));
    tested = false;
  }
  if (tested) {
    s.engine->close_lost(id);
    // A lost dependency's test runs to its end: Z is the whole closure.
    out.reached = s.indices(s.engine->reached());
    out.missing.clear();
    std::set_difference(y.begin(), y.end(), out.reached.begin(),
                        out.reached.end(), std::back_inserter(out.missing));
  }
  // With X = {0}, Y = {1, 2} and Z = {0, 1}, missing is {2} and repair is {0, 2}: a component
  // holding those names lets X reach 2.
  std::set_union(x.begin(), x.end(), out.missing.begin(), out.missing.end(),
                 std::back_inserter(out.repair));
  return out;
}

std::vector<indexed_proof_step> explainer::prove(std::size_t i) {
  assert(is_preserved(how(i)));
  internal::analysis& s = *s_;
  const auto id = static_cast<dependency_id>(i);
  const attribute_indices x = s.indices(s.m.lhs(static_cast<dependency_id>(i))),
                          y = s.indices(s.m.rhs(static_cast<dependency_id>(i)));
  std::vector<indexed_proof_step> proof;
  // A trivial dependency has an empty proof, since X already holds all of Y.
  if (std::includes(x.begin(), x.end(), y.begin(), y.end())) return proof;
  if (how(i) == settlement::one_component) {
    // Not trivial, so some component holds it (only ∅->∅ needs none).
    proof.push_back({*s.engine->component_holding(id), x, y});
    return proof;
  }
  std::vector<internal::reach_step> steps;
  // Run again to record its steps, and kept outside the assert so that it still runs when asserts
  // are compiled out.
  const bool reached = s.engine->exact_test(id, &steps);
  assert(reached);
  (void)reached;
  for (const internal::reach_step& step : internal::needed_steps(
           std::move(steps), s.m.lhs(id), s.m.rhs(id), s.m.attribute_count))
    proof.push_back(
        {step.component, s.indices(step.from), s.indices(step.gained)});
  return proof;
}

// Grows Z from X, adding closure(Z ∩ R) ∩ R for each component R, until a whole round adds
// nothing; that last, empty round stays in the result. For 0->2 with F = {0->1, 1->2} and
// components {0, 1} and {1, 2}, the first round gains 1 and then 2, and the second gains nothing.
preservation_trace explainer::trace(std::size_t i) {
  internal::analysis& s = *s_;
  assert(i < s.m.dependency_count());
  preservation_trace out;
  out.budget = s.limits.trace_budget;
  if (!s.trace_ws)
    s.trace_ws.emplace(s.m.attribute_count, s.m.dependency_count());
  internal::closure_workspace& ws = *s.trace_ws;
  std::vector<bool> in_z(s.m.attribute_count, false),
      in_r(s.m.attribute_count, false);
  std::vector<internal::attribute_id> z;
  for (internal::attribute_id a :
       s.m.lhs(static_cast<internal::dependency_id>(i)))
    if (!in_z[a]) {
      in_z[a] = true;
      z.push_back(a);
    }
  std::uint64_t spent = 0;
  std::vector<internal::attribute_id> seed, added;
  for (bool changed = true; changed;) {
    changed = false;
    out.rounds.emplace_back();
    for (std::size_t c = 0; c < s.m.components.size(); ++c) {
      const internal::id_range r = s.m.components[c];
      seed.clear();
      for (internal::attribute_id a : r) {
        in_r[a] = true;
        if (in_z[a]) seed.push_back(a);
      }
      internal::within_budget_hooks hooks;
      // What is left of the budget, clamped because an unsigned difference below zero would wrap
      // to a huge allowance.
      hooks.budget = out.budget - std::min(out.budget, spent);
      internal::closure_run<internal::interned_model, internal::closure_index,
                            internal::within_budget_hooks>
          run(s.m, s.f.closures(), ws, hooks);
      const bool stopped = run.add(seed);
      // Charging the component's size too makes rounds cost something even when no dependency is
      // looked at.
      spent += run.work() + r.size();
      added.clear();
      for (internal::attribute_id a : ws.members)
        if (in_r[a] && !in_z[a]) added.push_back(a);
      // Unmarks only this component's names, so that the next one starts from a clear in_r without
      // a pass over every attribute.
      for (internal::attribute_id a : r) in_r[a] = false;
      // An unfinished replay proves nothing, so its rounds are dropped and reached stays empty.
      if (stopped || spent >= out.budget) {
        out.rounds.clear();
        out.decided = false;
        return out;
      }
      if (added.empty()) continue;
      // Z grows at once, so later components of the same round already start from these names.
      for (internal::attribute_id a : added) {
        in_z[a] = true;
        z.push_back(a);
      }
      out.rounds.back().push_back({c, s.indices(added)});
      changed = true;
    }
  }
  out.reached = s.indices(z);
  const attribute_indices y = s.indices(s.m.rhs(static_cast<dependency_id>(i)));
  out.holds =
      std::includes(out.reached.begin(), out.reached.end(), y.begin(), y.end());
  return out;
}

}  // namespace pc
