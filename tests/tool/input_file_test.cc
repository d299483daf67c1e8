#include "tool/input/input_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <utility>

#include "tests/support/text.h"

namespace pc {
namespace {

using testing::escaped;
using testing::to_text;

const text_mode kPosix{"\n", false};
const text_mode kWindows{"\r\n", true};

TEST(ParseDependencyLine, SplitsAtTheFirstHyphenAndSkipsOneByte) {
  struct test_case {
    std::string line;
    std::string expected;
  };
  const test_case cases[] = {
      {"A->B", "{A}->{B}"},
      {"A,B->C,D", "{A, B}->{C, D}"},
      {"A -> B", "{A }->{ B}"},  // blanks stay in the names
      {"A->", "{A}->{(empty)}"},
      {"AB", "{AB}->{(empty)}"},  // no hyphen
      {"A-B", "{A}->{(empty)}"},  // B is the skipped byte
      {"A-", "{A}->{(empty)}"},
      {"A-1->B", "{A}->{->B}"},
      {"->B", "{(empty)}->{B}"},
      {"A=>B-xC", "{A=>B}->{C}"},
      {"A\xFF->\xFF", "{A\\xFF}->{\\xFF}"},
  };
  for (const test_case& c : cases) {
    EXPECT_EQ(to_text(parse_dependency_line(c.line)), c.expected)
        << "line: " << escaped(c.line);
  }
}

struct read_case {
  std::string input;
  std::string echo;
  std::string components;
  std::string dependencies;
};

void expect_read(const read_case& c, const text_mode& mode) {
  std::istringstream in(c.input);
  std::ostringstream out;
  const input_model model = read_input(in, out, mode);
  EXPECT_EQ(escaped(out.str()), escaped(c.echo))
      << "input: " << escaped(c.input);
  EXPECT_EQ(to_text(model.components), c.components)
      << "input: " << escaped(c.input);
  EXPECT_EQ(to_text(model.dependencies), c.dependencies)
      << "input: " << escaped(c.input);
}

TEST(ReadInput, EchoesEveryLineAndBuildsTheModel) {
  const read_case cases[] = {
      {"", "", "(none)", "(none)"},
      {"A,B\nB,C\n\nA->B\nB->C\n", "A,B\nB,C\n\nA->B\nB->C\n",
       "{A, B} / {B, C}", "{A}->{B}; {B}->{C}"},
      // No empty line: every line is a component.
      {"A,B\nA->B\n", "A,B\nA->B\n", "{A, B} / {A->B}", "(none)"},
      // First line empty: no components.
      {"\nA->B\n", "\nA->B\n", "(none)", "{A}->{B}"},
      // Later empty lines are echoed and otherwise ignored.
      {"A\n\n\nA->B\n\n", "A\n\n\nA->B\n\n", "{A}", "{A}->{B}"},
      // Trailing blanks: echoed, not parsed.
      {"A,B  \n", "A,B  \n", "{A, B}", "(none)"},
      // A line of blanks is not the separator.
      {"  \n", "  \n", "{(empty)}", "(none)"},
      {"A\n\n   \n", "A\n\n   \n", "{A}", "{(empty)}->{(empty)}"},
      // Only blanks are trimmed; a tab or a stray CR stays.
      {"A\t\nB\r \n", "A\t\nB\r \n", "{A\\x09} / {B\\r}", "(none)"},
      // Duplicates: one dependency; a component that repeats the line
      // before it (trailing blanks aside) is echoed and adds nothing, as it
      // projects the same dependencies.
      {"A\nA\n\nA->B\nA->B\n", "A\nA\n\nA->B\nA->B\n", "{A}", "{A}->{B}"},
      {"A,B\nA,B  \nB,A\nA,B\n", "A,B\nA,B  \nB,A\nA,B\n",
       "{A, B} / {A, B} / {A, B}", "(none)"},
      {"  \n \nA\n\nA\nA\n", "  \n \nA\n\nA\nA\n", "{(empty)} / {A}",
       "{A}->{(empty)}"},
      // CR LF: the CR belongs to the line end; CR LF alone is empty.
      {"A,B\r\n\r\nA->B\r\n", "A,B\n\nA->B\n", "{A, B}", "{A}->{B}"},
      // A CR without a following LF is an ordinary byte, even at the end.
      {"A\rB\nC\r", "A\rB\nC\r\n", "{A\\rB} / {C\\r}", "(none)"},
      {"A\r\r\n", "A\r\n", "{A\\r}", "(none)"},
      // Last line without a line end.
      {"A\n\nA->B", "A\n\nA->B\n", "{A}", "{A}->{B}"},
      // 0x1A is an ordinary byte here.
      {"A\x1a\n", "A\x1a\n", "{A\\x1A}", "(none)"},
      // NUL bytes are name bytes too.
      {std::string("A\0B\n", 4), std::string("A\0B\n", 4), "{A\\x00B}",
       "(none)"},
  };
  for (const read_case& c : cases) expect_read(c, kPosix);
}

TEST(ReadInput, WindowsModeEndsTheInputAtCtrlZAndWritesCrLf) {
  const read_case cases[] = {
      {"A,B\n\nA->B\n", "A,B\r\n\r\nA->B\r\n", "{A, B}", "{A}->{B}"},
      {"A,B\r\n\r\n", "A,B\r\n\r\n", "{A, B}", "(none)"},
      {"A\n\x1a"
       "B\n",
       "A\r\n", "{A}", "(none)"},
      // A 0x1A inside a line makes it the last line, without a line end.
      {"A\nB\x1a"
       "C\nD\n",
       "A\r\nB\r\n", "{A} / {B}", "(none)"},
      {"A\r\x1a\n", "A\r\r\n", "{A\\r}", "(none)"},
      {"\x1a", "", "(none)", "(none)"},
  };
  for (const read_case& c : cases) expect_read(c, kWindows);
}

// A stream buffer that serves its bytes, then fails as a disk would: the
// underflow throws, which the stream turns into badbit.
class failing_buffer : public std::streambuf {
 public:
  explicit failing_buffer(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("I/O error"); }

