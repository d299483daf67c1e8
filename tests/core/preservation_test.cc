#include "preservation/preservation.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/text.h"

namespace pc {
namespace {

using testing::dep;
using testing::to_text;

dependency_set deps(std::vector<dependency> list) {
  return dependency_set(list.begin(), list.end());
}

decomposition components(std::vector<std::string> lists) {
  decomposition d;
  for (const std::string& list : lists) d.push_back(get_relation(list));
  return d;
}

TEST(Closure, DerivesEverythingTheDependenciesDetermine) {
  struct test_case {
    std::string x;
    dependency_set f;
    std::string expected;
  };
  const test_case cases[] = {
      {"A", deps({dep("A", "B"), dep("B", "C")}), "{A, B, C}"},
      {"C", deps({dep("A", "B")}), "{C}"},
      // {A}->{B} is visited before {C}->{A} applies: needs a second round.
      {"C", deps({dep("A", "B"), dep("C", "A")}), "{A, B, C}"},
      {"A", deps({dep("A,B", "C")}), "{A}"},
      {"A,B", deps({dep("A,B", "C"), dep("C,A", "D")}), "{A, B, C, D}"},
      {"A", {}, "{A}"},
      {"A ", deps({dep("A", "B")}), "{A }"},  // names compare exactly
      {"A", deps({dep("A", ""), dep("", "E")}), "{(empty), A, E}"},
  };
  for (const test_case& c : cases) {
    EXPECT_EQ(to_text(closure(get_relation(c.x), c.f)), c.expected)
        << "closure of {" << c.x << "} under " << to_text(c.f);
  }
}

TEST(Closure, OfTheEmptyRelationIsEmptyUnlessALeftSideIsEmpty) {
  const dependency_set f = deps({dep("A", "B")});
  EXPECT_EQ(to_text(closure(relation{}, f)), "{}");
  const dependency_set from_nothing = {{relation{}, get_relation("B")},
                                       dep("B", "C")};
  EXPECT_EQ(to_text(closure(relation{}, from_nothing)), "{B, C}");
}

TEST(IsDependencyPreserving, DecidesTheWorkedCases) {
  struct test_case {
    std::vector<std::string> d;
    dependency_set f;
    bool expected;
  };
  const test_case cases[] = {
      {{"A,B", "B,C"}, deps({dep("A", "B"), dep("B", "C")}), true},
      // {B}->{C}: no component holds both B and C.
      {{"A,B", "A,C"}, deps({dep("A", "B"), dep("B", "C")}), false},
      // {A}->{C} follows through the first component, then the second.
      {{"A,B", "B,C"},
       deps({dep("A", "B"), dep("A", "C"), dep("B", "C")}),
       true},
      {{"A,B", "B,C"}, {}, true},
      {{}, deps({dep("A", "B")}), false},
      {{}, deps({dep("A,B", "A")}), true},
      {{"A,B"}, deps({dep("A", ",B")}), false},  // (empty) never reaches Z
      {{",A,B"}, deps({dep("A", ",B")}), true},
      // C->A is not inside any component, yet follows from C->B on {B, C}
      // and B->A on {A, B}, both projections of the cycle.
      {{"A,B", "B,C"},
       deps({dep("A", "B"), dep("B", "C"), dep("C", "A")}),
       true},
      // A- blank is not A: the component does not serve the dependency.
      {{"A,B"}, deps({dep("A ", "B"), dep("A ", "A")}), false},
      // Components in reverse chain order: Z grows one step per round.
      {{"C,D", "B,C", "A,B"},
       deps({dep("A", "B"), dep("B", "C"), dep("C", "D"), dep("A", "D")}),
       true},
      // A cycle across the chain is preserved: every step is projected.
      {{"A,B", "B,C", "C,D"},
       deps({dep("A", "B"), dep("B", "C"), dep("C", "D"), dep("D", "A")}),
       true},
      // The failing dependency is the last one visited: E is in no
      // component.
      {{"A,B", "B,C", "C,D"},
       deps({dep("A", "B"), dep("B", "C"), dep("C", "D"), dep("D", "E")}),
       false},
      // A dependency with an empty left side reaches components that share
      // nothing with X.
      {{"A,B", "E,C"},
       dependency_set{
           {relation{}, get_relation("E")}, dep("E", "C"), dep("A", "C")},
       true},
      // A cycle of two-name left sides that single-name lookups cannot
      // follow. C->P1 is proved through {P1, Q1, P2, Q2, U1} from the seed
      // {P2, Q2}; D->P1 meets the same component with the seed {P2} alone,
      // from which nothing follows: a gain remembered for one seed must not
      // serve another. (The component comes last so that it is evaluated
      // before the others holding P2.)
      {{"C,P2,Q2", "D,P2", "B,U0,U1", "P0,Q0,P1,Q1,U0", "P1,Q1,P2,Q2,U1"},
       deps({dep("P0,Q0", "P1,Q1"), dep("P1,Q1", "P2,Q2"),
             dep("P2,Q2", "P0,Q0"), dep("B", "U0,U1"), dep("C", "P2,Q2"),
             dep("C", "P1"), dep("D", "P2"), dep("D", "P1")}),
       false},
      // The same without D->P1: every dependency follows.
      {{"C,P2,Q2", "D,P2", "B,U0,U1", "P0,Q0,P1,Q1,U0", "P1,Q1,P2,Q2,U1"},
       deps({dep("P0,Q0", "P1,Q1"), dep("P1,Q1", "P2,Q2"),
             dep("P2,Q2", "P0,Q0"), dep("B", "U0,U1"), dep("C", "P2,Q2"),
             dep("C", "P1"), dep("D", "P2")}),
       true},
  };
  for (const test_case& c : cases) {
    const decomposition d = components(c.d);
    EXPECT_EQ(is_dependency_preserving(d, c.f), c.expected)
        << "D = " << to_text(d) << ", F = " << to_text(c.f);
  }
}

}  // namespace
}  // namespace pc
