#include "preservation/explanation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "preservation/preservation.h"
#include "tests/support/explain_all.h"
#include "tests/support/generators.h"
#include "tests/support/reference.h"
#include "tests/support/text.h"

namespace pc {
namespace {

using testing::dep;
using testing::dependency_explanation;
using testing::explain;
using testing::explanation;
using testing::includes;
using testing::proof_step;
using testing::to_text;

relation intersection(const relation& a, const relation& b) {
  relation r;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                        std::inserter(r, r.end()));
  return r;
}

// Checks one explanation against the naive reference and an independent
// reading of its claims; returns what is wrong, or "" when nothing is.
std::string check(const decomposition& d, const dependency_set& f,
                  const explanation& e) {
  if (e.preserving != reference::is_dependency_preserving(d, f))
    return "verdict";
  if (e.dependencies.size() != f.size()) return "one entry per dependency";
  std::size_t lost = 0;
  std::size_t i = 0;
  for (const dependency& xy : f) {
    const dependency_explanation& why = e.dependencies[i++];
    const std::string at = " of " + to_text(xy) + ": ";
    const relation z = reference::reach(d, f, xy.first);
    if (why.preserved() != includes(z, xy.second)) return "preserved" + at;
    if (!why.preserved()) {
      ++lost;
      if (why.reached != z) return "reached" + at + to_text(why.reached);
      relation missing;
      for (const attribute_name& a : xy.second)
        if (z.count(a) == 0) missing.insert(a);
      if (why.missing != missing || missing.empty()) return "missing" + at;
      // The counterexample: each component's projection of the two rows
      // satisfies its dependencies exactly when the closure of what they
      // agree on, within the component, adds nothing outside Z.
      for (const relation& r : d)
        if (!includes(
                z, intersection(reference::closure(intersection(z, r), f), r)))
          return "counterexample breaks " + to_text(r) + at;
      // The repair: with the added component, X->Y is preserved.
      decomposition repaired = d;
      repaired.push_back(why.repair);
      if (!includes(reference::reach(repaired, f, xy.first), xy.second))
        return "repair" + at + to_text(why.repair);
      continue;
    }
    // The proof, step by step: each step's names lie in its component and
    // were reached before it; what follows lies in the component and in
    // the closure of where it starts; together they reach Y.
    relation known = xy.first;
    for (const proof_step& step : why.proof) {
      if (step.component >= d.size()) return "step's component" + at;
      const relation& r = d[step.component];
      if (!includes(r, step.from) || !includes(known, step.from))
        return "step from " + to_text(step.from) + at;
      if (!includes(intersection(r, reference::closure(step.from, f)),
                    step.follows))
        return "step follows " + to_text(step.follows) + at;
      known.insert(step.follows.begin(), step.follows.end());
    }
    if (!includes(known, xy.second)) return "proof falls short" + at;
  }
  if (lost != e.lost) return "count of lost dependencies";
  return "";
}

TEST(Explain, AgreesWithTheReferenceAndEveryClaimChecksOut) {
  // Without the kept closures every lost dependency has a test of its own.
  tuning each_tested;
  each_tested.keep_lost_closures = false;
  std::vector<std::pair<std::string, tuning>> tunings = testing::both_tunings();
  tunings.emplace_back("without kept closures", each_tested);
  for (const auto& [name, limits] : tunings) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1216);
    std::size_t lost = 0, steps = 0;
    for (int i = 0; i < 20000; ++i) {
      const testing::core_case c = testing::random_core_case(rng);
      const explanation e = explain(c.d, c.f, proofs::included, limits);
      ASSERT_EQ(check(c.d, c.f, e), "")
          << "D = " << to_text(c.d) << ", F = " << to_text(c.f);
      ASSERT_EQ(e.preserving, is_dependency_preserving(c.d, c.f));
      lost += e.lost;
      for (const dependency_explanation& why : e.dependencies)
        steps += why.proof.size();
    }
    EXPECT_GT(lost, 1000u);
    EXPECT_GT(steps, 1000u);
  }
}

