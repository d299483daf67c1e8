#include "tool/text/name_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/text.h"
#include "tool/text/utf8_text.h"

namespace pc {
namespace {

TEST(NameText, QuotesAndEscapesWhatWouldNotReadBack) {
  struct test_case {
    std::string name;
    std::string text;
  };
  const test_case cases[] = {
      {"A", "A"},
      {"Utca", "Utca"},
      {"A B", "A B"},  // an inner blank reads back
      {"", "\"\""},
      {"A ", "\"A \""},
      {" A", "\" A\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"{A}", "\"{A}\""},
      {"A->B", "\"A->B\""},
      {"A-B", "A-B"},
      {"a\tb", "\"a\\tb\""},
      {"a\rb", "\"a\\rb\""},
      {"a\nb", "\"a\\nb\""},
      {"a\x01", "\"a\\x01\""},
      {"a\x7F", "\"a\\x7F\""},
      // UTF-8 stays; a name that is not UTF-8 is read as Windows-1250.
      {"\xC3\xA1rv\xC3\xADz", "\xC3\xA1rv\xC3\xADz"},
      {"V\xE1ros", "V\xC3\xA1ros"},
      {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97"},
      // Invisible and look-alike characters are escaped.
      {"\xEF\xBB\xBF"
       "A",
       "\"\\uFEFFA\""},               // byte-order mark
      {"A\xC2\xA0", "\"A\\u00A0\""},  // no-break space
      {"\xE2\x80\x8B"
       "Z",
       "\"\\u200BZ\""},  // zero-width space
      {"a\xE2\x80\xAF"
       "b",
       "\"a\\u202Fb\""},                  // narrow no-break space
      {"a\xE2\x80\x8E", "\"a\\u200E\""},  // left-to-right mark
      {"a\xC2\x85", "\"a\\u0085\""},      // a C1 control
      {"a\xC2\xAD"
       "b",
       "\"a\\u00ADb\""},                          // soft hyphen
      {"\xE3\x80\x80", "\"\\u3000\""},            // ideographic space
      {"a\xF3\xA0\x80\x81", "\"a\\U000E0001\""},  // a tag character
      {"a\x81", "\"a\\u0081\""},                  // unassigned in 1250
  };
  for (const test_case& c : cases)
    EXPECT_EQ(testing::escaped(name_text(c.name)), testing::escaped(c.text))
        << "name: " << testing::escaped(c.name);
}

TEST(NameText, WritesRelationsAndDependencies) {
  EXPECT_EQ(relation_text({"", "A", "B "}), "{\"\", A, \"B \"}");
  EXPECT_EQ(dependency_text(testing::dep("A,B", "C")), "{A, B} -> {C}");
}

TEST(DisplayWidth, CountsWhatATerminalShows) {
  struct test_case {
    std::string text;
    std::size_t width;
  };
  const test_case cases[] = {
      {"", 0},
      {"ABC", 3},
      {"\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91", 9},  // árvíztűrő
      {"\xE6\xBC\xA2\xE5\xAD\x97", 4},               // two wide characters
      {"e\xCC\x81", 1},                              // e and a combining mark
  };
  for (const test_case& c : cases)
    EXPECT_EQ(display_width(c.text), c.width) << testing::escaped(c.text);
}

}  // namespace
}  // namespace pc
