/*
 * Keeps each verdict twice, as single-byte text for the output file and as UTF-8 for reports.
 */
#include "tool/input/verdict.h"

namespace pc {

// ü = 0xFC, ő = 0xF5, é = 0xE9 in ISO 8859-2.
const char kVerdictPreserving[] = "f\xFCgg\xF5s\xE9g\xF5rz\xF5";
// Each \x escape ends in time because the letter after it, g, s or r, is no hex digit.
const char kVerdictNotPreserving[] = "nem f\xFCgg\xF5s\xE9g\xF5rz\xF5";

const char* verdict_text(bool preserving) {
  return preserving ? "f\u00FCgg\u0151s\u00E9g\u0151rz\u0151"
                    : "nem f\u00FCgg\u0151s\u00E9g\u0151rz\u0151";
}

void write_verdict(std::ostream& out, bool preserving, const text_mode& mode) {
  out << mode.line_end
      << (preserving ? kVerdictPreserving : kVerdictNotPreserving)
      << mode.line_end << std::flush;
}

}  // namespace pc
