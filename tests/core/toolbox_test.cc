#include "preservation/toolbox.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "tests/support/generators.h"
#include "tests/support/reference.h"
#include "tests/support/text.h"

namespace pc {
namespace {

using testing::includes;
using testing::to_text;

relation names_of(analysis& why, const attribute_indices& indices) {
  relation out;
  for (std::uint32_t i : indices) out.emplace(why.attributes()[i]);
  return out;
}

dependency_set names_of(analysis& why,
                        const std::vector<indexed_dependency>& list) {
  dependency_set out;
  for (const indexed_dependency& d : list)
    out.insert({names_of(why, d.lhs), names_of(why, d.rhs)});
  return out;
}

// Whether every dependency of a follows from b.
bool implies(const dependency_set& b, const dependency_set& a) {
  for (const dependency& d : a)
    if (!includes(reference::closure(d.first, b), d.second)) return false;
  return true;
}

// Every name of the components and of the dependencies: the R the design
// tools design.
relation every_name(const testing::core_case& c) {
  relation r;
  for (const relation& component : c.d)
    r.insert(component.begin(), component.end());
  for (const dependency& d : c.f) {
    r.insert(d.first.begin(), d.first.end());
    r.insert(d.second.begin(), d.second.end());
  }
  return r;
}

// Checks a cover of f against the definitions; returns what is wrong, or ""
// when nothing is.
std::string check_cover(analysis& why, const dependency_set& f,
                        const cover_evidence& cover) {
  const dependency_set minimal = names_of(why, cover.minimal);
  if (!implies(minimal, f)) return "the cover misses a dependency of F";
  if (!implies(f, minimal)) return "F does not imply the cover";
  // Past the budget only equivalence is claimed.
  if (!cover.is_minimal) return "";
  if (minimal.size() != cover.minimal.size()) return "a repeated dependency";
  for (const dependency& d : minimal) {
    const std::string at = " in " + to_text(d);
    if (d.second.size() != 1) return "a right side of many names" + at;
    if (includes(d.first, d.second)) return "a trivial dependency" + at;
    for (const attribute_name& b : d.first) {
      relation rest = d.first;
      rest.erase(b);
      if (includes(reference::closure(rest, minimal), d.second))
        return "extraneous " + b + at;
    }
    dependency_set others = minimal;
    others.erase(d);
    if (includes(reference::closure(d.first, others), d.second))
      return "redundant" + at;
  }
  dependency_set grouped;
  for (const dependency& d : minimal) {
    auto it = grouped.begin();
    while (it != grouped.end() && it->first != d.first) ++it;
    if (it == grouped.end()) {
      grouped.insert(d);
    } else {
      dependency joined = *it;
      joined.second.insert(d.second.begin(), d.second.end());
      grouped.erase(it);
      grouped.insert(joined);
    }
  }
  if (names_of(why, cover.canonical) != grouped) return "canonical";
  // Each step's evidence is what it claims: names F derives from the left
  // side that remains, holding the right side.
  for (const cover_step& step : cover.steps) {
    if (step.what != cover_step::kind::extraneous &&
        step.what != cover_step::kind::redundant)
      continue;
    const indexed_dependency& d =
        step.what == cover_step::kind::extraneous ? step.after : step.before;
    const relation derived = names_of(why, step.derived);
    if (!includes(derived, names_of(why, d.rhs)) ||
        !includes(reference::closure(names_of(why, d.lhs), f), derived))
      return "a step's evidence";
    if (step.derived_whole &&
        derived != reference::closure(names_of(why, d.lhs), f))
      return "a whole closure that is not the closure";
  }
  return "";
}

// The minimal cover by the documented order, naively: split in F's order,
// then reduce each left side name by name, then drop each redundant
// dependency, every closure by whole passes.
dependency_set documented_cover(const dependency_set& f) {
  std::vector<dependency> list;
  for (const dependency& d : f)
    for (const attribute_name& a : d.second)
      if (d.first.count(a) == 0) list.push_back({d.first, {a}});
  for (dependency& d : list) {
    for (auto it = d.first.begin(); it != d.first.end();) {
      relation rest = d.first;
      rest.erase(*it);
      if (includes(reference::closure(rest, f), d.second)) {
        const attribute_name gone = *it;
        d.first = rest;
        it = d.first.upper_bound(gone);
      } else {
        ++it;
      }
    }
  }
  std::vector<bool> alive(list.size(), true);
  for (std::size_t k = 0; k < list.size(); ++k) {
    dependency_set others;
    for (std::size_t j = 0; j < list.size(); ++j)
      if (j != k && alive[j]) others.insert(list[j]);
    alive[k] =
        !includes(reference::closure(list[k].first, others), list[k].second);
  }
  dependency_set out;
  for (std::size_t k = 0; k < list.size(); ++k)
    if (alive[k]) out.insert(list[k]);
  return out;
}

TEST(Toolbox, AClosureIsTheReferenceClosureAndItsStepsReplayIt) {
  std::mt19937 rng(1220);
  for (int i = 0; i < 5000; ++i) {
    const testing::core_case c = testing::random_core_case(rng);
    analysis why(c.d, c.f);
    attribute_indices x;
    for (std::uint32_t a = 0; a < why.attributes().size(); ++a)
      if (rng() % 3 == 0) x.push_back(a);
    const closure_evidence e = toolbox(why).closure(x);
    const std::string at =
        "F = " + to_text(c.f) + ", X = " + to_text(names_of(why, x));
    ASSERT_EQ(e.of, x) << at;
    ASSERT_EQ(names_of(why, e.closure),
              reference::closure(names_of(why, x), c.f))
        << at;
    std::vector<dependency> f(c.f.begin(), c.f.end());
    relation known = names_of(why, x);
    for (const closure_step& step : e.steps) {
      ASSERT_LT(step.dependency, f.size()) << at;
      const dependency& d = f[step.dependency];
      ASSERT_TRUE(includes(known, d.first)) << at;
      const relation adds = names_of(why, step.adds);
      ASSERT_FALSE(adds.empty()) << at;
      for (const attribute_name& a : adds) {
        ASSERT_EQ(d.second.count(a), 1u) << at;
        ASSERT_TRUE(known.insert(a).second) << at;
      }
    }
    ASSERT_EQ(known, names_of(why, e.closure)) << at;
  }
}

TEST(Toolbox, ACoverIsEquivalentToFAndMinimal) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1221);
    std::size_t extraneous = 0, redundant = 0, unfinished = 0;
    for (int i = 0; i < 5000; ++i) {
      testing::core_case c = testing::random_core_case(rng);
      // Derived dependencies, so that some are redundant or wide.
      if (i % 2 == 0 && !c.f.empty()) {
        const dependency first = *c.f.begin();
        relation wide = first.first;
        wide.insert(first.second.begin(), first.second.end());
        c.f.insert({wide, reference::closure(wide, c.f)});
      }
      analysis why(c.d, c.f, limits);
      const cover_evidence cover = toolbox(why).cover();
      ASSERT_EQ(check_cover(why, c.f, cover), "") << "F = " << to_text(c.f);
      // Taken in another order (a report takes the lines' order), the
      // cover is as sound, and its splits come in that order.
      std::vector<std::size_t> reversed(c.f.size());
      for (std::size_t k = 0; k < reversed.size(); ++k)
        reversed[k] = reversed.size() - 1 - k;
      const cover_evidence backwards =
          toolbox(why).cover(static_cast<std::size_t>(-1), reversed);
      ASSERT_EQ(check_cover(why, c.f, backwards), "")
          << "reversed, F = " << to_text(c.f);
      std::size_t last_source = c.f.size();
      for (const cover_step& step : backwards.steps)
        if (step.what == cover_step::kind::split ||
            step.what == cover_step::kind::trivial) {
          ASSERT_LT(step.source, last_source) << "F = " << to_text(c.f);
          last_source = step.source;
        }
      // The shortcuts (kept closures, copies, a smaller index) change the
      // work, never the cover: it is the documented algorithm's.
      if (cover.is_minimal) {
        ASSERT_EQ(to_text(names_of(why, cover.minimal)),
                  to_text(documented_cover(c.f)))
            << "F = " << to_text(c.f);
      }
      unfinished += !cover.is_minimal;
      for (const cover_step& step : cover.steps) {
        extraneous += step.what == cover_step::kind::extraneous;
        redundant += step.what == cover_step::kind::redundant;
      }
    }
    EXPECT_GT(extraneous, 200u);
    EXPECT_GT(redundant, 200u);
    // The tiny budget runs out on some models, so its fallback runs too.
    if (limits.cover_budget < 1000) {
      EXPECT_GT(unfinished, 100u);
    }
  }
}

