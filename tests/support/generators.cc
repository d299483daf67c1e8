/*
 * Draws small random decompositions and dependency sets from a fixed pool of names, and builds the
 * tunings that the same models can be run under. The caller owns the random engine, and each draw
 * advances it, so adding, dropping or reordering a draw changes every later model of a seeded run.
 */
#include "tests/support/generators.h"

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
// Must equal the number of entries in kNames, since draws index the array up to this count less
// one.
const int kNameCount = 10;

relation random_relation(std::mt19937& rng, int max_size, int names) {
  // A name drawn twice is kept once, so the result can be smaller than the size drawn.
  relation r;
  const int size = std::uniform_int_distribution<int>(0, max_size)(rng);
  for (int i = 0; i < size; ++i)
    r.insert(kNames[std::uniform_int_distribution<int>(0, names - 1)(rng)]);
  return r;
}

core_case random_core_case(std::mt19937& rng) {
  core_case c;
  // Names come from the front of kNames: with 5 or fewer only the plain letters occur, and the
  // empty name needs at least 6.
  const int names = std::uniform_int_distribution<int>(2, kNameCount)(rng);
  const int components = std::uniform_int_distribution<int>(0, 5)(rng);
  for (int i = 0; i < components; ++i)
    c.d.push_back(random_relation(rng, 4, names));
  const int dependencies = std::uniform_int_distribution<int>(0, 7)(rng);
  for (int i = 0; i < dependencies; ++i) {
    relation lhs = random_relation(rng, 3, names);
    // Size 0 comes up one time in four and one in four of those is kept, so about one left side in
    // sixteen stays empty; the others become {A}. Right sides may be empty too.
    if (lhs.empty() && std::uniform_int_distribution<int>(0, 3)(rng) != 0)
      lhs.insert(kNames[0]);
    c.f.insert({lhs, random_relation(rng, 3, names)});
  }
  return c;
}

tuning eager_sharing() {
  tuning t;
  t.shared_left_sides = 1;
  t.shared_wide_rhs = 1;
  t.shared_few_beyond_base = 0;
  t.local_names = 0;
  return t;
}

tuning tiny_tuning() {
  // The four fields set by eager_sharing stay as they are; the lines below only add to them.
  tuning t = eager_sharing();
  t.max_lookups = 2;
  t.max_jump_targets = 1;
  t.max_reduced_seed = 2;
  t.max_linked_sides = 1;
  t.memo_ids_per_input = 0;
  t.graph_ids_per_input = 0;
  t.memory_floor = 8;
  t.min_rebuild = 1;
  t.reach_search = 1;
  t.design_budget = 64;
  t.component_max = 64;
  t.component_floor = 16;
  t.key_budget = 8;
  t.cover_budget = 64;
  t.projection_budget = 64;
  t.projection_sets = 3;
  t.projection_dense_names = 0;
  t.trace_budget = 64;
  t.repair_floor = 16;
  t.repair_per_unit = 0;
  t.max_grown_components = 0;
  t.chase_floor = 64;
  t.chase_per_unit = 0;
  t.shared_max_rebases = 0;
  t.shared_max_depth = 1;
  t.shared_links_per_name = 1;
  t.shared_set_budget = 32;
  t.shared_set_ids_per_input = 0;
  t.split_names = 4;
  t.multivalued_budget = 48;
  t.multivalued_rows = 3;
  t.multivalued_steps = 1;
  t.key_search_names = 1;
  t.key_candidates = 2;
  return t;
}

std::vector<std::pair<std::string, tuning>> both_tunings() {
  return {{"default tuning", tuning{}}, {"tiny caps", tiny_tuning()}};
}

}  // namespace pc::testing