 private:
  std::string bytes_;
};

TEST(ReadInput, StopsAtAReadErrorWithoutEchoingThePartialLine) {
  failing_buffer buffer("A,B\n\nA->B\nB-");
  std::istream in(&buffer);
  std::ostringstream out;
  const input_model model = read_input(in, out, kPosix);
  EXPECT_TRUE(in.bad());
  EXPECT_EQ(escaped(out.str()), "A,B\\n\\nA->B\\n");
  EXPECT_EQ(to_text(model.dependencies), "{A}->{B}");
}

TEST(ReadInput, StopsWhenTheOutputFails) {
  std::istringstream in("A\nB\n");
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  const input_model model = read_input(in, out, kPosix);
  EXPECT_TRUE(model.components.empty());
}

// The forgiving reading: what a person obviously meant, each change said;
// a line it does not change reads as the exact rules read it.
TEST(ForgivingReading, ReadsWhatAPersonMeantAndSaysWhatItChanged) {
  struct test_case {
    const char* file;
    bool letters;
    const char* components;
    const char* dependencies;
    std::vector<unsigned> forgiven;  // per line
  };
  const unsigned bom = forgave_byte_order_mark, blanks = forgave_blanks,
                 arrow = forgave_arrow, braces = forgave_braces,
                 letters = forgave_letters, blank_line = forgave_blank_line;
  const test_case cases[] = {
      {"\xEF\xBB\xBF"
       "A,B\n\nA->B\n",
       false,
       "{A, B}",
       "{A}->{B}",
       {bom, 0, 0}},
      {"A, B\n\nA -> B\n", false, "{A, B}", "{A}->{B}", {blanks, 0, blanks}},
      {"A,B\n\nA\xE2\x86\x92"
       "B\nB=>A\n",
       false,
       "{A, B}",
       "{A}->{B}; {B}->{A}",
       {0, 0, arrow, arrow}},
      {"{A, B}\n\n{A} -> {B}\n",
       false,
       "{A, B}",
       "{A}->{B}",
       {braces | blanks, 0, braces | blanks}},
      {"ABC\n\nAB->C\n",
       true,
       "{A, B, C}",
       "{A, B}->{C}",
       {letters, 0, letters}},
      {"A1B'C\n\nA1->B'\n", true, "{A1, B', C}", "{A1}->{B'}", {letters, 0, 0}},
      // Without the letters notation a run of capitals is one name.
      {"ABC\n\nAB->C\n", false, "{ABC}", "{AB}->{C}", {0, 0, 0}},
      // A line of blanks is empty: the separator.
      {"A,B\n  \nA->B\n", false, "{A, B}", "{A}->{B}", {0, blank_line, 0}},
      // A hyphen inside a left-side name stays: the arrow cuts the line.
      {"A-1,B\n\nA-1->B\n", false, "{A-1, B}", "{A-1}->{B}", {0, 0, 0}},
      // Trailing blanks go in the exact reading too.
      {"A,B  \n\nA->B  \n", false, "{A, B}", "{A}->{B}", {0, 0, 0}},
  };
  for (const test_case& c : cases) {
    SCOPED_TRACE(escaped(c.file));
    std::istringstream in(c.file);
    const annotated_input input =
        read_annotated_input(in, kPosix, reading{true, c.letters});
    std::string components;
    for (const relation& r : input.model.components)
      components += (components.empty() ? "" : "; ") + to_text(r);
    EXPECT_EQ(components, c.components);
    EXPECT_EQ(to_text(input.model.dependencies), c.dependencies);
    std::vector<unsigned> forgiven;
    for (const source_line& l : input.lines) forgiven.push_back(l.forgiven);
    EXPECT_EQ(forgiven, c.forgiven);
  }
}

}  // namespace
}  // namespace pc