// A 3NF synthesis of R, every name of the components and of F, is
// lossless, preserves F, has every component in 3NF and none inside
// another, and holds every name of R; the component said to hold a key
// holds one, and the explainer's own tests on the design agree. The inputs
// are the generator's as they are, with names that no component holds, and
// again as one component of every name.
TEST(Toolbox, ASynthesisIsLosslessPreservingAndIn3NF) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1222);
    std::size_t keys_added = 0, keys_held = 0;
    for (int i = 0; i < 6000; ++i) {
      testing::core_case c = testing::random_core_case(rng);
      const relation r = every_name(c);
      if (r.empty()) continue;
      if (i % 2 == 1) c.d = {r};
      analysis why(c.d, c.f, limits);
      const synthesis_evidence e = toolbox(why).synthesize();
      decomposition design;
      relation covered;
      for (const attribute_indices& component : e.components) {
        design.push_back(names_of(why, component));
        covered.insert(design.back().begin(), design.back().end());
      }
      const std::string at = "R = " + to_text(r) + ", F = " + to_text(c.f) +
                             ", design " + to_text(design);
      ASSERT_EQ(covered, r) << at;
      ASSERT_TRUE(reference::is_lossless(design, c.f)) << at;
      ASSERT_TRUE(reference::is_dependency_preserving(design, c.f)) << at;
      // The tiny caps leave the explainer's chase undecided at times.
      ASSERT_TRUE(e.join_decided || limits.chase_floor < 1000) << at;
      ASSERT_TRUE(!e.join_decided || e.lossless) << at;
      ASSERT_TRUE(e.preserving) << at;
      for (const synthesis_step& step : e.steps) {
        if (step.what != synthesis_step::kind::key_held) continue;
        ASSERT_TRUE(
            includes(reference::closure(names_of(why, step.names), c.f), r))
            << at;
        ++keys_held;
      }
      // A key shrunk only part of the way (the budget ran out) is a
      // superkey, and such a component need not be in 3NF; nor need any
      // component made from a cover the budget left unfinished.
      const relation key =
          e.key_added ? names_of(why, *e.key_added) : relation{};
      for (std::size_t k = 0; k < design.size(); ++k) {
        if (e.cover_minimal && (e.key_minimal || design[k] != key)) {
          ASSERT_LE(reference::normal_form(design[k], c.f), 1) << at;
        }
        for (std::size_t j = 0; j < design.size(); ++j)
          ASSERT_TRUE(j == k || !includes(design[j], design[k])) << at;
      }
      keys_added += e.key_added.has_value();
    }
    EXPECT_GT(keys_added, 100u);
    EXPECT_GT(keys_held, 100u);
  }
}

