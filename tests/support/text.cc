/*
 * Builds text from the bottom up: escaped bytes make a name, names make a braced relation, two
 * relations make a dependency, and the container overloads join these. Empty containers read
 * (none), unlike an empty relation, which reads {}.
 */
#include "tests/support/text.h"

#include <algorithm>
#include <cstdio>

namespace pc::testing {

std::string escaped(const std::string& bytes) {
  std::string out;
  // Unsigned bytes keep 0xE9 at 233; as a negative char it could print as more than two hex
  // digits. A backslash is escaped too, so a literal backslash and n cannot be mistaken for a
  // newline.
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7f || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string name_text(const attribute_name& name) {
  return name.empty() ? "(empty)" : escaped(name);
}

std::string to_text(const relation& r) {
  std::string out = "{";
  for (const attribute_name& name : r) {
    if (out.size() > 1) out += ", ";
    out += name_text(name);
  }
  return out + "}";
}

std::string to_text(const dependency& d) {
  return to_text(d.first) + "->" + to_text(d.second);
}

std::string to_text(const dependency_set& f) {
  std::string out;
  for (const dependency& d : f) {
    if (!out.empty()) out += "; ";
    out += to_text(d);
  }
  return out.empty() ? "(none)" : out;
}

std::string to_text(const decomposition& d) {
  std::string out;
  for (const relation& r : d) {
    if (!out.empty()) out += " / ";
    out += to_text(r);
  }
  return out.empty() ? "(none)" : out;
}

dependency dep(const std::string& lhs, const std::string& rhs) {
  return {get_relation(lhs), get_relation(rhs)};
}

bool includes(const relation& big, const relation& small) {
  // std::includes needs both ranges sorted alike, which the ordered sets provide.
  return std::includes(big.begin(), big.end(), small.begin(), small.end());
}

}  // namespace pc::testing
