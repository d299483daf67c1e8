/*
 * Turns an input that has been read into a list of messages about lines whose reading may surprise
 * the person who wrote them. find_warnings first gathers the names the components hold and an
 * index of the dependencies, then walks the lines once and hands each to the checks for its role.
 * Two passes over the whole input follow, one for components inside others and one for what a
 * forgiving reading changed or would change. The checks share one vector, to which they append in
 * no particular line order, so the sort at the end fixes the order of the result. Warnings number
 * lines from 1, and 0 stands for the input as a whole.
 */
#include "tool/input/input_warnings.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "tool/text/messages.h"
#include "tool/text/name_text.h"

namespace pc {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Warnings about the names of one list, as parsed.
void check_names(const relation& r, std::size_t line, const std::string& read,
                 std::vector<input_warning>& out) {
  // Holds views into the names of r, so r must stay alive until the message is built. Only the
  // blank 0x20 counts as an edge here; a tab at the end of a name gives no warning.
  std::vector<std::string_view> edged;
  // The test for an empty name comes first because front() and back() are undefined on an empty
  // string. The empty name gets its own warning below.
  for (const attribute_name& name : r)
    if (!name.empty() && (name.front() == ' ' || name.back() == ' '))
      edged.push_back(name);
  if (!edged.empty())
    out.push_back(
        {line, warning_kind::blank_edge,
         format_message(tr("read as %1$s: the blanks belong to the names %2$s"),
                        {read, names_text(edged, kReadableNames)})});
  // Asked once for the whole list, so a line such as A,,B,,C gives one warning, not one for each
  // gap.
  if (r.count("") != 0)
    out.push_back({line, warning_kind::empty_name,
                   format_message(tr("read as %s, which holds the empty name "
                                     "\"\" (a comma with nothing on one side, "
                                     "or an empty side)"),
                                  {read})});
}

// read_line has already removed a carriage return directly before a line feed, so one still found
// here is content. That includes one that ends a last line without a line feed.
bool has_carriage_return(const std::string& text) {
  return text.find('\r') != std::string::npos;
}

// The first name of the first component holds the mark when the file
// begins with one; the message names it as read and as meant.
void check_byte_order_mark(const source_line& l, const relation& r,
                           std::vector<input_warning>& out) {
  // Looks at the text as read, not at what was parsed. compare clips its range to the length of
  // the text, so a line shorter than the mark is simply unequal. When a forgiving reading has
  // dropped the mark, this test still passes but the loop below finds no name that holds it, and
  // nothing is reported.
  if (l.text.compare(0, kByteOrderMark.size(), kByteOrderMark) != 0) return;
  // The marked name has to be searched for, since r is in sorted order and not in line order: for
  // a marked A followed by B, the name B sorts before the one that starts with the byte EF.
  for (const attribute_name& name : r) {
    if (name.compare(0, kByteOrderMark.size(), kByteOrderMark) != 0) continue;
    // The line number is a constant because find_warnings calls this for the first line only.
    out.push_back(
        {1, warning_kind::byte_order_mark,
         format_message(
             tr("the file begins with a UTF-8 byte-order mark (the bytes EF BB "
                "BF), which editors do not show: it is part of the first "
                "component's first name, read as %1$s, not %2$s"),
             {name_text(name),
              name_text(name.substr(kByteOrderMark.size()))})});
    return;
  }
}

// A line that starts as a comment does in SQL or a shell: the format has
// none, so it is read as a component or a dependency. Returns whether the
// line looks like one.
bool check_comment(const source_line& l, const std::string& read,
                   std::size_t line, std::vector<input_warning>& out) {
  // rfind with position 0 can match only at the start of the text, so this is a prefix test that
  // doesn't scan the line. A blank before the # is enough to make it fail.
  if (l.text.rfind('#', 0) != 0 && l.text.rfind("--", 0) != 0) return false;
  out.push_back({line, warning_kind::comment_line,
                 format_message(tr("this looks like a comment, but the input "
                                   "has none: the line is read as %s"),
                                {read})});
  // check_component_line uses the result to leave out the advice on inner blanks, which the words
  // of a comment would set off. check_dependency_line has no such advice and ignores it.
  return true;
}

// Names written with blanks between them, as "A B C" for A,B,C: the line
// with every run of blanks inside a name turned into a comma.
void check_inner_blanks(const source_line& l, const relation& r,
                        const std::string& read, std::size_t line,
                        std::vector<input_warning>& out) {
  std::vector<std::string_view> spaced;
  for (const attribute_name& name : r) {
    // Blanks at the edges must not count, as check_names reports them. In "A B" first is 0, last
    // is 2 and the blank at 1 lies between, so the name is taken. In " A " first and last are both
    // 1 and the next blank is at 2, so it isn't. A name that is empty or all blanks gives npos and
    // is skipped.
    const std::size_t first = name.find_first_not_of(' ');
    const std::size_t last = name.find_last_not_of(' ');
    if (first != std::string::npos && name.find(' ', first) < last)
      spaced.push_back(name);
  }
  if (spaced.empty()) return;
  // Rebuilds the whole line, not just the names in spaced, so that the suggestion can be typed in
  // as it stands.
  std::string meant;
  bool blank = false;
  // A run of blanks is only remembered here, and what it becomes is decided at the next other
  // byte. It turns into a comma when it stands between two bytes that aren't commas, and vanishes
  // at the start or beside a comma. So " A  B, C" becomes "A,B,C": one comma is added between A
  // and B, none after the comma already there.
  for (char c : l.parsed()) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !meant.empty() && meant.back() != ',' && c != ',')
      meant += ',';
    blank = false;
    meant += c;
  }
  out.push_back(
      {line, warning_kind::blank_in_name,
       format_message(
           tr("read as %1$s: blanks inside %2$s are part of the "
              "names, which only commas separate: did you mean "
              "%3$s?"),
           {read, names_text(spaced, kReadableNames), name_text(meant)})});
}