// A component's projection holds only dependencies F implies inside it,
// implies every one that F implies there, and is a minimal cover; past the
// tiny budget it is undecided, never a guess.
TEST(Toolbox, AProjectionIsTheMinimalCoverOfWhatHoldsInTheComponent) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1223);
    std::size_t decided = 0, undecided = 0;
    for (int i = 0; i < 1500; ++i) {
      const testing::core_case c = testing::random_core_case(rng);
      analysis why(c.d, c.f, limits);
      for (std::size_t k = 0; k < c.d.size(); ++k) {
        const projection_evidence e = toolbox(why).project(k);
        if (!e.cover) {
          ++undecided;
          continue;
        }
        ++decided;
        const relation& r = c.d[k];
        const dependency_set projected = names_of(why, *e.cover);
        const std::string at = "R = " + to_text(r) + ", F = " + to_text(c.f) +
                               ", projected " + to_text(projected);
        for (const dependency& d : projected) {
          ASSERT_TRUE(includes(r, d.first) && includes(r, d.second)) << at;
          ASSERT_TRUE(includes(reference::closure(d.first, c.f), d.second))
              << at;
        }
        std::vector<attribute_name> names(r.begin(), r.end());
        for (std::uint32_t mask = 0; mask < (1u << names.size()); ++mask) {
          relation x;
          for (std::size_t b = 0; b < names.size(); ++b)
            if (mask & (1u << b)) x.insert(names[b]);
          relation want;
          for (const attribute_name& a : reference::closure(x, c.f))
            if (r.count(a) != 0) want.insert(a);
          ASSERT_TRUE(includes(reference::closure(x, projected), want))
              << at << ", X = " << to_text(x);
        }
        for (const dependency& d : projected) {
          ASSERT_EQ(d.second.size(), 1u) << at;
          dependency_set others = projected;
          others.erase(d);
          ASSERT_FALSE(includes(reference::closure(d.first, others), d.second))
              << "redundant " << to_text(d) << " in " << at;
          for (const attribute_name& b : d.first) {
            relation rest = d.first;
            rest.erase(b);
            ASSERT_FALSE(
                includes(reference::closure(rest, projected), d.second))
                << "extraneous " << b << " in " << at;
          }
        }
      }
    }
    EXPECT_GT(decided, 1000u);
    if (limits.projection_budget < 1000) {
      EXPECT_GT(undecided, 10u);
    }
  }
}

