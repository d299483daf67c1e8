// A deliberately naive model of the whole tool, written for clarity over
// speed and sharing no code with it, used as the oracle of the differential
// tests and the fuzzers. Never linked into the tool.
#ifndef PRESERVATION_CHECK_TESTS_REFERENCE_H_
#define PRESERVATION_CHECK_TESTS_REFERENCE_H_

#include <string>
#include <vector>

#include "preservation/relation.h"

namespace pc::reference {

// The closure by whole passes over f in ascending order, until a pass adds
// nothing.
relation closure(const relation& x, const dependency_set& f);

// The pass-by-pass test: for each X->Y, Z grows from X through every
// component in turn, closing Z ∩ R under all of f, until a pass adds nothing.
bool is_dependency_preserving(const decomposition& d, const dependency_set& f);

// Z for one dependency's left side x: grows from x through every component
// in turn, closing Z ∩ R under all of f, until a pass adds nothing.
relation reach(const decomposition& d, const dependency_set& f,
               const relation& x);

// The chase on a dense tableau: a row per component, symbol 0 (the common
// one) on the component's names and one of the row's own elsewhere, a
// column for every name of d and f; whole passes over f and every pair of
// rows, until a pass changes nothing. Whether some row ends with 0 on every
// name of the components.
bool is_lossless(const decomposition& d, const dependency_set& f);

// Every minimal S ⊆ r with r ⊆ closure(S, f), by trying every subset.
std::vector<relation> candidate_keys(const relation& r,
                                     const dependency_set& f);

// 0 when r is in BCNF under the dependencies f implies on it, 1 when in
// 3NF only, 2 when in neither, by trying every subset as a left side.
int normal_form(const relation& r, const dependency_set& f);

// The highest normal form by the textbook definitions: 0 BCNF, 1 3NF, 2 2NF
// (no name outside every key is determined by a proper subset of a key),
// 3 1NF.
int highest_normal_form(const relation& r, const dependency_set& f);

// Splits a comma-separated list into names, with its own splitter.
relation parse_list(const std::string& text);

// Returns the whole output file the tool writes for input bytes: the echo,
// the empty line and the verdict, every line ended by line_end. With
// ctrl_z_ends_input, a byte 0x1A ends the input.
std::string run(const std::string& input, const std::string& line_end,
                bool ctrl_z_ends_input);

}  // namespace pc::reference

#endif  // PRESERVATION_CHECK_TESTS_REFERENCE_H_
