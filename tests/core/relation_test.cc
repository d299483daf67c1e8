/*
 * Pins down how comma-separated text becomes a relation, how relations order, when the item limit
 * throws, and that a dependency set drops duplicates. Expected values are mostly compared as
 * rendered text, so a change in to_text shows up here too.
 */
#include "preservation/relation.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/text.h"

namespace pc {
namespace {

using testing::dep;
using testing::to_text;

TEST(GetRelation, ParsesCommaSeparatedNames) {
  struct test_case {
    std::string text;
    std::string expected;
  };
  // Each comma separates two names, even empty ones: "," yields two empty names, which collapse
  // into one, giving a relation of one name rather than none.
  const test_case cases[] = {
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
  for (const test_case& c : cases) {
    EXPECT_EQ(to_text(get_relation(c.text)), c.expected)
        << "text: " << testing::escaped(c.text);
  }
}

TEST(Ordering, RelationsCompareLexicographicallyByName) {
  EXPECT_LT(get_relation("A"), get_relation("A,B"));  // prefix first
  EXPECT_LT(get_relation("A,B"), get_relation("B"));
  EXPECT_LT(get_relation(""), get_relation("A"));
  // Holds only if bytes compare as unsigned; as a signed char, 0x80 would be -128 and sort before
  // Z.
  EXPECT_LT(get_relation("Z"), get_relation("\x80"));
}

TEST(CheckItemCount, ThrowsPastTheLimitOnly) {
  EXPECT_NO_THROW(check_item_count(kMaxItems, counted_items::names));
  try {
    check_item_count(kMaxItems + 1, counted_items::names);
    // Reached only when the call above returns without throwing.
    ADD_FAILURE() << "no input_too_large";
  } catch (const input_too_large& e) {
    EXPECT_STREQ(e.what(), "more than 4294967294 distinct names");
    EXPECT_EQ(e.items(), counted_items::names);
  }
}

TEST(DependencySet, HoldsEqualDependenciesOnce) {
  dependency_set f;
  f.insert(dep("A,B", "C"));
  // Parses to the same left side as "A,B", so this insert adds nothing.
  f.insert(dep("B,A", "C"));
  f.insert(dep("A", "C"));
  EXPECT_EQ(to_text(f), "{A}->{C}; {A, B}->{C}");
}

}  // namespace
}  // namespace pc
