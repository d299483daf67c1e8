// The explanation as one JSON object (RFC 8259), for programs.
#ifndef PRESERVATION_TOOL_REPORT_JSON_H_
#define PRESERVATION_TOOL_REPORT_JSON_H_

#include <ostream>
#include <string>
#include <vector>

#include "tool/report.h"

namespace pc {

// Writes the report as JSON: the verdict, the attributes (names in
// ascending byte order, as text by utf8_text), the components and the
// dependencies referring to names by their index among the attributes, and
// every warning; with proofs, each preserved dependency's proof. The schema
// is in docs/explainer.md. Every string is valid UTF-8 whatever the input's
// bytes.
void write_json_report(std::ostream& out, const std::string& file,
                       const report_source& source);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_JSON_H_