void check_component_line(const source_line& l, const relation& r,
                          std::size_t line, std::vector<input_warning>& out) {
  // The messages show the names as parsed, so a reader can compare them with the line as typed.
  const std::string shown = relation_text(r, kReadableNames);
  const std::string read = format_message(tr("the component %s"), {shown});
  // A truly empty line never has the component role, so a parsed size of 0 means that the line
  // held nothing but blanks. The return keeps check_names from reporting the same empty name a
  // second time.
  if (l.parsed_size == 0) {
    out.push_back({line, warning_kind::blank_line_component,
                   format_message(tr("a line of blanks is not empty: read as "
                                     "the component %s holding the empty name; "
                                     "the empty line that starts the "
                                     "dependencies must have no blanks"),
                                  {shown})});
    return;
  }
  // The line is still a component, so the remaining checks run as well and can add warnings of
  // their own.
  if (l.text.find("->") != std::string::npos)
    out.push_back(
        {line, warning_kind::arrow_before_separator,
         format_message(tr("read as %s: this looks like a dependency; "
                           "the empty line before the dependencies "
                           "is probably missing"),
                        {read})});
  // A comment's blanks say nothing more.
  if (!check_comment(l, read, line, out))
    check_inner_blanks(l, r, read, line, out);
  check_names(r, line, read, out);
}

