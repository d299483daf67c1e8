// The report as Markdown (report_formats.h).
#include <algorithm>
#include <cctype>

#include "tool/report/report_formats.h"
#include "tool/text/messages.h"

namespace pc {
namespace {

// text with every character that Markdown reads as markup escaped: a
// backslash escape where both CommonMark and Python-Markdown take one, an
// entity for '<' and '&', which Python-Markdown does not unescape; and a
// line's leading '-', '+', '=' or a number's '.', which would start a
// list or underline a heading.
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    switch (c) {
      case '\\':
      case '`':
      case '*':
      case '_':
      case '[':
      case ']':
      case '|':
      case '>':
      case '#':
        out += '\\';
        out += c;
        break;
      case '<':
        out += "&lt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '-':
      case '+':
      case '=':
        if (k == 0) out += '\\';
        out += c;
        break;
      case '.':
      case ')':
        // "1." or "1)" at the start would begin an ordered list.
        if (std::all_of(text.begin(), text.begin() + static_cast<long>(k),
                        [](char d) { return d >= '0' && d <= '9'; }) &&
            k > 0)
          out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}

class markdown_sink final : public report_sink {
 public:
  markdown_sink(std::ostream& out, const std::string& file)
      : out_(out), file_(file) {}

  void summary(bool, const std::string&, const std::string&,
               const std::vector<std::string>& sentences) override {
    // A paragraph a sentence: a hard line break has no form that every
    // renderer reads (Python-Markdown prints CommonMark's backslash, and
    // editors strip trailing blanks).
    for (std::size_t k = 0; k < sentences.size(); ++k)
      out_ << (k > 0 ? "\n" : "") << escaped(sentences[k]) << "\n";
    last_ = kind::block;
  }
  void section(report_part, const std::string& title) override {
    block();
    out_ << "## " << escaped(title) << "\n";
  }
  void entry(std::size_t, const std::string& heading, entry_state) override {
    block();
    out_ << "### " << escaped(heading) << "\n";
  }
  void paragraph(const std::string& text) override {
    block();
    out_ << escaped(text) << "\n";
  }
  void step(const std::string& text) override { item(escaped(text)); }
  void table(const report_table& t) override {
    if (!t.caption.empty()) paragraph(t.caption + ":");
    block();
    auto row = [&](const std::string& first,
                   const std::vector<std::string>& cells) {
      out_ << "| " << escaped(first);
      for (const std::string& cell : cells) out_ << " | " << escaped(cell);
      out_ << " |\n";
    };
    row(t.row_heading, t.columns);
    out_ << "|---";
    for (std::size_t k = 0; k < t.columns.size(); ++k) out_ << "|---";
    out_ << "|\n";
    for (std::size_t r = 0; r < t.rows.size(); ++r)
      row(t.row_names[r], t.rows[r]);
  }
  void listing(const std::vector<std::string>& lines) override {
    // A fence longer than any run of backticks in the lines.
    std::size_t longest = 0;
    for (const std::string& line : lines) {
      std::size_t run = 0;
      for (char c : line) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    block();
    out_ << fence << "\n";
    for (const std::string& line : lines) out_ << line << "\n";
    out_ << fence << "\n";
  }
  void warning(const report_warning& w) override {
    std::string where = file_;
    if (w.line != 0) where += ":" + std::to_string(w.line);
    item(escaped(where + ": " + tr("warning") + ": " + w.text));
  }
  void omitted(const std::string& text) override { paragraph(text); }

 private:
  enum class kind { none, block, item };
  // A blank line before a block that follows anything.
  void block() {
    if (last_ != kind::none) out_ << "\n";
    last_ = kind::block;
  }
  void item(const std::string& text) {
    if (last_ != kind::item && last_ != kind::none) out_ << "\n";
    out_ << "- " << text << "\n";
    last_ = kind::item;
  }

  std::ostream& out_;
  const std::string& file_;
  kind last_ = kind::none;
};

}  // namespace

std::unique_ptr<report_sink> markdown_report_sink(std::ostream& out,
                                                  const std::string& file) {
  return std::make_unique<markdown_sink>(out, file);
}

}  // namespace pc