// A BCNF decomposition of R holds R, joins losslessly, has every component
// it decided in BCNF, and loses exactly the dependencies it says.
TEST(Toolbox, ABcnfDecompositionIsLosslessAndSaysWhatItLoses) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1224);
    std::size_t splits = 0, losing = 0, undecided_schemas = 0;
    for (int i = 0; i < 2000; ++i) {
      const testing::core_case c = testing::random_core_case(rng);
      analysis why(c.d, c.f, limits);
      const decomposition_evidence e = toolbox(why).decompose();
      undecided_schemas += e.undecided.size();
      decomposition design;
      relation covered;
      for (const attribute_indices& component : e.components) {
        design.push_back(names_of(why, component));
        covered.insert(design.back().begin(), design.back().end());
      }
      const relation r = every_name(c);
      const std::string at = "R = " + to_text(r) + ", F = " + to_text(c.f) +
                             ", design " + to_text(design);
      ASSERT_EQ(covered, r) << at;
      if (r.empty()) continue;
      ASSERT_TRUE(reference::is_lossless(design, c.f)) << at;
      ASSERT_TRUE(e.join_decided || limits.chase_floor < 1000) << at;
      ASSERT_TRUE(!e.join_decided || e.lossless) << at;
      for (const relation& component : design) {
        const bool undecided =
            std::any_of(e.undecided.begin(), e.undecided.end(),
                        [&](const attribute_indices& u) {
                          return names_of(why, u) == component;
                        });
        if (!undecided) {
          ASSERT_EQ(reference::normal_form(component, c.f), 0)
              << to_text(component) << " in " << at;
        }
      }
      std::vector<std::size_t> lost;
      std::size_t k = 0;
      for (const dependency& d : c.f) {
        if (!includes(reference::reach(design, c.f, d.first), d.second))
          lost.push_back(k);
        ++k;
      }
      ASSERT_EQ(e.lost, lost) << at;
      // Each split is what it says: X, no superkey of the schema, goes with
      // (X+ ∩ schema) into the first part, and X with the rest into the
      // second; its dependency X -> A has A in the first part outside X.
      for (const bcnf_split& split : e.splits) {
        const relation schema = names_of(why, split.schema);
        const relation x = names_of(why, split.lhs);
        relation first;
        for (const attribute_name& n : reference::closure(x, c.f))
          if (schema.count(n) > 0) first.insert(n);
        relation second = x;
        for (const attribute_name& n : schema)
          if (first.count(n) == 0) second.insert(n);
        ASSERT_TRUE(includes(schema, x) && first != schema && first != x) << at;
        ASSERT_EQ(names_of(why, split.first), first) << at;
        ASSERT_EQ(names_of(why, split.second), second) << at;
        ASSERT_TRUE(first.count(std::string(why.attributes()[split.rhs])) > 0 &&
                    x.count(std::string(why.attributes()[split.rhs])) == 0)
            << at;
      }
      splits += e.splits.size();
      losing += !lost.empty();
    }
    // The tiny caps leave schemas of more than 4 names undecided: fewer
    // splits, and the fallback taken.
    EXPECT_GT(splits, limits.split_names < 20 ? 200u : 500u);
    EXPECT_GT(losing, limits.split_names < 20 ? 20u : 50u);
    if (limits.split_names < 20) {
      EXPECT_GT(undecided_schemas, 100u);
    }
  }
}

