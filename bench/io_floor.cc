// The I/O floor of the tool: reads the input line by line and writes every
// line with a flush, as the tool's echo does, and nothing else. Benchmarks
// compare the tool's whole run against this program on the same file.
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: io_floor INPUT OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "io_floor: cannot open " << argv[1] << '\n';
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  std::string line;
  while (std::getline(in, line)) out << line << '\n' << std::flush;
  return in.bad() || !out ? 1 : 0;
}
