// Feeds arbitrary bytes through the read loop, in both text modes, and
// checks the whole output (echo, empty line, verdict) against the naive
// reference, which splits lines and decides preservation on its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "preservation/preservation.h"
#include "tests/support/reference.h"
#include "tool/input/input_file.h"
#include "tool/input/verdict.h"

namespace {

std::string tool_output(const std::string& input, const pc::text_mode& mode) {
  std::istringstream in(input);
  std::ostringstream out;
  const pc::input_model model = pc::read_input(in, out, mode);
  pc::write_verdict(
      out, pc::is_dependency_preserving(model.components, model.dependencies),
      mode);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // The reference is deliberately slow; larger inputs teach it nothing new.
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const pc::text_mode modes[] = {{"\n", false}, {"\r\n", true}};
  for (const pc::text_mode& mode : modes) {
    if (tool_output(input, mode) !=
        pc::reference::run(input, mode.line_end, mode.ctrl_z_ends_input)) {
      std::cerr << "output differs from the reference\n";
      std::abort();
    }
  }
  return 0;
}