// Without the reached set, a lost dependency's missing names and repair
// are the same, whether or not the shortcut (no component holds any
// missing name) skipped the test; random models and ones with names that
// only dependencies mention.
TEST(Explain, MissingNamesWithoutTheReachedSetAreTheSame) {
  std::mt19937 rng(1217);
  std::size_t skipped = 0;
  for (int i = 0; i < 20000; ++i) {
    testing::core_case c = testing::random_core_case(rng);
    if (i % 2 == 0) c.f.insert({{"A"}, {"Q", "B"}});
    analysis why(c.d, c.f);
    for (std::size_t k = 0; k < c.f.size(); ++k) {
      if (explainer(why).how(k) != settlement::lost) continue;
      const lost_dependency brief =
          explainer(why).explain_lost(k, explainer::reached_set::omitted);
      const lost_dependency whole = explainer(why).explain_lost(k);
      ASSERT_EQ(brief.missing, whole.missing)
          << "D = " << to_text(c.d) << ", F = " << to_text(c.f);
      ASSERT_EQ(brief.repair, whole.repair);
      skipped += brief.reached.empty() && !whole.reached.empty();
    }
  }
  EXPECT_GT(skipped, 1000u);
}

// A decomposition given as distinct components and, per component, which
// one it is (a reader's repeated lines) is explained as the decomposition
// spelled out: the same answers, component by component.
TEST(Explain, ComponentsNamedByIndexAreExplainedAsTheComponentsSpelledOut) {
  std::mt19937 rng(1218);
  for (int i = 0; i < 5000; ++i) {
    const testing::core_case c = testing::random_core_case(rng);
    if (c.d.empty()) continue;
    // Each component of c.d, in order, once or twice in a row, named out
    // of a distinct list shuffled and with an element no component names.
    decomposition distinct = c.d;
    distinct.push_back(testing::random_relation(rng, 3, 6));
    std::vector<std::size_t> place(distinct.size());
    for (std::size_t k = 0; k < place.size(); ++k) place[k] = k;
    std::shuffle(place.begin(), place.end(), rng);
    decomposition shuffled(distinct.size());
    for (std::size_t k = 0; k < distinct.size(); ++k)
      shuffled[place[k]] = distinct[k];
    decomposition spelled;
    std::vector<std::size_t> component_of;
    for (std::size_t k = 0; k < c.d.size(); ++k)
      for (int copies = 1 + static_cast<int>(rng() % 2); copies > 0; --copies) {
        spelled.push_back(c.d[k]);
        component_of.push_back(place[k]);
      }
    analysis named(shuffled, component_of, c.f);
    analysis whole(spelled, c.f);
    const std::string at = "D = " + to_text(spelled) + ", F = " + to_text(c.f);
    ASSERT_EQ(explainer(named).preserving(), explainer(whole).preserving())
        << at;
    ASSERT_EQ(named.attributes(), whole.attributes()) << at;
    ASSERT_EQ(named.component_count(), spelled.size()) << at;
    for (std::size_t k = 0; k < spelled.size(); ++k) {
      ASSERT_EQ(named.component_names(k), whole.component_names(k)) << at;
      const component_design a = design_check(named).component(k),
                             b = design_check(whole).component(k);
      ASSERT_EQ(a.keys, b.keys) << at;
      ASSERT_EQ(a.form, b.form) << at;
    }
    for (std::size_t k = 0; k < c.f.size(); ++k) {
      ASSERT_EQ(explainer(named).how(k), explainer(whole).how(k)) << at;
      if (explainer(named).how(k) == settlement::lost) {
        ASSERT_EQ(explainer(named).explain_lost(k).reached,
                  explainer(whole).explain_lost(k).reached)
            << at;
      } else {
        const std::vector<indexed_proof_step> p = explainer(named).prove(k),
                                              q = explainer(whole).prove(k);
        ASSERT_EQ(p.size(), q.size()) << at;
        for (std::size_t s = 0; s < p.size(); ++s)
          ASSERT_EQ(p[s].component, q[s].component) << at;
      }
    }
    const join_evidence a =
        design_check(named).join(proofs::included, tableau::always);
    const join_evidence b =
        design_check(whole).join(proofs::included, tableau::always);
    ASSERT_EQ(a.lossless, b.lossless) << at;
    ASSERT_EQ(a.complete_row, b.complete_row) << at;
    ASSERT_EQ(a.tableau.size(), b.tableau.size()) << at;
    ASSERT_EQ(a.repair, b.repair) << at;
  }
}

