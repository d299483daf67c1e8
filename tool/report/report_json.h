// The explanation as one JSON object (RFC 8259), for programs.
#ifndef PRESERVATION_TOOL_REPORT_REPORT_JSON_H_
#define PRESERVATION_TOOL_REPORT_REPORT_JSON_H_

#include <ostream>
#include <string>
#include <string_view>

#include "tool/report/report.h"

namespace pc {

// How much of each dependency the JSON report holds.
enum class json_detail {
  full,      // every list, however long: the report can be quadratic in
             // the input, since each lost dependency lists what it reached
  verdicts,  // without the reached sets, the counterexamples and the
             // proofs, which are null: linear in the input
};

// The report's "schema_version": raised whenever a key is added, removed
// or changes its meaning, so that a program can tell which report it
// reads. docs/report.schema.json is the schema of this version.
constexpr unsigned kJsonSchemaVersion = 6;

// Writes the report as JSON, one dependency at a time: the verdict, the
// attributes (names in ascending byte order, as UTF-8 by utf8_text), the
// components and the dependencies referring to names by their index among
// the attributes, and every warning; with proofs, each preserved
// dependency's proof. source.limits does not apply. The keys are in
// docs/explainer.md, the schema in docs/report.schema.json. Every string is
// valid UTF-8 whatever the input's bytes.
void write_json_report(std::ostream& out, const std::string& file,
                       const report_source& source,
                       json_detail detail = json_detail::full);

// The name the JSON reports give a kind of cover step: "split", "trivial",
// "extraneous" or "redundant".
std::string_view cover_step_name(cover_step::kind what);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_REPORT_JSON_H_