TEST(Toolbox, CoversOfTextbookSets) {
  struct test_case {
    const char* f;  // dependencies, one per ';'
    const char* minimal;
    const char* canonical;
    // The kinds of the steps that are not splits, in order: e (extraneous),
    // r (redundant), m (merged), t (trivial).
    const char* steps = "";
  };
  const test_case cases[] = {
      // Silberschatz's canonical-cover example, in our letters.
      // A split copies A->B, and A,B->C reduced to B->C copies B->C: both
      // merge with their twins.
      {"A->B,C; B->C; A->B; A,B->C", "{A}->{B}; {B}->{C}", "{A}->{B}; {B}->{C}",
       "emrm"},
      // B is extraneous in A,B->C once A->B is known.
      {"A,B->C; A->B", "{A}->{B}; {A}->{C}", "{A}->{B, C}", "e"},
      // Transitivity makes A->C redundant.
      {"A->B; B->C; A->C", "{A}->{B}; {B}->{C}", "{A}->{B}; {B}->{C}", "r"},
      // A cycle with shortcuts keeps the cycle, in F's order.
      {"A->B; A->C; B->A; B->C; C->A", "{A}->{B}; {B}->{C}; {C}->{A}",
       "{A}->{B}; {B}->{C}; {C}->{A}", "rr"},
      // A trivial dependency goes; a repeated name on both sides is split off.
      {"A->A; A,B->A,C", "{A, B}->{C}", "{A, B}->{C}", "t"},
      // A split that repeats another dependency merges with it, and so does
      // a left side reduced to another's: the copy is not "redundant".
      {"A->B,C; A->B", "{A}->{B}; {A}->{C}", "{A}->{B, C}", "m"},
      {"A,B->C; A->C", "{A}->{C}", "{A}->{C}", "em"},
      {"", "(none)", "(none)"},
  };
  for (const test_case& c : cases) {
    dependency_set f;
    std::string text = c.f;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("; ", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const std::size_t arrow = line.find("->");
      f.insert({get_relation(line.substr(0, arrow)),
                get_relation(line.substr(arrow + 2))});
      start = end + 2;
    }
    const decomposition d = {get_relation("A,B,C")};
    analysis why(d, f);
    const cover_evidence cover = toolbox(why).cover();
    EXPECT_EQ(to_text(names_of(why, cover.minimal)), c.minimal) << c.f;
    EXPECT_EQ(to_text(names_of(why, cover.canonical)), c.canonical) << c.f;
    EXPECT_EQ(check_cover(why, f, cover), "") << c.f;
    std::string kinds;
    for (const cover_step& step : cover.steps) {
      switch (step.what) {
        case cover_step::kind::split:
          break;
        case cover_step::kind::trivial:
          kinds += 't';
          break;
        case cover_step::kind::extraneous:
          kinds += 'e';
          break;
        case cover_step::kind::redundant:
          kinds += 'r';
          break;
        case cover_step::kind::merged:
          kinds += 'm';
          break;
      }
    }
    EXPECT_EQ(kinds, c.steps) << c.f;
  }
}

// Names W0, W1, ... for the wide models, as bits of a mask.
std::string wide_name(int k) { return "W" + std::to_string(k); }

using mask_dependencies = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The closure of x under f by whole passes: the naive reference on masks.
std::uint32_t mask_closure(std::uint32_t x, const mask_dependencies& f) {
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [lhs, rhs] : f)
      if ((lhs & ~x) == 0 && (rhs & ~x) != 0) {
        x |= rhs;
        changed = true;
      }
  }
  return x;
}