// A name that no component holds, written as a run of capital letters each
// of which is a name, as textbooks write {A, B} as AB.
void check_letter_runs(const std::vector<std::string_view>& unknown,
                       const std::string& read, std::size_t line,
                       const std::unordered_set<std::string_view>& held,
                       std::vector<input_warning>& out) {
  // With A and B held and AB unknown, meant grows from "A" to "A,B" and is suggested. If D is not
  // held, AD gives no suggestion. Digits and primes fail the test too, so A1B is passed over,
  // unlike in letter_run.
  for (std::string_view name : unknown) {
    // A single unknown letter can't be split any further, and the empty name has no letters at
    // all.
    if (name.size() < 2) continue;
    std::string meant;
    bool letters = true;
    // Stops after the first byte that fails. meant then also holds that byte, which does no harm
    // because the test after the loop discards it.
    for (std::size_t k = 0; k < name.size() && letters; ++k) {
      letters = name[k] >= 'A' && name[k] <= 'Z' &&
                held.count(name.substr(k, 1)) != 0;
      if (!meant.empty()) meant += ',';
      meant += name[k];
    }
    if (!letters) continue;
    out.push_back({line, warning_kind::letters_as_names,
                   format_message(tr("%1$s names %2$s, which no component "
                                     "holds, while each of its letters is a "
                                     "name: did you mean %3$s?"),
                                  {read, name_text(name), name_text(meant)})});
  }
}

// A multivalued dependency's line: the names no component holds.
void check_multivalued_line(const dependency& d, std::size_t line,
                            const std::unordered_set<std::string_view>& held,
                            std::vector<input_warning>& out) {
  std::vector<std::string_view> unknown;
  // The union of both sides, so a name that stands on the left and on the right is listed once.
  // unknown holds views into this local copy, so the message must be built before the function
  // returns.
  relation both = d.first;
  both.insert(d.second.begin(), d.second.end());
  for (const attribute_name& name : both)
    if (held.count(name) == 0) unknown.push_back(name);
  if (!unknown.empty())
    out.push_back(
        {line, warning_kind::unknown_name,
         format_message(
             tr_n("%1$s names %2$s, which no component holds",
                  "%1$s names %2$s, which no component holds", unknown.size()),
             {format_message(tr("the multivalued dependency %s"),
                             {multivalued_text(d, kReadableNames)}),
              names_text(unknown, kReadableNames)})});
}

void check_dependency_line(const source_line& l, const dependency& d,
                           std::size_t line,
                           const std::unordered_set<std::string_view>& held,
                           std::vector<input_warning>& out) {
  const std::string read = format_message(tr("the dependency %s"),
                                          {dependency_text(d, kReadableNames)});
  // The return matters: a line of blanks also has no hyphen and has the same empty name on both
  // sides, so the checks below would add several more warnings with the same cause.
  if (l.parsed_size == 0) {
    out.push_back({line, warning_kind::empty_name,
                   format_message(tr("a line of blanks is not empty: read as "
                                     "%s, the empty name on both sides"),
                                  {read})});
    return;
  }
  if (l.arrow == arrow_form::no_hyphen) {
    out.push_back({line, warning_kind::no_hyphen,
                   format_message(tr("no hyphen: read as %s, the whole line "
                                     "being the left side"),
                                  {read})});
  } else if (l.arrow == arrow_form::hyphen_alone) {
    out.push_back({line, warning_kind::hyphen_without_arrow,
                   format_message(tr("the first hyphen is not followed by "
                                     "'>': the byte after it is skipped, and "
                                     "the line is read as %s"),
                                  {read})});
  }
  // The names of both sides are checked as one list, which gives one warning of each kind for the
  // line even when both sides have the same trouble. unknown below points into this copy.
  relation both = d.first;
  both.insert(d.second.begin(), d.second.end());
  check_names(both, line, read, out);
  std::vector<std::string_view> unknown;
  for (const attribute_name& name : both)
    if (held.count(name) == 0) unknown.push_back(name);
  check_comment(l, read, line, out);
  // Adds to the warning about unknown names and doesn't replace it: an unknown AB whose letters
  // are both held appears in two warnings for the line.
  check_letter_runs(unknown, read, line, held, out);
  if (!unknown.empty())
    out.push_back(
        {line, warning_kind::unknown_name,
         format_message(tr_n("%1$s names %2$s, which no component "
                             "holds",
                             "%1$s names %2$s, which no component "
                             "holds",
                             unknown.size()),
                        {read, names_text(unknown, kReadableNames)})});
  // std::includes needs both ranges sorted the same way, which the order of a relation provides.
  // A,B->A is trivial since {A} lies in {A,B}; A->B is not.
  if (std::includes(d.first.begin(), d.first.end(), d.second.begin(),
                    d.second.end()))
    out.push_back({line, warning_kind::trivial_dependency,
                   format_message(tr("%s is trivial: its right side lies "
                                     "inside its left side, so every "
                                     "decomposition preserves it"),
                                  {read})});
}

