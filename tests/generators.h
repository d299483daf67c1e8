// Generators of small random models for the differential tests: few names,
// so that dependencies interact, and the names that edge cases live in.
#ifndef PRESERVATION_TESTS_GENERATORS_H_
#define PRESERVATION_TESTS_GENERATORS_H_

#include <random>

#include "preservation/relation.h"

namespace pc::testing {

// The empty name, a name with a trailing blank, a high byte, and two long
// names that share more than the interner's inline bytes.
extern const char* const kNames[];
extern const int kNameCount;

// Returns up to max_size names drawn from the first `names` of kNames.
relation random_relation(std::mt19937& rng, int max_size, int names);

struct core_case {
  decomposition d;
  dependency_set f;
};

// Returns up to 5 components and up to 7 dependencies; a left side is empty
// now and then, as only the library (not the file format) allows.
core_case random_core_case(std::mt19937& rng);

}  // namespace pc::testing

#endif  // PRESERVATION_TESTS_GENERATORS_H_
