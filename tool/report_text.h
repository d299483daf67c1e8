// The explanation as plain text, for a person.
#ifndef PRESERVATION_TOOL_REPORT_TEXT_H_
#define PRESERVATION_TOOL_REPORT_TEXT_H_

#include <ostream>
#include <string>
#include <vector>

#include "preservation/explanation.h"
#include "tool/input_file.h"
#include "tool/input_warnings.h"

namespace pc {

// The counterexample is drawn as a table up to this many attributes, and
// said in words beyond.
constexpr std::size_t kMaxTableAttributes = 12;

// Writes the report: a summary, every lost dependency with what was
// reached, what is missing, a counterexample and a repair; with proofs, the
// proof of every preserved dependency; then the warnings, in the form
// "FILE:LINE: warning: MESSAGE". file names the input in the warnings.
// REQUIRES: e explains input.model.
void write_text_report(std::ostream& out, const std::string& file,
                       const annotated_input& input, const explanation& e,
                       const std::vector<input_warning>& warnings, bool proofs);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_TEXT_H_
