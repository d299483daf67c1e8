// Times the design check beside the preservation test, in one process, on
// the same parsed input: deciding every dependency (the explainer's
// constructor), the lossless-join test, and the keys and normal forms of
// every component, each as the explainer's JSON report makes them.
//
//   design_cost FILE...
//
// Prints a line per file: the three times in milliseconds, whether the join
// is lossless, how many components were left undecided by the budget, the
// units of work the keys and forms spent, and the nanoseconds a unit cost.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "preservation/toolbox.h"
#include "tool/input/input_file.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-40s %14s %10s %16s %9s %10s %12s %8s\n", "workload",
              "preservation", "join", "keys and forms", "lossless", "undecided",
              "units", "ns/unit");
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::perror(argv[i]);
      return 1;
    }
    std::ostringstream echo;
    const pc::input_model model = pc::read_input(in, echo);
    auto start = clock_type::now();
    pc::analysis why(model.components, model.dependencies);
    const double preservation = ms_since(start);
    start = clock_type::now();
    const pc::join_evidence join =
        pc::design_check(why).join(pc::proofs::omitted);
    const double joined = ms_since(start);
    start = clock_type::now();
    std::size_t undecided = 0;
    std::uint64_t units = 0;
    for (std::size_t c = 0; c < model.components.size(); ++c) {
      const pc::component_design found = pc::design_check(why).component(c);
      undecided += found.form ? 0 : 1;
      units += found.spent;
    }
    const double forms = ms_since(start);
    std::printf("%-40s %14.1f %10.1f %16.1f %9s %10zu %12llu %8.1f\n", argv[i],
                preservation, joined, forms,
                !join.decided   ? "undecided"
                : join.lossless ? "yes"
                                : "no",
                undecided, static_cast<unsigned long long>(units),
                units ? forms * 1e6 / static_cast<double>(units) : 0.0);
  }
  return 0;
}
