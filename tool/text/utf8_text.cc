/*
 * Turns bytes of unknown encoding into code points, writes code points back as UTF-8, and measures
 * text in terminal columns. One strict decoder, decode_utf8, serves both valid_utf8, which tests a
 * whole string, and code_points, which decodes it once the test has passed and otherwise maps
 * every byte through the Windows-1250 table. The choice is made for the whole string, so the two
 * encodings never mix in one result.
 */
#include "tool/text/utf8_text.h"

#include <cstdint>

namespace pc {
namespace {

// Code points of the bytes 0x80..0xFF in Windows-1250.
constexpr std::uint16_t kWindows1250[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088,
    0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018,
    0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161,
    0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC,
    0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5,
    0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E,
    0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110,
    0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E,
    0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
    0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD,
    0x0163, 0x02D9,
};

// Decodes one UTF-8 sequence at s[i]: sets cp and returns its length, or
// returns 0 when the bytes there are not a valid sequence (a stray or cut
// byte, an overlong form, a surrogate, or past U+10FFFF).
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t extra = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // i + extra is the index of the sequence's last byte, so this keeps the loop below inside s. A
  // lone 0xC5 at the end of a string has extra 1 and is refused here.
  if (i + extra >= s.size()) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C5 91 starts with cp = 0x05, which becomes 0x140 |
    // 0x11 = 0x151.
    cp = cp << 6 | (d & 0x3F);
  }
  // The smallest code point that needs each count of extra bytes. C0 80 decodes to 0, below
  // kMin[1], so it is refused as overlong. cp has been overwritten by then, so callers must go by
  // the returned length.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    return 0;
  return extra + 1;
}

bool valid_utf8(std::string_view s) {
  char32_t cp = 0;
  // A length of 0 returns before i += n runs, so the loop cannot stall. Empty input is valid.
  for (std::size_t i = 0, n = 0; i < s.size(); i += n)
    if ((n = decode_utf8(s, i, cp)) == 0) return false;
  return true;
}

// Whether cp takes no column of its own: a combining mark.
bool zero_width(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

// Whether a terminal gives cp two columns: East Asian wide and fullwidth
// characters and the emoji blocks.
bool double_width(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
         (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
         (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

std::u32string code_points(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  // One bad byte changes the reading of all the others: C3 A9 alone gives U+00E9, but C3 A9 FF
  // gives U+0102 U+00A9 U+02D9.
  if (valid_utf8(bytes)) {
    char32_t cp = 0;
    // The body moves i and the loop header appends cp. This ends only because valid_utf8 has ruled
    // out a length of 0.
    for (std::size_t i = 0; i < bytes.size(); out += cp)
      i += decode_utf8(bytes, i, cp);
  } else {
    for (unsigned char c : bytes)
      out += c < 0x80 ? char32_t{c} : char32_t{kWindows1250[c - 0x80]};
  }
  return out;
}

void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf8_text(std::string_view bytes) {
  if (valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // Only a guess at the size: a byte such as 0x80 becomes U+20AC, which takes three bytes.
  out.reserve(bytes.size() * 2);
  for (char32_t cp : code_points(bytes)) append_utf8(cp, out);
  return out;
}

std::size_t display_width(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return utf8.size();
  std::size_t width = 0;
  // Marks are tested first and add nothing: e, U+0301, U+4E2D gives 1 + 0 + 2 = 3.
  for (char32_t cp : code_points(utf8))
    width += zero_width(cp) ? 0 : double_width(cp) ? 2 : 1;
  return width;
}

}  // namespace pc
