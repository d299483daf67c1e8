#include "tool/input/input_file.h"

#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "preservation/relation.h"

namespace pc {
namespace {

// Reads one line into line. Returns false when no line could be read: at the
// end of the input, or on a read error (then in.bad() is set).
bool read_line(std::istream& in, const text_mode& mode, std::string& line) {
  if (!std::getline(in, line)) return false;
  const bool ended_by_line_feed = !in.eof();
  if (mode.ctrl_z_ends_input) {
    const std::string::size_type stop = line.find('\x1a');
    if (stop != std::string::npos) {
      // The input ends here: what follows is never read, and a line cut
      // short counts as a last line without a line end. Nothing before the
      // 0x1A means no line at all, as at the end of a file.
      line.erase(stop);
      in.setstate(std::ios::eofbit);
      return stop > 0;
    }
  }
  if (ended_by_line_feed && !line.empty() && line.back() == '\r')
    line.pop_back();
  return true;
}

// What a line becomes once echoed: the part of the read loop that both
// readers share.
class model_builder {
 public:
  // Parses line, which it may change (trailing blanks go), and says what
  // it became. A component line that repeats the one before it adds no
  // component to the model: it projects the same dependencies, and a
  // machine-made schema can repeat one wide line tens of thousands of
  // times, each a tree of names.
  // forgiven: the line is a forgiving reading's, whose dependencies are
  // cut at their first arrow.
  // multivalued: a line whose arrow is "->>" is a multivalued dependency.
  line_role take(std::string& line, bool forgiven = false,
                 bool multivalued = false) {
    if (line.empty()) {
      const bool first = !in_dependency_section_;
      in_dependency_section_ = true;
      return first ? line_role::separator : line_role::ignored_empty;
    }
    trim_trailing_blanks(line);
    if (in_dependency_section_) {
      // A forgiving reading's line is cut at its first arrow, an exact
      // one at its first hyphen.
      const std::string::size_type arrow =
          forgiven ? line.find("->") : line.find('-');
      if (multivalued && arrow != std::string::npos &&
          line.compare(arrow, 3, "->>") == 0) {
        multivalued_.push_back(
            {parse_names(std::string_view(line).substr(0, arrow)),
             parse_names(std::string_view(line).substr(arrow + 3))});
        return line_role::multivalued;
      }
      dependencies_.push_back(forgiven ? parse_forgiven_dependency(line)
                                       : parse_dependency_line(line));
      return line_role::dependency;
    }
    if (!model_.components.empty() && line == last_component_)
      return line_role::component;
    last_component_ = line;
    model_.components.push_back(parse_names(line));
    return line_role::component;
  }

  // The multivalued dependencies taken, in line order.
  std::vector<dependency>& multivalued() { return multivalued_; }
  // Whether the next line is past the separator.
  bool in_dependencies() const { return in_dependency_section_; }
  // The number of components in the model so far.
  std::size_t components() const { return model_.components.size(); }

  // Returns the model, and how its dependency set was made from the
  // dependency lines in order (set aside from the model).
  std::pair<input_model, indexed_dependency_set> finish() {
    // Collected and turned into the set at the end: one sort is much
    // cheaper than a tree insertion per line, and the set is the same.
    indexed_dependency_set set =
        make_indexed_dependency_set(std::move(dependencies_));
    model_.dependencies = std::move(set.set);
    return {std::move(model_), std::move(set)};
  }

 private:
  input_model model_;
  std::vector<dependency> dependencies_;
  std::vector<dependency> multivalued_;
  bool in_dependency_section_ = false;
  std::string last_component_;  // the last component line, trimmed
};

}  // namespace

void trim_trailing_blanks(std::string& line) {
  const std::string::size_type last = line.find_last_not_of(' ');
  line.erase(last == std::string::npos ? 0 : last + 1);
}

text_mode native_text_mode() {
#ifdef _WIN32
  return text_mode{"\r\n", true};
#else
  return text_mode{"\n", false};
#endif
}

input_model read_input(std::istream& in, std::ostream& out,
                       const text_mode& mode) {
  model_builder builder;
  std::string line;
  while (out && read_line(in, mode, line)) {
    write_echo_line(out, line, mode);
    if (!out) break;
    builder.take(line);
  }
  return builder.finish().first;
}

void write_echo_line(std::ostream& out, const std::string& line,
                     const text_mode& mode) {
  out << line << mode.line_end << std::flush;
}

annotated_input read_annotated_input(std::istream& in, const text_mode& mode,
                                     const reading& how) {
  annotated_input result;
  model_builder builder;
  std::vector<std::size_t> dependency_line_of;  // per dependency line read
  std::string line;
  while (read_line(in, mode, line)) {
    const std::size_t index = result.lines.size();
    result.lines.push_back({line, std::nullopt, 0, line_role::component});
    source_line& source = result.lines.back();
    if (how.forgiving) {
      forgiven_text forgiven =
          forgive_line(line, index == 0, builder.in_dependencies(), how);
      if (forgiven.changes != 0) {
        source.read_as = forgiven.text;
        source.forgiven = forgiven.changes;
        line = std::move(forgiven.text);
      }
    }
    source.role = builder.take(line, how.forgiving, how.multivalued);
    source.parsed_size = line.size();
    if (source.role == line_role::component) {
      source.item = result.component_lines.size();
      result.component_lines.push_back(index);
      result.component_of.push_back(builder.components() - 1);
    }
    if (source.role == line_role::multivalued) {
      source.item = result.multivalued_lines.size();
      result.multivalued_lines.push_back(index);
    }
    if (source.role == line_role::dependency) {
      source.arrow = arrow_of(line);
      dependency_line_of.push_back(index);
    }
  }
  result.multivalued = std::move(builder.multivalued());
  indexed_dependency_set set;
  std::tie(result.model, set) = builder.finish();
  result.dependency_lines.reserve(set.first_index.size());
  for (std::size_t k : set.first_index)
    result.dependency_lines.push_back(dependency_line_of[k]);
  for (std::size_t k = 0; k < dependency_line_of.size(); ++k)
    result.lines[dependency_line_of[k]].item = set.element_of[k];
  return result;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRightArrow = "\xE2\x86\x92";  // →

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// s without the blanks and tabs around it; sets changed when any went.
std::string_view trimmed(std::string_view s, bool& changed) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && is_blank(s[begin])) ++begin;
  while (end > begin && is_blank(s[end - 1])) --end;
  changed = changed || begin > 0 || end < s.size();
  return s.substr(begin, end - begin);
}

