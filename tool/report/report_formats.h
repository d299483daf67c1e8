// The report for a person in the formats a person reads or pastes: plain
// text for a terminal, Markdown and a LaTeX fragment for handing out. Each
// is a report_sink that only lays out the pieces make_report gives (and the
// grader's report too), so all three say the same words.
#ifndef PRESERVATION_TOOL_REPORT_REPORT_FORMATS_H_
#define PRESERVATION_TOOL_REPORT_REPORT_FORMATS_H_

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tool/report/report.h"

namespace pc {

enum class text_format { text, markdown, latex };

// The format a --format value names: "text", "markdown" or "latex".
std::optional<text_format> text_format_named(std::string_view name);

// A sink that writes to out in format; file names the input in warnings.
// Its end() must be called after the last piece.
// REQUIRES: out and file outlive the sink.
//  - text: as write_text_report writes (report_text.h).
//  - markdown: CommonMark: each part a "##" heading, each entry a "###"
//    one, steps and warnings as lists, tables as pipe tables (a GitHub
//    extension that most renderers have), an input file as a fenced code
//    block; every character that Markdown would read as markup is escaped.
//  - latex: a fragment for a document's body: each part a \subsection*,
//    each entry a \subsubsection*, steps and warnings as itemize lists,
//    tables as tabular; every character that LaTeX would read as markup is
//    escaped, a dependency's braces are \{ \} and its arrow $\to$. Letters
//    of Latin-1 and Latin Extended-A (every Hungarian letter) stay UTF-8,
//    which needs \usepackage[T1]{fontenc} (and before LaTeX 2018
//    \usepackage[utf8]{inputenc}), as the fragment's first lines say; any
//    other character outside ASCII that LaTeX has no command for is written
//    as its code point, [U+XXXX], so that the fragment always compiles.
std::unique_ptr<report_sink> person_sink(std::ostream& out,
                                         const std::string& file,
                                         text_format format);

// The sinks person_sink chooses among, one file each.
std::unique_ptr<report_sink> text_report_sink(std::ostream& out,
                                              const std::string& file);
std::unique_ptr<report_sink> markdown_report_sink(std::ostream& out,
                                                  const std::string& file);
std::unique_ptr<report_sink> latex_report_sink(std::ostream& out,
                                               const std::string& file);

// Writes the report of source in format.
void write_person_report(std::ostream& out, const std::string& file,
                         const report_source& source, text_format format);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_REPORT_FORMATS_H_
