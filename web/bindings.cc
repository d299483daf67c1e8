// What the page's worker calls: one run over an input's bytes, giving the
// output file preservation_check would write and the explanation that
// preservation_explain would report, as JSON. The page only renders them.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "preservation/explanation.h"
#include "tool/input_file.h"
#include "tool/input_warnings.h"
#include "tool/json_text.h"
#include "tool/report_json.h"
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
  const std::string bytes(reinterpret_cast<const char*>(input), size);
  const pc::text_mode mode =
      windows != 0 ? pc::text_mode{"\r\n", true} : pc::text_mode{"\n", false};

  std::istringstream in(bytes);
  const pc::annotated_input annotated = pc::read_annotated_input(in, mode);
  // explain's verdict is is_dependency_preserving's, so the engine runs once.
  const pc::explanation e = pc::explain(
      annotated.model.components, annotated.model.dependencies, proofs != 0);

  // The output file, by the tool's own read loop and verdict line.
  std::istringstream echo_in(bytes);
  std::ostringstream echo_out;
  pc::read_input(echo_in, echo_out, mode);
  pc::write_verdict(echo_out, e.preserving, mode);
  output_file = echo_out.str();
  const std::vector<pc::input_warning> warnings = pc::find_warnings(annotated);
  std::ostringstream json_out;
  pc::write_json_report(json_out, "input", annotated, e, warnings, proofs != 0);

  // The lines that warnings point at, so that the page can mark them.
  nlohmann::json marked = nlohmann::json::array();
  std::size_t last = 0;
  for (const pc::input_warning& w : warnings) {
    if (w.line == 0 || w.line == last) continue;
    last = w.line;
    marked.push_back(
        {{"line", w.line},
         {"text", pc::json_text(annotated.lines[w.line - 1].text)}});
  }
  nlohmann::json page = nlohmann::json::parse(json_out.str());
  page["marked_lines"] = std::move(marked);
  report = page.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  return e.preserving ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE const char* pc_output() { return output_file.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pc_output_size() { return output_file.size(); }
EMSCRIPTEN_KEEPALIVE const char* pc_report() { return report.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pc_report_size() { return report.size(); }

}  // extern "C"
