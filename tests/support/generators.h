// Generators of small random models for the differential tests: few names,
// so that dependencies interact, and the names that edge cases live in.
#ifndef PRESERVATION_TESTS_GENERATORS_H_
#define PRESERVATION_TESTS_GENERATORS_H_

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "preservation/relation.h"
#include "preservation/tuning.h"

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

// Every class of dependencies gets a closed set of its own, and every
// component with one the shared search.
tuning eager_sharing();

// Every cap and budget at its smallest, so that on small models each
// shortcut still runs but gives up at once and each fallback runs: lookups
// of two pairs, jumps towards one name, one linked side per name, a memo
// and a graph with room for almost nothing, a reachability search of one
// class, the join chased at once, budgets a few closures long and closed
// sets shared for every class.
tuning tiny_tuning();

// The default tuning and the tiny one, named, for tests that run twice.
std::vector<std::pair<std::string, tuning>> both_tunings();

}  // namespace pc::testing

#endif  // PRESERVATION_TESTS_GENERATORS_H_
