/*
 * Writes the analysis of a design as one JSON object, put together as text in key order instead of
 * as a tree of values. write_json_report fetches each entry shortly before it is needed and passes
 * it to a write_ function; all of them append to one json_writer, which hands its buffer to the
 * stream in blocks and once more when destroyed. Nothing checks the assembled text, so each
 * function must leave commas and braces as its caller expects. Names, dependencies and components
 * appear as indices, and the multivalued part counts in an attribute list of its own. Brief detail
 * keeps the keys and turns evidence into null, while the proof, rounds and chase keys appear only
 * when asked for.
 */
#include "tool/report/report_json.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "tool/input/verdict.h"
#include "tool/text/messages.h"
#include "tool/text/utf8_text.h"

namespace pc {
namespace {

// What an entry carries: full JSON, its evidence; else its verdict.
entry_detail entry_detail_of(json_detail detail) {
  return detail == json_detail::full ? entry_detail::evidence
                                     : entry_detail::verdict;
}

using nlohmann::json;

// The last enumerator breaks out to the return below the switch, so the function returns a name on
// every path without a default case that would hide a newly added enumerator from compiler
// warnings. The names are part of the output format: changing one changes what readers of
// settled_by have to match.
std::string_view settlement_name(settlement how) {
  switch (how) {
    case settlement::one_component:
      return "one_component";
    case settlement::implied:
      return "implied";
    case settlement::reached:
      return "reached";
    case settlement::undecided:
      return "undecided";
    case settlement::lost:
      break;
  }
  return "lost";
}

// Writes JSON text in large blocks: the lists of indices, which make most
// of a large report, without building a JSON value for them.
class json_writer {
 public:
  explicit json_writer(std::ostream& out) : out_(out) {
    buffer_.reserve(kBlock);
  }
  // The tail of the report, up to a block long, reaches the stream only here, so the stream must
  // outlive the writer.
  ~json_writer() { flush(); }