TEST(Explain, NamesEveryLostDependencyOfTheWorkedExample) {
  const decomposition d = {get_relation("A,B"), get_relation("A,C")};
  const dependency_set f = {dep("A", "B"), dep("B", "C")};
  const explanation e = explain(d, f, proofs::included);
  EXPECT_FALSE(e.preserving);
  ASSERT_EQ(e.lost, 1u);
  const dependency_explanation& lost = e.dependencies[1];
  EXPECT_EQ(to_text(lost.reached), "{B}");
  EXPECT_EQ(to_text(lost.missing), "{C}");
  EXPECT_EQ(to_text(lost.repair), "{B, C}");
  const dependency_explanation& kept = e.dependencies[0];
  EXPECT_EQ(kept.how, settlement::one_component);
  ASSERT_EQ(kept.proof.size(), 1u);
  EXPECT_EQ(kept.proof[0].component, 0u);
}

TEST(Explain, ProvesADependencyAcrossComponentsWithOnlyTheStepsNeeded) {
  // A->D follows through A,B then B,C then C,D; the component E,A is
  // reached too but not needed.
  const decomposition d = {get_relation("A,B"), get_relation("B,C"),
                           get_relation("C,D"), get_relation("A,E")};
  const dependency_set f = {dep("A", "B"), dep("B", "C"), dep("C", "D"),
                            dep("A", "E"), dep("A", "D")};
  const explanation e = explain(d, f, proofs::included);
  ASSERT_TRUE(e.preserving);
  const dependency_explanation& a_to_d = e.dependencies[1];  // {A}->{D}
  ASSERT_EQ(a_to_d.proof.size(), 3u) << "A->D";
  std::string text;
  for (const proof_step& s : a_to_d.proof)
    text += std::to_string(s.component) + ":" + to_text(s.from) + "->" +
            to_text(s.follows) + " ";
  EXPECT_EQ(text, "0:{A}->{B} 1:{B}->{C} 2:{C}->{D} ");
}

// The textbook test's trace replays by the definitions: each pass takes
// the components in order, and a step is exactly a component that adds
// (Z ∩ R)+ ∩ R ∖ Z under F, the reference's closure; the last pass adds
// nothing; Z at the end is the closure under G and holds Y exactly when
// the dependency is preserved.
TEST(Explain, TheTraceReplaysTheTextbookTest) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1226);
    std::size_t traced = 0, untraced = 0, rounds = 0;
    for (int i = 0; i < 2000; ++i) {
      const testing::core_case c = testing::random_core_case(rng);
      analysis why(c.d, c.f, limits);
      std::size_t k = 0;
      for (const dependency& d : c.f) {
        const preservation_trace t = explainer(why).trace(k);
        const bool preserved = explainer(why).how(k++) != settlement::lost;
        if (!t.decided) {
          ++untraced;
          continue;
        }
        ++traced;
        const std::string at = "F = " + to_text(c.f) + ", " + to_text(d);
        auto names = [&](const attribute_indices& set) {
          relation r;
          for (std::uint32_t n : set)
            r.insert(std::string(why.attributes()[n]));
          return r;
        };
        relation z = d.first;
        ASSERT_FALSE(t.rounds.empty()) << at;
        for (std::size_t round = 0; round < t.rounds.size(); ++round) {
          std::size_t next = 0;
          for (std::size_t comp = 0; comp < c.d.size(); ++comp) {
            relation adds;
            for (const attribute_name& a :
                 reference::closure(intersection(z, c.d[comp]), c.f))
              if (c.d[comp].count(a) != 0 && z.count(a) == 0) adds.insert(a);
            if (adds.empty()) continue;
            ASSERT_LT(next, t.rounds[round].size()) << at;
            ASSERT_EQ(t.rounds[round][next].component, comp) << at;
            ASSERT_EQ(names(t.rounds[round][next].added), adds) << at;
            z.insert(adds.begin(), adds.end());
            ++next;
          }
          ASSERT_EQ(next, t.rounds[round].size()) << at;
          // Only the last pass adds nothing.
          ASSERT_EQ(t.rounds[round].empty(), round + 1 == t.rounds.size())
              << at;
        }
        rounds += t.rounds.size();
        ASSERT_EQ(names(t.reached), z) << at;
        ASSERT_EQ(z, reference::reach(c.d, c.f, d.first)) << at;
        ASSERT_EQ(t.holds, preserved) << at;
      }
    }
    EXPECT_GT(traced, 3000u);
    EXPECT_GT(rounds, traced);
    if (limits.trace_budget < 1000) {
      EXPECT_GT(untraced, 100u);
    }
  }
}

}  // namespace
}  // namespace pc
