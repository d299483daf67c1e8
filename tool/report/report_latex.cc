// The report as a LaTeX fragment (report_formats.h).
#include <cstdio>

#include "tool/report/report_formats.h"
#include "tool/text/messages.h"
#include "tool/text/name_text.h"
#include "tool/text/utf8_text.h"

namespace pc {
namespace {

// The LaTeX for one code point outside ASCII: the letter itself where
// fontenc T1 and inputenc have it, a command for the punctuation the
// reports use, else the code point written out.
std::string non_ascii(char32_t cp) {
  if ((cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7) ||
      (cp >= 0x100 && cp <= 0x17F)) {
    std::string letter;
    append_utf8(cp, letter);
    return letter;
  }
  switch (cp) {
    case 0x2026:
      return "\\ldots{}";
    case 0x2013:
      return "--";
    case 0x2014:
      return "---";
    case 0x2018:
      return "`";
    case 0x2019:
      return "'";
    case 0x201C:
      return "``";
    case 0x201D:
      return "''";
    case 0x201E:
      return ",,";
    case 0xA0:
      return "~";
    case 0xD7:
      return "$\\times$";
    case 0xF7:
      return "$\\div$";
    default:
      break;
  }
  char code[16];
  std::snprintf(code, sizeof code, "[U+%04X]", static_cast<unsigned>(cp));
  return code;
}

// text with every character that LaTeX reads as markup escaped. Outside
// double quotes (which name_text puts around a name that needs them),
// " -> " between a dependency's sides becomes $\to$; a hyphen, comma or
// quote that would join the next into a ligature ("--", ",,", "''") is
// kept apart from it.
std::string escaped(const std::string& text) {
  const std::u32string cps = code_points(text);
  std::string out;
  out.reserve(text.size() + 16);
  bool quoted = false, backslashed = false;
  for (std::size_t k = 0; k < cps.size(); ++k) {
    const char32_t c = cps[k];
    const char32_t next = k + 1 < cps.size() ? cps[k + 1] : 0;
    if (quoted) {
      quoted = backslashed || c != '"';
      backslashed = !backslashed && c == '\\';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '-' && next == '>' && k > 0 && cps[k - 1] == ' ') {
      out += "$\\to$";
      ++k;
      continue;
    }
    switch (c) {
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '{':
      case '}':
      case '#':
      case '$':
      case '%':
      case '&':
      case '_':
        out += '\\';
        out += static_cast<char>(c);
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '<':
        out += "\\textless{}";
        break;
      case '>':
        out += "\\textgreater{}";
        break;
      case '|':
        out += "\\textbar{}";
        break;
      case '"':
        out += "\\textquotedbl{}";
        break;
      case '`':
        out += "\\textasciigrave{}";
        break;
      case '\'':
        out += "\\textquotesingle{}";
        break;
      case '-':
      case ',':
        out += static_cast<char>(c);
        if (next == c) out += "{}";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += non_ascii(c);  // a control character: its code point
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else {
          out += non_ascii(c);
        }
    }
  }
  return out;
}

class latex_sink final : public report_sink {
 public:
  latex_sink(std::ostream& out, const std::string& file)
      : out_(out), file_(file) {}

  void summary(bool, const std::string&, const std::string&,
               const std::vector<std::string>& sentences) override {
    header();
    for (const std::string& s : sentences)
      out_ << "\\noindent " << escaped(s) << "\\par\n";
    out_ << "\n";
  }
  void section(report_part, const std::string& title) override {
    block();
    out_ << "\\subsection*{" << escaped(title) << "}\n\n";
  }
  void entry(std::size_t, const std::string& heading, entry_state) override {
    block();
    out_ << "\\subsubsection*{" << escaped(heading) << "}\n\n";
  }
  void paragraph(const std::string& text) override {
    block();
    out_ << escaped(text) << "\n\n";
  }
  void step(const std::string& text) override { item(escaped(text)); }
  void table(const report_table& t) override {
    if (!t.caption.empty()) paragraph(t.caption + ":");
    block();
    out_ << "\\begin{tabular}{l|" << std::string(t.columns.size(), 'l')
         << "}\n";
    auto row = [&](const std::string& first,
                   const std::vector<std::string>& cells) {
      out_ << escaped(first);
      for (const std::string& cell : cells) out_ << " & " << escaped(cell);
      out_ << " \\\\\n";
    };
    row(t.row_heading, t.columns);
    out_ << "\\hline\n";
    for (std::size_t r = 0; r < t.rows.size(); ++r)
      row(t.row_names[r], t.rows[r]);
    out_ << "\\end{tabular}\n\n";
  }
  void listing(const std::vector<std::string>& lines) override {
    // Typewriter lines, each blank kept as a blank.
    block();
    out_ << "\\begin{flushleft}\\ttfamily\n";
    for (const std::string& line : lines) {
      std::string text = escaped(line);
      std::string kept;
      for (char c : text)
        kept += c == ' ' ? std::string("\\ ") : std::string(1, c);
      out_ << "\\mbox{}" << kept << "\\\\\n";
    }
    out_ << "\\end{flushleft}\n\n";
  }
  void warning(const report_warning& w) override {
    std::string where = file_;
    if (w.line != 0) where += ":" + std::to_string(w.line);
    item(escaped(where + ": " + tr("warning") + ": " + w.text));
  }
  void omitted(const std::string& text) override {
    block();
    out_ << "\\emph{" << escaped(text) << "}\n\n";
  }
  void end() override { block(); }

 private:
  // The packages the fragment needs, as comments above it.
  void header() {
    out_ << "% "
         << tr("A LaTeX fragment for a document's body. Its preamble needs:")
         << "\n"
         << "%   \\usepackage[T1]{fontenc}\n"
         << "%   \\usepackage[utf8]{inputenc}\n"
         << "%   \\usepackage{lmodern}\n\n";
  }
  // Closes a list before anything that is not one of its items.
  void block() {
    if (!in_list_) return;
    out_ << "\\end{itemize}\n\n";
    in_list_ = false;
  }
  void item(const std::string& text) {
    if (!in_list_) out_ << "\\begin{itemize}\n";
    in_list_ = true;
    out_ << "\\item{} " << text << "\n";
  }

  std::ostream& out_;
  const std::string& file_;
  bool in_list_ = false;
};

}  // namespace

std::unique_ptr<report_sink> latex_report_sink(std::ostream& out,
                                               const std::string& file) {
  return std::make_unique<latex_sink>(out, file);
}

}  // namespace pc
