#include "tool/input_file.h"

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
  line_role take(std::string& line) {
    if (line.empty()) {
      const bool first = !in_dependency_section_;
      in_dependency_section_ = true;
      return first ? line_role::separator : line_role::ignored_empty;
    }
    trim_trailing_blanks(line);
    if (in_dependency_section_) {
      dependencies_.push_back(parse_dependency_line(line));
      return line_role::dependency;
    }
    if (!model_.components.empty() && line == last_component_)
      return line_role::component;
    last_component_ = line;
    model_.components.push_back(parse_names(line));
    return line_role::component;
  }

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

annotated_input read_annotated_input(std::istream& in, const text_mode& mode) {
  annotated_input result;
  model_builder builder;
  std::vector<std::size_t> dependency_line_of;  // per dependency line read
  std::string line;
  while (read_line(in, mode, line)) {
    const std::size_t index = result.lines.size();
    result.lines.push_back({line, line_role::component});
    source_line& source = result.lines.back();
    source.role = builder.take(line);
    source.parsed_size = line.size();
    if (source.role == line_role::component) {
      source.item = result.component_lines.size();
      result.component_lines.push_back(index);
      result.component_of.push_back(builder.components() - 1);
    }
    if (source.role == line_role::dependency) {
      source.arrow = arrow_of(line);
      dependency_line_of.push_back(index);
    }
  }
  indexed_dependency_set set;
  std::tie(result.model, set) = builder.finish();
  result.dependency_lines.reserve(set.first_index.size());
  for (std::size_t k : set.first_index)
    result.dependency_lines.push_back(dependency_line_of[k]);
  for (std::size_t k = 0; k < dependency_line_of.size(); ++k)
    result.lines[dependency_line_of[k]].item = set.element_of[k];
  return result;
}

dependency parse_dependency_line(std::string_view line) {
  const std::string_view::size_type hyphen = line.find('-');
  if (hyphen == std::string_view::npos)
    return {parse_names(line), parse_names("")};
  const std::string_view::size_type right = hyphen + 2;
  return {parse_names(line.substr(0, hyphen)),
          parse_names(right < line.size() ? line.substr(right) : "")};
}

arrow_form arrow_of(std::string_view line) {
  const std::string_view::size_type hyphen = line.find('-');
  if (hyphen == std::string_view::npos) return arrow_form::no_hyphen;
  return hyphen + 1 < line.size() && line[hyphen + 1] == '>'
             ? arrow_form::arrow
             : arrow_form::hyphen_alone;
}

}  // namespace pc
