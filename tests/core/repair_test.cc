// The repair of a lossy join under every work budget, from none at all to
// more than it needs: whatever the budget, the answer repairs by the
// reference chase, and it is called minimal or a key only when it is one.
// The whole search runs on small models, so tiny budgets stop it in each
// of its phases (the key's test, the growth, the shrinking).
#include "core/internal/join/repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/generators.h"
#include "tests/support/interned.h"
#include "tests/support/reference.h"
#include "tests/support/text.h"

namespace pc {
namespace {

using internal::attribute_id;
using testing::includes;
using testing::to_text;

bool repaired(const testing::core_case& c, const relation& s) {
  decomposition with = c.d;
  with.push_back(s);
  return reference::is_lossless(with, c.f);
}

void check_model(const testing::core_case& c) {
  SCOPED_TRACE("D = " + to_text(c.d) + ", F = " + to_text(c.f));
  const testing::interned mm(c.d, c.f);
  const internal::interned_model& m = mm.m;
  internal::closure_index index(m.attribute_count);
  for (internal::dependency_id d = 0; d < m.dependency_count(); ++d)
    index.add(m, d);
  relation all;
  for (const relation& component : c.d)
    all.insert(component.begin(), component.end());
  std::vector<attribute_id> r, key;
  for (attribute_id a = 0; a < m.attribute_count; ++a)
    if (all.count(attribute_name(mm.names.names()[a])) == 1) r.push_back(a);
  const relation first_key = reference::candidate_keys(all, c.f).front();
  for (attribute_id a : r)
    if (first_key.count(attribute_name(mm.names.names()[a])) == 1)
      key.push_back(a);
  // No component a superkey of R: then no old row can complete.
  const bool old_rows_may_complete =
      std::any_of(c.d.begin(), c.d.end(), [&](const relation& component) {
        return includes(reference::closure(component, c.f), all);
      });
  for (const bool with_engine : {false, true}) {
    std::optional<internal::preservation_engine> engine;
    if (with_engine && m.dependency_count() > 0) engine.emplace(mm.f);
    for (const std::uint64_t units :
         {std::uint64_t{0}, std::uint64_t{8}, std::uint64_t{40},
          std::uint64_t{200}, std::uint64_t{1000}, std::uint64_t{1} << 30}) {
      SCOPED_TRACE("budget " + std::to_string(units));
      for (const bool may_complete : {true, old_rows_may_complete}) {
        internal::work_budget budget{units};
        const internal::repair_found found = internal::find_repair(
            {m, index, r, key, true, engine ? &*engine : nullptr, may_complete},
            budget);
        const relation s = mm.text(found.names);
        ASSERT_TRUE(std::is_sorted(found.names.begin(), found.names.end()));
        ASSERT_TRUE(includes(all, s));
        ASSERT_TRUE(repaired(c, s)) << "leaves the join lossy: " << to_text(s);
        for (const attribute_name& name : s) {
          relation less = s;
          less.erase(name);
          if (found.minimal) {
            ASSERT_FALSE(repaired(c, less)) << "not minimal: " << to_text(s);
          }
        }
        if (found.key) {
          ASSERT_EQ(s, first_key);
        }
        if (units == std::uint64_t{1} << 30) {
          ASSERT_TRUE(found.minimal) << "a large budget shrinks the repair";
        }
      }
    }
  }
}

TEST(Repair, RepairsUnderEveryBudget) {
  std::mt19937 rng(20261217);
  int lossy = 0;
  while (lossy < 1500) {
    const testing::core_case c = testing::random_core_case(rng);
    if (c.d.empty() || reference::is_lossless(c.d, c.f)) continue;
    ++lossy;
    check_model(c);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace pc