// Whether name is a run of two or more capitals, each with the digits and
// primes after it; its parts go to parts.
bool letter_run(std::string_view name, std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t k = 0;
  while (k < name.size()) {
    if (name[k] < 'A' || name[k] > 'Z') return false;
    const std::size_t start = k++;
    while (k < name.size() &&
           ((name[k] >= '0' && name[k] <= '9') || name[k] == '\''))
      ++k;
    parts.push_back(name.substr(start, k - start));
  }
  return parts.size() >= 2;
}

// One side of a line, a comma-separated list, as a person meant it.
std::string forgive_list(std::string_view list, const reading& how,
                         unsigned& changes) {
  bool blanks = false;
  list = trimmed(list, blanks);
  if (list.size() >= 2 && list.front() == '{' && list.back() == '}') {
    list = trimmed(list.substr(1, list.size() - 2), blanks);
    changes |= forgave_braces;
  }
  std::string out;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view name = trimmed(
        list.substr(start, comma == std::string_view::npos ? std::string::npos
                                                           : comma - start),
        blanks);
    if (!out.empty() || start > 0) out += ',';
    if (how.letters && letter_run(name, parts)) {
      changes |= forgave_letters;
      for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += ',';
        out += parts[k];
      }
    } else {
      out += name;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (blanks) changes |= forgave_blanks;
  return out;
}

}  // namespace

forgiven_text forgive_line(std::string_view line, bool first_line,
                           bool dependency, const reading& how) {
  forgiven_text out;
  if (first_line && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
    out.changes |= forgave_byte_order_mark;
  }
  if (line.empty()) {
    out.text = std::string(line);
    return out;
  }
  if (line.find_first_not_of(" \t") == std::string_view::npos) {
    out.changes |= forgave_blank_line;
    return out;
  }
  // Trailing blanks go in the exact reading too: they change nothing.
  std::string exact(line);
  trim_trailing_blanks(exact);
  auto done = [&](std::string text) {
    out.text = std::move(text);
    if (out.text == exact) out.changes &= ~unsigned{forgave_blanks};
    return out;
  };
  if (!dependency) return done(forgive_list(line, how, out.changes));
  // The arrow: the first of "->", "=>" and "→".
  std::size_t arrow = std::string_view::npos, width = 0;
  for (const std::string_view form :
       {std::string_view("->"), std::string_view("=>"), kRightArrow}) {
    const std::size_t at = line.find(form);
    if (at < arrow) {
      arrow = at;
      width = form.size();
      if (form != "->") out.changes |= forgave_arrow;
    }
  }
  if (arrow != std::string_view::npos && line.substr(arrow, width) == "->")
    out.changes &= ~unsigned{forgave_arrow};
  // "->>", a multivalued dependency's arrow, stays whole.
  std::string_view written = "->";
  if (how.multivalued && arrow != std::string_view::npos && width == 2 &&
      line.substr(arrow, 3) == "->>") {
    width = 3;
    written = "->>";
  }
  // No arrow: the exact rules cut at the first hyphen.
  if (arrow == std::string_view::npos) return done(std::string(line));
  return done(forgive_list(line.substr(0, arrow), how, out.changes) +
              std::string(written) +
              forgive_list(line.substr(arrow + width), how, out.changes));
}

dependency parse_forgiven_dependency(std::string_view line) {
  const std::string_view::size_type arrow = line.find("->");
  if (arrow == std::string_view::npos) return parse_dependency_line(line);
  return {parse_names(line.substr(0, arrow)),
          parse_names(line.substr(arrow + 2))};
}

dependency parse_dependency_line(std::string_view line) {
  const std::string_view::size_type hyphen = line.find('-');
  if (hyphen == std::string_view::npos)
    return {parse_names(line), parse_names("")};
  const std::string_view::size_type right = hyphen + 2;
  return {parse_names(line.substr(0, hyphen)),
          parse_names(right < line.size() ? line.substr(right) : "")};
}

bool is_multivalued_line(std::string_view line) {
  const std::string_view::size_type hyphen = line.find('-');
  return hyphen != std::string_view::npos && line.substr(hyphen, 3) == "->>";
}

arrow_form arrow_of(std::string_view line) {
  const std::string_view::size_type hyphen = line.find('-');
  if (hyphen == std::string_view::npos) return arrow_form::no_hyphen;
  return hyphen + 1 < line.size() && line[hyphen + 1] == '>'
             ? arrow_form::arrow
             : arrow_form::hyphen_alone;
}

}  // namespace pc
