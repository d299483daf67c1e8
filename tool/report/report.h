// The explainer's report for a person, as the pieces it is read in: the
// summary, the warnings, the lost dependencies, the proofs and traces, the
// join and the components, and the designer's parts asked for (closures,
// covers, projections, the synthesis, the decomposition); the grader's
// evidence takes the same entries. Every sentence and every name is made
// here from the entries of report_model.h; the text, Markdown, LaTeX and
// page sinks only lay the pieces out, so all say the same words.
#ifndef PRESERVATION_TOOL_REPORT_REPORT_H_
#define PRESERVATION_TOOL_REPORT_REPORT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "tool/input/input_file.h"
#include "tool/input/input_warnings.h"
#include "tool/report/report_model.h"

namespace pc {

// Warnings of one kind past this many are counted, not listed.
constexpr std::size_t kMaxWarningsPerKind = 50;

// Whether an entry shows a property that fails.
enum class entry_state { holds, fails };

// A counterexample drawn as a table: a column per attribute, headed by its
// name as name_text writes it, and a row of values for each row of the
// counterexample ("t1" and "t2", or the tableau's rows "1", "2", ...).
// The caption and the heading of the row names are for the page.
struct report_table {
  std::string caption;
  std::string row_heading;
  std::vector<std::string> columns;
  std::vector<std::string> row_names;
  std::vector<std::vector<std::string>> rows;  // rows[r][column]
};

// One warning as a person reads it.
struct report_warning {
  std::size_t line = 0;  // 1-based; 0 for the file as a whole
  std::string kind;      // warning_name, never translated
  // What was read and why it is suspicious, then " [kind]".
  std::string text;
  // "line N: " and the line as name_text writes it; "" for line 0.
  std::string where;
};

// Receives a report's pieces in reading order. All strings are UTF-8.
class report_sink {
 public:
  virtual ~report_sink() = default;
  // Called once, first: the verdict word ("függőségőrző" or
  // "nem függőségőrző"), its gloss in the report's language, and the
  // summary's sentences
  // (what was read, then the verdict with the count of lost dependencies).
  virtual void summary(bool preserving, const std::string& verdict,
                       const std::string& gloss,
                       const std::vector<std::string>& sentences) = 0;
  // Begins a part, titled title.
  virtual void section(report_part part, const std::string& title) = 0;
  // Begins an entry of the part: a dependency, headed "line N: {X} -> {Y}",
  // a component, headed "line N: {R}", or the join (line 0). A failing
  // entry (a lost dependency, a lossy join) is one the page marks as such.
  virtual void entry(std::size_t line, const std::string& heading,
                     entry_state state) = 0;
  // A paragraph of the current entry.
  virtual void paragraph(const std::string& text) = 0;
  // One step of the current entry's proof.
  virtual void step(const std::string& text) = 0;
  // The current entry's counterexample table.
  virtual void table(const report_table& t) = 0;
  // Lines of the current entry to be shown as they are, never broken: an
  // input file.
  virtual void listing(const std::vector<std::string>& lines) = 0;
  // One warning, in the warnings part.
  virtual void warning(const report_warning& w) = 0;
  // Says how much of the current part is not shown: entries past the
  // limit, or warnings of a kind past kMaxWarningsPerKind.
  virtual void omitted(const std::string& text) = 0;
  // Called once, after the last piece, by whoever made the report: a
  // format that opens a list or an environment closes it here.
  virtual void end() {}
};

// Hands the report of source to sink, piece by piece: the summary; the
// warnings part when there are warnings, at most kMaxWarningsPerKind of
// each kind, first, since a misread line explains what follows; when not
// preserving, the lost part (each lost dependency with what was reached,
// what is missing, a counterexample and a repair); with proofs, the proofs
// part when some dependency is preserved; the join part (the chase's
// complete row, with proofs its steps; or its final tableau as a
// counterexample, and a repair); and the components part (each
// component's keys and normal form, with a violating dependency as
// evidence). Past source.limits, lists and parts are shortened and the
// rest counted.
void make_report(const report_source& source, report_sink& sink);

// The explainer's entries one at a time, each as make_report gives it in
// its part, for a report that shows them as evidence under parts of its
// own (the grader's): dependency i's entry when lost, the join's, and
// component c's keys and normal form.
// REQUIRES: explainer(source.analysed).how(i) == settlement::lost;
// c < source.input.component_count().
void report_lost_entry(const report_source& source, std::size_t i,
                       report_sink& sink);
void report_join_entry(const report_source& source, report_sink& sink);
void report_component_entry(const report_source& source, std::size_t c,
                            report_sink& sink);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_REPORT_H_
