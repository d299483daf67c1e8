// The floor of preservation_discover: reads a CSV table into its value ids,
// as the tool does before it searches, and prints the number of rows.
// Benchmarks compare the discovery against this program on the same file.
#include <fstream>
#include <iostream>

#include "tool/data/csv_table.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: csv_floor DATA\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const pc::csv_result read = pc::read_csv(in);
  if (!read.table) return 1;
  std::cout << read.table->rows() << '\n';
  return 0;
}
