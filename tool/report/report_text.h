// The explainer's report as plain text, for a person at a terminal.
#ifndef PRESERVATION_TOOL_REPORT_REPORT_TEXT_H_
#define PRESERVATION_TOOL_REPORT_REPORT_TEXT_H_

#include <ostream>
#include <string>

#include "tool/report/report.h"

namespace pc {

// Writes the report of source as text: the summary's sentences, each part
// under its title, paragraphs wrapped at 80 columns (never inside a name or
// a list of names), the counterexample table with its columns aligned as a
// terminal shows them, and each warning in the form compilers use,
// "FILE:LINE: warning: MESSAGE [kind]". file names the input there.
void write_text_report(std::ostream& out, const std::string& file,
                       const report_source& source);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_REPORT_TEXT_H_
