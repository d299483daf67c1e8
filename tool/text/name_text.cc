#include "tool/text/name_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tool/text/messages.h"
#include "tool/text/utf8_text.h"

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

// Whether name is printable ASCII that stands without quotes, as most
// names are: it is then written as it is, without decoding.
bool plain_ascii(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\' || c == '{' || c == '}' ||
        c == ',')
      return false;
  return name.find("->") == std::string_view::npos;
}

}  // namespace

std::string name_text(std::string_view name) {
  if (plain_ascii(name)) return std::string(name);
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

namespace {

// "A, B" from the names that next() yields, count in all; past max_names,
// "A, B, … and 4,988 more".
template <typename Next>
std::string list_text(std::size_t count, std::size_t max_names, Next next) {
  std::string out;
  const std::size_t shown = std::min(count, max_names);
  for (std::size_t k = 0; k < shown; ++k) {
    if (k > 0) out += ", ";
    out += name_text(next());
  }
  if (shown < count)
    out +=
        format_message(shown > 0 ? tr(", … and %s more") : tr("… and %s more"),
                       {count_text(count - shown)});
  return out;
}

}  // namespace

std::string relation_text(const relation& r, std::size_t max_names) {
  auto name = r.begin();
  return "{" +
         list_text(r.size(), max_names,
                   [&]() -> std::string_view { return *name++; }) +
         "}";
}

std::string relation_text(const std::vector<std::string_view>& names,
                          const std::vector<std::uint32_t>& indices,
                          std::size_t max_names) {
  auto k = indices.begin();
  return "{" +
         list_text(indices.size(), max_names, [&] { return names[*k++]; }) +
         "}";
}

std::string names_text(const std::vector<std::string_view>& names,
                       std::size_t max_names) {
  auto name = names.begin();
  return list_text(names.size(), max_names, [&] { return *name++; });
}

std::string dependency_text(const dependency& d, std::size_t max_names) {
  return relation_text(d.first, max_names) + " -> " +
         relation_text(d.second, max_names);
}

std::string multivalued_text(const dependency& d, std::size_t max_names) {
  return relation_text(d.first, max_names) + " ->> " +
         relation_text(d.second, max_names);
}

std::string count_text(std::size_t n) {
  std::string digits = std::to_string(n);
  // English groups with commas; Hungarian with a no-break space, and only
  // numbers of five digits or more, as Hungarian typography has it.
  const bool hungarian = current_language() == language::hu;
  if (hungarian && digits.size() < 5) return digits;
  const char* separator = hungarian ? "\xC2\xA0" : ",";
  for (std::size_t k = digits.size(); k > 3; k -= 3)
    digits.insert(k - 3, separator);
  return digits;
}

std::string counted(const char* pattern, std::size_t n) {
  return format_message(pattern, {count_text(n)});
}

// A file's name as text in every format: valid UTF-8 as it is, each byte
// that is not (and each ASCII control, a line feed or an escape) as \xNN,
// so that two names that differ never read the same and no name breaks a
// line, a row or a heading.
std::string file_name_text(const std::string& file) {
  std::string out;
  const std::string text = utf8_text(file);
  const bool valid = text == file;
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto escape = [&](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  if (!valid) {
    // Byte by byte: a run that is UTF-8 stays, the rest is escaped.
    for (std::size_t i = 0; i < file.size();) {
      const auto c = static_cast<unsigned char>(file[i]);
      std::size_t length = c < 0x80         ? 1
                           : (c >> 5) == 6  ? 2
                           : (c >> 4) == 14 ? 3
                           : (c >> 3) == 30 ? 4
                                            : 0;
      if (length > 1 && i + length <= file.size() &&
          utf8_text(file.substr(i, length)) == file.substr(i, length)) {
        out += file.substr(i, length);
        i += length;
        continue;
      }
      if (c < 0x20 || c == 0x7F || c >= 0x80) {
        escape(c);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
    }
    return out;
  }
  for (char ch : file) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F)
      escape(c);
    else
      out += ch;
  }
  return out;
}

}  // namespace pc
