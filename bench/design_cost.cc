// Times the design check beside the preservation test, in one process, on
// the same parsed input: deciding every dependency (the explainer's
// constructor), the lossless-join test, and the keys and normal forms of
// every component, each as the explainer's JSON report makes them.
//
//   design_cost FILE...
//
// Prints a line per file: the three times in milliseconds, whether the join
// is lossless, and how many components were left undecided by the budget.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "tool/input_file.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-40s %14s %10s %16s %9s %10s\n", "workload", "preservation",
              "join", "keys and forms", "lossless", "undecided");
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::perror(argv[i]);
      return 1;
    }
    std::ostringstream echo;
    const pc::input_model model = pc::read_input(in, echo);
    auto start = clock_type::now();
    pc::explainer why(model.components, model.dependencies);
    const double preservation = ms_since(start);
    pc::design_checker design(why);
    start = clock_type::now();
    const pc::join_evidence join = design.join(pc::proofs::omitted);
    const double joined = ms_since(start);
    start = clock_type::now();
    std::size_t undecided = 0;
    for (std::size_t c = 0; c < model.components.size(); ++c)
      undecided += design.component(c).form ? 0 : 1;
    const double forms = ms_since(start);
    std::printf("%-40s %14.1f %10.1f %16.1f %9s %10zu\n", argv[i], preservation,
                joined, forms, join.lossless ? "yes" : "no", undecided);
  }
  return 0;
}
