// How reports write names, relations and dependencies for a person: names
// as UTF-8 text, quoted when they would otherwise not read back exactly or
// would hide what they hold.
#ifndef PRESERVATION_TOOL_TEXT_NAME_TEXT_H_
#define PRESERVATION_TOOL_TEXT_NAME_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// A file's name as text in every format: valid UTF-8 as it is, each byte
// that is not (and each ASCII control, a line feed or an escape) as \xNN,
// so that two names that differ never read the same and no name breaks a
// line, a row or a heading.
std::string file_name_text(const std::string& file);

// Lists past this many names are shortened in messages and readable
// reports.
constexpr std::size_t kReadableNames = 12;
constexpr std::size_t kAllNames = static_cast<std::size_t>(-1);

// {A, B}: the names in ascending order. Past max_names names, the rest are
// counted: {A, B, … and 4,988 more}.
std::string relation_text(const relation& r, std::size_t max_names = kAllNames);

// The same for the names names[k] of the ascending indices k.
std::string relation_text(const std::vector<std::string_view>& names,
                          const std::vector<std::uint32_t>& indices,
                          std::size_t max_names = kAllNames);

// The names as name_text writes them, between commas, as relation_text
// shortens them: A, B, … and 4,988 more.
std::string names_text(const std::vector<std::string_view>& names,
                       std::size_t max_names = kAllNames);

// {A} -> {B}, each side as relation_text writes it.
std::string dependency_text(const dependency& d,
                            std::size_t max_names = kAllNames);
// The same of a multivalued dependency: "{A} ->> {B}".
std::string multivalued_text(const dependency& d,
                             std::size_t max_names = kAllNames);

// n in decimal with its thousands grouped as the language groups them:
// 4,988 and 12,000 in English, 4988 and 12 000 (a no-break space) in
// Hungarian.
std::string count_text(std::size_t n);

// pattern, a text that counts n (from tr_n), with n written in it as
// count_text writes it.
std::string counted(const char* pattern, std::size_t n);

}  // namespace pc

#endif  // PRESERVATION_TOOL_TEXT_NAME_TEXT_H_
