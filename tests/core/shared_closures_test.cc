// Closures that jump into closed sets, and the keys and normal forms found
// through them, against the naive reference. Every class of dependencies
// gets a closed set here and every component with one is searched through
// shared closures, so that small models take the jumps that only large
// cycles and wide right sides take otherwise; a jump that proves too much,
// or a dependency missed beside a set, shows as a closure or a key the
// reference does not find.
#include "core/internal/closure/shared_closures.h"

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
using testing::to_text;

using testing::eager_sharing;

using model = testing::interned;

// Up to max_size distinct names of the model, in random order.
std::vector<attribute_id> some_names(const model& mm, std::mt19937& rng,
                                     int max_size) {
  std::vector<attribute_id> all(mm.m.attribute_count);
  for (attribute_id a = 0; a < all.size(); ++a) all[a] = a;
  std::shuffle(all.begin(), all.end(), rng);
  all.resize(std::min<std::size_t>(
      all.size(), std::uniform_int_distribution<std::size_t>(
                      0, static_cast<std::size_t>(max_size))(rng)));
  return all;
}

// Cycles of one- and two-name links with wide right sides and hubs beside
// them, and sides that span two cycles: the shapes closed sets serve.
testing::core_case random_cyclic_case(std::mt19937& rng) {
  auto pick = [&](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
  };
  testing::core_case c;
  auto name = [](char kind, int k) { return kind + std::to_string(k); };
  const int cycles = 1 + pick(3);
  std::vector<relation> links;
  for (int y = 0; y < cycles; ++y) {
    const int n = 2 + pick(5);
    const bool pairs = pick(2) == 0;
    const char q = static_cast<char>('Q' + y);
    auto link = [&](int k) {
      relation r{name(q, k % n)};
      if (pairs) r.insert(name('P', y * 10 + k % n));
      return r;
    };
    for (int k = 0; k < n; ++k) {
      if (pick(8) != 0) c.f.insert({link(k), link(k + 1)});
      links.push_back(link(k));
    }
  }
  auto any_link = [&] {
    return links[static_cast<std::size_t>(
        pick(static_cast<int>(links.size())))];
  };
  const int extra = pick(6);
  for (int i = 0; i < extra; ++i) {
    relation lhs = any_link();
    if (pick(3) == 0) {  // a side that needs two cycles, or a name outside
      const relation other = pick(2) == 0 ? any_link() : relation{"X"};
      lhs.insert(other.begin(), other.end());
    }
    relation rhs;
    if (pick(4) == 0) {
      for (int k = 0; k < 4; ++k) rhs.insert(name('W', k));  // wide
    } else {
      rhs = pick(2) == 0 ? any_link() : relation{name('W', pick(4))};
    }
    c.f.insert({lhs, rhs});
    if (pick(4) == 0) c.f.insert({{name('W', pick(4))}, any_link()});
  }
  if (pick(3) == 0) c.f.insert({{"X"}, {"H"}});
  const int components = 1 + pick(5);
  for (int i = 0; i < components; ++i) {
    relation r = any_link();
    const relation more = any_link();
    r.insert(more.begin(), more.end());
    if (pick(3) == 0) r.insert(name('W', pick(4)));
    if (pick(4) == 0) r.insert("X");
    if (pick(5) == 0) r.insert("H");
    c.d.push_back(r);
  }
  return c;
}

testing::core_case any_case(std::mt19937& rng, int i) {
  return i % 2 == 0 ? testing::random_core_case(rng) : random_cyclic_case(rng);
}

