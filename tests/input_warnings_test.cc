#include "tool/input_warnings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/text.h"

namespace pc {
namespace {

const text_mode kPosix{"\n", false};

// The warnings of an input as "LINE:kind" items, in order.
std::string warnings_of(const std::string& input) {
  std::istringstream in(input);
  std::string out;
  for (const input_warning& w : find_warnings(read_annotated_input(in, kPosix)))
    out += (out.empty() ? "" : " ") + std::to_string(w.line) + ":" +
           std::string(warning_name(w.kind));
  return out;
}

TEST(FindWarnings, FlagsWhatIsUsuallyAMistake) {
  struct test_case {
    std::string input;
    std::string expected;
  };
  const test_case cases[] = {
      {"A,B\n\nA -> B\n", "3:blank_edge 3:unknown_name"},
      {"A, B\n\nA->B\n", "1:blank_edge 3:unknown_name"},
      {"A,,B\n\nA->B\n", "1:empty_name"},
      {"A,\n\nA->B\n", "1:empty_name 3:unknown_name"},
      {"A,B\n\nA->\n", "3:empty_name 3:unknown_name"},
      {"A,B\n\nA->B\n   \n", "4:empty_name"},
      {"A,B\n\nA-B\n", "3:empty_name 3:hyphen_without_arrow 3:unknown_name"},
      {"A,B\n\nA-\n", "3:empty_name 3:hyphen_without_arrow 3:unknown_name"},
      {"A,B\n\nAB\n",
       "3:empty_name 3:no_hyphen 3:unknown_name 3:letters_as_names"},
      {"A,B\nA->B\n", "0:no_separator 2:arrow_before_separator"},
      {"A,B\n  \n\nA->B\n", "2:blank_line_component"},
      {"A,B\n\nA->C\n", "3:unknown_name"},
      {"A,B\nB\n\nA->B\n", "2:contained_component"},
      {"A,B\nB,A\n\nA->B\n", "2:contained_component"},
      {"A,B\n\nA,B->A\n", "3:trivial_dependency"},
      {"A,B,C\rD\n\nA->B\n", "1:carriage_return"},
      // CR LF is a line end, not a carriage return inside the line.
      {"A,B\r\n\r\nA->B\r\n", ""},
      // A byte-order mark is part of the first name, on line 1 only.
      {"\xEF\xBB\xBF"
       "A,B\nB,C\n\nA->B\n",
       "1:byte_order_mark 4:unknown_name"},
      {"\xEF\xBB\xBF\n\nA->A\n",
       "1:byte_order_mark 3:unknown_name 3:trivial_dependency"},
      {"A,B\n\xEF\xBB\xBF"
       "B,C\n\nA->B\n",
       ""},
      // Textbook notation: blanks between names, a comment, letters run
      // together.
      {"A B C\nA,B\n\nA->B\n", "1:blank_in_name"},
      {"A ,B  C\nB,C\n\nB->C\n", "1:blank_edge 1:blank_in_name"},
      {"# Exercise 3\nA,B\n\nA->B\n", "1:comment_line"},
      {"-- Exercise 3\nA,B\n\nA->B\n", "1:comment_line"},
      {"A,B\n\n# note\nA->B\n",
       "3:empty_name 3:no_hyphen 3:unknown_name "
       "3:comment_line"},
      {"A,B,C\n\nAB->C\n", "3:unknown_name 3:letters_as_names"},
      {"A,B,C\n\nC->A,BA\n", "3:unknown_name 3:letters_as_names"},
      {"A,B,C\n\nAb->C\n", "3:unknown_name"},
      {"A,B\n\nABD->A\n", "3:unknown_name"},
  };
  for (const test_case& c : cases)
    EXPECT_EQ(warnings_of(c.input), c.expected)
        << "input: " << testing::escaped(c.input);
}

TEST(FindWarnings, FindNothingInTheWorkedExamples) {
  EXPECT_EQ(warnings_of("A,B\nB,C\n\nA->B\nB->C\n"), "");
  EXPECT_EQ(warnings_of("A,B\nA,C\n\nA->B\nB->C\n"), "");
  EXPECT_EQ(warnings_of(""), "");
}

TEST(ReadAnnotatedInput, KeepsEveryLineAndWhereEachDependencyCameFrom) {
  std::istringstream in("A,B  \n\nB->A\nA->B\n\nA->B\nB->A");
  const annotated_input input = read_annotated_input(in, kPosix);
  ASSERT_EQ(input.lines.size(), 7u);
  EXPECT_EQ(input.lines[0].text, "A,B  ");  // as read, blanks and all
  EXPECT_EQ(input.lines[0].role, line_role::component);
  EXPECT_EQ(input.lines[1].role, line_role::separator);
  EXPECT_EQ(input.lines[4].role, line_role::ignored_empty);
  EXPECT_EQ(input.lines[6].role, line_role::dependency);
  EXPECT_EQ(input.component_lines, std::vector<std::size_t>{0});
  // {A}->{B} first came from line 4 (index 3), {B}->{A} from line 3.
  EXPECT_EQ(testing::to_text(input.model.dependencies), "{A}->{B}; {B}->{A}");
  EXPECT_EQ(input.dependency_lines, (std::vector<std::size_t>{3, 2}));
  // Each line keeps how it was parsed: the trimmed length, the item it gave
  // (a repeated dependency gives the element of its first line), the arrow.
  EXPECT_EQ(input.lines[0].parsed_size, 3u);
  EXPECT_EQ(input.lines[2].item, 1u);
  EXPECT_EQ(input.lines[3].item, 0u);
  EXPECT_EQ(input.lines[5].item, 0u);
}

TEST(ReadAnnotatedInput, TellsHowEachHyphenReads) {
  std::istringstream in("A\n\nA->B\nA-B\nA-\nAB\nA>-B\n");
  const annotated_input input = read_annotated_input(in, kPosix);
  const arrow_form expected[] = {
      arrow_form::arrow, arrow_form::hyphen_alone, arrow_form::hyphen_alone,
      arrow_form::no_hyphen, arrow_form::hyphen_alone};
  for (std::size_t k = 0; k < std::size(expected); ++k)
    EXPECT_EQ(input.lines[2 + k].arrow, expected[k]) << input.lines[2 + k].text;
}

}  // namespace
}  // namespace pc