// A component inside another is redundant: everything it enforces, the
// larger one enforces too. Equal components are reported from the second,
// against the first component in input order that is the same or larger.
// The search runs over model.components, where a run of repeated lines is
// one element: the first line of a run is searched as any other, and each
// later line of it names what the first did if that lies before the run,
// else the run's first line.
void check_containment(const annotated_input& input,
                       std::vector<input_warning>& out) {
  // Two numberings are in use below. An element is an index into d, where a run of repeated lines
  // counts once; a component is an index into component_lines, where each line counts. first and
  // component_of lead from one to the other.
  const decomposition& d = input.model.components;
  // The first component of each element of d.
  std::vector<std::size_t> first(d.size(), input.component_count());
  // Runs backwards so that the last write to an element comes from its lowest component. With
  // component_of 0, 0, 1 this gives first 0 and 2.
  for (std::size_t c = input.component_count(); c-- > 0;)
    first[input.component_of[c]] = c;
  // For each name, the elements that hold it, in ascending order. This lets the search look at a
  // few candidates and not at each pair of components. The keys are views into the names of d.
  std::unordered_map<std::string_view, std::vector<std::size_t>> holders;
  for (std::size_t i = 0; i < d.size(); ++i)
    for (const attribute_name& name : d[i]) holders[name].push_back(i);
  // Takes components, not elements, and adds 1 to turn the 0-based line indices into the line
  // numbers shown to the user.
  auto report = [&](std::size_t c, std::size_t other, bool same) {
    out.push_back(
        {input.component_lines[c] + 1, warning_kind::contained_component,
         format_message(same ? tr("the component %1$s is the same as the one "
                                  "on line %2$s, so it enforces nothing more")
                             : tr("the component %1$s lies inside the one on "
                                  "line %2$s, so it enforces nothing more"),
                        {relation_text(input.component(c), kReadableNames),
                         std::to_string(input.component_lines[other] + 1)})});
  };
  // For each element of d, the element its first component lies in, or
  // d.size() for none.
  std::vector<std::size_t> container(d.size(), d.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    // An element that contains d[i] must appear in the list of each name of d[i], so searching the
    // shortest of these lists is enough. The dereference below relies on each component having at
    // least one name; a line of blanks has the empty name.
    const std::vector<std::size_t>* rarest = nullptr;
    for (const attribute_name& name : d[i]) {
      const std::vector<std::size_t>& h = holders[name];
      if (rarest == nullptr || h.size() < rarest->size()) rarest = &h;
    }
    // The list is ascending and elements stand in input order, so the first match is the earliest
    // container.
    for (std::size_t j : *rarest) {
      if (j == i || d[j].size() < d[i].size()) continue;
      // At equal size, inclusion means equality. Skipping the later twin leaves the earliest of a
      // group of equals unreported, where otherwise the two would each name the other. For A,B
      // then C then A,B, element 2 gets container 0 and element 0 gets none.
      if (d[j].size() == d[i].size() && first[j] > first[i]) continue;
      if (!std::includes(d[j].begin(), d[j].end(), d[i].begin(), d[i].end()))
        continue;
      container[i] = j;
      break;
    }
  }
  // Goes over components, so that each repeated line gets a warning with its own number.
  for (std::size_t c = 0; c < input.component_count(); ++c) {
    const std::size_t i = input.component_of[c];
    const std::size_t j = container[i];
    if (c == first[i]) {
      if (j < d.size()) report(c, first[j], d[j].size() == d[i].size());
    } else if (j < d.size() && first[j] < first[i]) {
      report(c, first[j], d[j].size() == d[i].size());
    } else {
      report(c, first[i], true);
    }
  }
}

