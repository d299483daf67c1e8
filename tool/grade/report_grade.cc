/*
 * Writes the grading of a batch of answers as a report for a person, a JSON document, a CSV table
 * or Gradescope results. The constructor writes the head of the output, then one call of add or
 * add_error writes each answer, and end closes the output and flushes it; since answers go to the
 * stream as they come, the calls must keep that order. The verdicts are read from graded_answer,
 * while the evidence behind a failure is drawn from the explainer's report by way of
 * judged_source. CSV and Gradescope share the short texts of feedback_lines, and the person's
 * report and JSON build longer ones. The writer keeps the running counts and the ids already given
 * out, so one writer serves one run.
 */
#include "tool/grade/report_grade.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tool/report/report_json.h"
#include "tool/report/report_model.h"
#include "tool/report/report_page.h"
#include "tool/text/messages.h"
#include "tool/text/name_text.h"
#include "tool/text/utf8_text.h"

namespace pc {
namespace {

using nlohmann::json;

}  // namespace

std::string criterion_label(criterion c) {
  const std::string keyword(criterion_name(c));
  // Every criterion needs a case below: one without would leave label null, and comparing a
  // std::string with a null pointer is undefined.
  const char* label = nullptr;
  switch (c) {
    case criterion::names:
      label = tr("names");
      break;
    case criterion::lossless:
      label = tr("lossless");
      break;
    case criterion::preserving:
      label = tr("preserving");
      break;
    case criterion::fourth:
      label = tr("4nf");
      break;
    case criterion::bcnf:
      label = tr("bcnf");
      break;
    case criterion::third:
      label = tr("3nf");
      break;
    case criterion::second:
      label = tr("2nf");
      break;
    case criterion::cover:
      label = tr("cover");
      break;
    case criterion::minimal_cover:
      label = tr("minimal-cover");
      break;
  }
  // The comparison is of text, not of pointers. A label that the translation leaves as "lossless"
  // is printed once, while one translated to "verlustfrei" gives "verlustfrei (lossless)", so that
  // the reader still sees the keyword the options use.
  return keyword == label ? keyword : std::string(label) + " (" + keyword + ")";
}

namespace {

std::string criteria_text(const std::vector<criterion>& criteria) {
  std::string out;
  for (criterion c : criteria) {
    if (!out.empty()) out += ", ";
    out += criterion_label(c);
  }
  return out;
}

// A file's name without its folder and its extension: the student's id in
// a gradebook, where the path is the file.
std::string file_id(const std::string& file) {
  // A backslash separates folders on Windows only; elsewhere it is a byte
  // of the name.
#ifdef _WIN32
  const std::size_t slash = file.find_last_of("/\\");
#else
  const std::size_t slash = file.find_last_of('/');
#endif
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  // The dot is looked for only after the folder is cut off, so one in a folder's name does not
  // count: "hw.d/anna" gives "anna". Only the last extension goes: "anna.v2.txt" gives "anna.v2".
  const std::size_t dot = name.rfind('.');
  // A dot in front is part of the name, not the start of an extension: without the test, ".txt"
  // would give an empty id.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The explainer's report of the answer's components under the exercise's
// dependencies, whose entries are the evidence.
struct judged_source {
  // The dependencies in this report are the exercise's and the components the answer's, so its
  // dependency lines refer to the exercise's file and its component lines to the answer's. both()
  // is null unless the exercise has multivalued dependencies or 4nf is expected.
  explicit judged_source(graded_answer& answer)
      : source{answer.judged(),    answer.judge(),  no_warnings,
               proofs::omitted,    kReadableReport, std::nullopt,
               design_questions{}, answer.both()} {}
  // Stays declared before source: members are initialised in the order of their declaration, and
  // source's initialiser takes this one.
  std::vector<input_warning> no_warnings;
  report_source source;
};

// Whatever is not one of the first three comes out as "2NF", so callers pass a form only:
// feedback_lines calls it in the cases of the forms, add_person behind is_form.
const char* form_title(criterion c) {
  return c == criterion::fourth  ? "4NF"
         : c == criterion::bcnf  ? "BCNF"
         : c == criterion::third ? "3NF"
                                 : "2NF";
}

bool is_form(criterion c) {
  return c == criterion::fourth || c == criterion::bcnf ||
         c == criterion::third || c == criterion::second;
}

// The names a cover judgement's indices stand for, as a set.
std::string names_at(const cover_judgement& cover,
                     const attribute_indices& set) {
  // A cover judgement numbers its names over both files together, so its indices must be looked up
  // in cover.names and not in the attributes of answer.judge(), where the same index may be
  // another name. The views point into cover, which has to stay alive while they are used.
  std::vector<std::string_view> views(cover.names.begin(), cover.names.end());
  return relation_text(views, set);
}

// Why the answer's dependencies are not a cover, or not minimal.
std::vector<std::string> cover_paragraphs(const cover_judgement& cover,
                                          bool minimal_asked) {
  std::vector<std::string> out;
  // Equivalence and minimality are judged apart, so for minimal-cover this paragraph can be
  // followed by one about a flaw.
  if (cover.not_implied) {
    const cover_judgement::unimplied& u = *cover.not_implied;
    out.push_back(format_message(
        u.of == cover_judgement::side::answer
            ? tr("%1$s (line %2$s of the answer) does not follow from the "
                 "exercise's dependencies, so the answer's are not "
                 "equivalent to them.")
            : tr("%1$s (line %2$s of the exercise) does not follow from the "
                 "answer's dependencies, so they are not equivalent to the "
                 "exercise's."),
        {dependency_text(u.dep, kReadableNames), count_text(u.line)}));
  }
  // The criterion cover ends here. minimal is also unset when minimality was not asked for, so
  // going on would report a search that ran out of budget when none was made.
  if (!minimal_asked) return out;
  // This tests whether there is a verdict at all, not whether it is false: minimal has three
  // states, and a verdict of false comes with the flaw told below.
  if (!cover.minimal) {
    out.push_back(
        tr("Whether the answer's dependencies are minimal is not decided: the "
           "work budget ran out."));
    return out;
  }
  if (!cover.flaw) return out;
  const cover_step& flaw = *cover.flaw;
  const std::string line = count_text(cover.flaw_line);
  switch (flaw.what) {
    case cover_step::kind::trivial:
      out.push_back(format_message(
          tr("Not minimal: the dependency on line %s of the answer is trivial: "
             "its right side lies inside its left side."),
          {line}));
      break;
    // Only a split whose right side shares a name with its left side is recorded as a flaw, as in
    // A, B -> B, C. Splitting A -> B, C is a plain step and does not reach this.
    case cover_step::kind::split:
      out.push_back(format_message(
          tr("Not minimal: the right side of the dependency on line %s of the "
             "answer holds names of its left side."),
          {line}));
      break;
    // For example, with A -> B and A, B -> C the name B is extraneous in the second: A alone
    // derives A, B, C, which holds C.
    case cover_step::kind::extraneous:
      out.push_back(format_message(
          tr("Not minimal: in %1$s -> %2$s (line %3$s of the answer), %4$s "
             "is extraneous: without it the left side still derives %5$s, "
             "which holds %2$s."),
          {names_at(cover, flaw.before.lhs), names_at(cover, flaw.before.rhs),
           line, names_at(cover, {flaw.name}), names_at(cover, flaw.derived)}));
      break;
    // For example, with A -> B, B -> C and A -> C the last is redundant: the other two derive A,
    // B, C from A.
    case cover_step::kind::redundant:
      out.push_back(format_message(
          tr("Not minimal: %1$s -> %2$s (line %3$s of the answer) is "
             "redundant: the other dependencies derive %4$s from %1$s, which "
             "holds %2$s."),
          {names_at(cover, flaw.before.lhs), names_at(cover, flaw.before.rhs),
           line, names_at(cover, flaw.derived)}));
      break;
    // Two different lines of the answer can meet here: A -> B, C on one and A -> B on another both
    // hold A -> B once split.
    case cover_step::kind::merged:
      out.push_back(format_message(
          tr("Not minimal: once right sides are split and left sides "
             "reduced, %1$s -> %2$s (line %3$s of the answer) stands twice."),
          {names_at(cover, flaw.before.lhs), names_at(cover, flaw.before.rhs),
           line}));
      break;
  }
  return out;
}

// set must come from the analysis that numbered names. Three numberings are in use here: that of
// answer.judge(), that of answer.both() and that of the cover judgement's names. Mixing them gives
// wrong names, or an index past the end.
json names_json(const std::vector<std::string_view>& names,
                const attribute_indices& set) {
  json out = json::array();
  for (std::uint32_t k : set) out.push_back(utf8_text(names[k]));
  return out;
}

json relation_json(const relation& r) {
  json out = json::array();
  for (const attribute_name& name : r) out.push_back(utf8_text(name));
  return out;
}

// A field of a CSV row, quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& raw) {
  // A cell a spreadsheet would run as a formula (=, +, -, @, or a tab or
  // carriage return before one) is kept as text by a leading quote, as
  // OWASP advises for CSV injection; every text cell comes from a file's
  // name or content.
  const bool formula =
      !raw.empty() &&
      std::string_view("=+-@\t\r").find(raw.front()) != std::string::npos;
  // The apostrophe is put in front before the test for quoting, so that both can apply: =A1,B
  // becomes '=A1,B and is then written as "'=A1,B".
  const std::string text = formula ? "'" + raw : raw;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    // A quote inside a quoted field is written twice, as CSV readers expect: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// What an answer of no components is told: it meets no criterion, or,
// when a cover is asked for, none about components.
std::string no_components_text(const std::vector<criterion>& expected) {
  return std::any_of(expected.begin(), expected.end(), is_cover_criterion)
             ? tr("The answer has no components, so it meets no criterion "
                  "about components; its dependencies are judged as a cover.")
             : tr("The answer has no components, so it meets no criterion.");
}

// One line for each criterion the answer fails, short enough for a
// spreadsheet's cell: the same words as the report's entries.
std::vector<std::string> feedback_lines(const std::vector<criterion>& expected,
                                        graded_answer& answer) {
  std::vector<std::string> out;
  // Each failed criterion that gets past the two tests below calls this exactly once, in the order
  // of expected. The Gradescope branch of add matches lines to criteria by that order, so a case
  // that added two lines or none would shift the texts of the criteria after it.
  auto line = [&](criterion c, const std::string& text) {
    out.push_back(format_message(tr("%1$s: %2$s"), {criterion_label(c), text}));
  };
  if (answer.no_components()) out.push_back(no_components_text(expected));
  analysis& why = answer.judge();
  for (criterion c : expected) {
    if (answer.passes(c)) continue;
    // The line above stands for every criterion about components.
    if (answer.no_components() && !is_cover_criterion(c)) continue;
    switch (c) {
      case criterion::names: {
        // Both kinds of wrong name can occur in one answer, so their sentences are joined into one
        // line instead of the second replacing the first.
        std::string text;
        if (!answer.missing().empty())
          text =
              format_message(tr("In no component of the answer: %s."),
                             {relation_text(answer.missing(), kReadableNames)});
        if (!answer.extra().empty())
          text +=
              (text.empty() ? "" : " ") +
              format_message(tr("Not attributes of the exercise: %s."),
                             {relation_text(answer.extra(), kReadableNames)});
        line(c, text);
        break;
      }
      case criterion::lossless:
        // Missing names are tested first because the components' own join may well be lossless.
        // With R = A, B, C and the single component A, B, nothing is lost in joining, yet C does
        // not come back.
        line(c, !answer.missing().empty()
                    ? format_message(
                          tr("The join cannot give all the exercise's "
                             "attributes back: no component holds %s."),
                          {relation_text(answer.missing(), kReadableNames)})
                    : std::string(tr("Its join is lossy.")));
        break;
      case criterion::preserving: {
        // The first lost dependency by line, as the report lists them.
        judged_source judged(answer);
        std::string first;
        for (std::size_t i : dependencies_by_line(judged.source)) {
          if (explainer(why).how(i) != settlement::lost) continue;
          // Stored lines count from 0 and a person's from 1. The index i is that of the dependency
          // in the judged input and in its analysis alike, so it serves for the line and for both
          // sides.
          first = format_message(
              tr("line %1$s of the exercise: %2$s"),
              {count_text(answer.judged().dependency_lines[i] + 1),
               relation_text(why.attributes(), why.lhs(i)) + " -> " +
                   relation_text(why.attributes(), why.rhs(i))});
          break;
        }
        line(c,
             format_message(tr_n("%1$s dependency is lost, the first on %2$s.",
                                 "%1$s dependencies are lost, the first on "
                                 "%2$s.",
                                 explainer(why).lost()),
                            {count_text(explainer(why).lost()), first}));
        break;
      }
      case criterion::fourth:
      case criterion::bcnf:
      case criterion::third:
      case criterion::second: {
        // below() also lists components whose form was not decided, which is why the text says
        // "not shown to be in" and does not claim a violation.
        const std::size_t n = answer.below(c).size();
        line(c,
             format_message(tr_n("%1$s component is not shown to be in %2$s.",
                                 "%1$s components are not shown to be in "
                                 "%2$s.",
                                 n),
                            {count_text(n), form_title(c)}));
        break;
      }
      case criterion::cover:
      case criterion::minimal_cover: {
        std::string text;
        // For minimal-cover this can join two paragraphs, the dependency that is not implied and
        // the flaw. When both cover criteria are expected, the first of these is told under each,
        // so that each line can be read alone.
        for (const std::string& p :
             cover_paragraphs(answer.cover(), c == criterion::minimal_cover))
          text += (text.empty() ? "" : " ") + p;
        line(c, text);
        break;
      }
    }
  }
  return out;
}

// The line ends stay inside one CSV cell because csv_field puts quotes around a text that holds
// one.
std::string joined_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

}  // namespace

grade_writer::grade_writer(std::ostream& out, const std::string& exercise_file,
                           const annotated_input& exercise,
                           const std::vector<criterion>& expected,
                           const grade_options& o,
                           const std::vector<input_warning>& exercise_warnings)
    : out_(out), expected_(expected), options_(o), format_(o.format) {
  // Without weights each criterion counts one point. Weights run parallel to expected_: points()
  // reads them by the same index, so a list that is given needs one entry for each expected
  // criterion.
  if (options_.weights.empty()) options_.weights.assign(expected_.size(), 1);
  const reading& how = options_.how;
  switch (format_) {
    case grade_format::gradescope:
      break;
    case grade_format::person: {
      // sink_ is set in this format alone. add_person and list_warnings use it without a test, so
      // they may be called only when format_ is person.
      sink_ = o.page ? page_sink_into(out_)
                     : person_sink(out_, exercise_file, o.person);
      // R is taken from schema_of, so the number of attributes also counts names that only the
      // exercise's dependencies use, just as the names criterion does.
      const relation r = schema_of(exercise.model);
      const std::size_t f = exercise.model.dependencies.size();
      std::vector<std::string> sentences{format_message(
          tr("Exercise %1$s: %2$s and %3$s."),
          {utf8_text(exercise_file),
           counted(tr_n("%s attribute", "%s attributes", r.size()), r.size()),
           counted(tr_n("%s dependency", "%s dependencies", f), f)})};
      if (how.multivalued) {
        const std::size_t m = exercise.multivalued.size();
        sentences.push_back(format_message(
            tr_n("With --mvd: %s multivalued dependency read.",
                 "With --mvd: %s multivalued dependencies read.", m),
            {count_text(m)}));
      }
      sentences.push_back(
          format_message(tr("Criteria: %s."), {criteria_text(expected_)}));
      sentences.push_back(
          how.forgiving
              ? tr("The files are read as a person meant them, each change "
                   "noted (--reading=exact reads their bytes as they are).")
              : tr("The files are read byte for byte."));
      sink_->summary(true, "", "", sentences);
      if (!exercise_warnings.empty())
        list_warnings(tr_n("The exercise's file has %s warning:",
                           "The exercise's file has %s warnings:",
                           exercise_warnings.size()),
                      exercise_file, exercise_warnings);
      break;
    }
    case grade_format::json: {
      json expected_names = json::array();
      for (criterion c : expected_)
        expected_names.push_back(std::string(criterion_name(c)));
      json warned = json::array();
      for (const input_warning& w : exercise_warnings)
        warned.push_back({{"line", w.line},
                          {"kind", std::string(warning_name(w.kind))},
                          {"message", w.message}});
      // The head is written by hand and leaves the "answers" array open, so that each answer can
      // go out as it is graded without holding them all in memory. end() writes the closing "]}".
      // Text goes through json's dump, which adds the quotes and escapes.
      out_ << "{\"schema_version\":" << kGradeSchemaVersion
           << ",\"exercise\":" << json(utf8_text(exercise_file)).dump()
           << ",\"reading\":\"" << (how.forgiving ? "forgiving" : "exact")
           << "\",\"exercise_warnings\":"
           << warned.dump(-1, ' ', false, json::error_handler_t::strict)
           << ",\"expected\":" << expected_names.dump() << ",\"answers\":[";
      break;
    }
    case grade_format::csv:
      // The rows of add and add_error must keep this order of columns. With the default
      // expectation and points the head is
      // answer,id,pass,warnings,names,lossless,preserving,3nf,points,max_points,error, and
      // feedback comes after error when it is asked for.
      out_ << "answer,id,pass,warnings";
      for (criterion c : expected_) out_ << "," << criterion_name(c);
      out_ << (options_.points ? ",points,max_points" : "") << ",error"
           << (options_.feedback ? ",feedback" : "") << "\n";
      break;
  }
}

// passes holds one verdict for each expected criterion, in the same order. With weights 1, 2, 3, 4
// and only the second failing, the sum is 1 + 3 + 4 = 8.
std::uint64_t grade_writer::points(const std::vector<bool>& passes) const {
  std::uint64_t sum = 0;
  for (std::size_t k = 0; k < expected_.size(); ++k)
    if (passes[k]) sum += options_.weights[k];
  return sum;
}

std::uint64_t grade_writer::max_points() const {
  std::uint64_t sum = 0;
  for (std::uint64_t w : options_.weights) sum += w;
  return sum;
}

grade_writer::~grade_writer() = default;

// Registers the id as well as making it, so it is called once for an answer: a second call for the
// same file would find the id taken and give another. The files a/anna.txt, b/anna.txt and
// c/anna.txt get anna, anna~2 and anna~3.
std::string grade_writer::id_of(const std::string& file) {
  const std::string id = file_name_text(file_id(file));
  std::string given = id;
  // The loop tries numbers until one is free, since a made-up id may itself be taken: if a file
  // anna~2.txt came earlier, the next anna becomes anna~3.
  for (std::size_t n = 2; id_owner_.count(given) > 0; ++n)
    given = id + "~" + std::to_string(n);
  // The ids differ only when the plain one was taken, so id_owner_[id] finds the earlier file and
  // does not insert an empty entry.
  if (given != id) renamed_.push_back({id_owner_[id], file, id, given});
  id_owner_.emplace(given, file);
  return given;
}

void grade_writer::add(const std::string& file, graded_answer& answer,
                       const std::vector<input_warning>& warnings) {
  const bool pass = answer.pass();
  passed_ += pass ? 1 : 0;
  // Gives the counters their size on the first answer and leaves them alone afterwards. add_error
  // does the same, so that end() can index them even when no answer could be graded.
  passes_.resize(expected_.size());
  std::vector<bool> verdicts;
  for (std::size_t k = 0; k < expected_.size(); ++k) {
    verdicts.push_back(answer.passes(expected_[k]));
    passes_[k] += verdicts.back() ? 1 : 0;
  }
  switch (format_) {
    case grade_format::person:
      add_person(file, answer, warnings);
      if (options_.points)
        sink_->paragraph(format_message(
            tr("Points: %1$s of %2$s."),
            {count_text(points(verdicts)), count_text(max_points())}));
      break;
    case grade_format::json:
      add_json(file, answer, warnings.size());
      break;
    case grade_format::csv:
      // The cells follow the head written by the constructor. An answer that was graded leaves the
      // error cell empty, but its comma is still written below, or feedback would slide into the
      // wrong column.
      out_ << csv_field(file_name_text(file)) << "," << csv_field(id_of(file))
           << "," << (pass ? "pass" : "fail") << "," << warnings.size();
      // A criterion whose search ran past its budget is "not decided",
      // never a plain fail (it counts no points, as a fail).
      for (std::size_t k = 0; k < expected_.size(); ++k)
        out_ << ","
             << (verdicts[k]                    ? "pass"
                 : answer.decided(expected_[k]) ? "fail"
                                                : "not decided");
      if (options_.points)
        out_ << "," << points(verdicts) << "," << max_points();
      out_ << ",";
      if (options_.feedback)
        out_ << ","
             << csv_field(joined_lines(feedback_lines(expected_, answer)));
      out_ << "\n";
      break;
    case grade_format::gradescope: {
      // Holds a line for each failed criterion in the order of expected_, after one general line
      // when the answer has no components. The loop below walks both lists together.
      const std::vector<std::string> failed = feedback_lines(expected_, answer);
      json tests = json::array();
      // The failed ones' lines, in order, after the line that stands for
      // every criterion about components when there are none.
      std::size_t next = answer.no_components() ? 1 : 0;
      for (std::size_t k = 0; k < expected_.size(); ++k) {
        const bool holds = verdicts[k];
        std::string output = tr("Holds.");
        // Say names, lossless and cover are expected and fail in an answer without components.
        // failed then holds the general line and the cover's line: names and lossless both show
        // the first, and cover takes failed[1]. With components, each failure takes the next line
        // in turn.
        if (!holds)
          output = answer.no_components() && !is_cover_criterion(expected_[k])
                       ? failed.front()
                   : next < failed.size() ? failed[next++]
                                          : std::string();
        if (!holds && !answer.decided(expected_[k]))
          output = format_message(tr("Not decided (no points): %s"), {output});
        tests.push_back({{"name", criterion_label(expected_[k])},
                         {"score", holds ? options_.weights[k] : 0},
                         {"max_score", options_.weights[k]},
                         {"output", output}});
      }
      // Each answer is written as a complete results object. Nothing encloses them, which is why
      // the constructor and end() write no text in this format.
      const json results = {{"score", points(verdicts)},
                            {"max_score", max_points()},
                            {"tests", std::move(tests)}};
      out_ << results.dump(2, ' ', false, json::error_handler_t::replace)
           << "\n";
      break;
    }
  }
  // Counted after the answer is written: add_json puts a comma first when answers_ is above 0, so
  // the first entry gets none.
  ++answers_;
}

void grade_writer::add_error(const std::string& file,
                             const std::string& reason) {
  passes_.resize(expected_.size());
  switch (format_) {
    case grade_format::person:
      sink_->section(
          report_part::answer,
          format_message(tr("Answer %s (fails)"), {file_name_text(file)}));
      sink_->paragraph(
          format_message(tr("It could not be graded: %s. Every criterion "
                            "fails."),
                         {utf8_text(reason)}));
      break;
    case grade_format::json: {
      // The entry has the same outer keys as one from add_json, so a reader can treat both alike.
      // What tells them apart is "error", a text here and null there. The criteria hold only
      // "pass", without evidence.
      json criteria = json::object();
      for (criterion c : expected_)
        criteria[std::string(criterion_name(c))] = {{"pass", false}};
      json entry = {{"file", file_name_text(file)},
                    {"id", id_of(file)},
                    {"pass", false},
                    {"warnings", 0},
                    {"error", utf8_text(reason)},
                    {"no_components", false},
                    {"criteria", std::move(criteria)}};
      if (options_.points) {
        entry["points"] = 0;
        entry["max_points"] = max_points();
      }
      out_ << (answers_ > 0 ? "," : "")
           << entry.dump(-1, ' ', false, json::error_handler_t::strict);
      break;
    }
    case grade_format::csv:
      out_ << csv_field(file_name_text(file)) << "," << csv_field(id_of(file))
           << ",fail,0";
      // A file that could not be graded fails each criterion outright; "not decided" is kept for
      // searches that ran out of budget.
      for (std::size_t k = 0; k < expected_.size(); ++k) out_ << ",fail";
      if (options_.points) out_ << ",0," << max_points();
      out_ << "," << csv_field(utf8_text(reason));
      // The reason is repeated as feedback, so that someone who reads only that column still
      // learns why the answer failed.
      if (options_.feedback) out_ << "," << csv_field(utf8_text(reason));
      out_ << "\n";
      break;
    case grade_format::gradescope: {
      json tests = json::array();
      for (std::size_t k = 0; k < expected_.size(); ++k)
        tests.push_back({{"name", criterion_label(expected_[k])},
                         {"score", 0},
                         {"max_score", options_.weights[k]},
                         {"output", utf8_text(reason)}});
      const json results = {{"score", 0},
                            {"max_score", max_points()},
                            {"tests", std::move(tests)}};
      out_ << results.dump(2, ' ', false, json::error_handler_t::replace)
           << "\n";
      break;
    }
  }
  ++answers_;
}

void grade_writer::add_person(const std::string& file, graded_answer& answer,
                              const std::vector<input_warning>& warnings) {
  report_sink& sink = *sink_;
  const std::string shown = file_name_text(file);
  sink.section(report_part::answer,
               format_message(answer.pass() ? tr("Answer %s (passes)")
                                            : tr("Answer %s (fails)"),
                              {shown}));
  if (!warnings.empty())
    list_warnings(tr_n("The answer's file has %s warning, which may mean it "
                       "was not read as meant:",
                       "The answer's file has %s warnings, which may mean it "
                       "was not read as meant:",
                       warnings.size()),
                  file, warnings);
  analysis& why = answer.judge();
  // What holds in one line, then an entry for each criterion that fails.
  std::vector<criterion> holding;
  for (criterion c : expected_)
    if (answer.passes(c)) holding.push_back(c);
  if (!holding.empty())
    sink.paragraph(format_message(tr("Holds: %s."), {criteria_text(holding)}));
  if (answer.no_components()) sink.paragraph(no_components_text(expected_));
  for (criterion c : expected_) {
    if (answer.passes(c)) continue;
    sink.entry(0,
               format_message(
                   answer.decided(c) ? tr("%s: fails") : tr("%s: not decided"),
                   {criterion_label(c)}),
               entry_state::fails);
    if (answer.no_components() && !is_cover_criterion(c)) continue;
    // A lossy join with no name missing gets no paragraph here: its entry in the evidence further
    // down explains it.
    if (c == criterion::lossless && !answer.missing().empty()) {
      sink.paragraph(format_message(
          tr("The join cannot give all the exercise's attributes back: no "
             "component holds %s."),
          {relation_text(answer.missing(), kReadableNames)}));
    } else if (c == criterion::names) {
      if (!answer.missing().empty())
        sink.paragraph(
            format_message(tr("In no component of the answer: %s."),
                           {relation_text(answer.missing(), kReadableNames)}));
      if (!answer.extra().empty())
        sink.paragraph(
            format_message(tr("Not attributes of the exercise: %s."),
                           {relation_text(answer.extra(), kReadableNames)}));
    } else if (c == criterion::preserving) {
      // The judged input carries the exercise's dependencies, so this is the size of F and not the
      // number of dependencies the answer wrote.
      const std::size_t f = answer.judged().model.dependencies.size();
      sink.paragraph(format_message(
          tr_n("%1$s of the exercise's %2$s is lost (the lines of the "
               "evidence are the exercise's).",
               "%1$s of the exercise's %2$s are lost (the lines of the "
               "evidence are the exercise's).",
               explainer(why).lost()),
          {count_text(explainer(why).lost()),
           counted(tr_n("%s dependency", "%s dependencies", f), f)}));
    } else if (is_form(c)) {
      const std::size_t n = answer.below(c).size();
      sink.paragraph(format_message(
          tr_n("%1$s component is not shown to be in %2$s.",
               "%1$s components are not shown to be in %2$s.", n),
          {count_text(n), form_title(c)}));
    } else if (c == criterion::cover || c == criterion::minimal_cover) {
      for (const std::string& text :
           cover_paragraphs(answer.cover(), c == criterion::minimal_cover))
        sink.paragraph(text);
    }
  }
  // The explainer's own entries for what failed; of no components, there
  // are none.
  if (answer.no_components()) return;
  judged_source judged(answer);
  for (criterion c : expected_) {
    // names and the two cover criteria have no section of evidence, since the paragraphs above
    // already name the attributes or the dependency at fault.
    if (answer.passes(c) ||
        !(c == criterion::lossless || c == criterion::preserving || is_form(c)))
      continue;
    // A join that fails only for want of a name has its evidence above;
    // the explainer's entry would call the components' own join lossless.
    if (c == criterion::lossless && answer.join_lossless()) continue;
    sink.section(report_part::evidence,
                 format_message(tr("Evidence for %2$s in %1$s"),
                                {shown, criterion_label(c)}));
    const report_limits& limits = judged.source.limits;
    if (c == criterion::lossless) {
      report_join_entry(judged.source, sink);
    } else if (c == criterion::preserving) {
      std::size_t shown_entries = 0;
      for (std::size_t i : dependencies_by_line(judged.source)) {
        if (explainer(why).how(i) != settlement::lost) continue;
        // The test for lost stands before the count, so dependencies that are preserved do not use
        // up the limit. With a limit of 3, the fourth lost dependency ends the loop.
        if (shown_entries++ == limits.entries) break;
        report_lost_entry(judged.source, i, sink);
      }
    } else {
      const std::vector<std::size_t>& below = answer.below(c);
      for (std::size_t k = 0; k < below.size() && k < limits.entries; ++k)
        report_component_entry(judged.source, below[k], sink);
    }
  }
}

void grade_writer::list_warnings(const std::string& intro,
                                 const std::string& file,
                                 const std::vector<input_warning>& warnings) {
  report_sink& sink = *sink_;
  // intro must have one place for the count; callers pick its singular or plural form by the same
  // number.
  sink.paragraph(format_message(intro, {count_text(warnings.size())}));
  const std::size_t listed = std::min(warnings.size(), kMaxGradeWarnings);
  for (std::size_t k = 0; k < listed; ++k) {
    const input_warning& w = warnings[k];
    const std::string text =
        w.message + " [" + std::string(warning_name(w.kind)) + "]";
    sink.step(w.line == 0 ? text
                          : format_message(tr("line %1$s: %2$s"),
                                           {count_text(w.line), text}));
  }
  if (listed < warnings.size())
    sink.step(format_message(
        tr_n("… and %1$s more; preservation_explain %2$s lists every one.",
             "… and %1$s more; preservation_explain %2$s lists every one.",
             warnings.size() - listed),
        {count_text(warnings.size() - listed), file_name_text(file)}));
}

void grade_writer::add_json(const std::string& file, graded_answer& answer,
                            std::size_t warnings) {
  analysis& why = answer.judge();
  // The numbering for the evidence of lossless, preserving and the forms from BCNF to 2NF. 4nf and
  // the chase under multivalued dependencies use the names of both() instead, and the flaw of a
  // cover uses the cover's own.
  const std::vector<std::string_view>& names = why.attributes();
  judged_source judged(answer);
  json criteria = json::object();
  for (criterion c : expected_) {
    json verdict = {{"pass", answer.passes(c)}};
    switch (c) {
      case criterion::names:
        verdict["missing"] = relation_json(answer.missing());
        verdict["extra"] = relation_json(answer.extra());
        break;
      case criterion::lossless: {
        // A join that passes has "pass" as its only key; the keys below come with a failure.
        if (answer.passes(c)) break;
        verdict["missing"] = relation_json(answer.missing());
        const join_evidence join = join_entry_of(judged.source).evidence;
        verdict["decided"] = join.decided;
        verdict["underivable"] = names_json(names, join.underivable);
        verdict["repair"] =
            join.repair ? names_json(names, *join.repair) : json(nullptr);
        json tableau = json::array();
        for (const tableau_row& row : join.tableau) {
          const tableau_cells cells = cells_of(row);
          json shared = json::array();
          for (const auto& [k, symbol] : cells.shared)
            shared.push_back({utf8_text(names[k]), symbol});
          tableau.push_back({{"common", names_json(names, cells.common)},
                             {"shared", shared}});
        }
        // Null stands for a tableau that was not drawn, so that a reader does not take an empty
        // array for one with no rows.
        verdict["tableau"] = join.tableau.empty() ? json(nullptr) : tableau;
        // The keys set above are overwritten and not added to, so the entry has the same shape
        // with or without multivalued dependencies but does not mix two kinds of evidence.
        if (!answer.judged().multivalued.empty()) {
          // Judged under F and M: the evidence is that chase's, whose rows
          // hold a symbol per name (null for a, else the row it is own to).
          const multivalued_join_evidence j = answer.both()->join();
          verdict["decided"] = j.decided;
          verdict["underivable"] = nullptr;
          verdict["repair"] = nullptr;
          json rows = json::array();
          const std::vector<std::string_view>& all =
              answer.both()->attributes();
          for (const std::vector<std::uint32_t>& row : j.rows) {
            json cells = json::object();
            // Each row becomes an object keyed by name. Over A, B, C, a row that holds the common
            // symbol, 1 and the common symbol gives {"A": null, "B": 1, "C": null}.
            for (std::size_t a = 0; a < row.size(); ++a)
              cells[utf8_text(all[a])] =
                  row[a] == kCommonSymbol ? json(nullptr) : json(row[a]);
            rows.push_back(std::move(cells));
          }
          verdict["tableau"] = j.decided ? rows : json(nullptr);
        }
        break;
      }
      case criterion::preserving: {
        json lost = json::array();
        // All the lost dependencies are listed here, without the limit on entries that add_person
        // keeps to.
        for (std::size_t i : dependencies_by_line(judged.source)) {
          if (explainer(why).how(i) != settlement::lost) continue;
          const dependency_entry e =
              dependency_entry_of(judged.source, i, entry_detail::evidence);
          // Only lost dependencies get past the test above, and the entry is asked for with its
          // evidence; both are needed for e.lost to be read here.
          const lost_dependency& reasons = *e.lost;
          lost.push_back({{"line", e.line},
                          {"lhs", names_json(names, e.lhs)},
                          {"rhs", names_json(names, e.rhs)},
                          {"reached", names_json(names, reasons.reached)},
                          {"missing", names_json(names, reasons.missing)},
                          {"repair", names_json(names, reasons.repair)}});
        }
        verdict["lost"] = lost;
        break;
      }
      case criterion::fourth: {
        // The violation's names are the multivalued analysis's own.
        json components = json::array();
        const std::vector<std::string_view>& all = answer.both()->attributes();
        for (std::size_t k : answer.below(c)) {
          const fourth_normal_form_evidence f =
              answer.both()->fourth_normal_form(k);
          json entry = {
              {"line", answer.judged().component_lines[k] + 1},
              {"names", names_json(all, answer.both()->component_names(k))},
              {"decided", f.decided},
              {"violation", nullptr}};
          // A component is also listed when its form was not decided. There is no violation to
          // show then, and "decided": false with a null violation says so.
          if (f.decided && !f.fourth)
            entry["violation"] = {{"lhs", names_json(all, f.lhs)},
                                  {"rhs", names_json(all, f.rhs)}};
          components.push_back(std::move(entry));
        }
        verdict["components"] = components;
        break;
      }
      case criterion::bcnf:
      case criterion::third:
      case criterion::second: {
        json components = json::array();
        for (std::size_t k : answer.below(c)) {
          const component_entry e = component_entry_of(judged.source, k);
          const component_design& found = e.design;
          // A null normal_form means that the form was not decided; violation and partial_key then
          // stay null too.
          json entry = {
              {"line", e.line},
              {"names", names_json(names, e.names)},
              {"normal_form", found.form ? json(normal_form_name(*found.form))
                                         : json(nullptr)},
              {"violation", nullptr},
              {"partial_key", nullptr}};
          if (found.form && *found.form != normal_form::bcnf)
            entry["violation"] = {
                {"lhs", names_json(names, found.violation_lhs)},
                {"rhs", names_json(names, {found.violation_rhs})}};
          // Only a component in no more than 1NF has a part of a key that determines too much. An
          // unset form compares unequal to the enumerator, so the undecided case needs no test of
          // its own.
          if (found.form == normal_form::first)
            entry["partial_key"] = names_json(names, found.partial_key);
          components.push_back(std::move(entry));
        }
        verdict["components"] = components;
        break;
      }
      case criterion::cover:
      case criterion::minimal_cover: {
        const cover_judgement& cover = answer.cover();
        verdict["not_implied"] = nullptr;
        if (cover.not_implied)
          verdict["not_implied"] = {
              {"side", cover.not_implied->of == cover_judgement::side::answer
                           ? "answer"
                           : "exercise"},
              {"line", cover.not_implied->line},
              {"lhs", relation_json(cover.not_implied->dep.first)},
              {"rhs", relation_json(cover.not_implied->dep.second)}};
        // The keys minimal and flaw belong to minimal-cover alone. Under cover they would be a
        // null that reads like an undecided search.
        if (c == criterion::cover) break;
        std::vector<std::string_view> views(cover.names.begin(),
                                            cover.names.end());
        // Three values are possible: true, false with a flaw below, and null when the work budget
        // ran out before a verdict.
        verdict["minimal"] =
            cover.minimal ? json(*cover.minimal) : json(nullptr);
        verdict["flaw"] = nullptr;
        if (cover.flaw) {
          const cover_step& flaw = *cover.flaw;
          json f = {{"kind", std::string(cover_step_name(flaw.what))},
                    {"line", cover.flaw_line}};
          // A trivial dependency or a split is told by its kind and line alone. The other three
          // kinds arise after right sides are split or left sides reduced, so the dependency may
          // no longer read as on its line and is written out.
          if (flaw.what == cover_step::kind::extraneous ||
              flaw.what == cover_step::kind::redundant ||
              flaw.what == cover_step::kind::merged) {
            f["lhs"] = names_json(views, flaw.before.lhs);
            f["rhs"] = names_json(views, flaw.before.rhs);
          }
          if (flaw.what == cover_step::kind::extraneous ||
              flaw.what == cover_step::kind::redundant)
            f["derived"] = names_json(views, flaw.derived);
          if (flaw.what == cover_step::kind::extraneous)
            f["name"] = utf8_text(views[flaw.name]);
          verdict["flaw"] = std::move(f);
        }
        break;
      }
    }
    criteria[std::string(criterion_name(c))] = std::move(verdict);
  }
  json entry = {{"file", file_name_text(file)},
                {"id", id_of(file)},
                {"pass", answer.pass()},
                {"warnings", warnings},
                {"error", nullptr},
                {"no_components", answer.no_components()},
                {"criteria", std::move(criteria)}};
  if (options_.points) {
    std::vector<bool> verdicts;
    for (criterion c : expected_) verdicts.push_back(answer.passes(c));
    entry["points"] = points(verdicts);
    entry["max_points"] = max_points();
  }
  // With strict, dump throws on a string that is not valid UTF-8, where the Gradescope output
  // replaces the bad bytes. Names and texts therefore pass through utf8_text or file_name_text
  // before they enter the entry.
  out_ << (answers_ > 0 ? "," : "")
       << entry.dump(-1, ' ', false, json::error_handler_t::strict);
}

void grade_writer::end() {
  switch (format_) {
    case grade_format::person:
      sink_->section(report_part::answer, tr("Result"));
      // answers_ also counts the answers that add_error wrote, here and in the steps below. With
      // 10 files, one of them unreadable, and 6 that pass, this says 6 of 10.
      sink_->paragraph(format_message(
          tr_n("%1$s of %2$s answer passes every criterion.",
               "%1$s of %2$s answers pass every criterion.", answers_),
          {count_text(passed_), count_text(answers_)}));
      // How the class did on each criterion, which says what to teach again.
      if (answers_ > 0)
        for (std::size_t k = 0; k < expected_.size(); ++k)
          sink_->step(
              format_message(tr_n("%1$s: %2$s of %3$s answer passes",
                                  "%1$s: %2$s of %3$s answers pass", answers_),
                             {criterion_label(expected_[k]),
                              count_text(passes_[k]), count_text(answers_)}));
      sink_->end();
      break;
    case grade_format::json:
      // Closes the array and the object that the constructor opened; until this is written the
      // output is not valid JSON.
      out_ << "]}\n";
      break;
    case grade_format::csv:
    case grade_format::gradescope:
      break;
  }
  out_.flush();
}

}  // namespace pc