TEST(SharedClosures, AgreeWithTheReferenceSeedAfterSeed) {
  std::mt19937 rng(20261217);
  for (int i = 0; i < 6000; ++i) {
    const testing::core_case c = any_case(rng, i);
    SCOPED_TRACE("D = " + to_text(c.d) + ", F = " + to_text(c.f));
    model mm(c.d, c.f);
    // One instance for every seed, so that later seeds jump into the sets
    // that earlier ones made.
    internal::shared_closures closures(mm.f,
                                       i % 3 == 0 ? tuning{} : eager_sharing());
    std::vector<std::vector<attribute_id>> seeds;
    for (internal::component_id k = 0; k < mm.m.components.size(); ++k) {
      const internal::id_range r = mm.m.components[k];
      seeds.emplace_back(r.begin(), r.end());
    }
    for (int s = 0; s < 4; ++s) seeds.push_back(some_names(mm, rng, 3));
    for (const auto& seed : seeds) {
      internal::work_budget budget{1u << 20};
      ASSERT_TRUE(closures.run(internal::whole(seed), false, true, budget));
      const relation expected = reference::closure(mm.text(seed), c.f);
      std::vector<attribute_id> held;
      for (attribute_id a = 0; a < mm.m.attribute_count; ++a)
        if (closures.holds(a)) held.push_back(a);
      ASSERT_EQ(mm.text(held), expected) << "seed " << to_text(mm.text(seed));
    }
  }
}

// With targets, a run that stops early holds every target, and one that
// does not reports exactly the targets in the closure.
TEST(SharedClosures, TrackTheirTargets) {
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    const testing::core_case c = any_case(rng, i);
    model mm(c.d, c.f);
    internal::shared_closures closures(mm.f, eager_sharing());
    const std::vector<attribute_id> targets = some_names(mm, rng, 4);
    closures.set_targets(internal::whole(targets));
    for (int s = 0; s < 3; ++s) {
      const std::vector<attribute_id> seed = some_names(mm, rng, 3);
      const relation expected = reference::closure(mm.text(seed), c.f);
      std::uint64_t in_closure = 0;
      for (std::size_t t = 0; t < targets.size(); ++t)
        if (expected.count(attribute_name(mm.names.names()[targets[t]])) == 1)
          in_closure |= std::uint64_t{1} << t;
      const std::uint64_t all = (std::uint64_t{1} << targets.size()) - 1;
      for (const bool stop : {false, true}) {
        internal::work_budget budget{1u << 20};
        ASSERT_TRUE(closures.run(internal::whole(seed), stop, true, budget));
        if (stop && in_closure == all)
          EXPECT_EQ(closures.targets_held(), all);
        else
          EXPECT_EQ(closures.targets_held(), in_closure)
              << "D = " << to_text(c.d) << ", F = " << to_text(c.f);
      }
    }
  }
}

// Keys, the normal form and a real violation, as the design check's own
// tests ask, for components searched through shared closures.
TEST(SharedClosures, KeysAndNormalFormsAgreeWithTheReference) {
  std::mt19937 rng(1217);
  for (int i = 0; i < 6000; ++i) {
    const testing::core_case c = any_case(rng, i);
    SCOPED_TRACE("D = " + to_text(c.d) + ", F = " + to_text(c.f));
    model mm(c.d, c.f);
    internal::normal_form_finder finder(mm.f, eager_sharing());
    for (internal::component_id k = 0; k < mm.m.components.size(); ++k) {
      const relation r = c.d[k];
      internal::work_budget budget{1u << 24};
      const internal::component_forms found = finder.find(k, budget);
      ASSERT_TRUE(found.keys.has_value() && found.form.has_value());
      std::vector<relation> keys;
      for (const auto& key : *found.keys) keys.push_back(mm.text(key));
      std::vector<relation> expected = reference::candidate_keys(r, c.f);
      std::sort(keys.begin(), keys.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(keys, expected) << "keys of " << to_text(r);
      const int form = reference::normal_form(r, c.f);
      ASSERT_EQ(static_cast<int>(*found.form), form)
          << "form of " << to_text(r);
      if (form == 0) continue;
      const relation x = mm.text(found.violation_lhs);
      const attribute_name a(mm.names.names()[found.violation_rhs]);
      const relation x_plus = reference::closure(x, c.f);
      ASSERT_TRUE(std::includes(r.begin(), r.end(), x.begin(), x.end()));
      ASSERT_TRUE(x.count(a) == 0 && x_plus.count(a) == 1);
      ASSERT_FALSE(
          std::includes(x_plus.begin(), x_plus.end(), r.begin(), r.end()));
    }
  }
}

}  // namespace
}  // namespace pc
