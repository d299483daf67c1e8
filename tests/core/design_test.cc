// The lossless-join chase, the keys and the normal forms: against the naive
// references on many small generated models, with every piece of evidence
// checked independently, and on textbook cases with known answers.
#include "preservation/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/internal/closure/model_index.h"
#include "preservation/explanation.h"
#include "preservation/toolbox.h"
#include "tests/support/generators.h"
#include "tests/support/reference.h"
#include "tests/support/text.h"

namespace pc {
namespace {

using testing::core_case;
using testing::dep;
using testing::includes;
using testing::to_text;

constexpr int kCommon = -1;

// The names of a set of indices.
relation names_of(analysis& why, const attribute_indices& set) {
  relation out;
  for (std::uint32_t k : set) out.emplace(why.attributes()[k]);
  return out;
}

attribute_indices indices_of(analysis& why, const relation& r) {
  attribute_indices out;
  const auto& names = why.attributes();
  for (const attribute_name& name : r)
    out.push_back(static_cast<std::uint32_t>(
        std::lower_bound(names.begin(), names.end(), name) - names.begin()));
  return out;
}

// The union of the components.
relation union_of(const decomposition& d) {
  relation r;
  for (const relation& c : d) r.insert(c.begin(), c.end());
  return r;
}

// A dense tableau: t[row][attribute], kCommon or the index of the row
// whose own symbol the cell holds.
using dense = std::vector<std::vector<int>>;

dense first_tableau(analysis& why, const decomposition& d) {
  dense t(d.size(), std::vector<int>(why.attributes().size()));
  for (std::size_t i = 0; i < d.size(); ++i) {
    for (auto& cell : t[i]) cell = static_cast<int>(i);
    for (std::uint32_t k : indices_of(why, d[i])) t[i][k] = kCommon;
  }
  return t;
}

void equate(dense& t, std::size_t k, int a, int b) {
  const int keep = (a == kCommon || b == kCommon) ? kCommon : std::min(a, b);
  for (auto& row : t)
    if (row[k] == a || row[k] == b) row[k] = keep;
}

bool agree(const dense& t, std::size_t i, std::size_t j,
           const attribute_indices& on) {
  return std::all_of(on.begin(), on.end(),
                     [&](std::uint32_t k) { return t[i][k] == t[j][k]; });
}

// Replays a lossless join's steps: each needs its rows to agree on the
// dependency's left side and makes them agree on names of its right side;
// at the end the complete row holds the common symbol on all of R.
void check_proof(analysis& why, const core_case& c, const join_evidence& e) {
  const std::vector<dependency> deps(c.f.begin(), c.f.end());
  dense t = first_tableau(why, c.d);
  for (const chase_step& step : e.steps) {
    ASSERT_LT(step.dependency, deps.size());
    const attribute_indices x = indices_of(why, deps[step.dependency].first);
    const attribute_indices y = indices_of(why, deps[step.dependency].second);
    ASSERT_TRUE(agree(t, step.first, step.second, x))
        << "a step's rows disagree on its left side";
    ASSERT_TRUE(std::includes(y.begin(), y.end(), step.follows.begin(),
                              step.follows.end()));
    ASSERT_FALSE(step.follows.empty());
    for (std::uint32_t k : step.follows)
      equate(t, k, t[step.first][k], t[step.second][k]);
  }
  for (std::uint32_t k : indices_of(why, union_of(c.d)))
    ASSERT_EQ(t[e.complete_row][k], kCommon) << "the row is not complete";
}

// A lossy join's tableau is a counterexample: every row holds the common
// symbol on its component (so the join of the projections holds the row of
// common symbols), none on all of R, and it satisfies F.
void check_counterexample(analysis& why, const core_case& c,
                          const join_evidence& e) {
  ASSERT_EQ(e.tableau.size(), c.d.size());
  dense t(c.d.size(), std::vector<int>(why.attributes().size()));
  for (std::size_t i = 0; i < c.d.size(); ++i) {
    for (auto& cell : t[i]) cell = static_cast<int>(i);
    for (const auto& [k, symbol] : e.tableau[i]) {
      ASSERT_TRUE(symbol == kCommonSymbol || symbol < i);
      t[i][k] = symbol == kCommonSymbol ? kCommon : static_cast<int>(symbol);
    }
  }
  const attribute_indices r = indices_of(why, union_of(c.d));
  for (std::size_t i = 0; i < c.d.size(); ++i) {
    for (std::uint32_t k : indices_of(why, c.d[i])) {
      ASSERT_EQ(t[i][k], kCommon);
    }
    ASSERT_FALSE(std::all_of(r.begin(), r.end(), [&](std::uint32_t k) {
      return t[i][k] == kCommon;
    }));
    for (std::size_t k = 0; k < t[i].size(); ++k) {
      if (t[i][k] != kCommon && t[i][k] != static_cast<int>(i)) {
        ASSERT_EQ(t[static_cast<std::size_t>(t[i][k])][k], t[i][k])
            << "a shared symbol is not its first row's own";
      }
    }
  }
  for (const dependency& d : c.f) {
    const attribute_indices x = indices_of(why, d.first);
    const attribute_indices y = indices_of(why, d.second);
    for (std::size_t i = 0; i < t.size(); ++i)
      for (std::size_t j = i + 1; j < t.size(); ++j)
        if (agree(t, i, j, x)) {
          ASSERT_TRUE(agree(t, i, j, y)) << to_text(d);
        }
  }
}

// A lossy join's repair repairs, by the reference chase: the components
// with it join losslessly; when it is called minimal, every set one name
// smaller leaves the join lossy; when it is called a key, it is a minimal
// key of R. With no components there is nothing to join and no repair.
void check_repair(analysis& why, const core_case& c, const join_evidence& e) {
  if (c.d.empty()) {
    ASSERT_FALSE(e.repair.has_value());
    return;
  }
  ASSERT_TRUE(e.repair.has_value());
  const relation repair = names_of(why, *e.repair);
  const relation all = union_of(c.d);
  ASSERT_TRUE(includes(all, repair));
  auto repaired = [&](const relation& s) {
    decomposition with = c.d;
    with.push_back(s);
    return reference::is_lossless(with, c.f);
  };
  ASSERT_TRUE(repaired(repair))
      << "the repair " << to_text(repair) << " leaves the join lossy";
  for (const attribute_name& name : repair) {
    relation less = repair;
    less.erase(name);
    if (e.repair_minimal) {
      ASSERT_FALSE(repaired(less)) << "the repair is not minimal";
    }
    if (e.repair_is_key) {
      ASSERT_FALSE(includes(reference::closure(less, c.f), all))
          << "the repair is not a minimal key";
    }
  }
  if (e.repair_is_key) {
    ASSERT_TRUE(includes(reference::closure(repair, c.f), all));
  }
}

// Keys and normal form against the references; the violation really is
// one. Past a budget (only tiny ones are, here) nothing is decided.
void check_component(analysis& why, const core_case& c, std::size_t i,
                     const component_design& found, bool must_decide) {
  const relation& r = c.d[i];
  if (!must_decide && !found.keys) {
    ASSERT_FALSE(found.form.has_value());
    return;
  }
  ASSERT_TRUE(found.keys.has_value());
  ASSERT_TRUE(found.form.has_value() || !must_decide);
  if (!found.form) return;
  std::vector<relation> keys;
  for (const attribute_indices& key : *found.keys)
    keys.push_back(names_of(why, key));
  std::vector<relation> expected = reference::candidate_keys(r, c.f);
  std::sort(keys.begin(), keys.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(keys, expected) << "keys of " << to_text(r);
  const int form = reference::highest_normal_form(r, c.f);
  ASSERT_EQ(static_cast<int>(*found.form), form) << "form of " << to_text(r);
  if (form == 0) return;
  const relation x = names_of(why, found.violation_lhs);
  const attribute_name a(why.attributes()[found.violation_rhs]);
  const relation x_plus = reference::closure(x, c.f);
  ASSERT_TRUE(includes(r, x));
  ASSERT_TRUE(r.count(a) == 1 && x.count(a) == 0 && x_plus.count(a) == 1);
  ASSERT_FALSE(includes(x_plus, r)) << "the left side is a superkey";
  if (form != 3) {
    relation within;
    for (const attribute_name& n : x_plus)
      if (r.count(n) > 0) within.insert(n);
    ASSERT_EQ(names_of(why, found.violation_closure), within)
        << "the left side's closure within " << to_text(r);
  }
  const bool prime =
      std::any_of(keys.begin(), keys.end(),
                  [&](const relation& k) { return k.count(a) == 1; });
  ASSERT_EQ(prime, form == 1);
  // 1NF: the left side is a proper part of a key.
  if (form == 3) {
    const relation key = names_of(why, found.partial_key);
    ASSERT_TRUE(std::find(keys.begin(), keys.end(), key) != keys.end());
    ASSERT_TRUE(includes(key, x) && x != key);
  }
}

// A lossy join shown without its tableau: every component either lacks an
// underivable name or has a closure under F that misses a name of R. A name
// is underivable when no dependency that can apply derives it: one applies
// when its left side lies in closure(R, F), and each name of its left side
// is on the right of such a dependency or held by two components at least.
void check_no_row_completes(analysis& why, const core_case& c,
                            const join_evidence& e) {
  const relation names = names_of(why, e.underivable);
  const relation all = union_of(c.d);
  const relation reachable = reference::closure(all, c.f);
  ASSERT_TRUE(includes(all, names));
  relation derived;
  for (const dependency& d : c.f)
    if (includes(reachable, d.first))
      derived.insert(d.second.begin(), d.second.end());
  auto rows_agree_on = [&](const attribute_name& name) {
    return derived.count(name) == 1 ||
           std::count_if(c.d.begin(), c.d.end(), [&](const relation& r) {
             return r.count(name) == 1;
           }) > 1;
  };
  for (const dependency& d : c.f) {
    if (!includes(reachable, d.first) ||
        !std::all_of(d.first.begin(), d.first.end(), rows_agree_on))
      continue;
    for (const attribute_name& name : d.second)
      ASSERT_EQ(names.count(name), 0U) << "derivable: " << name;
  }
  std::vector<bool> shown(c.d.size(), false);
  for (const auto& [row, k] : e.unreachable) {
    const attribute_name name(why.attributes()[k]);
    ASSERT_EQ(all.count(name), 1U);
    ASSERT_EQ(reference::closure(c.d[row], c.f).count(name), 0U);
    shown[row] = true;
  }
  for (std::size_t i = 0; i < c.d.size(); ++i)
    ASSERT_TRUE(shown[i] || !includes(c.d[i], names))
        << "row " << i << " might complete";
}

void check_case(const core_case& c, const tuning& limits = {},
                bool must_decide = true) {
  SCOPED_TRACE("D = " + to_text(c.d) + ", F = " + to_text(c.f));
  analysis why(c.d, c.f, limits);
  const join_evidence plain = design_check(why).join(proofs::omitted);
  // Past a budget (only tiny ones are, here) the join is not decided.
  ASSERT_TRUE(plain.decided || !must_decide);
  if (!plain.decided) {
    ASSERT_FALSE(plain.lossless);
    ASSERT_FALSE(plain.repair.has_value());
  } else {
    ASSERT_EQ(plain.lossless, reference::is_lossless(c.d, c.f));
  }
  const join_evidence proved = design_check(why).join(proofs::included);
  ASSERT_EQ(proved.lossless, plain.lossless);
  ASSERT_EQ(proved.decided, plain.decided);
  if (!plain.decided) {
    for (std::size_t i = 0; i < c.d.size(); ++i)
      check_component(why, c, i, design_check(why).component(i), must_decide);
    return;
  }
  if (proved.lossless) {
    check_proof(why, c, proved);
  } else {
    const join_evidence drawn =
        design_check(why).join(proofs::omitted, tableau::always);
    // A chase past its budget draws nothing; the join is known lossy.
    if (must_decide || !drawn.tableau.empty())
      check_counterexample(why, c, drawn);
    check_repair(why, c, drawn);
    check_repair(why, c, plain);
    if (::testing::Test::HasFatalFailure()) return;
    if (!c.d.empty()) {
      ASSERT_EQ(plain.tableau.empty(),
                !plain.underivable.empty() || !plain.unreachable.empty());
    }
    if (plain.tableau.empty() && !c.d.empty())
      check_no_row_completes(why, c, plain);
  }
  for (std::size_t i = 0; i < c.d.size(); ++i)
    check_component(why, c, i, design_check(why).component(i), must_decide);
}

TEST(Design, AgreesWithTheReferencesOnRandomModels) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(20261216);
    int lossless = 0;
    constexpr int kCases = 20000;
    for (int i = 0; i < kCases; ++i) {
      const core_case c = testing::random_core_case(rng);
      check_case(c, limits, name == "default tuning");
      if (::testing::Test::HasFatalFailure()) return;
      lossless += reference::is_lossless(c.d, c.f);
    }
    EXPECT_GT(lossless, kCases / 10);
    EXPECT_LT(lossless, kCases * 9 / 10);
  }
}

// More rows and dependencies than the general generator makes, so that the
// chase equates symbols the common one never reaches, and those then make
// rows agree.
TEST(Design, AgreesWithTheReferencesOnLargerTableaux) {
  std::mt19937 rng(42);
  for (int i = 0; i < 3000; ++i) {
    core_case c;
    const int names = std::uniform_int_distribution<int>(3, 7)(rng);
    const int rows = std::uniform_int_distribution<int>(2, 8)(rng);
    for (int k = 0; k < rows; ++k)
      c.d.push_back(testing::random_relation(rng, 3, names));
    const int deps = std::uniform_int_distribution<int>(1, 10)(rng);
    for (int k = 0; k < deps; ++k) {
      relation lhs = testing::random_relation(rng, 2, names);
      if (lhs.empty()) lhs.insert(testing::kNames[0]);
      c.f.insert({lhs, testing::random_relation(rng, 2, names)});
    }
    check_case(c);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

struct join_case {
  const char* what;
  decomposition d;
  std::vector<dependency> f;
  bool lossless;
};

TEST(Design, TextbookJoins) {
  const join_case cases[] = {
      {"Ullman's chase",
       {{"A", "D"}, {"A", "B"}, {"B", "E"}, {"C", "D", "E"}, {"A", "E"}},
       {dep("A", "C"), dep("B", "C"), dep("C", "D"), dep("D,E", "C"),
        dep("C,E", "A")},
       true},
      {"the intersection determines one side",
       {{"A", "B"}, {"B", "C"}},
       {dep("B", "C")},
       true},
      {"the intersection determines neither side",
       {{"A", "B"}, {"B", "C"}},
       {dep("A", "B")},
       false},
      {"nothing shared", {{"A", "B"}, {"C", "D"}}, {}, false},
      {"through a name no component holds",
       {{"A", "B"}, {"A", "C"}},
       {dep("A", "X"), dep("X", "C")},
       true},
      {"one component is the whole", {{"A", "B", "C"}, {"A"}}, {}, true},
  };
  for (const join_case& c : cases) {
    SCOPED_TRACE(c.what);
    core_case model{c.d, dependency_set(c.f.begin(), c.f.end())};
    analysis why(model.d, model.f);
    EXPECT_EQ(design_check(why).join(proofs::omitted).lossless, c.lossless);
    check_case(model);
  }
}

struct form_case {
  const char* what;
  relation r;
  std::vector<dependency> f;
  std::vector<relation> keys;
  normal_form form;
};

TEST(Design, TextbookNormalForms) {
  const form_case cases[] = {
      {"a transitive dependency",
       {"A", "B", "C"},
       {dep("A", "B"), dep("B", "C")},
       {{"A"}},
       normal_form::second},
      {"3NF, not BCNF",
       {"A", "B", "C"},
       {dep("A,B", "C"), dep("C", "B")},
       {{"A", "B"}, {"A", "C"}},
       normal_form::third},
      {"BCNF", {"A", "B"}, {dep("A", "B")}, {{"A"}}, normal_form::bcnf},
      {"no dependencies", {"A", "B"}, {}, {{"A", "B"}}, normal_form::bcnf},
      {"implied through a name outside",
       {"A", "C", "D"},
       {dep("A", "B"), dep("B", "C")},
       {{"A", "D"}},
       normal_form::first},
      {"a partial dependency",
       {"A", "B", "C", "D"},
       {dep("A,B", "C"), dep("B", "D")},
       {{"A", "B"}},
       normal_form::first},
      {"2NF: the key is one name",
       {"A", "B", "C", "D"},
       {dep("A", "B,C,D"), dep("B", "C")},
       {{"A"}},
       normal_form::second},
      {"2NF: the dependent name lies in a key",
       {"A", "B", "C"},
       {dep("A,B", "C"), dep("C", "A"), dep("B", "C")},
       {{"B"}},
       normal_form::second},
  };
  for (const form_case& c : cases) {
    SCOPED_TRACE(c.what);
    const decomposition d{c.r};
    const dependency_set f(c.f.begin(), c.f.end());
    analysis why(d, f);
    const component_design found = design_check(why).component(0);
    ASSERT_TRUE(found.keys && found.form);
    std::vector<relation> keys;
    for (const attribute_indices& key : *found.keys)
      keys.push_back(names_of(why, key));
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(*found.form, c.form);
  }
}

// Adds n pairs {Ai, Bi} to r, each name determining the other in f: r's
// keys take one name of each pair, 2^n of them.
void add_two_way_pairs(int n, const std::string& a_name,
                       const std::string& b_name, relation& r,
                       std::vector<dependency>& f) {
  for (int i = 0; i < n; ++i) {
    const std::string a = a_name + std::to_string(i);
    const std::string b = b_name + std::to_string(i);
    r.insert(a);
    r.insert(b);
    f.push_back(dep(a, b));
    f.push_back(dep(b, a));
  }
}

// A component of 20 names whose keys number in the thousands: any one of
// each pair {Ai, Bi} determines the other, so the keys take one of each.
// It must be decided, as must any component of that size.
TEST(Design, DecidesATwentyNameComponent) {
  relation r;
  std::vector<dependency> f;
  add_two_way_pairs(10, "A", "B", r, f);
  const decomposition d{r};
  const dependency_set deps(f.begin(), f.end());
  analysis why(d, deps);
  const component_design found = design_check(why).component(0);
  ASSERT_TRUE(found.keys && found.form);
  EXPECT_EQ(found.keys->size(), 1024U);
  EXPECT_EQ(*found.form, normal_form::third);
}

// A component whose search outruns its budget (24 names in two-way pairs:
// 4,096 keys) leaves the next one, of two names, decided, in either order,
// and says that the budget, not the size, was the reason.
// A component of 20 names, each on a cycle of F of its own that leads to
// no other name of it: nothing holds inside it but the trivial, so its one
// key is all of it and it is in BCNF, settled without searching its 2^20
// subsets (which would run past the budget).
TEST(Design, NamesThatNothingConnectsAreSettledWithoutASearch) {
  relation r;
  dependency_set f;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "N" + std::to_string(i);
    r.insert(name);
    std::string prev = name;
    for (int k = 1; k < 10; ++k) {
      const std::string next =
          "C" + std::to_string(i) + "_" + std::to_string(k);
      f.insert(dep(prev, next));
      prev = next;
    }
    f.insert(dep(prev, name));
  }
  analysis why(decomposition{r}, f);
  const component_design found = design_check(why).component(0);
  ASSERT_TRUE(found.keys && found.form);
  EXPECT_EQ(*found.form, normal_form::bcnf);
  ASSERT_EQ(found.keys->size(), 1u);
  EXPECT_EQ(names_of(why, found.keys->front()), r);
}

// A thousand two-name cycles that each derive the 15 hubs, and one
// component {X, Y, H0..H14} whose X reaches every cycle: its search visits
// the 2^15 sets of hubs before the one that derives Y. With the budget
// shared out equally it got a thousandth and was not decided; shared by
// weight, it is, and the small components still fit theirs.
TEST(Design, AWideComponentAmongManySmallOnesGetsTheBudgetTheyLeave) {
  constexpr int kCycles = 1000;
  relation wide{"X", "Y"};
  std::string hubs;
  for (int k = 0; k < 15; ++k) {
    const std::string h = "H" + std::to_string(k);
    wide.insert(h);
    hubs += (k ? "," : "") + h;
  }
  decomposition d;
  dependency_set f;
  std::string every_a;
  for (int i = 0; i < kCycles; ++i) {
    const std::string a = "A" + std::to_string(i);
    const std::string b = "B" + std::to_string(i);
    d.push_back({a, b});
    f.insert(dep(a, b));
    f.insert(dep(b, a));
    f.insert(dep(a, hubs));
    every_a += (i ? "," : "") + a;
  }
  d.push_back(wide);
  f.insert(dep("X", every_a));
  f.insert(dep(hubs, "Y"));
  analysis why(d, f);
  const component_design found = design_check(why).component(kCycles);
  ASSERT_TRUE(found.keys && found.form);
  ASSERT_EQ(found.keys->size(), 1u);
  EXPECT_EQ(names_of(why, found.keys->front()), relation{"X"});
  EXPECT_EQ(*found.form, normal_form::second);
  EXPECT_EQ(names_of(why, found.violation_lhs).size(), 15u);
  EXPECT_TRUE(design_check(why).component(0).form.has_value());
}

// The closed set of a long cycle serves every component whose closure
// walks it, so it is made from a pool of its own: with a share of the
// budget far below what making it costs, every component is still
// decided, the first one included.
TEST(Design, SharedSetsAreNotPaidForByTheFirstComponent) {
  constexpr int kNames = 400;
  decomposition d;
  dependency_set f;
  for (int i = 0; i < kNames; ++i) {
    const std::string a = "A" + std::to_string(i);
    f.insert(dep(a, "A" + std::to_string((i + 1) % kNames)));
    f.insert(dep(a, "B" + std::to_string(i)));
    d.push_back({a, "B" + std::to_string(i)});
  }
  tuning limits;
  limits.design_budget = limits.component_max = limits.component_floor = 1024;
  analysis why(d, f, limits);
  for (std::size_t c = 0; c < d.size(); ++c) {
    const component_design found = design_check(why).component(c);
    ASSERT_TRUE(found.form.has_value()) << "component " << c;
    EXPECT_EQ(*found.form, normal_form::bcnf);
  }
}

// A chain of two-name components with a gap every 100 links: no closure
// decides the join, and the chase would give every row a shared symbol on
// every later name, rows times names cells. It stops at its budget, and
// the join is not decided rather than the run quadratic.
TEST(Design, AChaseThatWouldFillRowsTimesNamesStopsAtItsBudget) {
  auto join_of_chain = [](int links) {
    decomposition d;
    dependency_set f;
    for (int i = 0; i < links; ++i) {
      const std::string a = "A" + std::to_string(i);
      const std::string b = "A" + std::to_string(i + 1);
      if (i % 100 != 99) d.push_back({a, b});
      f.insert(dep(a, b));
    }
    analysis why(d, f);
    return design_check(why).join(proofs::omitted);
  };
  const join_evidence join = join_of_chain(2000);
  EXPECT_FALSE(join.decided);
  EXPECT_FALSE(join.lossless);
  EXPECT_FALSE(join.repair.has_value());
  EXPECT_EQ(join.budget, tuning{}.chase_budget(0));
  // A short one is decided: lossy, with a repair.
  const join_evidence short_chain = join_of_chain(150);
  EXPECT_TRUE(short_chain.decided);
  EXPECT_FALSE(short_chain.lossless);
  EXPECT_TRUE(short_chain.repair.has_value());
}

// Components {K, Ai} and {Z, Y}, with K -> every Ai and Z -> K: Z's column
// never changes and only {Z, Y} holds Z, so no two rows agree on it and
// Z -> K gives no row K. No component holds K, Y and Z, and the join is
// lossy without the chase, which would fill rows times names cells. A
// repair adds a row, which may hold Z too: {K, Z} is the smallest, and
// {K, Y, Z} is found where the chases that would show it run out.
TEST(Design, ADependencyOnANameOneComponentHoldsGivesNoRowAnything) {
  auto join_of_star = [](int arms, proofs wanted) {
    decomposition d;
    std::string every_a;
    for (int i = 0; i < arms; ++i) {
      const std::string a = "A" + std::to_string(i);
      d.push_back({"K", a});
      every_a += (i ? "," : "") + a;
    }
    d.push_back({"Z", "Y"});
    const dependency_set f{dep("K", every_a), dep("Z", "K")};
    analysis why(d, f);
    const join_evidence join = design_check(why).join(wanted);
    return std::make_tuple(
        join, names_of(why, join.underivable),
        join.repair ? names_of(why, *join.repair) : relation{});
  };
  const auto [small, small_underivable, repair] =
      join_of_star(50, proofs::omitted);
  EXPECT_TRUE(small.decided);
  EXPECT_FALSE(small.lossless);
  EXPECT_EQ(small_underivable, (relation{"K", "Y", "Z"}));
  EXPECT_TRUE(small.unreachable.empty());
  EXPECT_TRUE(small.repair_minimal);
  EXPECT_EQ(repair, (relation{"K", "Z"}));
  const auto large = join_of_star(2000, proofs::omitted);
  EXPECT_TRUE(std::get<0>(large).decided);
  EXPECT_FALSE(std::get<0>(large).lossless);
  EXPECT_EQ(std::get<1>(large), (relation{"K", "Y", "Z"}));
  // There each chase of a repaired tableau runs past its share: the repair
  // is the one whose own row completes, not all of R.
  EXPECT_EQ(std::get<2>(large), (relation{"K", "Y", "Z"}));
}

TEST(Design, NoComponentIsLeftUndecidedByAnother) {
  relation big;
  std::vector<dependency> f{dep("X", "Y")};
  add_two_way_pairs(12, "P", "Q", big, f);
  const relation small{"X", "Y"};
  const dependency_set deps(f.begin(), f.end());
  for (const decomposition& d :
       {decomposition{big, small}, decomposition{small, big}}) {
    analysis why(d, deps);
    const std::size_t at = d[0] == small ? 0 : 1;
    const component_design expensive = design_check(why).component(1 - at);
    const component_design found = design_check(why).component(at);
    ASSERT_TRUE(found.keys && found.form);
    EXPECT_EQ(found.keys->size(), 1U);
    EXPECT_EQ(*found.form, normal_form::bcnf);
    ASSERT_FALSE(expensive.keys.has_value());
    EXPECT_FALSE(expensive.too_large);
    EXPECT_GT(expensive.budget, 0U);
  }
}

TEST(Design, ComponentsBeyondTheSearchAreNotDecided) {
  relation r;
  for (std::size_t i = 0; i <= kMaxDecidedNames; ++i)
    r.insert("N" + std::to_string(i));
  const decomposition d{r};
  const dependency_set f{dep("N0", "N1")};
  analysis why(d, f);
  const component_design found = design_check(why).component(0);
  EXPECT_FALSE(found.keys.has_value());
  EXPECT_FALSE(found.form.has_value());
  EXPECT_TRUE(found.too_large);
}

// Every question of one run (each lost dependency, each proof and trace,
// the join with and without its tableau, the repair, each component, and
// every tool of the toolbox, the designs it judges included) shares one
// index of F and one ranking of its names.
TEST(Design, OneRunBuildsTheIndexOfFOnce) {
  const decomposition d{{"A", "B"}, {"B", "C"}, {"C", "D"}};
  const dependency_set f{dep("A", "B"), dep("B", "C"), dep("C", "A"),
                         dep("A", "D"), dep("D", "A")};
  const std::size_t before = internal::model_index::builds_for_tests();
  analysis why(d, f);
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (explainer(why).how(i) == settlement::lost)
      explainer(why).explain_lost(i);
    else
      explainer(why).prove(i);
    explainer(why).trace(i);
  }
  design_check(why).join(proofs::included);
  design_check(why).join(proofs::omitted, tableau::always);
  toolbox tools(why);
  for (std::size_t c = 0; c < d.size(); ++c) {
    design_check(why).component(c);
    tools.project(c);
    tools.key_search(c);
  }
  tools.closure({0});
  tools.cover();
  tools.synthesize();
  tools.decompose();
  EXPECT_EQ(internal::model_index::builds_for_tests() - before, 1u);
}

// The chase step by step replays on a dense tableau: each step's rows
// agree on its dependency's left side, each name it equates held two
// symbols that become the one it names (a, or the first row holding
// either), and at the end the complete row holds a on R, or no row does
// and no dependency applies any more.
TEST(Design, TheChaseStepByStepReplaysOnATableau) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1307);
    std::size_t steps = 0, lossless = 0, lossy = 0;
    for (int i = 0; i < 3000; ++i) {
      const core_case c = testing::random_core_case(rng);
      if (c.d.empty()) continue;
      analysis why(c.d, c.f, limits);
      const chase_trace chase =
          design_check(why).chase(static_cast<std::size_t>(-1));
      if (!chase.decided) continue;
      const std::string at = "D = " + to_text(c.d) + ", F = " + to_text(c.f);
      ASSERT_EQ(chase.steps.size(), chase.step_count) << at;
      const std::size_t n = why.attributes().size();
      const std::size_t rows = why.component_count();
      const std::uint32_t a = kCommonSymbol;
      // cell[r][k]: a, or the row whose own symbol it is.
      std::vector<std::vector<std::uint32_t>> cell(rows);
      for (std::size_t r = 0; r < rows; ++r) {
        cell[r].assign(n, static_cast<std::uint32_t>(r));
        for (std::uint32_t k : why.component_names(r)) cell[r][k] = a;
      }
      auto agree = [&](std::size_t r1, std::size_t r2,
                       const attribute_indices& x) {
        return std::all_of(x.begin(), x.end(), [&](std::uint32_t k) {
          return cell[r1][k] == cell[r2][k];
        });
      };
      for (const chase_application& step : chase.steps) {
        ASSERT_LT(step.first, step.second) << at;
        ASSERT_TRUE(agree(step.first, step.second, why.lhs(step.dependency)))
            << at;
        for (const auto& [k, made] : step.equated) {
          const std::uint32_t s1 = cell[step.first][k];
          const std::uint32_t s2 = cell[step.second][k];
          ASSERT_NE(s1, s2) << at;
          std::uint32_t expected = a;
          if (s1 != a && s2 != a)
            for (std::size_t r = rows; r-- > 0;)
              if (cell[r][k] == s1 || cell[r][k] == s2)
                expected = static_cast<std::uint32_t>(r);
          ASSERT_EQ(made, expected) << at;
          for (std::size_t r = 0; r < rows; ++r)
            if (cell[r][k] == s1 || cell[r][k] == s2) cell[r][k] = made;
        }
        ++steps;
      }
      const attribute_indices& r_names = why.joined_names();
      auto complete = [&](std::size_t r) {
        return std::all_of(r_names.begin(), r_names.end(),
                           [&](std::uint32_t k) { return cell[r][k] == a; });
      };
      if (chase.lossless) {
        ASSERT_TRUE(complete(chase.complete_row)) << at;
        ++lossless;
      } else {
        for (std::size_t r = 0; r < rows; ++r) ASSERT_FALSE(complete(r)) << at;
        for (std::size_t d = 0; d < c.f.size(); ++d)
          for (std::size_t r1 = 0; r1 < rows; ++r1)
            for (std::size_t r2 = r1 + 1; r2 < rows; ++r2)
              if (agree(r1, r2, why.lhs(d))) {
                ASSERT_TRUE(agree(r1, r2, why.rhs(d))) << at;
              }
        ++lossy;
      }
      if (!r_names.empty()) {
        ASSERT_EQ(chase.lossless, reference::is_lossless(c.d, c.f)) << at;
      }
    }
    EXPECT_GT(steps, 400u);
    EXPECT_GT(lossless, 100u);
    EXPECT_GT(lossy, 100u);
  }
}

}  // namespace
}  // namespace pc
