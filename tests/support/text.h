// Readable text for relations and dependencies, so that assertions stay one
// line long and failures name their case: {A, B}, {(empty), A}, {A}->{B}.
#ifndef PRESERVATION_CHECK_TESTS_TEXT_H_
#define PRESERVATION_CHECK_TESTS_TEXT_H_

#include <string>

#include "preservation/relation.h"

namespace pc::testing {

// Writes a name as it reads, with (empty) for the empty name and \xNN for
// bytes outside printable ASCII.
std::string name_text(const attribute_name& name);
std::string to_text(const relation& r);
std::string to_text(const dependency& d);
std::string to_text(const dependency_set& f);  // {A}->{B}; {B}->{C}
std::string to_text(const decomposition& d);   // {A, B} / {B, C}

// Shows bytes with \n, \r and \xNN escaped, for messages about raw text.
std::string escaped(const std::string& bytes);

// Builds a dependency from two comma-separated lists.
dependency dep(const std::string& lhs, const std::string& rhs);

// Whether small ⊆ big.
bool includes(const relation& big, const relation& small);

}  // namespace pc::testing

#endif  // PRESERVATION_CHECK_TESTS_TEXT_H_