// Checks a projection onto the names whose bits `component` holds against
// the definitions, every subset enumerated; returns what is wrong, or "".
std::string check_projection(analysis& why, std::uint32_t component,
                             const mask_dependencies& f,
                             const std::vector<indexed_dependency>& cover) {
  mask_dependencies projected;
  for (const indexed_dependency& d : cover) {
    std::uint32_t lhs = 0, rhs = 0;
    for (std::uint32_t i : d.lhs)
      lhs |= 1u << std::stoi(std::string(why.attributes()[i]).substr(1));
    for (std::uint32_t i : d.rhs)
      rhs |= 1u << std::stoi(std::string(why.attributes()[i]).substr(1));
    if (((lhs | rhs) & ~component) != 0) return "a name outside";
    if ((rhs & ~mask_closure(lhs, f)) != 0) return "not implied";
    if (__builtin_popcount(rhs) != 1 || (lhs & rhs) != 0) return "not split";
    projected.emplace_back(lhs, rhs);
  }
  for (std::uint32_t x = component;; x = (x - 1) & component) {
    const std::uint32_t want = mask_closure(x, f) & component;
    if ((want & ~mask_closure(x, projected)) != 0) return "misses one";
    if (x == 0) break;
  }
  for (std::size_t k = 0; k < projected.size(); ++k) {
    mask_dependencies others = projected;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
    const auto [lhs, rhs] = projected[k];
    if ((rhs & ~mask_closure(lhs, others)) == 0) return "redundant";
    for (std::uint32_t b = lhs; b != 0; b &= b - 1)
      if ((rhs & ~mask_closure(lhs & ~(b & (~b + 1)), projected)) == 0)
        return "extraneous";
  }
  return "";
}

// Projections of components of 8 to 16 names, with names outside them, each
// against the reference over every subset; under the default tuning every
// one is decided, under the tiny one past the budget or the sets' cap it is
// undecided, never a guess.
TEST(Toolbox, ProjectionsOfWideComponentsAreExact) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1225);
    std::size_t decided = 0, past_budget = 0, past_sets = 0;
    for (int i = 0; i < 120; ++i) {
      const int names = 18;
      const int size = std::uniform_int_distribution<int>(8, 16)(rng);
      std::uint32_t component = 0;
      while (__builtin_popcount(component) < size)
        component |=
            1u << std::uniform_int_distribution<int>(0, names - 1)(rng);
      mask_dependencies masks;
      dependency_set f;
      const int count = std::uniform_int_distribution<int>(3, 16)(rng);
      for (int k = 0; k < count; ++k) {
        std::uint32_t lhs = 0, rhs = 0;
        const int width = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int j = 0; j < width; ++j)
          lhs |= 1u << std::uniform_int_distribution<int>(0, names - 1)(rng);
        const int wide = std::uniform_int_distribution<int>(1, 2)(rng);
        for (int j = 0; j < wide; ++j)
          rhs |= 1u << std::uniform_int_distribution<int>(0, names - 1)(rng);
        relation x, y;
        for (int b = 0; b < names; ++b) {
          if (lhs >> b & 1) x.insert(wide_name(b));
          if (rhs >> b & 1) y.insert(wide_name(b));
        }
        if (f.insert({x, y}).second) masks.emplace_back(lhs, rhs);
      }
      relation r;
      for (int b = 0; b < names; ++b)
        if (component >> b & 1) r.insert(wide_name(b));
      // A small component after it, decided on its own budget.
      const decomposition d = {r, {wide_name(0), wide_name(1)}};
      analysis why(d, f, limits);
      const std::string at = "R = " + to_text(r) + ", F = " + to_text(f);
      const projection_evidence e = toolbox(why).project(0);
      if (e.cover) {
        ++decided;
        ASSERT_EQ(check_projection(why, component, masks, *e.cover), "") << at;
        ASSERT_LE(e.spent, e.budget) << at;
      } else {
        ASSERT_FALSE(e.too_large) << at;
        if (e.too_many_sets) {
          ++past_sets;
        } else {
          ASSERT_GE(e.spent, e.budget) << at;
          ++past_budget;
        }
      }
      // The small one gets the same answer listed first: no projection
      // spends another's budget.
      const projection_evidence small = toolbox(why).project(1);
      analysis first(decomposition{d[1], d[0]}, f, limits);
      const projection_evidence alone = toolbox(first).project(0);
      ASSERT_EQ(small.cover.has_value(), alone.cover.has_value()) << at;
      if (small.cover) {
        ASSERT_EQ(to_text(names_of(why, *small.cover)),
                  to_text(names_of(first, *alone.cover)))
            << at;
        ASSERT_EQ(check_projection(why, 3u, masks, *small.cover), "") << at;
      }
    }
    if (limits.projection_budget > 1000) {
      EXPECT_EQ(decided, 120u);
    } else {
      EXPECT_GT(past_budget, 5u);
      EXPECT_GT(past_sets, 5u);
    }
  }
}

