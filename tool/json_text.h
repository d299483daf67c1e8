// Byte strings as JSON text.
#ifndef PRESERVATION_TOOL_JSON_TEXT_H_
#define PRESERVATION_TOOL_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace pc {

// Returns bytes as UTF-8 text for a JSON string: unchanged when they are
// valid UTF-8; otherwise decoded from Windows-1250, the code page the
// verdict is written in, whose five unassigned bytes (0x81, 0x83, 0x88,
// 0x90, 0x98) become the control characters of the same number.
std::string json_text(std::string_view bytes);

}  // namespace pc

#endif  // PRESERVATION_TOOL_JSON_TEXT_H_
