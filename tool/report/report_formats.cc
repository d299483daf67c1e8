/*
 * Turns a format name into a sink and runs one report through it: the sink is chosen, make_report
 * feeds it the pieces, and end() comes last so that the format can close what it opened.
 */
#include "tool/report/report_formats.h"

namespace pc {

std::optional<text_format> text_format_named(std::string_view name) {
  if (name == "text") return text_format::text;
  if (name == "markdown") return text_format::markdown;
  if (name == "latex") return text_format::latex;
  return std::nullopt;
}

std::unique_ptr<report_sink> person_sink(std::ostream& out,
                                         const std::string& file,
                                         text_format format) {
  switch (format) {
    case text_format::markdown:
      return markdown_report_sink(out, file);
    case text_format::latex:
      return latex_report_sink(out, file);
    case text_format::text:
      break;
  }
  // text leaves the switch by break, so this return also covers a value outside the enum.
  return text_report_sink(out, file);
}

void write_person_report(std::ostream& out, const std::string& file,
                         const report_source& source, text_format format) {
  const std::unique_ptr<report_sink> sink = person_sink(out, file, format);
  make_report(source, *sink);
  sink->end();
}

}  // namespace pc
