/*
 * Draws random relations and whole test cases from one fixed pool of names. All randomness comes
 * from the caller's engine, so equal engine states give equal cases on one standard library.
 */
#include "tests/generators.h"

namespace pc::testing {

const char* const kNames[] = {"A",
                              "B",
                              "C",
                              "D",
                              "E",
                              "",
                              "A ",
                              "\xE9",
                              "LongAttributeName_1",
                              "LongAttributeName_2"};
const int kNameCount = 10;

// max_size bounds the draws: a name drawn twice is kept once, so the result may be smaller. names
// must lie between 1 and kNameCount to keep the index inside kNames.
relation random_relation(std::mt19937& rng, int max_size, int names) {
  relation r;
  const int size = std::uniform_int_distribution<int>(0, max_size)(rng);
  for (int i = 0; i < size; ++i)
    r.insert(kNames[std::uniform_int_distribution<int>(0, names - 1)(rng)]);
  return r;
}

core_case random_core_case(std::mt19937& rng) {
  core_case c;
  const int names = std::uniform_int_distribution<int>(2, kNameCount)(rng);
  const int components = std::uniform_int_distribution<int>(0, 5)(rng);
  for (int i = 0; i < components; ++i)
    c.d.push_back(random_relation(rng, 4, names));
  const int dependencies = std::uniform_int_distribution<int>(0, 7)(rng);
  for (int i = 0; i < dependencies; ++i) {
    relation lhs = random_relation(rng, 3, names);
    // An empty left side survives one time in four; this extra draw happens only when lhs is
    // empty.
    if (lhs.empty() && std::uniform_int_distribution<int>(0, 3)(rng) != 0)
      lhs.insert(kNames[0]);
    c.f.insert({lhs, random_relation(rng, 3, names)});
  }
  return c;
}

}  // namespace pc::testing
