// An exercise as a sheet to hand out: R, F and the decomposition to judge,
// then the questions a student answers, without the solution. Laid out by
// the person sinks (text, Markdown, LaTeX) in the run's language.
#ifndef PRESERVATION_TOOL_GRADE_EXERCISE_SHEET_H_
#define PRESERVATION_TOOL_GRADE_EXERCISE_SHEET_H_

#include <ostream>

#include "tool/grade/exercise.h"
#include "tool/report/report_formats.h"

namespace pc {

// Writes the sheet of files to out in format.
void write_exercise_sheet(std::ostream& out, const exercise_files& files,
                          text_format format);

}  // namespace pc

#endif  // PRESERVATION_TOOL_GRADE_EXERCISE_SHEET_H_
