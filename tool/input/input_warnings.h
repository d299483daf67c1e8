// Input that is legal but usually a mistake, found line by line.
#ifndef PRESERVATION_TOOL_INPUT_INPUT_WARNINGS_H_
#define PRESERVATION_TOOL_INPUT_INPUT_WARNINGS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tool/input/input_file.h"

namespace pc {

enum class warning_kind {
  blank_edge,              // a name begins or ends with a blank
  empty_name,              // a list holds the empty name
  hyphen_without_arrow,    // a dependency line's hyphen is not followed by >
  no_hyphen,               // a dependency line without a hyphen
  arrow_before_separator,  // a component line holds ->
  no_separator,            // no empty line at all
  blank_line_component,    // a line of blanks before the separator
  unknown_name,            // a dependency names what no component holds
  contained_component,     // a component lies inside another
  trivial_dependency,      // X->Y with Y ⊆ X
  carriage_return,         // a carriage return inside a line
  byte_order_mark,         // the file begins with a UTF-8 byte-order mark
  blank_in_name,           // a component's name holds a blank inside
  comment_line,            // a line that starts with # or --
  letters_as_names,        // AB where A and B are names and AB is not
  // A line a forgiving reading changed, and how; with an exact reading, a
  // line it would change, which --reading=forgiving would read so.
  forgiving_reading,
  // A dependency line whose arrow is "->>", read without --mvd as a right
  // side beginning with '>'.
  multivalued_arrow,
  // A dependency line that gives a dependency an earlier line gave.
  repeated_dependency,
};

struct input_warning {
  std::size_t line = 0;  // 1-based; 0 for the file as a whole
  warning_kind kind = warning_kind::blank_edge;
  std::string message;  // says how the line was read
};

// Returns the warnings for input, read the way `how` says, ordered by line,
// then kind. Every message is valid UTF-8, names written by name_text.
std::vector<input_warning> find_warnings(const annotated_input& input,
                                         const reading& how = {});

// Returns the kind's name as written in reports: "blank_edge", ...
std::string_view warning_name(warning_kind kind);

}  // namespace pc

#endif  // PRESERVATION_TOOL_INPUT_INPUT_WARNINGS_H_
