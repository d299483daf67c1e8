#include "tool/name_text.h"

#include <cstdio>
#include <string>

#include "tool/utf8_text.h"

namespace pc {
namespace {

// Characters that show as nothing, as a blank, or as something else than
// they are: C1 controls, no-break and other non-ASCII spaces, zero-width
// and joining characters, bidirectional marks, the byte-order mark, the
// soft hyphen, Hangul fillers, interlinear annotation marks and the tag
// characters.
bool invisible(char32_t cp) {
  return (cp >= 0x80 && cp <= 0xA0) || cp == 0xAD || cp == 0x34F ||
         cp == 0x61C || cp == 0x115F || cp == 0x1160 || cp == 0x1680 ||
         (cp >= 0x17B4 && cp <= 0x17B5) || (cp >= 0x180B && cp <= 0x180F) ||
         (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
         (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || cp == 0x3164 ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || cp == 0xFFA0 ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0x1D173 && cp <= 0x1D17A) ||
         (cp >= 0xE0000 && cp <= 0xE0FFF);
}

// Whether cp cannot stand in a name written without quotes.
bool needs_escape(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || cp == '"' || cp == '\\' || invisible(cp);
}

bool needs_quotes(const std::u32string& name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return true;
  if (name.find(U"->") != std::u32string::npos) return true;
  for (char32_t cp : name)
    if (needs_escape(cp) || cp == '{' || cp == '}' || cp == ',') return true;
  return false;
}

void append_escaped(char32_t cp, std::string& out) {
  switch (cp) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\n':
      out += "\\n";
      return;
  }
  char buf[16];
  if (cp < 0x80)
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(cp));
  else if (cp < 0x10000)
    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
  else
    std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(cp));
  out += buf;
}

}  // namespace

std::string name_text(std::string_view name) {
  const std::u32string text = code_points(name);
  std::string out;
  out.reserve(name.size() + 2);
  const bool quoted = needs_quotes(text);
  if (quoted) out += '"';
  for (char32_t cp : text) {
    if (needs_escape(cp))
      append_escaped(cp, out);
    else
      append_utf8(cp, out);
  }
  if (quoted) out += '"';
  return out;
}

std::string relation_text(const relation& r) {
  std::string out = "{";
  for (const attribute_name& name : r) {
    if (out.size() > 1) out += ", ";
    out += name_text(name);
  }
  return out + "}";
}

std::string dependency_text(const dependency& d) {
  return relation_text(d.first) + " -> " + relation_text(d.second);
}

}  // namespace pc
