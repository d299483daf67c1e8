// The verdict line that ends the output file.
#ifndef PRESERVATION_TOOL_INPUT_VERDICT_H_
#define PRESERVATION_TOOL_INPUT_VERDICT_H_

#include <ostream>

#include "tool/input/input_file.h"

namespace pc {

// The verdict texts in single-byte Central European text (ISO 8859-2 and
// Windows-1250 agree on these letters): "függőségőrző" is 12 bytes, and
// "nem függőségőrző" the 4 bytes "nem " before them.
extern const char kVerdictPreserving[];
extern const char kVerdictNotPreserving[];

// Returns the verdict as UTF-8 text, as reports write it.
const char* verdict_text(bool preserving);

// Writes an empty line, then the verdict, each followed by mode.line_end,
// and flushes.
void write_verdict(std::ostream& out, bool preserving,
                   const text_mode& mode = native_text_mode());

}  // namespace pc

#endif  // PRESERVATION_TOOL_INPUT_VERDICT_H_
