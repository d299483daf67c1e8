/*
 * Turns the bytes of a generated exercise into a handout: both files are parsed again with the
 * tool's own input reader, and the models and source lines that come back are laid out through a
 * person sink. The summary takes its counts from the parsed model, while the listings repeat the
 * lines as the files have them, picked out by role. The sink is driven from top to bottom, with a
 * summary, two sections of entries, and then end().
 */
#include "tool/grade/exercise_sheet.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tool/input/input_file.h"
#include "tool/text/messages.h"
#include "tool/text/name_text.h"

namespace pc {
namespace {

// The generated files end their lines with "\n" on every platform, so the mode names that line end
// itself.
annotated_input read_text(const std::string& bytes) {
  std::istringstream in(bytes);
  return read_annotated_input(in, text_mode{"\n", false});
}

// The lines of a file's part: its components, or its dependencies.
std::vector<std::string> lines_of(const annotated_input& input,
                                  line_role role) {
  std::vector<std::string> out;
  for (const source_line& l : input.lines)
    if (l.role == role) out.push_back(l.text);
  return out;
}

}  // namespace

void write_exercise_sheet(std::ostream& out, const exercise_files& files,
                          text_format format) {
  const annotated_input exercise = read_text(files.exercise);
  const annotated_input decomposition = read_text(files.decomposition);
  // R is the exercise's one component. front() needs it to be there, so files with no component
  // line must not be passed in.
  const relation& r = exercise.model.components.front();
  const std::size_t f = exercise.model.dependencies.size();
  std::unique_ptr<report_sink> sink = person_sink(out, "", format);
  sink->summary(
      true, "", "",
      {format_message(
          tr("An exercise: the relation R(%1$s) with %2$s."),
          {names_text(std::vector<std::string_view>(r.begin(), r.end())),
           format_message(tr_n("%s dependency", "%s dependencies", f),
                          {count_text(f)})})});
  sink->section(report_part::question, tr("The exercise"));
  sink->entry(0, tr("R and its dependencies F, as an input file"),
              entry_state::holds);
  std::vector<std::string> listing = lines_of(exercise, line_role::component);
  // An empty line parts R from F, so the listing reads as an input file does.
  listing.emplace_back();
  for (const std::string& line : lines_of(exercise, line_role::dependency))
    listing.push_back(line);
  sink->listing(listing);
  sink->entry(0, tr("The decomposition to judge, a component a line"),
              entry_state::holds);
  sink->listing(lines_of(decomposition, line_role::component));
  sink->section(report_part::question, tr("Questions"));
  sink->entry(0, tr("Answer each, with the steps that show it"),
              entry_state::holds);
  // Each question passes through tr() as the list is built, so the steps are already in the run's
  // language.
  for (const char* question :
       {tr("Is the decomposition's join lossless? If not, give a "
           "counterexample."),
        tr("Does the decomposition preserve the dependencies? Name each one "
           "it loses."),
        tr("Give each component's candidate keys and highest normal form."),
        tr("Give a minimal cover of F."),
        tr("Give a 3NF synthesis of R from the canonical cover."),
        tr("Give a BCNF decomposition of R, and the dependencies it loses.")})
    sink->step(question);
  sink->end();
}

}  // namespace pc
