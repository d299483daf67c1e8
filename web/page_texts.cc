/*
 * Builds one JSON object that maps fixed keys to the page's wording and serializes it to a single
 * line. The wording comes from tr() and, for the grading criteria, from criterion_label(), so
 * those labels are not spelled out a second time here. Status texts leave with their placeholders
 * unfilled, since the sizes, names and times they report are not known at this point.
 */
#include "page_texts.h"

#include <nlohmann/json.hpp>

#include "tool/grade/report_grade.h"
#include "tool/text/messages.h"

namespace pc {

// Looks up each text again on every call and caches nothing, so the current language must be set
// before the call. A string returned earlier keeps its old wording after a switch of language, and
// the caller has to ask again.
std::string page_texts() {
  // nlohmann reads this list as an object only because each entry is a pair whose first element is
  // a string; one entry of another shape would silently turn the whole value into an array. Keys
  // must be unique, as a repeated one is dropped in favor of the first. Numbered placeholders let
  // a translation reorder its arguments: in "preview", %3$s may come before %1$s and still receive
  // the third value.
  const nlohmann::json texts = {
      {"code", language_code(current_language())},
      {"language", tr("Language")},
      {"title",
       tr("preservation_check: is the decomposition dependency-preserving?")},
      {"heading", tr("Dependency preservation")},
      {"intro",
       tr("Paste or open an input file: the components, one per line, then an "
          "empty line, then the dependencies X->Y. Everything runs on this "
          "computer; nothing is sent anywhere.")},
      {"input_label", tr("Input file")},
      {"input_help",
       tr("Pasted text has LF line ends. Open a file to check its exact bytes "
          "(CR LF, trailing blanks, bytes 0x80–0xFF). Files up to %s MB; "
          "larger ones need the command-line tools.")},
      {"edit", tr("Edit as text instead")},
      {"open", tr("Open a file")},
      {"rules", tr("Text rules")},
      {"linux", tr("Linux")},
      {"windows", tr("Windows (CR LF out, 0x1A ends the input)")},
      {"proofs", tr("Prove the preserved dependencies and the lossless join")},
      {"trace", tr("Show the preservation test round by round")},
      {"design", tr("Design")},
      {"cover", tr("Minimal cover")},
      {"synthesize", tr("3NF synthesis")},
      {"project", tr("Projected dependencies")},
      {"decompose", tr("BCNF decomposition")},
      {"mvd", tr("Read ->> as multivalued dependencies, with 4NF")},
      {"decompose_fourth", tr("4NF decomposition")},
      {"closure", tr("Closure of")},
      {"load_input", tr("Check this design")},
      {"check", tr("Check")},
      {"grading_heading", tr("Grade an answer")},
      {"grading_intro",
       tr("An exercise and a student's answer, both input files, read as a "
          "person meant them: the answer's components are judged under the "
          "exercise's dependencies, as preservation_grade judges them.")},
      {"exercise_label", tr("Exercise")},
      {"answer_label", tr("Answer")},
      {"criteria", tr("Criteria")},
      {"grade", tr("Grade")},
      {"criterion_lossless", criterion_label(criterion::lossless)},
      {"criterion_preserving", criterion_label(criterion::preserving)},
      {"criterion_bcnf", criterion_label(criterion::bcnf)},
      {"criterion_3nf", criterion_label(criterion::third)},
      {"criterion_2nf", criterion_label(criterion::second)},
      {"criterion_cover", criterion_label(criterion::cover)},
      {"criterion_minimal_cover", criterion_label(criterion::minimal_cover)},
      {"cancel", tr("Cancel")},
      {"verdict_heading", tr("Verdict")},
      {"download", tr("Download the output file")},
      {"copy_markdown", tr("Copy as Markdown")},
      {"copy_latex", tr("Copy as LaTeX")},
      {"formatted", tr("The report as Markdown or LaTeX")},
      {"copy_here",
       tr("The report is in the box below, selected: copy it from there.")},
      {"copied_markdown", tr("Copied the report as Markdown.")},
      {"copied_latex", tr("Copied the report as LaTeX.")},
      {"show_more", tr("Show more")},
      {"too_large",
       tr("%1$s has %2$s bytes, more than the %3$s this page can check; use "
          "preservation_check and preservation_explain, which take files of "
          "any size.")},
      {"reading", tr("Reading %s bytes…")},
      {"preview",
       tr("Showing the first %1$s of the %2$s bytes of %3$s; the check uses "
          "every byte, exactly as read.")},
      {"file_bytes",
       tr("Checking the bytes of %s exactly as read; editing the text checks "
          "the text instead.")},
      {"as_text", tr("Checking the text as it stands.")},
      {"checking", tr("Checking %s bytes…")},
      {"cancelled", tr("Cancelled.")},
      {"failed",
       tr("The check failed: %s. No result is shown; try again, or use "
          "preservation_check.")},
      {"checked", tr("Checked in %s s.")},
      {"checked_fast", tr("Checked in under 1 ms.")},
      {"worker_stopped", tr("the worker stopped")},
      {"out_of_memory", tr("out of memory")},
      {"no_check", tr("no check to show more of")},
  };
  return texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

}  // namespace pc
