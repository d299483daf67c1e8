// Random exercises with their solutions, for a teacher: R and F, and a
// decomposition of R to judge that has a property asked for. The same seed
// and parameters give the same bytes on every platform: the generator is
// its own (splitmix64 and its own reduction to a range), never the
// standard library's distributions, whose results differ between
// implementations.
#ifndef PRESERVATION_TOOL_GRADE_EXERCISE_H_
#define PRESERVATION_TOOL_GRADE_EXERCISE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// A property the decomposition is made to have.
enum class planted { lost, lossy, not_3nf, not_bcnf };

// "lost", "lossy", "not-3nf", "not-bcnf": the names of --plant.
std::optional<planted> planted_named(std::string_view name);

// What an exercise is made of. R's names are A, B, C, ... (at most 26).
struct exercise_request {
  std::uint64_t seed = 0;
  std::size_t attributes = 6;    // kMinExerciseAttributes to kMax...
  std::size_t dependencies = 5;  // 1 to 3 * attributes
  std::optional<planted> plant;
  // How many draws make_exercise tries before it gives up.
  std::size_t max_draws = 10000;
};
constexpr std::size_t kMinExerciseAttributes = 3;
constexpr std::size_t kMaxExerciseAttributes = 26;

// The input files of one exercise, as bytes with "\n" line ends.
struct exercise_files {
  std::string exercise;       // R as one component, then F
  std::string decomposition;  // the decomposition to judge, then F
};

// Makes the exercise: F of `dependencies` dependencies, each one or two
// names on the left and one on the right outside it, and a decomposition
// of two to four components (five at most, when a name is left over),
// each of two names or more and a proper part of R, none inside another,
// that together hold R. Draws that miss any of this, or the property asked
// for (as the explainer decides it), are made again; a plant breaks only
// what it names (see has() in exercise.cc): the join stays lossless and the
// dependencies preserved unless the plant is lossy or lost, and not-bcnf
// keeps every component in 3NF. Unset when request.max_draws draws found
// none.
// REQUIRES: the request's sizes are in range.
std::optional<exercise_files> make_exercise(const exercise_request& request);

}  // namespace pc

#endif  // PRESERVATION_TOOL_GRADE_EXERCISE_H_
