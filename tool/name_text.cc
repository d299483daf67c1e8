#include "tool/name_text.h"

#include <cstdio>

namespace pc {
namespace {

bool needs_quotes(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return true;
  if (name.find("->") != std::string_view::npos) return true;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '{' ||
        c == '}' || c == ',')
      return true;
  return false;
}

}  // namespace

std::string name_text(std::string_view name) {
  if (!needs_quotes(name)) return std::string(name);
  std::string out = "\"";
  for (unsigned char c : name) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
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
