#include "core/internal/ids/interner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/text.h"

namespace pc {
namespace {

using internal::attribute_id;
using internal::interner;

// Names on both sides of the inline size, and long names that agree on
// their whole inline prefix and differ only after it.
const std::vector<std::string> kNames = {
    "",
    "A",
    "A ",
    std::string(interner::kInline - 1, 'x'),
    std::string(interner::kInline, 'x'),
    std::string(interner::kInline + 1, 'x'),
    "LongAttributeName_1",
    "LongAttributeName_2",
    "LongAttributeName_10",
    std::string(1000, 'y') + "a",
    std::string(1000, 'y') + "b",
    std::string("nul\0inside", 10),
};

TEST(Interner, GivesEqualNamesOneIdAndDifferentNamesDifferentIds) {
  interner names;
  std::vector<attribute_id> ids;
  for (const std::string& name : kNames) ids.push_back(names.id_of(name));
  ASSERT_EQ(names.size(), kNames.size());
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    EXPECT_EQ(ids[i], i) << "ids follow first sight";
    // A copy in other storage, so that only the bytes can match.
    const std::string copy = kNames[i];
    EXPECT_EQ(names.id_of(copy), ids[i])
        << "name " << testing::escaped(kNames[i]);
    EXPECT_EQ(names.names()[ids[i]], kNames[i]);
  }
  EXPECT_EQ(names.size(), kNames.size());
}

TEST(Interner, KeepsEveryIdAcrossGrowth) {
  // Enough names to grow the table several times; half of them long.
  std::vector<std::string> many;
  for (int i = 0; i < 20000; ++i)
    many.push_back((i % 2 ? "a_rather_long_attribute_name_" : "n") +
                   std::to_string(i));
  interner names;
  for (std::size_t i = 0; i < many.size(); ++i)
    ASSERT_EQ(names.id_of(many[i]), i);
  for (std::size_t i = 0; i < many.size(); ++i) {
    const std::string copy = many[i];
    ASSERT_EQ(names.id_of(copy), i) << many[i];
  }
  EXPECT_EQ(names.size(), many.size());
}

}  // namespace
}  // namespace pc
