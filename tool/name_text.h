// How reports write names, relations and dependencies for a person: names
// as UTF-8 text, quoted when they would otherwise not read back exactly or
// would hide what they hold.
#ifndef PRESERVATION_TOOL_NAME_TEXT_H_
#define PRESERVATION_TOOL_NAME_TEXT_H_

#include <string>
#include <string_view>

#include "preservation/relation.h"

namespace pc {

// Returns name as text, decoded by code_points (UTF-8, else Windows-1250).
// It stands as it is, or between double quotes when it is empty, begins or
// ends with a blank, or holds a quote, a backslash, a brace, a comma, "->",
// a control character or an invisible one (a no-break or other non-ASCII
// space, a zero-width or format character, a byte-order mark). Inside the
// quotes: \" \\ \t \r \n, \xNN for other ASCII controls, \uXXXX or
// \UXXXXXXXX for the invisible characters. The result is valid UTF-8.
//   A -> A     "A " -> "A "     (empty) -> ""     U+FEFF A -> "\uFEFFA"
std::string name_text(std::string_view name);

// {A, B}: the names in ascending order.
std::string relation_text(const relation& r);

// {A} -> {B}
std::string dependency_text(const dependency& d);

}  // namespace pc

#endif  // PRESERVATION_TOOL_NAME_TEXT_H_
