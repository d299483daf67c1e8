// Times the preservation engine against the naive reference in one process,
// on the same parsed input, and prints the ratio.
//
//   engine_vs_reference FILE...
//
// Each file is read once; the reference runs once (it takes seconds on the
// workloads this is meant for) and the engine is repeated until it has run
// for at least half a second, so that both figures are stable.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "preservation/preservation.h"
#include "tests/support/reference.h"
#include "tool/input/input_file.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-44s %10s %14s %14s %12s\n", "workload", "verdict",
              "reference (s)", "engine (s)", "ratio");
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::perror(argv[i]);  // timing an empty model would say nothing
      return 1;
    }
    std::ostringstream echo;
    const pc::input_model model = pc::read_input(in, echo);
    if (in.bad() || model.dependencies.empty()) {
      std::fprintf(stderr, "%s: unreadable, or holds no dependency\n", argv[i]);
      return 1;
    }

    auto start = clock_type::now();
    const bool expected = pc::reference::is_dependency_preserving(
        model.components, model.dependencies);
    const double reference = seconds_since(start);

    int runs = 0;
    bool verdict = expected;
    start = clock_type::now();
    do {
      verdict =
          pc::is_dependency_preserving(model.components, model.dependencies);
      ++runs;
    } while (seconds_since(start) < 0.5);
    const double engine = seconds_since(start) / runs;

    if (verdict != expected) {
      std::fprintf(stderr, "%s: engine and reference disagree\n", argv[i]);
      return 1;
    }
    std::printf("%-44s %10s %14.3f %14.6f %11.0fx\n", argv[i],
                expected ? "preserving" : "not", reference, engine,
                reference / engine);
  }
  return 0;
}
