// How reports write names, relations and dependencies for a person: names
// as their bytes, quoted when they would otherwise not read back exactly.
#ifndef PRESERVATION_TOOL_NAME_TEXT_H_
#define PRESERVATION_TOOL_NAME_TEXT_H_

#include <string>
#include <string_view>

#include "preservation/relation.h"

namespace pc {

// Returns name as it stands, or between double quotes when it is empty,
// begins or ends with a blank, or holds a quote, a backslash, a brace, a
// comma, "->" or a control byte; inside the quotes, \" \\ \t \r \n and
// \xNN for other control bytes. Bytes 0x80 and above stay as they are.
//   A -> A     "A " -> "A "     (empty) -> ""
std::string name_text(std::string_view name);

// {A, B}: the names in ascending order.
std::string relation_text(const relation& r);

// {A} -> {B}
std::string dependency_text(const dependency& d);

}  // namespace pc

#endif  // PRESERVATION_TOOL_NAME_TEXT_H_
