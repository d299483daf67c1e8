// Names' bytes as Unicode text: the one decoding that every report, the
// JSON and the page use, so that a name reads the same everywhere.
#ifndef PRESERVATION_TOOL_TEXT_UTF8_TEXT_H_
#define PRESERVATION_TOOL_TEXT_UTF8_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// Returns the code points that bytes stand for: their UTF-8 decoding when
// they are valid UTF-8; otherwise each byte decoded from Windows-1250, the
// code page the verdict is written in, whose five unassigned bytes (0x81,
// 0x83, 0x88, 0x90, 0x98) become the control characters of the same number.
std::u32string code_points(std::string_view bytes);

// Appends cp, at most U+10FFFF and no surrogate, to out in UTF-8.
void append_utf8(char32_t cp, std::string& out);

// Returns code_points(bytes) in UTF-8: bytes themselves when they are valid
// UTF-8. The result is always valid UTF-8.
std::string utf8_text(std::string_view bytes);

// Returns the columns a terminal gives the UTF-8 text utf8: one per code
// point, two for East Asian wide characters, none for combining marks.
std::size_t display_width(std::string_view utf8);

}  // namespace pc

#endif  // PRESERVATION_TOOL_TEXT_UTF8_TEXT_H_
