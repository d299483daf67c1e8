#include "core/internal/ids/dependency_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "preservation/relation.h"
#include "tests/support/text.h"

namespace pc {
namespace {

using testing::to_text;

// Names built from the bytes that the sort keys escape or end with, so that
// prefixes, zero bytes and 0xFF bytes meet in every position.
attribute_name random_name(std::mt19937& rng) {
  static constexpr char kBytes[] = {'\0', '\x01', 'A', '\xff'};
  attribute_name name;
  const int size = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int i = 0; i < size; ++i)
    name += kBytes[std::uniform_int_distribution<int>(0, 3)(rng)];
  return name;
}

relation random_relation(std::mt19937& rng) {
  relation r;
  const int size = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int i = 0; i < size; ++i) r.insert(random_name(rng));
  return r;
}

TEST(DependencyOrder, EqualsThePairOrderOfStandardSets) {
  std::mt19937 rng(3);
  for (int i = 0; i < 20000; ++i) {
    const dependency a{random_relation(rng), random_relation(rng)};
    const dependency b{random_relation(rng), random_relation(rng)};
    ASSERT_EQ(dependency_order()(a, b), a < b)
        << to_text(a) << " vs " << to_text(b);
    ASSERT_EQ(compare_relations(a.first, b.first) < 0, a.first < b.first)
        << to_text(a.first) << " vs " << to_text(b.first);
  }
}

TEST(MakeDependencySet, EqualsInsertingOneByOne) {
  std::mt19937 rng(4);
  for (int round = 0; round < 300; ++round) {
    std::vector<dependency> list;
    const int size = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < size; ++i)
      list.push_back({random_relation(rng), random_relation(rng)});
    dependency_set expected;
    for (const dependency& d : list) expected.insert(d);
    const indexed_dependency_set actual = make_indexed_dependency_set(list);
    ASSERT_EQ(to_text(actual.set), to_text(expected));
    // Each element's index is that of its first occurrence in the list.
    ASSERT_EQ(actual.first_index.size(), actual.set.size());
    std::size_t k = 0;
    for (const dependency& d : actual.set) {
      const std::size_t first = static_cast<std::size_t>(
          std::find(list.begin(), list.end(), d) - list.begin());
      ASSERT_EQ(actual.first_index[k++], first) << to_text(d);
    }
    // Each given dependency maps to the element equal to it.
    const std::vector<dependency> elements(actual.set.begin(),
                                           actual.set.end());
    ASSERT_EQ(actual.element_of.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
      ASSERT_EQ(to_text(elements.at(actual.element_of[i])), to_text(list[i]));
  }
}

std::string key_of(const dependency& d) {
  std::string key;
  internal::append_key(d.first, key);
  internal::append_key(d.second, key);
  return key;
}

// The sort in make_indexed_dependency_set is only as good as the keys: their
// byte order must be the dependency order, not merely tell equal ones apart.
TEST(DependencyKey, OrdersAsDependenciesDo) {
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; ++i) {
    const dependency a{random_relation(rng), random_relation(rng)};
    const dependency b{random_relation(rng), random_relation(rng)};
    const std::string ka = key_of(a);
    const std::string kb = key_of(b);
    ASSERT_EQ(ka < kb, a < b) << to_text(a) << " vs " << to_text(b);
    ASSERT_EQ(ka == kb, a == b) << to_text(a) << " vs " << to_text(b);
  }
}

}  // namespace
}  // namespace pc
