#include "tool/grade/exercise.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/reference.h"
#include "tests/support/text.h"
#include "tool/input/input_file.h"

namespace pc {
namespace {

using testing::includes;

input_model read(const std::string& text) {
  std::istringstream in(text);
  return read_annotated_input(in, text_mode{"\n", false}).model;
}

TEST(Exercise, TheSameSeedGivesTheSameFilesAndAnotherSeedOthers) {
  exercise_request request;
  request.seed = 7;
  const std::optional<exercise_files> a = make_exercise(request);
  const std::optional<exercise_files> b = make_exercise(request);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->exercise, b->exercise);
  EXPECT_EQ(a->decomposition, b->decomposition);
  request.seed = 8;
  const std::optional<exercise_files> c = make_exercise(request);
  ASSERT_TRUE(c);
  EXPECT_NE(a->exercise + a->decomposition, c->exercise + c->decomposition);
}

// Every planted property holds by the reference's own tests, and nothing
// else is broken; every
// decomposition is two components or more, each of two names or more and
// a proper part of R, none inside another, together R; its dependencies
// are the exercise's.
TEST(Exercise, EachPlantedPropertyHoldsByTheReference) {
  const std::optional<planted> plants[] = {std::nullopt, planted::lost,
                                           planted::lossy, planted::not_3nf,
                                           planted::not_bcnf};
  for (const std::optional<planted>& plant : plants) {
    // A plant that keeps the rest of a good design is not always there to
    // be found at a size: then the draws run out, and the grader says so.
    int planted_count = 0;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
      exercise_request request;
      request.seed = seed;
      // A component of two names is always in BCNF, so a form below it
      // needs four names or more; a plant that keeps the rest of a good
      // design needs room too: a lost dependency with a lossless join a
      // second dependency, a form plant a few.
      const bool form = plant == planted::not_3nf || plant == planted::not_bcnf;
      request.attributes = 4 + seed % 6;
      request.dependencies =
          (form ? 3 : 2) + seed % (2 * request.attributes - 1);
      request.plant = plant;
      const std::optional<exercise_files> files = make_exercise(request);
      if (!files) continue;
      ++planted_count;
      const input_model exercise = read(files->exercise);
      const input_model d = read(files->decomposition);
      SCOPED_TRACE(files->decomposition);
      ASSERT_EQ(exercise.components.size(), 1u);
      const relation& r = exercise.components[0];
      EXPECT_EQ(r.size(), request.attributes);
      EXPECT_EQ(exercise.dependencies, d.dependencies);
      EXPECT_LE(exercise.dependencies.size(), request.dependencies);
      EXPECT_GE(d.components.size(), 2u);
      relation all;
      for (const relation& c : d.components) {
        EXPECT_GE(c.size(), 2u);
        EXPECT_LT(c.size(), r.size());
        all.insert(c.begin(), c.end());
        for (const relation& other : d.components) {
          if (&other != &c) {
            EXPECT_FALSE(includes(other, c));
          }
        }
      }
      EXPECT_EQ(all, r);
      const dependency_set& f = d.dependencies;
      int lowest = 0;
      for (const relation& c : d.components)
        lowest = std::max(lowest, reference::highest_normal_form(c, f));
      // A plant breaks only what it names: the rest is a good design's.
      if (!plant) continue;
      const bool preserving =
          reference::is_dependency_preserving(d.components, f);
      const bool lossless = reference::is_lossless(d.components, f);
      EXPECT_EQ(preserving, plant != planted::lost);
      EXPECT_EQ(lossless, plant != planted::lossy);
      if (plant == planted::not_3nf) {
        EXPECT_GE(lowest, 2);
      } else if (plant == planted::not_bcnf) {
        // Every component in 3NF, one of them below BCNF.
        EXPECT_EQ(lowest, 1);
      }
    }
    EXPECT_GE(planted_count, plant ? 36 : 40)
        << "plant " << (plant ? static_cast<int>(*plant) : -1);
  }
}

TEST(Exercise, NoDrawLeftMeansNoExercise) {
  exercise_request request;
  request.plant = planted::lossy;
  request.max_draws = 0;
  EXPECT_FALSE(make_exercise(request));
}

}  // namespace
}  // namespace pc
