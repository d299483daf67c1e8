// The explanation as one JSON object (RFC 8259), for programs.
#ifndef PRESERVATION_TOOL_REPORT_JSON_H_
#define PRESERVATION_TOOL_REPORT_JSON_H_

#include <ostream>
#include <string>
#include <vector>

#include "preservation/explanation.h"
#include "tool/input_file.h"
#include "tool/input_warnings.h"

namespace pc {

// Writes the report as JSON: the verdict, the attributes (names in
// ascending byte order, as text by json_text), the components and the
// dependencies referring to names by their index among the attributes, and
// the warnings; with proofs, each preserved dependency's proof. The schema
// is in the README. Every string is valid UTF-8 whatever the input's bytes.
// REQUIRES: e explains input.model.
void write_json_report(std::ostream& out, const std::string& file,
                       const annotated_input& input, const explanation& e,
                       const std::vector<input_warning>& warnings, bool proofs);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_JSON_H_
