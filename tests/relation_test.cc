/*
 * Checks how text becomes relations and how relations, dependencies and decompositions are ordered
 * and stored. The first tests use fixed examples, compared mostly through to_text, which makes
 * blanks, control bytes and the empty name visible. The last two compare the library's own
 * ordering and bulk construction with standard comparison and one-by-one insertion, on random data
 * from fixed seeds.
 */
#include "core/relation.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/text.h"

namespace pc {
namespace {

using testing::dep;
using testing::to_text;

TEST(GetRelation, ParsesCommaSeparatedNames) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The case with a zero byte passes its length, 5, because a string built from the bare literal
  // would stop at that byte.
  const Case cases[] = {
      {"", "{(empty)}"},
      {"A", "{A}"},
      {"A,B,C", "{A, B, C}"},
      {"C,A,B,A", "{A, B, C}"},
      {"A,", "{(empty), A}"},
      {",A", "{(empty), A}"},
      {"A,,B", "{(empty), A, B}"},
      {",", "{(empty)}"},
      {"A, B", "{ B, A}"},  // the blank stays; 0x20 sorts before A
      {"AB,A", "{A, AB}"},  // a proper prefix sorts first
      {"A ,A", "{A, A }"},  // A and A-blank are different names
      {"A->B", "{A->B}"},   // hyphens and arrows are ordinary bytes
      {"\xE9,z,\x01", "{\\x01, z, \\xE9}"},  // unsigned byte order
      {"a\tb,\r", "{\\r, a\\x09b}"},
      {std::string("x\0y,x", 5), "{x, x\\x00y}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_text(get_relation(c.text)), c.expected)
        << "text: " << testing::escaped(c.text);
  }
}

TEST(GetRelation, LeavesTheCallersTextUnchanged) {
  std::string text = "B,A";
  get_relation(text);
  EXPECT_EQ(text, "B,A");
}

TEST(Ordering, RelationsCompareLexicographicallyByName) {
  EXPECT_LT(get_relation("A"), get_relation("A,B"));  // prefix first
  EXPECT_LT(get_relation("A,B"), get_relation("B"));
  // The left side holds one name, the empty one, which sorts before A; it is not an empty
  // relation.
  EXPECT_LT(get_relation(""), get_relation("A"));
  // Holds only if bytes compare as unsigned: as a signed char, 0x80 would be negative and sort
  // before Z.
  EXPECT_LT(get_relation("Z"), get_relation("\x80"));
}

TEST(DependencySet, HoldsEqualDependenciesOnce) {
  dependency_set f;
  f.insert(dep("A,B", "C"));
  f.insert(dep("B,A", "C"));
  f.insert(dep("A", "C"));
  EXPECT_EQ(to_text(f), "{A}->{C}; {A, B}->{C}");
}

// Both texts parse to the same relation, yet two entries must remain, in the order they were
// added.
TEST(Decomposition, KeepsEqualComponentsApart) {
  decomposition d;
  d.push_back(get_relation("A,B"));
  d.push_back(get_relation("B,A"));
  EXPECT_EQ(to_text(d), "{A, B} / {A, B}");
}

// Names built from the bytes that the sort keys escape or end with, so that
// prefixes, zero bytes and 0xFF bytes meet in every position.
attribute_name random_name(std::mt19937& rng) {
  // With four byte values and at most three bytes there are just 85 possible names, so equal names
  // and shared prefixes come up often. The index range 0 to 3 below must match this array.
  static const char kBytes[] = {'\0', '\x01', 'A', '\xff'};
  attribute_name name;
  const int size = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int i = 0; i < size; ++i)
    name += kBytes[std::uniform_int_distribution<int>(0, 3)(rng)];
  return name;
}

// Makes up to three draws, so the empty relation occurs and repeated names shrink the set.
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
    // Equality of the two results covers both directions: a missing "less" fails as well as a
    // wrong one.
    ASSERT_EQ(dependency_order()(a, b), a < b)
        << to_text(a) << " vs " << to_text(b);
    // Checks relations alone, so that a mismatch can be told apart from one in combining the two
    // sides. Only whether the result is negative is compared.
    ASSERT_EQ(compare_relations(a.first, b.first) < 0, a.first < b.first)
        << to_text(a.first) << " vs " << to_text(b.first);
  }
}

// Lists run from empty to 40 entries and may repeat a dependency, so dropping duplicates is
// checked along with the order.
TEST(MakeDependencySet, EqualsInsertingOneByOne) {
  std::mt19937 rng(4);
  for (int round = 0; round < 300; ++round) {
    std::vector<dependency> list;
    const int size = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < size; ++i)
      list.push_back({random_relation(rng), random_relation(rng)});
    dependency_set expected;
    for (const dependency& d : list) expected.insert(d);
    const dependency_set actual = make_dependency_set(list);
    ASSERT_EQ(to_text(actual), to_text(expected));
  }
}

}  // namespace
}  // namespace pc
