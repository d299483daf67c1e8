// The engine's shortcuts against the naive reference, dependency by
// dependency. The engine here rebuilds its index of what the components
// imply after every addition, so that even small inputs take the jumps a
// large one takes only after thousands of tests; a shortcut that proves too
// much shows as a dependency the reference finds lost.
#include "core/internal/preservation/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/internal/forms/normal_forms.h"
#include "tests/support/generators.h"
#include "tests/support/interned.h"
#include "tests/support/reference.h"
#include "tests/support/text.h"

namespace pc {
namespace {

using internal::attribute_id;
using internal::dependency_id;
using testing::to_text;

using model = testing::interned;

// Every dependency's settlement, and the Z of every lost one, against the
// reference's reach. Returns the number of preserved dependencies.
int expect_agrees(const decomposition& d, const dependency_set& f,
                  const tuning& limits) {
  model mm(d, f);
  internal::preservation_engine engine(mm.f, limits,
                                       /*eager_index_for_tests=*/true);
  std::vector<const dependency*> by_id;
  std::vector<relation> reach;
  for (const dependency& dep : f) {
    by_id.push_back(&dep);
    reach.push_back(reference::reach(d, f, dep.first));
  }
  int preserved = 0;
  engine.decide_all([&](dependency_id id, settlement how) {
    const dependency& dep = *by_id[id];
    const relation& z = reach[id];
    const bool expected =
        std::includes(z.begin(), z.end(), dep.second.begin(), dep.second.end());
    EXPECT_EQ(how != settlement::lost, expected)
        << to_text(dep) << " in D = " << to_text(d) << ", F = " << to_text(f);
    preserved += expected;
    return true;
  });
  // A lost dependency's Z is the whole closure, jumps or not.
  for (dependency_id id = 0; id < by_id.size(); ++id) {
    const dependency& dep = *by_id[id];
    if (engine.inside_one_component(id)) continue;
    const relation& z = reach[id];
    if (engine.exact_test(id)) continue;
    EXPECT_EQ(to_text(mm.text(internal::whole(engine.reached()))), to_text(z))
        << "Z of " << to_text(dep) << " in D = " << to_text(d)
        << ", F = " << to_text(f);
  }
  return preserved;
}

// The same with the default tuning and with tiny caps.
int expect_agrees(const decomposition& d, const dependency_set& f) {
  int preserved = 0;
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    preserved = expect_agrees(d, f, limits);
  }
  return preserved;
}

TEST(Engine, JumpsAgreeWithTheReferenceOnRandomModels) {
  std::mt19937 rng(20261216);
  for (int i = 0; i < 20000; ++i) {
    const testing::core_case c = testing::random_core_case(rng);
    expect_agrees(c.d, c.f);
    if (::testing::Test::HasFailure()) return;
  }
}

// Cycles of one- and two-name links, closed by a dependency no component
// holds, where Z walks back through projections; tests enter the cycle from
// outside and ask for a name behind them, and now and then a link is
// missing or a test asks for a name no component reaches. Hubs and ladders
// join the walks, the shapes that learned edges and set nodes serve.
TEST(Engine, JumpsAgreeWithTheReferenceOnCyclesHubsAndLadders) {
  std::mt19937 rng(17);
  auto pick = [&](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
  };
  int preserved = 0, total = 0;
  for (int i = 0; i < 200; ++i) {
    const int n = 3 + pick(8);
    const bool pairs = pick(2) == 0;
    auto link = [&](int k) {
      k %= n;
      relation r{"Q" + std::to_string(k)};
      if (pairs) r.insert("P" + std::to_string(k));
      return r;
    };
    auto join = [](relation a, const relation& b) {
      a.insert(b.begin(), b.end());
      return a;
    };
    decomposition d;
    dependency_set f;
    for (int k = 0; k < n; ++k) {
      f.insert({link(k), link(k + 1)});
      if (k + 1 < n && pick(10) != 0) d.push_back(join(link(k), link(k + 1)));
    }
    if (pick(3) == 0) {  // a hub in every cycle component
      for (relation& r : d) r.insert("H");
      f.insert({link(0), {"H"}});
    }
    if (pick(3) == 0) {  // a ladder rung to a second chain
      for (int k = 0; k < n; ++k) {
        const std::string b = "B" + std::to_string(k);
        d.push_back({"Q" + std::to_string(k), b});
        f.insert({{"Q" + std::to_string(k)}, {b}});
        if (k + 1 < n) {
          d.push_back({b, "B" + std::to_string(k + 1)});
          f.insert({{b}, {"B" + std::to_string(k + 1)}});
        }
      }
    }
    const int tests = 1 + pick(2 * n);
    for (int j = 0; j < tests; ++j) {
      const std::string c = "C" + std::to_string(j),
                        e = "E" + std::to_string(j);
      const int entry = pick(n);
      d.push_back({c, e});
      d.push_back(join({e}, link(entry)));
      f.insert({{c}, {e}});
      f.insert({{e}, link(entry)});
      relation target = {"Q" + std::to_string(pick(n))};
      if (pick(8) == 0) target = {"Nowhere"};
      if (pick(6) == 0) target.insert("B" + std::to_string(pick(n)));
      f.insert({{c}, target});
    }
    preserved += expect_agrees(d, f);
    total += static_cast<int>(f.size());
    if (::testing::Test::HasFailure()) return;
  }
  // Both verdicts must be common, or the comparison proves little.
  EXPECT_GT(preserved, total / 4);
  EXPECT_LT(preserved, total * 19 / 20);
}

// Inputs built so that one wrong shortcut gives one wrong verdict.
TEST(Engine, ShortcutsStayExactOnBuiltCases) {
  struct built {
    const char* what;
    decomposition d;
    dependency_set f;
  };
  const built cases[] = {
      // Seed {A, B, D} gains C through A; A and B derive each other, so one
      // of them must stay in the reduced seed, or D -> C would be learned
      // and D -> E, which is lost, would follow through C -> E.
      {"names of a seed that derive each other",
       {{"A", "B", "C", "D"}, {"C", "E"}},
       {{{"A"}, {"B"}},
        {{"B"}, {"A"}},
        {{"A"}, {"C"}},
        {{"C"}, {"E"}},
        {{"A", "B", "D"}, {"Nowhere"}},
        {{"D"}, {"E"}}}},
  };
  for (const built& c : cases) {
    SCOPED_TRACE(c.what);
    expect_agrees(c.d, c.f);
  }
}

// Graphs of single-name dependencies with two-way edges, where names of a
// seed derive each other and the seed is reduced before its gain is
// learned, over components of two to four names and with some two-name
// left sides.
TEST(Engine, JumpsAgreeWithTheReferenceOnReducedSeeds) {
  std::mt19937 rng(23);
  auto pick = [&](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
  };
  for (int i = 0; i < 3000; ++i) {
    const int n = 3 + pick(6);
    auto node = [&] { return "N" + std::to_string(pick(n)); };
    decomposition d;
    for (int k = 2 + pick(2 * n); k > 0; --k) {
      relation r{node(), node()};
      for (int extra = pick(3); extra > 0; --extra) r.insert(node());
      d.push_back(r);
    }
    dependency_set f;
    for (int k = 1 + pick(2 * n); k > 0; --k) {
      const std::string a = node(), b = node();
      f.insert({{a}, {b}});
      if (pick(2) == 0) f.insert({{b}, {a}});
      if (pick(4) == 0) f.insert({{a, node()}, {node()}});
    }
    expect_agrees(d, f);
    if (::testing::Test::HasFailure()) return;
  }
}

// A component whose closure outruns the budget is left undecided and spends
// what it was given: were the work not charged, every later component would
// run up to the whole remaining budget again, and many such components
// would cost their number times the budget.
TEST(NormalForms, AClosureThatOutrunsTheBudgetSpendsIt) {
  decomposition d{{"A0", "B"}};
  dependency_set f;
  for (int i = 0; i < 50; ++i)
    f.insert({{"A" + std::to_string(i)}, {"A" + std::to_string(i + 1)}});
  f.insert({{"A50"}, {"B"}});  // so that the chain is not pruned
  model mm(d, f);
  internal::normal_form_finder finder(mm.f);
  internal::work_budget budget{20};
  const internal::component_forms found = finder.find(0, budget);
  EXPECT_FALSE(found.keys.has_value());
  EXPECT_EQ(budget.left, 0u);
  internal::work_budget enough{1u << 20};
  EXPECT_TRUE(finder.find(0, enough).keys.has_value());
}

}  // namespace
}  // namespace pc
