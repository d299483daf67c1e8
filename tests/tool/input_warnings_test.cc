#include "tool/input/input_warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/text.h"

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
      {"A,B\n\nA -> B\n", "3:blank_edge 3:unknown_name 3:forgiving_reading"},
      {"A, B\n\nA->B\n", "1:blank_edge 1:forgiving_reading 3:unknown_name"},
      {"A,,B\n\nA->B\n", "1:empty_name"},
      {"A,\n\nA->B\n", "1:empty_name 3:unknown_name"},
      {"A,B\n\nA->\n", "3:empty_name 3:unknown_name"},
      {"A,B\n\nA->B\n   \n", "4:empty_name 4:forgiving_reading"},
      {"A,B\n\nA-B\n", "3:empty_name 3:hyphen_without_arrow 3:unknown_name"},
      {"A,B\n\nA-\n", "3:empty_name 3:hyphen_without_arrow 3:unknown_name"},
      {"A,B\n\nAB\n",
       "3:empty_name 3:no_hyphen 3:unknown_name 3:letters_as_names"},
      {"A,B\nA->B\n", "0:no_separator 2:arrow_before_separator"},
      {"A,B\n  \n\nA->B\n", "2:blank_line_component 2:forgiving_reading"},
      {"A,B\n\nA->C\n", "3:unknown_name"},
      {"A,B\nB\n\nA->B\n", "2:contained_component"},
      {"A,B\nB,A\n\nA->B\n", "2:contained_component"},
      {"A,B\nA,B\nA,B,C\n\nA->B\n",
       "1:contained_component 2:contained_component"},
      {"A,B\n\nA,B->A\n", "3:trivial_dependency"},
      {"A,B,C\rD\n\nA->B\n", "1:carriage_return"},
      // CR LF is a line end, not a carriage return inside the line.
      {"A,B\r\n\r\nA->B\r\n", ""},
      // A byte-order mark is part of the first name, on line 1 only.
      {"\xEF\xBB\xBF"
       "A,B\nB,C\n\nA->B\n",
       "1:byte_order_mark 1:forgiving_reading 4:unknown_name"},
      {"\xEF\xBB\xBF\n\nA->A\n",
       "1:byte_order_mark 1:forgiving_reading 3:unknown_name "
       "3:trivial_dependency"},
      {"A,B\n\xEF\xBB\xBF"
       "B,C\n\nA->B\n",
       ""},
      // Textbook notation: blanks between names, a comment, letters run
      // together.
      {"A B C\nA,B\n\nA->B\n", "1:blank_in_name"},
      {"A ,B  C\nB,C\n\nB->C\n",
       "1:blank_edge 1:blank_in_name 1:forgiving_reading"},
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

// Each component that lies in another names the first line, in input
// order, of a component as large or larger that holds it (an equal one only
// from before it), whether or not its line repeats the line before it.
TEST(FindWarnings, NamesTheFirstLineThatHoldsAComponentAmongRepeatedLines) {
  std::mt19937 rng(1219);
  const char* const lines[] = {"A", "A,B", "B,A", "A,B,C", "B", "C,B", "C"};
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::string> components;
    for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k)
      components.push_back(rng() % 2 == 0 && !components.empty()
                               ? components.back()
                               : lines[rng() % std::size(lines)]);
    std::string input;
    for (const std::string& line : components) input += line + "\n";
    input += "\nA->B\n";
    std::istringstream in(input);
    const annotated_input read = read_annotated_input(in, kPosix);
    std::string found;
    for (const input_warning& w : find_warnings(read))
      if (w.kind == warning_kind::contained_component)
        found += std::to_string(w.line) + "<" +
                 w.message.substr(w.message.find("line ") + 5, 1) + " ";
    std::string expected;
    for (std::size_t c = 0; c < components.size(); ++c) {
      const relation r = get_relation(components[c]);
      for (std::size_t j = 0; j < components.size(); ++j) {
        const relation other = get_relation(components[j]);
        if (j == c || other.size() < r.size() ||
            (other.size() == r.size() && j > c) ||
            !std::includes(other.begin(), other.end(), r.begin(), r.end()))
          continue;
        expected += std::to_string(c + 1) + "<" + std::to_string(j + 1) + " ";
        break;
      }
    }
    ASSERT_EQ(found, expected) << testing::escaped(input);
  }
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

// Every component line is a component; a line that repeats the one before
// it (trailing blanks aside) names the same element of the model.
TEST(ReadAnnotatedInput, KeepsARepeatedComponentLineOnceInTheModel) {
  std::istringstream in("A,B\nA,B  \nB\nA,B\n\nA->B\n");
  const annotated_input input = read_annotated_input(in, kPosix);
  EXPECT_EQ(input.component_count(), 4u);
  EXPECT_EQ(input.component_lines, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(input.component_of, (std::vector<std::size_t>{0, 0, 1, 2}));
  EXPECT_EQ(testing::to_text(input.model.components), "{A, B} / {B} / {A, B}");
  EXPECT_EQ(testing::to_text(input.component(1)), "{A, B}");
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