// The textbook sizes the search once gave up on, each decided and exact
// whatever comes before it.
TEST(Toolbox, ProjectionsOfTextbookSizesAreDecided) {
  auto chain = [](int n, const std::string& prefix) {
    std::pair<relation, dependency_set> out;
    for (int k = 0; k < n; ++k) {
      out.first.insert(prefix + std::to_string(k + 10));
      if (k > 0)
        out.second.insert({{prefix + std::to_string(k + 9)},
                           {prefix + std::to_string(k + 10)}});
    }
    return out;
  };
  struct test_case {
    const char* what;
    int chain_names;  // a chain A10 -> A11 -> ... as the component
    int lone_names;   // or a component B10, B11, ... with B10 -> B11
    bool after_wide;  // listed after a 20-name chain component C10...
    std::size_t cover_size;
  };
  const test_case cases[] = {
      {"a chain of 10", 10, 0, false, 9},
      {"a chain of 20", 20, 0, false, 19},
      {"12 names, one dependency", 0, 12, false, 1},
      {"20 names, one dependency", 0, 20, false, 1},
      {"two names after a chain of 20", 0, 2, true, 1},
  };
  for (const test_case& c : cases) {
    decomposition d;
    dependency_set f;
    if (c.after_wide) {
      auto [wide, steps] = chain(20, "C");
      d.push_back(wide);
      f.insert(steps.begin(), steps.end());
    }
    if (c.chain_names > 0) {
      auto [names, steps] = chain(c.chain_names, "A");
      d.push_back(names);
      f.insert(steps.begin(), steps.end());
    } else {
      relation names;
      for (int k = 0; k < c.lone_names; ++k)
        names.insert("B" + std::to_string(k + 10));
      d.push_back(names);
      f.insert({{"B10"}, {"B11"}});
    }
    analysis why(d, f);
    for (std::size_t k = 0; k < d.size(); ++k) {
      const projection_evidence e = toolbox(why).project(k);
      ASSERT_TRUE(e.cover.has_value()) << c.what;
    }
    const projection_evidence e = toolbox(why).project(d.size() - 1);
    EXPECT_EQ(e.cover->size(), c.cover_size) << c.what;
  }
}

// The key search for display replays by the definitions: each candidate's
// closure is the reference's within the component, the core is in every
// key and no name on right sides only is, and the keys it finds are the
// component's own.
TEST(Toolbox, AKeySearchStepByStepFindsTheComponentsKeys) {
  for (const auto& [name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(name);
    std::mt19937 rng(1227);
    std::size_t searched = 0, compared = 0;
    for (int i = 0; i < 1500; ++i) {
      const testing::core_case c = testing::random_core_case(rng);
      analysis why(c.d, c.f, limits);
      for (std::size_t k = 0; k < c.d.size(); ++k) {
        const key_search_evidence e = toolbox(why).key_search(k);
        if (!e.decided) continue;
        ++searched;
        const relation& r = c.d[k];
        const std::string at = "R = " + to_text(r) + ", F = " + to_text(c.f);
        std::vector<relation> found;
        std::size_t size = 0;
        for (const key_search_evidence::candidate& t : e.tried) {
          const relation set = names_of(why, t.names);
          ASSERT_GE(set.size(), size) << at;  // smallest first
          size = set.size();
          relation closure;
          for (const attribute_name& a : reference::closure(set, c.f))
            if (r.count(a) != 0) closure.insert(a);
          ASSERT_EQ(names_of(why, t.closure), closure) << at;
          ASSERT_EQ(t.key, closure == r) << at;
          ASSERT_TRUE(includes(set, names_of(why, e.core))) << at;
          for (std::uint32_t a : e.right_only)
            ASSERT_EQ(set.count(std::string(why.attributes()[a])), 0u) << at;
          if (t.key) found.push_back(set);
        }
        const component_design design = design_check(why).component(k);
        if (!design.keys) continue;
        ++compared;
        std::vector<relation> keys;
        for (const attribute_indices& key : *design.keys)
          keys.push_back(names_of(why, key));
        std::sort(keys.begin(), keys.end());
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, keys) << at;
      }
    }
    EXPECT_GT(searched, 500u);
    EXPECT_GT(compared, 300u);
  }
}

}  // namespace
}  // namespace pc
