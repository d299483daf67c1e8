// The naive discovery that preservation_discover is measured against: for
// every set of columns X, the number of distinct rows of its projection;
// X -> A holds exactly when X and X with A have as many, and is minimal
// when no X without one of its columns does. Every set is counted, 2^width
// of them, each a pass over the rows. Prints the number of minimal
// non-trivial dependencies.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "tool/data/csv_table.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: naive_discovery DATA\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const pc::csv_result read = pc::read_csv(in);
  if (!read.table) return 1;
  const pc::csv_table& t = *read.table;
  const std::size_t width = t.columns.size();
  if (width > 20) {
    std::cerr << "naive_discovery: more than 20 columns\n";
    return 2;
  }
  const std::size_t sets = std::size_t{1} << width;
  std::vector<std::size_t> distinct(sets, 0);
  std::unordered_set<std::string> seen;
  std::string key;
  for (std::size_t x = 0; x < sets; ++x) {
    seen.clear();
    for (std::size_t r = 0; r < t.rows(); ++r) {
      key.clear();
      for (std::size_t c = 0; c < width; ++c)
        if (x & (std::size_t{1} << c))
          key.append(reinterpret_cast<const char*>(&t.value[c][r]),
                     sizeof(std::uint32_t));
      seen.insert(key);
    }
    distinct[x] = seen.size();
  }
  const auto holds = [&](std::size_t x, std::size_t a) {
    return distinct[x] == distinct[x | (std::size_t{1} << a)];
  };
  std::size_t minimal = 0;
  for (std::size_t x = 0; x < sets; ++x)
    for (std::size_t a = 0; a < width; ++a) {
      if (x & (std::size_t{1} << a) || !holds(x, a)) continue;
      bool smallest = true;
      for (std::size_t b = 0; b < width && smallest; ++b)
        if (x & (std::size_t{1} << b))
          smallest = !holds(x & ~(std::size_t{1} << b), a);
      minimal += smallest ? 1 : 0;
    }
  std::cout << minimal << '\n';
  return 0;
}
