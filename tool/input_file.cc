#include "tool/input_file.h"

#include <string_view>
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

void trim_trailing_blanks(std::string& line) {
  const std::string::size_type last = line.find_last_not_of(' ');
  line.erase(last == std::string::npos ? 0 : last + 1);
}

}  // namespace

text_mode native_text_mode() {
#ifdef _WIN32
  return text_mode{"\r\n", true};
#else
  return text_mode{"\n", false};
#endif
}

input_model read_input(std::istream& in, std::ostream& out,
                       const text_mode& mode) {
  input_model model;
  // Collected and turned into the set at the end: one sort is much cheaper
  // than a tree insertion per line, and the set is the same.
  std::vector<dependency> dependencies;
  bool in_dependency_section = false;
  std::string line;
  while (out && read_line(in, mode, line)) {
    out << line << mode.line_end << std::flush;
    if (!out) break;
    if (line.empty()) {
      in_dependency_section = true;
      continue;
    }
    trim_trailing_blanks(line);
    if (in_dependency_section) {
      dependencies.push_back(parse_dependency_line(line));
    } else {
      model.components.push_back(parse_names(line));
    }
  }
  model.dependencies = make_dependency_set(std::move(dependencies));
  return model;
}

dependency parse_dependency_line(const std::string& line) {
  const std::string_view text(line);
  const std::string_view::size_type hyphen = text.find('-');
  if (hyphen == std::string_view::npos)
    return {parse_names(text), parse_names("")};
  const std::string_view::size_type right = hyphen + 2;
  return {parse_names(text.substr(0, hyphen)),
          parse_names(right < text.size() ? text.substr(right) : "")};
}

}  // namespace pc