// What a forgiving reading changed, in words.
std::string forgiveness_text(unsigned changes) {
  // The order of this table is the order of the phrases in the message. Changes of 6, which is 2
  // and 4, give the phrase on blanks, then "; ", then the one on arrows.
  const std::pair<unsigned, const char*> said[] = {
      {forgave_byte_order_mark, tr("the byte-order mark at its start dropped")},
      {forgave_blanks, tr("blanks around names and arrows dropped")},
      {forgave_arrow, tr("→ or => read as ->")},
      {forgave_braces, tr("braces around a list dropped")},
      {forgave_letters, tr("each capital read as a name of its own")},
      {forgave_blank_line, tr("a line of blanks read as empty")},
  };
  std::string out;
  for (const auto& [bit, text] : said)
    if (changes & bit) {
      if (!out.empty()) out += "; ";
      out += text;
    }
  return out;
}

// A note for each line a forgiving reading changed; with an exact one, for
// each line it would change, with the option that would.
void check_forgiving(const annotated_input& input, const reading& how,
                     std::vector<input_warning>& out) {
  // A copy of how, so that letters and multivalued keep their values and the advice fits the other
  // options in force.
  reading forgiving = how;
  forgiving.forgiving = true;
  for (std::size_t i = 0; i < input.lines.size(); ++i) {
    const source_line& l = input.lines[i];
    if (how.forgiving) {
      // This test also guards the dereference of read_as below, which read_annotated_input sets
      // only along with a nonzero forgiven.
      if (l.forgiven == 0) continue;
      out.push_back({i + 1, warning_kind::forgiving_reading,
                     format_message(tr("read as %1$s: %2$s"),
                                    {name_text(*l.read_as),
                                     forgiveness_text(l.forgiven)})});
      continue;
    }
    // Separators and ignored lines are already empty and have nothing to forgive. A line of blanks
    // is not skipped here, because the exact reading makes it a component or a dependency.
    if (l.role != line_role::component && l.role != line_role::dependency &&
        l.role != line_role::multivalued)
      continue;
    // The role from the exact reading decides whether arrows are looked for, so each line is
    // judged in the section where it actually landed.
    const forgiven_text would =
        forgive_line(l.text, i == 0, l.role != line_role::component, forgiving);
    // Trailing blanks alone don't get this far: forgive_line clears the blanks bit when its text
    // equals the line with those blanks removed.
    if (would.changes == 0) continue;
    out.push_back(
        {i + 1, warning_kind::forgiving_reading,
         format_message(
             tr("--reading=forgiving would read this line as %1$s: "
                "%2$s"),
             {name_text(would.text), forgiveness_text(would.changes)})});
  }
}

}  // namespace