  // Appends text unescaped, so it must already be valid JSON at this place. The size is checked
  // after appending: a piece is never split, and the buffer can grow past kBlock by the length of
  // the last piece before it is written.
  json_writer& raw(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kBlock) flush();
    return *this;
  }
  // Quotes and escapes through the JSON library. Characters outside ASCII stay as UTF-8 (the false
  // argument), and the strict handler throws on malformed UTF-8, which is why callers pass names
  // read from the input through utf8_text first.
  json_writer& string(std::string_view utf8) {
    return raw(json(std::string(utf8))
                   .dump(-1, ' ', false, json::error_handler_t::strict));
  }
  // Formats without a locale, so no grouping separators can slip in. The largest 64-bit value has
  // 20 digits, so 24 characters leave room and the conversion cannot fail; to_chars adds no
  // terminating zero, hence the explicit length.
  json_writer& number(std::size_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return raw(
        std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  // Takes any range whose elements convert to std::size_t. The comma goes before each element but
  // the first, so {0, 2, 5} gives [0,2,5] and an empty list gives [].
  template <typename Numbers>
  json_writer& numbers(const Numbers& list) {
    raw("[");
    bool first = true;
    for (auto n : list) {
      if (!first) raw(",");
      first = false;
      number(n);
    }
    return raw("]");
  }
  // Hands the buffered bytes to the stream but does not flush the stream itself. Clearing
  // afterwards is what keeps a block from being written twice.
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::ostream& out_;
  std::string buffer_;
};

// Writes dependency i as an object with its keys in ascending order, as
// the rest of the report has them.
void write_dependency(json_writer& w, const report_source& source,
                      const dependency_entry& e, json_detail detail) {
  const bool with_proofs = source.with == proofs::included;
  const bool lost = e.lost.has_value();
  const bool evidence = detail == json_detail::full;
  static const lost_dependency none;
  const lost_dependency& reasons = lost ? *e.lost : none;
  // The counterexample is described by the names on which its two rows agree. That is the reached
  // set, so the same list appears again under the reached key.
  w.raw("{\"counterexample\":");
  if (lost && evidence)
    w.raw("{\"agree\":").numbers(reasons.reached).raw("}");
  else
    w.raw("null");
  w.raw(",\"kind\":\"fd\",\"lhs\":").numbers(e.lhs);
  w.raw(",\"line\":").number(e.line);
  w.raw(",\"missing\":");
  // The missing names and the repair do not depend on the detail: a brief report still gives them
  // for a lost dependency, and only reached and counterexample become null.
  if (lost)
    w.numbers(reasons.missing);
  else
    w.raw("null");
  // Three-valued: null when undecided, false when lost, true for the other settlements. A reader
  // must not take null for false.
  w.raw(",\"preserved\":")
      .raw(e.how == settlement::undecided ? "null"
           : lost                         ? "false"
                                          : "true");
  // Without proofs the key is left out altogether; with them, null marks a dependency that has no
  // proof to show. An empty proof is different again and comes out as [].
  if (with_proofs) {
    w.raw(",\"proof\":");
    if (!e.proof) {
      w.raw("null");
    } else {
      w.raw("[");
      bool first = true;
      for (const indexed_proof_step& step : *e.proof) {
        w.raw(first ? "{\"component\":" : ",{\"component\":");
        first = false;
        w.number(step.component).raw(",\"follows\":").numbers(step.follows);
        w.raw(",\"from\":").numbers(step.from).raw("}");
      }
      w.raw("]");
    }
  }
  w.raw(",\"reached\":");
  if (lost && evidence)
    w.numbers(reasons.reached);
  else
    w.raw("null");
  w.raw(",\"repair\":");
  if (lost)
    w.numbers(reasons.repair);
  else
    w.raw("null");
  w.raw(",\"rhs\":").numbers(e.rhs);
  if (source.asked.trace) {
    // The textbook test's passes, each a list of the steps that added.
    w.raw(",\"rounds\":");
    // Null covers both a trace that was not made and one that did not reach a decision, so the
    // rounds written are always those of a decided test.
    if (!e.trace || !e.trace->decided) {
      w.raw("null");
    } else {
      w.raw("[");
      // One inner array per pass, in order, so the position in the outer array is the pass number
      // counted from 0. Unlike the evidence above, the rounds do not depend on the detail.
      for (std::size_t r = 0; r < e.trace->rounds.size(); ++r) {
        w.raw(r > 0 ? ",[" : "[");
        bool first = true;
        for (const trace_step& step : e.trace->rounds[r]) {
          w.raw(first ? "{\"added\":" : ",{\"added\":");
          first = false;
          w.numbers(step.added).raw(",\"component\":").number(step.component);
          w.raw("}");
        }
        w.raw("]");
      }
      w.raw("]");
    }
  }
  w.raw(",\"settled_by\":\"").raw(settlement_name(e.how)).raw("\"}");
}

// A list of dependencies, each as its two sides.
void write_dependency_list(json_writer& w,
                           const std::vector<indexed_dependency>& list);

// Component c: its keys, its normal form and the dependency that keeps it
// from a higher one, as below, and with --project what holds in it.
void write_component(json_writer& w, const component_entry& e,
                     const std::optional<projection_evidence>& projected,
                     const std::optional<fourth_normal_form_evidence>& fourth,
                     json_detail detail) {
  const component_design& found = e.design;
  const bool evidence = detail == json_detail::full;
  // With --mvd, whether the component is in 4NF, told from "not decided"
  // in the briefest report too; null without.
  w.raw("{\"fourth_normal_form\":");
  // Told in words because there are three outcomes besides null. The undecided case has to be
  // tested first, since the fourth flag carries a verdict only once decided is set.
  if (!fourth)
    w.raw("null");
  else
    w.string(!fourth->decided ? "not decided"
             : fourth->fourth ? "4NF"
                              : "not 4NF");
  if (e.key_search) {
    // With --trace: the textbook search for the keys.
    const key_search_evidence& k = *e.key_search;
    w.raw(",\"key_search\":");
    // The key is present whenever a search was recorded, but null if it did not finish or the
    // report is brief.
    if (!k.decided || !evidence) {
      w.raw("null");
    } else {
      w.raw("{\"core\":").numbers(k.core).raw(",\"tried\":[");
      for (std::size_t t = 0; t < k.tried.size(); ++t)
        w.raw(t > 0 ? ",{\"closure\":" : "{\"closure\":")
            .numbers(k.tried[t].closure)
            .raw(",\"key\":")
            .raw(k.tried[t].key ? "true" : "false")
            .raw(",\"set\":")
            .numbers(k.tried[t].names)
            .raw("}");
      w.raw("]}");
    }
  }
  w.raw(",\"keys\":");
  // Null means the keys were not found or the report is brief, so it must not be read as a
  // component without keys.
  if (found.keys && evidence) {
    w.raw("[");
    for (std::size_t k = 0; k < found.keys->size(); ++k)
      (k > 0 ? w.raw(",") : w).numbers((*found.keys)[k]);
    w.raw("]");
  } else {
    w.raw("null");
  }
  w.raw(",\"line\":").number(e.line);
  // With --mvd: the 4NF violation, its names indices into the multivalued
  // part's own attributes.
  w.raw(",\"multivalued_violation\":");
  if (fourth && fourth->decided && !fourth->fourth && evidence)
    w.raw("{\"lhs\":")
        .numbers(fourth->lhs)
        .raw(",\"rhs\":")
        .numbers(fourth->rhs)
        .raw("}");
  else
    w.raw("null");
  w.raw(",\"names\":").numbers(e.names);
  w.raw(",\"normal_form\":");
  if (!found.form) {
    // A component in BCNF is raised to 4NF only when the 4NF test was decided and passed. If that
    // test was undecided or failed, the name stays that of BCNF, and fourth_normal_form above
    // tells the two cases apart.
    w.raw("null");
  } else if (*found.form == normal_form::bcnf && fourth && fourth->decided &&
             fourth->fourth) {
    w.string("4NF");
  } else {
    w.string(normal_form_name(*found.form));
  }
  w.raw(",\"partial_key\":");
  // Comparing the optional with a value is false when it is empty, so an undecided form gives null
  // here without a separate check.
  if (found.form == normal_form::first && evidence)
    w.numbers(found.partial_key);
  else
    w.raw("null");
  w.raw(",\"projected\":");
  // The projected cover ignores the detail: it is null only when no projection was passed in or
  // the projection has no cover.
  if (projected && projected->cover)
    write_dependency_list(w, *projected->cover);
  else
    w.raw("null");
  w.raw(",\"violation\":");
  // The form is tested for presence before it is dereferenced. The right side is a single number
  // here, while multivalued_violation above writes a list, so readers cannot treat the two objects
  // alike.
  if (found.form && *found.form != normal_form::bcnf && evidence)
    w.raw("{\"lhs\":")
        .numbers(found.violation_lhs)
        .raw(",\"rhs\":")
        .number(found.violation_rhs)
        .raw("}");
  else
    w.raw("null");
  w.raw("}");
}

// The join: the complete row and, with proofs, the chase steps when
// lossless; the final tableau, sparse, and the repair when lossy.
void write_join(json_writer& w, const report_source& source,
                const join_entry& entry, json_detail detail) {
  const join_evidence& join = entry.evidence;
  const bool evidence = detail == json_detail::full;
  w.raw("{");
  // This block writes its own trailing comma, in the null case as well as after the closing brace,
  // because complete_row follows unconditionally. Without the trace, the object simply starts at
  // complete_row.
  if (source.asked.trace) {
    // With --trace: the chase step by step (null with --brief, when there
    // is nothing to join or when it ran past its budget).
    w.raw("\"chase\":");
    if (!entry.chase || !entry.chase->decided || !evidence) {
      w.raw("null,");
    } else {
      const chase_trace& chase = *entry.chase;
      w.raw("{\"complete_row\":");
      if (chase.lossless)
        w.number(chase.complete_row);
      else
        w.raw("null");
      w.raw(",\"steps\":[");
      for (std::size_t k = 0; k < chase.steps.size(); ++k) {
        const chase_application& step = chase.steps[k];
        w.raw(k > 0 ? ",{\"dependency\":" : "{\"dependency\":")
            .number(step.dependency)
            .raw(",\"equated\":[");
        for (std::size_t e = 0; e < step.equated.size(); ++e) {
          w.raw(e > 0 ? ",[" : "[").number(step.equated[e].first).raw(",");
          // kCommonSymbol is a marker and not an index, so it is written as null; otherwise a
          // reader would take it for a row number.
          if (step.equated[e].second == kCommonSymbol)
            w.raw("null");
          else
            w.number(step.equated[e].second);
          w.raw("]");
        }
        w.raw("],\"first\":")
            .number(step.first)
            .raw(",\"second\":")
            .number(step.second)
            .raw("}");
      }
      w.raw("]},");
    }
  }
  w.raw("\"complete_row\":");
  // The row is part of the verdict and is kept in a brief report, unlike the proof and the tableau
  // below.
  if (join.lossless)
    w.number(join.complete_row);
  else
    w.raw("null");
  w.raw(",\"proof\":");
  // All three conditions are needed: a lossy join has no complete row to prove, a brief report
  // drops evidence, and the steps belong only to a report with proofs.
  if (join.lossless && evidence && source.with == proofs::included) {
    w.raw("[");
    for (std::size_t k = 0; k < join.steps.size(); ++k) {
      const chase_step& step = join.steps[k];
      w.raw(k > 0 ? ",{\"dependency\":" : "{\"dependency\":")
          .number(step.dependency)
          .raw(",\"first\":")
          .number(step.first)
          .raw(",\"follows\":")
          .numbers(step.follows)
          .raw(",\"second\":")
          .number(step.second)
          .raw("}");
    }
    w.raw("]");
  } else {
    w.raw("null");
  }
  w.raw(",\"repair\":");
  if (join.lossless || !join.repair)
    w.raw("null");
  else
    w.numbers(*join.repair);
  w.raw(",\"repair_minimal\":");
  // Follows the same test as the repair, so the two keys are null together and a false here always
  // qualifies a repair that was written.
  if (join.lossless || !join.repair)
    w.raw("null");
  else
    w.raw(join.repair_minimal ? "true" : "false");
  w.raw(",\"tableau\":");
  if (join.lossless || !evidence || join.tableau.empty()) {
    w.raw("null");
  } else {
    w.raw("[");
    for (std::size_t i = 0; i < join.tableau.size(); ++i) {
      // Each row is reduced to two lists, the common cells and the shared ones as pairs. Cells in
      // neither list are not written, so a reader rebuilding the tableau has to fill them in.
      const tableau_cells cells = cells_of(join.tableau[i]);
      w.raw(i > 0 ? ",{\"common\":" : "{\"common\":");
      w.numbers(cells.common).raw(",\"shared\":[");
      for (std::size_t k = 0; k < cells.shared.size(); ++k)
        w.raw(k > 0 ? ",[" : "[")
            .number(cells.shared[k].first)
            .raw(",")
            .number(cells.shared[k].second)
            .raw("]");
      w.raw("]}");
    }
    w.raw("]");
  }
  w.raw(",\"underivable\":");
  // An empty list is written as null, not as [], here and for unreachable. Both are kept in a
  // brief report, as reasons for the verdict and not evidence behind it.
  if (join.lossless || join.underivable.empty())
    w.raw("null");
  else
    w.numbers(join.underivable);
  w.raw(",\"unreachable\":");
  if (join.lossless || join.unreachable.empty()) {
    w.raw("null");
  } else {
    w.raw("[");
    for (std::size_t k = 0; k < join.unreachable.size(); ++k)
      w.raw(k > 0 ? ",[" : "[")
          .number(join.unreachable[k].first)
          .raw(",")
          .number(join.unreachable[k].second)
          .raw("]");
    w.raw("]");
  }
  w.raw("}");
}

void write_dependency_sides(json_writer& w, const indexed_dependency& d) {
  w.raw("{\"lhs\":").numbers(d.lhs).raw(",\"rhs\":").numbers(d.rhs).raw("}");
}

// Declared further up because write_component already needs it. An empty list gives [], which
// keeps an empty cover distinct from the null of one not asked for.
void write_dependency_list(json_writer& w,
                           const std::vector<indexed_dependency>& list) {
  w.raw("[");
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (k > 0) w.raw(",");
    write_dependency_sides(w, list[k]);
  }
  w.raw("]");
}

// The closures asked for, each with its steps (null with verdicts only).
void write_closures(json_writer& w, const report_source& source,
                    json_detail detail) {
  w.raw("[");
  bool first = true;
  for (const closure_question& q : source.asked.closures) {
    // Entry k answers the k-th list. A list with a name F does not know
    // (one only multivalued dependencies hold, with --mvd) has no closure
    // under F; its basis is the multivalued part's.
    if (!q.names) {
      // The placeholder keeps positions aligned: if the second of three lists has an unknown name,
      // the third is still at index 2 of the array.
      w.raw(first ? "{" : ",{")
          .raw("\"closure\":null,\"of\":null,\"steps\":null}");
      first = false;
      continue;
    }
    // Held by value, so the evidence does not depend on how long the entry it came from lives.
    // Only a list that passed the names check above gets here.
    const closure_evidence e = *closure_entry_of(source, q).evidence;
    w.raw(first ? "{\"closure\":" : ",{\"closure\":").numbers(e.closure);
    first = false;
    w.raw(",\"of\":").numbers(e.of).raw(",\"steps\":");
    if (detail != json_detail::full) {
      // Closes the object along with the null, because the continue skips the brace written after
      // the steps.
      w.raw("null}");
      continue;
    }
    w.raw("[");
    for (std::size_t k = 0; k < e.steps.size(); ++k)
      w.raw(k > 0 ? ",{\"adds\":" : "{\"adds\":")
          .numbers(e.steps[k].adds)
          .raw(",\"dependency\":")
          .number(e.steps[k].dependency)
          .raw("}");
    w.raw("]}");
  }
  w.raw("]");
}

// The cover, when asked for: the minimal and canonical covers and the
// steps (null with verdicts only).
void write_cover(json_writer& w, const report_source& source,
                 json_detail detail) {
  if (!source.asked.cover) {
    w.raw("null");
    return;
  }
  // The detail is passed on, so the entry is made only as deep as the report needs. Both covers
  // and is_minimal are written either way.
  const cover_evidence cover = cover_entry_of(source, entry_detail_of(detail));
  w.raw("{\"canonical\":");
  write_dependency_list(w, cover.canonical);
  w.raw(",\"is_minimal\":").raw(cover.is_minimal ? "true" : "false");
  w.raw(",\"minimal\":");
  write_dependency_list(w, cover.minimal);
  w.raw(",\"steps\":");
  if (detail != json_detail::full) {
    w.raw("null}");
    return;
  }
  w.raw("[");
  for (std::size_t k = 0; k < cover.steps.size(); ++k) {
    const cover_step& step = cover.steps[k];
    // Each case writes at least one key and ends without a comma, because the step key after the
    // switch begins with one. A new kind that wrote nothing would leave an object starting with a
    // comma.
    w.raw(k > 0 ? ",{" : "{");
    switch (step.what) {
      case cover_step::kind::split:
        w.raw("\"dependency\":").number(step.source).raw(",\"into\":");
        write_dependency_list(w, step.into);
        break;
      case cover_step::kind::trivial:
        w.raw("\"dependency\":").number(step.source);
        break;
      // An extraneous step also names the attribute concerned; the dependency is shown as it stood
      // before the step, as in the two kinds below.
      case cover_step::kind::extraneous:
        w.raw("\"derived\":").numbers(step.derived);
        w.raw(",\"lhs\":").numbers(step.before.lhs);
        w.raw(",\"name\":").number(step.name);
        w.raw(",\"rhs\":").numbers(step.before.rhs);
        break;
      case cover_step::kind::redundant:
        w.raw("\"derived\":").numbers(step.derived);
        w.raw(",\"lhs\":").numbers(step.before.lhs);
        w.raw(",\"rhs\":").numbers(step.before.rhs);
        break;
      case cover_step::kind::merged:
        w.raw("\"lhs\":").numbers(step.before.lhs);
        w.raw(",\"rhs\":").numbers(step.before.rhs);
        break;
    }
    w.raw(",\"step\":\"").raw(cover_step_name(step.what)).raw("\"");
    // Only these two kinds carry a derived set, so only they say whether it is whole. The key
    // sorts after step and therefore has to wait until here.
    if (step.what == cover_step::kind::extraneous ||
        step.what == cover_step::kind::redundant)
      w.raw(",\"whole\":").raw(step.derived_whole ? "true" : "false");
    w.raw("}");
  }
  w.raw("]}");
}

// Like settlement_name, leaves the last kind to the return after the switch, so there is a result
// on every path.
std::string_view step_name(synthesis_step::kind what) {
  switch (what) {
    case synthesis_step::kind::component:
      return "component";
    case synthesis_step::kind::key_held:
      return "key_held";
    case synthesis_step::kind::key_added:
      return "key_added";
    case synthesis_step::kind::inside:
      break;
  }
  return "inside";
}

// The 3NF synthesis, when asked for: its components, the key added and
// the steps (null with verdicts only).
void write_synthesis(json_writer& w, const report_source& source,
                     json_detail detail) {
  if (!source.asked.synthesize) {
    w.raw("null");
    return;
  }
  const synthesis_evidence e = synthesis_entry_of(source);
  w.raw("{\"components\":[");
  // The conditional yields the writer either way, after a comma for later elements, so the list
  // can be chained directly onto it.
  for (std::size_t k = 0; k < e.components.size(); ++k)
    (k > 0 ? w.raw(",") : w).numbers(e.components[k]);
  w.raw("],\"cover_minimal\":").raw(e.cover_minimal ? "true" : "false");
  w.raw(",\"key_added\":");
  // Null says that no key component had to be reported as added, while key_minimal is written in
  // either case.
  if (e.key_added)
    w.numbers(*e.key_added);
  else
    w.raw("null");
  w.raw(",\"key_minimal\":").raw(e.key_minimal ? "true" : "false");
  w.raw(",\"steps\":");
  if (detail != json_detail::full) {
    w.raw("null}");
    return;
  }
  w.raw("[");
  for (std::size_t k = 0; k < e.steps.size(); ++k) {
    const synthesis_step& step = e.steps[k];
    w.raw(k > 0 ? ",{" : "{");
    // The opposite convention to write_cover: a case that writes a key also writes the comma after
    // it, since names always follows. That lets key_held and inside write nothing here, and keeps
    // from and decided ahead of names in key order.
    switch (step.what) {
      case synthesis_step::kind::component:
        w.raw("\"from\":");
        write_dependency_sides(w, step.from);
        w.raw(",");
        break;
      case synthesis_step::kind::key_held:
        break;
      case synthesis_step::kind::key_added:
        w.raw("\"decided\":").raw(step.decided ? "true," : "false,");
        break;
      case synthesis_step::kind::inside:
        break;
    }
    w.raw("\"names\":").numbers(step.names);
    w.raw(",\"step\":\"").raw(step_name(step.what)).raw("\"");
    if (step.what == synthesis_step::kind::inside)
      w.raw(",\"within\":").numbers(step.within);
    w.raw("}");
  }
  w.raw("]}");
}

// The BCNF decomposition, when asked for: its components, splits, lost
// dependencies and the components not decided (splits null with verdicts
// only).
void write_lists(json_writer& w, const std::vector<attribute_indices>& all) {
  // Writes a list of index lists: {{0, 1}, {2}} becomes [[0,1],[2]], and an empty outer list
  // becomes [].
  w.raw("[");
  for (std::size_t k = 0; k < all.size(); ++k)
    (k > 0 ? w.raw(",") : w).numbers(all[k]);
  w.raw("]");
}

// A split's right side: one name (BCNF) or a set (4NF).
void write_side(json_writer& w, std::uint32_t name) { w.number(name); }
void write_side(json_writer& w, const attribute_indices& names) {
  w.numbers(names);
}

// A design by splits, BCNF's or 4NF's, without its closing brace: its
// components, the dependencies it loses, its splits (null with --brief) and
// the schemas left undecided.
template <typename Design>
void write_design(json_writer& w, const Design& e, json_detail detail) {
  w.raw("{\"components\":");
  write_lists(w, e.components);
  w.raw(",\"lost\":").numbers(e.lost);
  w.raw(",\"splits\":");
  if (detail != json_detail::full) {
    w.raw("null");
  } else {
    w.raw("[");
    for (std::size_t k = 0; k < e.splits.size(); ++k) {
      const auto& split = e.splits[k];
      w.raw(k > 0 ? ",{\"first\":" : "{\"first\":").numbers(split.first);
      w.raw(",\"lhs\":").numbers(split.lhs);
      w.raw(",\"rhs\":");
      // The type of split.rhs picks the overload at compile time, so the same key holds 4 in one
      // design and [4] in the other.
      write_side(w, split.rhs);
      w.raw(",\"schema\":").numbers(split.schema);
      w.raw(",\"second\":").numbers(split.second).raw("}");
    }
    w.raw("]");
  }
  w.raw(",\"undecided\":");
  write_lists(w, e.undecided);
}

void write_decomposition(json_writer& w, const report_source& source,
                         json_detail detail) {
  if (!source.asked.decompose) {
    w.raw("null");
    return;
  }
  // The closing brace is added here because write_design leaves its object open for callers that
  // have more keys to write.
  write_design(w, decomposition_entry_of(source), detail);
  w.raw("}");
}

void write_fourth_decomposition(json_writer& w, const report_source& source,
                                json_detail detail) {
  // The multivalued analysis must exist as well as the request, because the key is written in
  // every report, including those made without it.
  if (!source.multivalued || !source.asked.decompose_fourth) {
    w.raw("null");
    return;
  }
  const fourth_decomposition_evidence e = fourth_decomposition_of(source);
  write_design(w, e, detail);
  // Sorts after undecided, the last key of write_design, so it can be appended before the brace
  // without breaking the key order.
  w.raw(",\"unheld\":").numbers(e.unheld);
  w.raw("}");
}

// The index alone is ambiguous, since both kinds of dependency are numbered; the kind says which
// numbering it belongs to.
void write_reference(json_writer& w, const dependency_ref& by) {
  w.raw("{\"index\":")
      .number(by.index)
      .raw(by.multivalued ? ",\"kind\":\"mvd\"}" : ",\"kind\":\"fd\"}");
}

// The multivalued part: its own attributes (U, which the multivalued
// dependencies may widen), the dependencies read, the join under both
// kinds, and the basis of each --closure list.
void write_multivalued(json_writer& w, const report_source& source,
                       json_detail detail) {
  const bool evidence = detail == json_detail::full;
  // Dereferenced without a test, so the caller must have checked that source.multivalued is set,
  // as write_json_report does.
  multivalued_analysis& both = *source.multivalued;
  w.raw("{\"attributes\":[");
  const std::vector<std::string_view>& names = both.attributes();
  for (std::size_t k = 0; k < names.size(); ++k)
    (k > 0 ? w.raw(",") : w).string(utf8_text(names[k]));
  w.raw("],\"bases\":[");
  bool first = true;
  for (const closure_question& q : source.asked.closures) {
    const std::optional<dependency_basis_evidence> b = basis_of(source, q);
    // Lists without a basis are skipped and get no placeholder, unlike in write_closures.
    // Positions here can therefore differ from those of the closures, and a reader should match
    // entries by their of key.
    if (!b) continue;
    w.raw(first ? "{\"blocks\":" : ",{\"blocks\":");
    first = false;
    // When the basis is undecided, blocks, determined and steps are all null, but of is still
    // written so that the question can be recognised.
    if (b->decided)
      write_lists(w, b->blocks);
    else
      w.raw("null");
    w.raw(",\"determined\":");
    if (b->decided)
      w.numbers(b->determined);
    else
      w.raw("null");
    w.raw(",\"of\":").numbers(b->of).raw(",\"steps\":");
    if (!b->decided || !evidence) {
      w.raw("null");
    } else {
      w.raw("[");
      for (std::size_t k = 0; k < b->steps.size(); ++k) {
        const basis_step& step = b->steps[k];
        w.raw(k > 0 ? ",{\"block\":" : "{\"block\":").numbers(step.block);
        w.raw(",\"by\":");
        write_reference(w, step.by);
        w.raw(",\"inside\":").numbers(step.inside);
        w.raw(",\"outside\":").numbers(step.outside).raw("}");
      }
      w.raw("]");
    }
    w.raw("}");
  }
  w.raw("],\"dependencies\":[");
  const annotated_input& input = source.input;
  const std::vector<indexed_dependency>& m = both.multivalued();
  // The stored line numbers count from 0 and the report's from 1, so a stored 4 is written as 5.
  // The lines run parallel to the dependencies and are looked up with the same index.
  for (std::size_t k = 0; k < m.size(); ++k)
    w.raw(k > 0 ? ",{\"kind\":\"mvd\",\"lhs\":" : "{\"kind\":\"mvd\",\"lhs\":")
        .numbers(m[k].lhs)
        .raw(",\"line\":")
        .number(input.multivalued_lines[k] + 1)
        .raw(",\"rhs\":")
        .numbers(m[k].rhs)
        .raw("}");
  // What F and M imply that F does not, numbered after F's dependencies:
  // a step's dependency past those is the one here at its index less
  // theirs. Its names are the report's attributes.
  w.raw("],\"implied\":[");
  analysis& why = source.analysed;
  const std::size_t implied = why.implied_count();
  // The implied dependencies come last in the analysis. With 7 in all and 2 implied, given is 5
  // and the loop reads numbers 5 and 6, so a step that cites dependency 6 means entry 1 of this
  // list.
  const std::size_t given = why.dependency_count() - implied;
  for (std::size_t k = 0; k < implied; ++k)
    w.raw(k > 0 ? ",{\"lhs\":" : "{\"lhs\":")
        .numbers(why.lhs(given + k))
        .raw(",\"rhs\":")
        .numbers(why.rhs(given + k))
        .raw("}");
  // With no set of implied dependencies at all there was nothing to cut short, so that case counts
  // as complete.
  w.raw("],\"implied_complete\":")
      .raw(source.implied == nullptr || source.implied->complete() ? "true"
                                                                   : "false");
  w.raw(",\"join\":");
  if (input.component_count() == 0) {
    w.raw("null");
  } else {
    const multivalued_join_evidence j = multivalued_join_of(source);
    w.raw("{\"complete_row\":");
    // Both flags are tested because the row has a meaning only for a decided, lossless join.
    if (j.decided && j.lossless)
      w.number(j.complete_row);
    else
      w.raw("null");
    w.raw(",\"lossless\":")
        .raw(!j.decided   ? "null"
             : j.lossless ? "true"
                          : "false");
    // The final tableau when lossy: a symbol per attribute, null for a,
    // else the row whose own symbol it is.
    w.raw(",\"tableau\":");
    if (!j.decided || j.lossless || !evidence || j.rows.empty()) {
      w.raw("null");
    } else {
      w.raw("[");
      for (std::size_t i = 0; i < j.rows.size(); ++i) {
        // These rows are written in full, one entry per attribute, unlike the sparse tableau of
        // write_join. A row (a, 2, a) comes out as [null,2,null].
        w.raw(i > 0 ? ",[" : "[");
        for (std::size_t a = 0; a < j.rows[i].size(); ++a) {
          if (a > 0) w.raw(",");
          if (j.rows[i][a] == kCommonSymbol)
            w.raw("null");
          else
            w.number(j.rows[i][a]);
        }
        w.raw("]");
      }
      w.raw("]");
    }
    w.raw("}");
  }
  w.raw("}");
}

}  // namespace

// Outside the unnamed namespace, so other source files can use the same step names. The strings go
// into the output as they are, without escaping, and must stay plain text.
std::string_view cover_step_name(cover_step::kind what) {
  switch (what) {
    case cover_step::kind::split:
      return "split";
    case cover_step::kind::trivial:
      return "trivial";
    case cover_step::kind::extraneous:
      return "extraneous";
    case cover_step::kind::redundant:
      return "redundant";
    case cover_step::kind::merged:
      break;
  }
  return "merged";
}

void write_json_report(std::ostream& out, const std::string& file,
                       const report_source& asked, json_detail detail) {
  // Every list in full: the entries are made without a person's limits.
  report_source source = asked;
  source.limits = kWholeReport;
  const annotated_input& input = source.input;
  analysis& why = source.analysed;
  const std::vector<std::string_view>& names = why.attributes();
  // Its destructor writes the last block when this function returns, so the stream holds the
  // complete report only after that.
  json_writer w(out);

  // From here on the keys come in ascending order by hand. A new key has to be placed where it
  // sorts, and the commas and brackets of the neighbouring pieces adjusted to it.
  w.raw("{\"attributes\":[");
  for (std::size_t k = 0; k < names.size(); ++k)
    (k > 0 ? w.raw(",") : w).string(utf8_text(names[k]));

  w.raw("],\"closures\":");
  write_closures(w, source, detail);
  w.raw(",\"components\":[");
  for (std::size_t c = 0; c < input.component_count(); ++c) {
    if (c > 0) w.raw(",");
    // The projection and the 4NF evidence are computed only when wanted; an empty optional makes
    // write_component write null under their keys.
    write_component(
        w, component_entry_of(source, c),
        source.asked.project
            ? std::optional<projection_evidence>(projection_entry_of(source, c))
            : std::nullopt,
        source.multivalued ? std::optional<fourth_normal_form_evidence>(
                                 fourth_form_of(source, c))
                           : std::nullopt,
        detail);
  }

  w.raw("],\"cover\":");
  write_cover(w, source, detail);
  w.raw(",\"decomposition\":");
  write_decomposition(w, source, detail);
  w.raw(",\"decomposition_4nf\":");
  write_fourth_decomposition(w, source, detail);
  w.raw(",\"dependencies\":[");
  const report_parts& parts = source.asked.parts;
  // Without the lost part, the dependencies carry their verdicts alone.
  const json_detail dependency_detail =
      parts.has(report_part::lost) ? detail : json_detail::verdicts;
  for (std::size_t i = 0; i < input.model.dependencies.size(); ++i) {
    if (i > 0) w.raw(",");
    // The entry is made with the same detail it is written with, so evidence that the output would
    // drop is not asked for.
    write_dependency(
        w, source,
        dependency_entry_of(source, i, entry_detail_of(dependency_detail)),
        dependency_detail);
  }

  // The file name need not be valid UTF-8, and string throws on such input, so it goes through
  // utf8_text like the attribute names.
  w.raw("],\"input\":").string(utf8_text(file));
  w.raw(",\"join\":");
  // With multivalued dependencies read, the join is judged under both
  // kinds (multivalued.join), as the text report judges it: the chase of F
  // alone would call lossy what they make lossless.
  if (source.multivalued && !input.multivalued.empty()) {
    const multivalued_join_evidence j = multivalued_join_of(source);
    // Each of the three branches writes join, language and lossless together, since they are
    // neighbours in key order. Here join itself is always null, and lossless is null too if the
    // join part was not asked for, the chase was undecided or there are no components.
    w.raw("null,\"language\":\"")
        .raw(language_code(current_language()))
        .raw("\",\"lossless\":")
        .raw(!parts.has(report_part::join) || !j.decided ||
                     input.component_count() == 0
                 ? "null"
             : j.lossless ? "true"
                          : "false");
  } else if (parts.has(report_part::join)) {
    const join_entry entry = join_entry_of(source);
    const join_evidence& join = entry.evidence;
    write_join(w, source, entry, detail);
    w.raw(",\"language\":\"").raw(language_code(current_language())).raw("\"");
    // Null when undecided, and when there are no components: then there is
    // nothing to join, as the text says.
    w.raw(",\"lossless\":")
        .raw(!join.decided || input.component_count() == 0 ? "null"
             : join.lossless                               ? "true"
                                                           : "false");
  } else {
    // The join part was not asked for, so nothing is computed for it; the language is still given.
    w.raw("null,\"language\":\"")
        .raw(language_code(current_language()))
        .raw("\",\"lossless\":null");
  }
  w.raw(",\"multivalued\":");
  // Testing the pointer here is what allows write_multivalued to dereference it.
  if (source.multivalued && parts.has(report_part::multivalued))
    write_multivalued(w, source, detail);
  else
    w.raw("null");
  w.raw(",\"parts\":[");
  const std::vector<report_part> listed = parts.list();
  for (std::size_t k = 0; k < listed.size(); ++k)
    (k > 0 ? w.raw(",") : w).string(part_name(listed[k]));
  w.raw("],\"preserving\":")
      .raw(explainer(why).preserving() ? "true" : "false");
  w.raw(",\"schema_version\":").number(kJsonSchemaVersion);
  // These counts use the same bounds as the loops above, so they equal the lengths of the
  // attributes, components and dependencies arrays. Multivalued dependencies are not among them.
  w.raw(",\"summary\":{\"attributes\":").number(names.size());
  w.raw(",\"components\":").number(input.component_count());
  w.raw(",\"dependencies\":").number(input.model.dependencies.size());
  // Lost and undecided are counted apart, so a reader can tell a failed dependency from one that
  // was not settled.
  w.raw(",\"lost\":").number(explainer(why).lost());
  w.raw(",\"undecided\":").number(explainer(why).undecided()).raw("}");
  w.raw(",\"synthesis\":");
  write_synthesis(w, source, detail);
  w.raw(",\"verdict\":").string(verdict_text(explainer(why).preserving()));
  w.raw(",\"warnings\":[");
  bool first = true;
  // When the warnings part is not asked for, the loop runs over this empty list, and the key holds
  // [] where other parts left out hold null.
  const std::vector<input_warning> none;
  for (const input_warning& warning :
       parts.has(report_part::warnings) ? source.warnings : none) {
    w.raw(first ? "{\"kind\":\"" : ",{\"kind\":\"");
    first = false;
    // The kind is written unescaped, as warning_name gives a fixed identifier; the message is free
    // text and goes through string. The line is written as stored, without the shift applied to
    // the multivalued lines.
    w.raw(warning_name(warning.kind)).raw("\",\"line\":").number(warning.line);
    w.raw(",\"message\":").string(warning.message).raw("}");
  }
  w.raw("]}\n");
}

}  // namespace pc
