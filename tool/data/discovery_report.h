// What preservation_discover writes: the dependencies found in a table as
// an input file of this tool, or as JSON with the keys and the counts; and
// the column names that an input file cannot hold. Writes only to the
// stream it is given.
#ifndef PRESERVATION_TOOL_DATA_DISCOVERY_REPORT_H_
#define PRESERVATION_TOOL_DATA_DISCOVERY_REPORT_H_

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "preservation/relation.h"
#include "tool/data/csv_table.h"
#include "tool/data/data_check.h"
#include "tool/data/fd_discovery.h"

namespace pc {

// Whether an input file can hold name as written: not empty, without a
// comma, a line break, a hyphen or a '>' (which a dependency line's arrow
// could take for its own), and without blanks at its ends (which a
// forgiving reading drops).
bool safe_column_name(const std::string& name);

// The names the output uses: each column's own, or with rename, "columnN"
// (N its 1-based position, with a further number while it clashes) for
// each one that is not safe. Unset, with the first unsafe column in
// unsafe, when a name is not safe and rename is false.
struct output_names {
  std::optional<std::vector<std::string>> names;
  std::size_t unsafe = 0;
  std::vector<std::size_t> renamed;  // the columns given a new name
};
output_names names_for_output(const std::vector<std::string>& columns,
                              bool rename);

// The keys of a table: its minimal sets of columns on which no two rows
// agree, smallest first (then by their columns), found as the candidate
// keys of all the columns under the dependencies found, which imply every
// dependency that holds. None when two rows are equal. Unset when they
// cannot be told: the discovery is incomplete (cut short, or limited to
// small left sides), the table is wider than a key search takes, or the
// search ran past its budget.
std::optional<std::vector<column_set>> table_keys(const csv_table& table,
                                                  const discovery& found,
                                                  bool every_lhs);

// The input file: one component line holding every column, an empty line,
// and each dependency X->A with a non-empty X on a line of its own, in
// found's order. A constant column's dependency, with an empty X, has no
// line in the input format: it is left out (constant_columns lists them).
void write_discovered_input(std::ostream& out, const discovery& found,
                            const std::vector<std::string>& names);
std::vector<std::size_t> constant_columns(const discovery& found);

// The JSON report: "schema_version", "input", "columns" (the names as
// written, and "renamed": the columns given another name, with it),
// "rows", "complete", "duplicate_rows", "dependencies" (each "lhs" and
// "rhs" as column indices), "keys" (null when they cannot be told) and
// "counts". docs/discover.schema.json is its schema.
constexpr unsigned kDiscoverySchemaVersion = 1;
void write_discovery_json(std::ostream& out, const std::string& file,
                          const csv_table& table, const discovery& found,
                          const output_names& names,
                          const std::optional<std::vector<column_set>>& keys);

// A design checked against the table (--check), for a person: each
// dependency in the order of its line, holding or failing with the lines
// of two rows that break it, the names they differ on and how many rows
// break it, then the join on these rows; in the run's
// language. line_of[i] is the 1-based line of f's i-th dependency.
void write_data_check(std::ostream& out, const std::string& design_file,
                      const std::string& data_file, const csv_table& table,
                      const dependency_set& f,
                      const std::vector<std::size_t>& line_of,
                      const data_check& checked);
// The same as JSON: "schema_version", "input", "data", "rows",
// "dependencies" in the order of their lines (each "line", "holds",
// "violating_rows" and, when it fails, "rows": the two rows' lines in the
// data file, the header being line 1, and "differ": the right side's names
// on which those two differ), and "join" ("decided", "lossless", "added",
// "example"). docs/data_check.schema.json is its schema.
constexpr unsigned kDataCheckSchemaVersion = 2;
void write_data_check_json(std::ostream& out, const std::string& design_file,
                           const std::string& data_file, const csv_table& table,
                           const dependency_set& f,
                           const std::vector<std::size_t>& line_of,
                           const data_check& checked);

}  // namespace pc

#endif  // PRESERVATION_TOOL_DATA_DISCOVERY_REPORT_H_