// how must be the reading that produced input, since check_forgiving uses it to tell changes that
// were made from changes that are merely possible.
std::vector<input_warning> find_warnings(const annotated_input& input,
                                         const reading& how) {
  std::vector<input_warning> out;
  // Views into the names of the model's components, which input keeps alive for the whole call.
  // The checks can look up part of a name without copying it.
  std::unordered_set<std::string_view> held;
  for (const relation& r : input.model.components)
    for (const attribute_name& name : r) held.insert(name);
  // The dependencies by their index in the set's order, as lines refer to
  // them.
  std::vector<const dependency*> dependencies;
  dependencies.reserve(input.model.dependencies.size());
  for (const dependency& d : input.model.dependencies)
    dependencies.push_back(&d);
  bool separated = false;
  for (std::size_t i = 0; i < input.lines.size(); ++i) {
    const source_line& l = input.lines[i];
    const std::size_t line = i + 1;
    if (l.role == line_role::separator) separated = true;
    if (has_carriage_return(l.text))
      out.push_back({line, warning_kind::carriage_return,
                     tr("a carriage return inside the line is part of a name "
                        "(only one directly before the line feed ends a "
                        "line)")});
    if (l.role == line_role::component) {
      // item counts components, not lines, and component() maps a repeated line to the one element
      // its run shares.
      const relation& r = input.component(l.item);
      if (i == 0) check_byte_order_mark(l, r, out);
      check_component_line(l, r, line, out);
    }
    if (l.role == line_role::dependency) {
      check_dependency_line(l, *dependencies[l.item], line, held, out);
      // A dependency listed twice counts once; the later line says so.
      if (input.dependency_lines[l.item] != i)
        out.push_back(
            {line, warning_kind::repeated_dependency,
             format_message(
                 tr("the dependency %1$s is the same as the one on "
                    "line %2$s, so it counts once"),
                 {dependency_text(*dependencies[l.item], kReadableNames),
                  std::to_string(input.dependency_lines[l.item] + 1)})});
      // With how.multivalued set, model_builder::take gives such a line the multivalued role, so
      // this is reached only without it. A->>B is then cut at the hyphen, one byte is skipped, and
      // the right side is ">B".
      if (is_multivalued_line(l.parsed()))
        out.push_back(
            {line, warning_kind::multivalued_arrow,
             format_message(
                 tr("'->>' is the arrow of a multivalued "
                    "dependency, which only --mvd reads: read as "
                    "%s, its right side beginning with '>'"),
                 {dependency_text(*dependencies[l.item], kReadableNames)})});
    }
    if (l.role == line_role::multivalued)
      check_multivalued_line(input.multivalued[l.item], line, held, out);
  }
  if (!separated && !input.lines.empty())
    out.push_back({0, warning_kind::no_separator,
                   tr("no empty line: every line was read as a component, and "
                      "there are no dependencies to check")});
  check_containment(input, out);
  check_forgiving(input, how, out);
  // Stable, so warnings of the same line and kind keep the order in which they were found, as when
  // one line has several letter runs.
  std::stable_sort(out.begin(), out.end(),
                   [](const input_warning& a, const input_warning& b) {
                     return a.line != b.line ? a.line < b.line
                                             : a.kind < b.kind;
                   });
  return out;
}

// The names are fixed identifiers that don't go through tr, so they stay the same whatever
// language the messages are in. The views point to string literals and never expire.
std::string_view warning_name(warning_kind kind) {
  switch (kind) {
    case warning_kind::blank_edge:
      return "blank_edge";
    case warning_kind::empty_name:
      return "empty_name";
    case warning_kind::hyphen_without_arrow:
      return "hyphen_without_arrow";
    case warning_kind::no_hyphen:
      return "no_hyphen";
    case warning_kind::arrow_before_separator:
      return "arrow_before_separator";
    case warning_kind::no_separator:
      return "no_separator";
    case warning_kind::blank_line_component:
      return "blank_line_component";
    case warning_kind::unknown_name:
      return "unknown_name";
    case warning_kind::contained_component:
      return "contained_component";
    case warning_kind::trivial_dependency:
      return "trivial_dependency";
    case warning_kind::carriage_return:
      return "carriage_return";
    case warning_kind::byte_order_mark:
      return "byte_order_mark";
    case warning_kind::blank_in_name:
      return "blank_in_name";
    case warning_kind::comment_line:
      return "comment_line";
    case warning_kind::letters_as_names:
      return "letters_as_names";
    case warning_kind::forgiving_reading:
      return "forgiving_reading";
    case warning_kind::multivalued_arrow:
      return "multivalued_arrow";
    case warning_kind::repeated_dependency:
      return "repeated_dependency";
  }
  // Reached only for a value that matches none of the cases. The switch has no default, which lets
  // a compiler warn when a new kind is added without a name.
  return "unknown";
}

}  // namespace pc
