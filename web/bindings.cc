// What the page's worker calls: one run over an input's bytes, giving the
// output file preservation_check would write and the report that
// preservation_explain would write, in the form the page lays out.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "preservation/explanation.h"
#include "tool/input_file.h"
#include "tool/input_warnings.h"
#include "tool/report_page.h"
#include "tool/verdict.h"

namespace {

// The results of the last run, read by the worker before the next one.
std::string output_file;
std::string report;

}  // namespace

extern "C" {

// Runs the tool and the explainer on size bytes at input, with the Windows
// text rules (CR LF out, 0x1A ends the input) when windows is non-zero and
// proofs when proofs is non-zero. Returns 0 preserving, 1 not preserving.
EMSCRIPTEN_KEEPALIVE int pc_run(const std::uint8_t* input, std::size_t size,
                                int windows, int proofs) {
  const pc::text_mode mode =
      windows != 0 ? pc::text_mode{"\r\n", true} : pc::text_mode{"\n", false};
  std::istringstream in(
      std::string(reinterpret_cast<const char*>(input), size));
  const pc::annotated_input annotated = pc::read_annotated_input(in, mode);
  const pc::proofs with =
      proofs != 0 ? pc::proofs::included : pc::proofs::omitted;
  // The explainer's verdict is is_dependency_preserving's, so the engine
  // decides once.
  pc::explainer why(annotated.model.components, annotated.model.dependencies);

  // The output file: the echo of the lines read, as the tool's read loop
  // writes it, and the verdict line.
  std::ostringstream out;
  for (const pc::source_line& line : annotated.lines)
    pc::write_echo_line(out, line.text, mode);
  pc::write_verdict(out, why.preserving(), mode);
  output_file = out.str();

  const std::vector<pc::input_warning> warnings = pc::find_warnings(annotated);
  // The readable report: a page lays out at most what a person reads.
  report = pc::page_report({annotated, why, warnings, with});
  return why.preserving() ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE const char* pc_output() { return output_file.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pc_output_size() { return output_file.size(); }
EMSCRIPTEN_KEEPALIVE const char* pc_report() { return report.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pc_report_size() { return report.size(); }

}  // extern "C"
