// The input file format and its echo.
//
// The input is lines of bytes. Component lines come first, one component per
// line; the first empty line ends them; every later non-empty line is one
// dependency. Trailing blanks (0x20) are removed before a line is parsed, and
// nothing else is: blanks elsewhere, tabs and stray carriage returns are part
// of the names.
#ifndef PRESERVATION_TOOL_INPUT_INPUT_FILE_H_
#define PRESERVATION_TOOL_INPUT_INPUT_FILE_H_

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "preservation/relation.h"

namespace pc {

// The platform's text conventions, applied by the tool itself to streams
// opened in binary mode, so that the bytes are the same whichever C runtime
// runs the tool.
struct text_mode {
  // Written after every output line: "\r\n" on Windows, "\n" elsewhere.
  const char* line_end;
  // Whether a byte 0x1A ends the input as the end of the file would (the
  // Windows console convention).
  bool ctrl_z_ends_input;
};

// Returns the conventions of the platform the tool was built for.
text_mode native_text_mode();

// Reads lines from in until the end of the input or a failure, writing each
// line as read, plus mode.line_end, to out and flushing it before the line is
// parsed. A line ends at a line feed; a carriage return directly before that
// line feed belongs to the line end; the last line needs no line end.
// Returns the model built from the lines read completely; a component line
// that repeats the one before it (once trailing blanks go) adds no
// component, since it projects the same dependencies. Stops at once when
// reading fails (in.bad(); the partial line is neither echoed nor parsed) or
// when writing fails (!out); the caller tells these apart by the streams.
input_model read_input(std::istream& in, std::ostream& out,
                       const text_mode& mode = native_text_mode());

// Writes one line of the echo: line exactly as read, then mode.line_end,
// and flushes, so that a reader of the output sees the echo grow.
void write_echo_line(std::ostream& out, const std::string& line,
                     const text_mode& mode);

// What a line of the input became.
enum class line_role {
  component,      // a line before the first empty one
  separator,      // the first empty line
  ignored_empty,  // a later empty line
  dependency,     // a non-empty line after the separator
  // A dependency line whose arrow is "->>", read with --mvd as a
  // multivalued dependency X ->> Y.
  multivalued,
};

// How a dependency line's first hyphen reads.
enum class arrow_form {
  arrow,         // "->", as meant
  hyphen_alone,  // a hyphen followed by another byte, or ending the line
  no_hyphen,     // no hyphen at all: the whole line is the left side
};

// How a forgiving reading changed a line: each a bit of
// source_line::forgiven.
enum forgiveness : unsigned {
  forgave_byte_order_mark = 1,  // a UTF-8 byte-order mark at the start
  forgave_blanks = 2,           // blanks or tabs around names and arrows
  forgave_arrow = 4,            // "→" or "=>" for "->"
  forgave_braces = 8,           // braces around a list, {A, B}
  forgave_letters = 16,         // a run of capitals, one name each
  forgave_blank_line = 32,      // a line of blanks, read as empty
};

// How lines are read. Exact: the byte rules above. Forgiving: what a person
// obviously meant, each change said by the line's `forgiven`: the changes
// of forgive_line, then the exact rules on the result.
struct reading {
  bool forgiving = false;
  // With forgiving: a name that is a run of capitals, each with the digits
  // and primes after it, is one name each (AB->C is A,B->C), as textbooks
  // write.
  bool letters = false;
  // A dependency line whose first hyphen starts "->>" is a multivalued
  // dependency X ->> Y (annotated_input::multivalued), not X -> ">Y".
  bool multivalued = false;
};

// What a forgiving reading makes of one line: the text the exact rules
// then read, and the forgiveness bits of what it changed. first_line: the
// line is the file's first (a byte-order mark may start it); dependency:
// the line is past the separator, where arrows are read. A dependency's
// left side is cut at its first "->" only (a hyphen inside a name stays),
// so that the result is read by parse_forgiven_dependency.
struct forgiven_text {
  std::string text;
  unsigned changes = 0;
};
forgiven_text forgive_line(std::string_view line, bool first_line,
                           bool dependency, const reading& how);

// Splits a forgiven dependency line at its first "->", else as
// parse_dependency_line does.
dependency parse_forgiven_dependency(std::string_view line);

// One line exactly as read (its line end removed), and what it became.
struct source_line {
  std::string text;
  // What a forgiving reading read instead of text, and what it changed;
  // unset when it changed nothing or the reading was exact.
  std::optional<std::string> read_as;
  unsigned forgiven = 0;
  // The part of the line the read loop parsed: read_as or text, its
  // trailing blanks removed.
  std::string_view parsed() const {
    return std::string_view(read_as ? *read_as : text).substr(0, parsed_size);
  }
  line_role role;
  // The length of text once its trailing blanks are removed: the part the
  // read loop parsed.
  std::size_t parsed_size = 0;
  // For a component line, its index among the components; for a dependency
  // line, the index in the dependency set's order of the dependency it gave.
  std::size_t item = 0;
  // For a dependency line, how its hyphen reads.
  arrow_form arrow = arrow_form::arrow;
};

// The model of an input file with the lines it came from. Every component
// line is a component of the input; model.components holds them as
// read_input does, a line that repeats the one before it only once, and
// component_of says which of them each component is.
struct annotated_input {
  input_model model;
  std::vector<source_line> lines;
  // The 0-based index into lines of each component, in order.
  std::vector<std::size_t> component_lines;
  // For each component, the index into model.components of its names.
  std::vector<std::size_t> component_of;

  std::size_t component_count() const { return component_lines.size(); }
  // REQUIRES: c < component_count().
  const relation& component(std::size_t c) const {
    return model.components[component_of[c]];
  }
  // The 0-based index into lines of the first line that gave each
  // dependency of model.dependencies, in the set's order.
  std::vector<std::size_t> dependency_lines;
  // With reading::multivalued, the multivalued dependencies in line order
  // (a line's source_line::item is its index here), and their lines.
  std::vector<dependency> multivalued;
  std::vector<std::size_t> multivalued_lines;
};

// Reads the input by the rules of read_input, with no echo, keeping every
// line; with a forgiving reading, each line is first changed by
// forgive_line. Stops at a read error (in.bad()), as read_input does.
annotated_input read_annotated_input(std::istream& in,
                                     const text_mode& mode = native_text_mode(),
                                     const reading& how = {});

// Removes the trailing blanks (0x20) of line, as the read loop does before
// it parses a line; nothing else is trimmed.
void trim_trailing_blanks(std::string& line);

// Splits a dependency line at its first hyphen: the bytes before it are the
// left side, the byte after it (normally '>') is skipped unseen, and the rest
// is the right side. Without a hyphen the whole line is the left side and the
// right side is the list of the empty name.
dependency parse_dependency_line(std::string_view line);

// Whether line's first hyphen starts "->>": with reading::multivalued, the
// line is a multivalued dependency, its sides before the hyphen and after
// the arrow.
bool is_multivalued_line(std::string_view line);

// Returns how parse_dependency_line reads line's first hyphen.
arrow_form arrow_of(std::string_view line);

}  // namespace pc

#endif  // PRESERVATION_TOOL_INPUT_INPUT_FILE_H_
