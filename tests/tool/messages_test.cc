/*
 * Checks the filling of message patterns, the lookup of texts and plural forms, and the grouping
 * of digits. The current language is shared state, so a test that needs Hungarian holds an
 * in_language object, and the English expectations rely on its destructor having run.
 */
#include "tool/text/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "tool/text/name_text.h"

namespace pc {
namespace {

// Sets the language for one test and restores English after it.
class in_language {
 public:
  explicit in_language(language l) { set_language(l); }
  // Sets English, not the language found at construction, so an inner object would leave an outer
  // one's scope in English.
  ~in_language() { set_language(language::en); }
};

TEST(FormatMessage, FillsDirectivesInOrderOrByPosition) {
  struct row {
    std::string pattern;
    std::string expected;
  } rows[] = {
      {"no directive", "no directive"},
      {"%s and %s", "one and two"},
      {"%2$s before %1$s", "two before one"},
      {"%1$s, %1$s again", "one, one again"},
      {"100%% of %s", "100% of one"},
      {"%3$s has no argument", "%3$s has no argument"},
      {"%d is not ours", "%d is not ours"},
      {"trailing %", "trailing %"},
      {"%s %s %s", "one two %s"},
  };
  // Every row gets the same two arguments, so %3$s and a third %s have none and stay in the text
  // unchanged.
  for (const row& r : rows)
    EXPECT_EQ(format_message(r.pattern, {"one", "two"}), r.expected)
        << r.pattern;
}

TEST(Messages, EnglishIsTheSourceText) {
  EXPECT_EQ(std::string(tr("Lost dependencies")), "Lost dependencies");
  // The number only picks the form; %s is still unfilled in the result. Zero takes the plural.
  EXPECT_EQ(std::string(tr_n("%s row", "%s rows", 1)), "%s row");
  EXPECT_EQ(std::string(tr_n("%s row", "%s rows", 0)), "%s rows");
  EXPECT_EQ(std::string(tr_n("%s row", "%s rows", 2)), "%s rows");
}

TEST(Messages, HungarianComesFromTheCatalog) {
  const in_language hungarian(language::hu);
  EXPECT_EQ(std::string(tr("Lost dependencies")), "Elveszett függőségek");
  // A Hungarian noun stays singular after a number.
  EXPECT_EQ(std::string(tr_n("%s dependency", "%s dependencies", 1)),
            "%s függőség");
  EXPECT_EQ(std::string(tr_n("%s dependency", "%s dependencies", 5)),
            "%s függőség");
  // A text the catalog does not have stands as it is.
  EXPECT_EQ(std::string(tr("not in any catalog")), "not in any catalog");
  // Without a catalog entry the English rule applies, so 3 picks the second text.
  EXPECT_EQ(std::string(tr_n("one thing", "many things", 3)), "many things");
}

TEST(CountText, GroupsThousandsAsTheLanguageDoes) {
  struct row {
    std::size_t n;
    const char* english;
    const char* hungarian;
  } rows[] = {
      {0, "0", "0"},
      {999, "999", "999"},
      {4988, "4,988", "4988"},
      {12000, "12,000", "12\u00A0000"},
      {1234567, "1,234,567", "1\u00A0234\u00A0567"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(count_text(r.n), r.english) << r.n;
    // Lives until the end of this pass, so the next row's English check sees English again.
    // Hungarian leaves four digits ungrouped: 4988, but 12 and 000 are split by a no-break space.
    const in_language hungarian(language::hu);
    EXPECT_EQ(count_text(r.n), r.hungarian) << r.n;
  }
}

}  // namespace
}  // namespace pc
