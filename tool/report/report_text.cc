#include "tool/report/report_text.h"

#include <algorithm>

#include "tool/report/report_formats.h"
#include "tool/text/messages.h"
#include "tool/text/utf8_text.h"

namespace pc {
namespace {

constexpr std::size_t kWidth = 80;
constexpr char kIndent[] = "    ";

// Splits text at the blanks where a line may break: those outside braces
// and outside double quotes, so that a name or a list of names is never cut,
// and not beside an arrow, so that "{A} -> {C}" is never cut either.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out(1);
  int depth = 0;
  bool quoted = false, escaped = false;
  for (char c : text) {
    if (quoted) {
      quoted = escaped || c != '"';
      escaped = !escaped && c == '\\';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && depth > 0) {
      --depth;
    } else if (c == ' ' && depth == 0) {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  // A dependency's arrow stays on the line of both its sides.
  std::vector<std::string> glued;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k] == "->" && !glued.empty()) {
      glued.back() += " ->";
      if (k + 1 < out.size()) glued.back() += " " + out[++k];
      continue;
    }
    glued.push_back(std::move(out[k]));
  }
  return glued;
}

class text_sink final : public report_sink {
 public:
  text_sink(std::ostream& out, const std::string& file)
      : out_(out), file_(file) {}

  void summary(bool, const std::string&, const std::string&,
               const std::vector<std::string>& sentences) override {
    for (const std::string& s : sentences) wrapped(s, "");
  }
  void section(report_part part, const std::string& title) override {
    part_ = part;
    out_ << "\n" << title << ":\n";
  }
  void entry(std::size_t, const std::string& heading, entry_state) override {
    out_ << "\n  " << heading << "\n";
  }
  void paragraph(const std::string& text) override { wrapped(text, kIndent); }
  void step(const std::string& text) override { wrapped(text, kIndent); }
  void listing(const std::vector<std::string>& lines) override {
    for (const std::string& line : lines)
      out_ << (line.empty() ? "" : kIndent) << line << "\n";
  }
  void table(const report_table& t) override {
    // The head line, then a line per row that starts with the row's name.
    std::size_t name_width = 0;
    for (const std::string& name : t.row_names)
      name_width = std::max(name_width, display_width(name));
    std::vector<std::string> lines(1 + t.rows.size());
    lines[0] = std::string(6 + name_width, ' ');
    for (std::size_t r = 0; r < t.rows.size(); ++r)
      lines[1 + r] =
          "      " + t.row_names[r] +
          std::string(name_width - display_width(t.row_names[r]), ' ');
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
      std::size_t width = std::max<std::size_t>(display_width(t.columns[k]), 1);
      for (const auto& row : t.rows)
        width = std::max(width, display_width(row[k]));
      auto cell = [&](std::string& line, const std::string& text) {
        line += "  " + text + std::string(width - display_width(text), ' ');
      };
      cell(lines[0], t.columns[k]);
      for (std::size_t r = 0; r < t.rows.size(); ++r)
        cell(lines[1 + r], t.rows[r][k]);
    }
    for (std::string& line : lines) {
      line.erase(line.find_last_not_of(' ') + 1);
      out_ << line << "\n";
    }
  }
  void warning(const report_warning& w) override {
    out_ << file_;
    if (w.line != 0) out_ << ":" << w.line;
    out_ << ": " << tr("warning") << ": " << w.text << "\n";
  }
  void omitted(const std::string& text) override {
    if (part_ == report_part::warnings) {
      out_ << text << "\n";
    } else {
      out_ << "\n";
      wrapped(text, "  ");
    }
  }

 private:
  // Writes text indented, broken greedily into lines of at most kWidth
  // columns where it may break; a word longer than that stands alone.
  void wrapped(const std::string& text, std::string_view indent) {
    std::size_t column = 0;
    for (const std::string& word : words(text)) {
      const std::size_t width = display_width(word);
      if (column > 0 && column + 1 + width > kWidth) {
        out_ << "\n";
        column = 0;
      }
      if (column == 0) {
        out_ << indent << word;
        column = indent.size() + width;
      } else {
        out_ << " " << word;
        column += 1 + width;
      }
    }
    out_ << "\n";
  }

  std::ostream& out_;
  const std::string& file_;
  report_part part_ = report_part::lost;
};

}  // namespace

std::unique_ptr<report_sink> text_report_sink(std::ostream& out,
                                              const std::string& file) {
  return std::make_unique<text_sink>(out, file);
}

void write_text_report(std::ostream& out, const std::string& file,
                       const report_source& source) {
  text_sink sink(out, file);
  make_report(source, sink);
}

}  // namespace pc
