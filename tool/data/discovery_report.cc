/*
 * Turns the results of a dependency discovery, or of a design checked on data, into an input file,
 * readable text or JSON on the caller's stream. Column sets are bit masks in which bit c stands
 * for column c of the table, and they are expanded to names or indices while writing.
 * names_for_output settles the names before anything is written, and table_keys yields the keys
 * that write_discovery_json takes as an argument. The two data check writers take the same
 * arguments and walk the dependencies in the same line order, so text and JSON agree on which rows
 * break what.
 */
#include "tool/data/discovery_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "preservation/analysis.h"
#include "preservation/design.h"
#include "tool/text/messages.h"
#include "tool/text/name_text.h"
#include "tool/text/utf8_text.h"

namespace pc {
namespace {

// Starting from column_set{1} instead of a plain 1 lets the shift go past int's width where
// column_set is wider. c must be below the number of bits in column_set.
column_set bit(std::size_t c) { return column_set{1} << c; }

}  // namespace

// find_first_of looks for each character by itself, not for the sequence "->", so "a-b" is refused
// as well. The empty test has to come first because front() and back() are undefined on an empty
// string.
bool safe_column_name(const std::string& name) {
  if (name.empty()) return false;
  if (name.find_first_of(",\r\n->") != std::string::npos) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !blank(name.front()) && !blank(name.back());
}

// Works in two passes: the first collects every name that can stay, the second invents names for
// the rest. Inventing during the first pass could take a name that a later column holds. For
// columns "a-b" and "column1" with rename, the first becomes "column1_2", since "column1" is
// already taken.
output_names names_for_output(const std::vector<std::string>& columns,
                              bool rename) {
  output_names out;
  std::vector<std::string> names;
  std::set<std::string> taken;
  std::vector<std::size_t> unsafe;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // A name given twice would be one attribute: the second is unsafe too.
    if (safe_column_name(columns[c]) && taken.insert(columns[c]).second) {
      names.push_back(columns[c]);
    } else {
      // The empty placeholder keeps names aligned with the column indices until the second pass
      // fills it.
      unsafe.push_back(c);
      names.emplace_back();
    }
  }
  // names stays unset on this path, and that is what tells failure apart: unsafe is 0 both for a
  // bad first column and when nothing is wrong.
  if (!unsafe.empty() && !rename) {
    out.unsafe = unsafe.front();
    return out;
  }
  for (std::size_t c : unsafe) {
    std::string name = "column" + std::to_string(c + 1);
    for (int k = 2; taken.count(name) > 0; ++k)
      name = "column" + std::to_string(c + 1) + "_" + std::to_string(k);
    // Recorded at once, so that later invented names avoid this one too.
    taken.insert(name);
    names[c] = name;
  }
  out.renamed = unsafe;
  out.names = std::move(names);
  return out;
}

namespace {

// The candidate keys of all the columns under the dependencies found, by
// the core's key search; unset past its budget or kMaxDecidedNames columns.
std::optional<std::vector<column_set>> keys_under(std::size_t width,
                                                  const discovery& found) {
  if (width > kMaxDecidedNames) return std::nullopt;
  // Names of their own, so that any header will do.
  std::vector<std::string> names;
  for (std::size_t c = 0; c < width; ++c)
    names.push_back(spreadsheet_column(c));
  // A single component holding all columns makes component 0's keys the keys of the whole table.
  decomposition d{relation(names.begin(), names.end())};
  dependency_set f;
  for (const found_dependency& x : found.dependencies) {
    relation lhs;
    for (std::size_t c = 0; c < width; ++c)
      if (x.lhs & bit(c)) lhs.insert(names[c]);
    f.insert({lhs, {names[x.rhs]}});
  }
  analysis why(d, f);
  const component_design design = design_check(why).component(0);
  if (!design.keys) return std::nullopt;
  std::vector<column_set> out;
  // The analysis numbers attributes in its own order, which need not be the table's: as text, "AA"
  // sorts before "B". Each index is therefore turned into a name and then into that name's
  // position in names.
  for (const attribute_indices& key : *design.keys) {
    column_set set = 0;
    for (std::uint32_t i : key) {
      const std::string_view name = why.attributes()[i];
      const auto at = std::find(names.begin(), names.end(), name);
      set |= bit(static_cast<std::size_t>(at - names.begin()));
    }
    out.push_back(set);
  }
  return out;
}

}  // namespace

std::optional<std::vector<column_set>> table_keys(const csv_table& table,
                                                  const discovery& found,
                                                  bool every_lhs) {
  // Two equal rows agree on every set of columns, so there is no key, however far the discovery
  // got. The empty list says this for certain, while an unset result means the keys are unknown.
  if (found.duplicate_rows) return std::vector<column_set>{};
  const std::size_t width = table.columns.size();
  // Keys derived from a partial list could be too large: if A->B were missing for columns A and B,
  // {A,B} would come out as the key instead of {A}.
  if (!found.complete || !every_lhs) return std::nullopt;
  // The exact search finds them on the rows; else the dependencies give
  // them.
  std::optional<std::vector<column_set>> keys =
      found.keys ? found.keys : keys_under(width, found);
  if (!keys) return std::nullopt;
  std::vector<column_set>& out = *keys;
  // Smallest first, then by their columns in the table's order.
  auto columns = [&](column_set set) {
    std::vector<std::size_t> list;
    for (std::size_t c = 0; c < width; ++c)
      if (set & bit(c)) list.push_back(c);
    return list;
  };
  // Comparing the masks as numbers would give another order: {1,2} is 6 and {0,3} is 9, yet {0,3}
  // must come first because its lowest column is smaller.
  std::sort(out.begin(), out.end(), [&](column_set a, column_set b) {
    const auto x = columns(a), y = columns(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  });
  return out;
}

// An empty left side means that all rows agree on the right side, so the column holds a single
// value.
std::vector<std::size_t> constant_columns(const discovery& found) {
  std::vector<std::size_t> out;
  for (const found_dependency& x : found.dependencies)
    if (x.lhs == 0) out.push_back(x.rhs);
  return out;
}

// names needs one entry per table column, since both the mask bits and rhs index into it. They are
// written without quoting, so they should come from names_for_output. With names A, B, C, a left
// side of bits 0 and 2 and rhs 1 gives the line "A,C->B".
void write_discovered_input(std::ostream& out, const discovery& found,
                            const std::vector<std::string>& names) {
  for (std::size_t c = 0; c < names.size(); ++c)
    out << (c > 0 ? "," : "") << names[c];
  out << "\n\n";
  for (const found_dependency& x : found.dependencies) {
    if (x.lhs == 0) continue;
    bool first = true;
    for (std::size_t c = 0; c < names.size(); ++c)
      if (x.lhs & bit(c)) {
        out << (first ? "" : ",") << names[c];
        first = false;
      }
    out << "->" << names[x.rhs] << "\n";
  }
}

// nlohmann::json keeps object keys sorted, so the order of the assignments below does not show in
// the output. dump() throws on invalid UTF-8, which is why the file name and the column names pass
// through utf8_text.
void write_discovery_json(std::ostream& out, const std::string& file,
                          const csv_table& table, const discovery& found,
                          const output_names& names,
                          const std::optional<std::vector<column_set>>& keys) {
  using nlohmann::json;
  const std::size_t width = table.columns.size();
  auto columns_of = [&](column_set set) {
    json list = json::array();
    for (std::size_t c = 0; c < width; ++c)
      if (set & bit(c)) list.push_back(c);
    return list;
  };
  json report;
  report["schema_version"] = kDiscoverySchemaVersion;
  report["input"] = utf8_text(file);
  json columns = json::array();
  for (const std::string& name : table.columns)
    columns.push_back(utf8_text(name));
  report["columns"] = columns;
  json renamed = json::array();
  // names.names is dereferenced only when renamed has entries, and names_for_output fills renamed
  // only together with names. The new names are plain ASCII, so they go in as they are.
  for (std::size_t c : names.renamed)
    renamed.push_back({{"column", c}, {"name", (*names.names)[c]}});
  report["renamed"] = renamed;
  report["rows"] = table.rows();
  report["complete"] = found.complete;
  report["duplicate_rows"] = found.duplicate_rows;
  json dependencies = json::array();
  // The error is the g3 measure: the fraction of the rows to remove.
  const double rows =
      static_cast<double>(std::max<std::size_t>(table.rows(), 1));
  for (const found_dependency& x : found.dependencies)
    dependencies.push_back({{"error", static_cast<double>(x.removed) / rows},
                            {"lhs", columns_of(x.lhs)},
                            {"removed", x.removed},
                            {"rhs", x.rhs}});
  report["dependencies"] = dependencies;
  // An empty array means the table has no key; null means the keys could not be told. The count
  // below makes the same distinction with 0 and null.
  if (keys) {
    json list = json::array();
    for (column_set key : *keys) list.push_back(columns_of(key));
    report["keys"] = list;
  } else {
    report["keys"] = nullptr;
  }
  report["counts"] = {{"columns", width},
                      {"dependencies", found.dependencies.size()},
                      {"keys", keys ? json(keys->size()) : json(nullptr)}};
  out << report.dump() << "\n";
}

namespace {

// f's indices in the order of their lines.
std::vector<std::size_t> by_line(const std::vector<std::size_t>& line_of) {
  std::vector<std::size_t> order(line_of.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(
      order.begin(), order.end(),
      [&](std::size_t a, std::size_t b) { return line_of[a] < line_of[b]; });
  return order;
}

}  // namespace

void write_data_check(std::ostream& out, const std::string& design_file,
                      const std::string& data_file, const csv_table& table,
                      const dependency_set& f,
                      const std::vector<std::size_t>& line_of,
                      const data_check& checked) {
  out << format_message(tr_n("'%1$s' against '%2$s', %3$s row:",
                             "'%1$s' against '%2$s', %3$s rows:", table.rows()),
                        {name_text(design_file), name_text(data_file),
                         count_text(table.rows())})
      << "\n";
  // The set has no access by position, so pointers to its elements are listed in iteration order.
  // check_on_data appends its results in that order too, so index i means the same dependency
  // here, in checked.dependencies and in line_of, which must have one entry for each.
  const std::vector<const dependency*> dependencies = [&] {
    std::vector<const dependency*> list;
    for (const dependency& x : f) list.push_back(&x);
    return list;
  }();
  for (std::size_t i : by_line(line_of)) {
    const dependency& x = *dependencies[i];
    const dependency_on_data& on = checked.dependencies[i];
    const std::string heading = format_message(
        tr("line %1$s: %2$s"), {count_text(line_of[i]), dependency_text(x)});
    // first, second and differ carry meaning only for a failing dependency. Row indices go through
    // line_of_row, because skipped empty lines and quoted line breaks make a row's line differ
    // from its index by more than a fixed offset.
    if (on.holds) {
      out << "  " << format_message(tr("%s: holds"), {heading}) << "\n";
    } else {
      out << "  "
          << format_message(
                 tr_n("%1$s: fails: the rows on lines %2$s and %3$s agree on "
                      "%4$s and differ on %5$s; removing %6$s row would make "
                      "it hold",
                      "%1$s: fails: the rows on lines %2$s and %3$s agree on "
                      "%4$s and differ on %5$s; removing %6$s rows would make "
                      "it hold",
                      on.violating_rows),
                 {heading, count_text(table.line_of_row[on.first]),
                  count_text(table.line_of_row[on.second]),
                  relation_text(x.first), relation_text(on.differ),
                  count_text(on.violating_rows)})
          << "\n";
    }
  }
  const join_on_data& join = checked.join;
  // decided must be tested before lossless, which is still true when check_on_data gives up on the
  // join.
  if (!join.decided) {
    out << tr("Join: not decided: the join of the components' projections "
              "grew past its bound of rows.")
        << "\n";
  } else if (join.lossless) {
    out << tr("Join: lossless on these rows.") << "\n";
  } else {
    std::string row;
    // names and example run in parallel, and example is filled only when the join adds a row, as
    // it has in this branch.
    for (std::size_t k = 0; k < join.names.size(); ++k)
      row += (k > 0 ? ", " : "") + name_text(join.names[k]) + "=" +
             name_text(join.example[k]);
    out << format_message(
               tr_n("Join: lossy on these rows: the join of the components' "
                    "projections adds %1$s row that the data does not hold: "
                    "%2$s.",
                    "Join: lossy on these rows: the join of the components' "
                    "projections adds %1$s rows that the data does not hold, "
                    "such as %2$s.",
                    join.added),
               {count_text(join.added), row})
        << "\n";
  }
}

void write_data_check_json(std::ostream& out, const std::string& design_file,
                           const std::string& data_file, const csv_table& table,
                           const dependency_set& f,
                           const std::vector<std::size_t>& line_of,
                           const data_check& checked) {
  using nlohmann::json;
  (void)f;
  json report;
  report["schema_version"] = kDataCheckSchemaVersion;
  report["input"] = utf8_text(design_file);
  report["data"] = utf8_text(data_file);
  report["rows"] = table.rows();
  json dependencies = json::array();
  for (std::size_t i : by_line(line_of)) {
    const dependency_on_data& on = checked.dependencies[i];
    json entry{{"line", line_of[i]}, {"holds", on.holds}};
    // These are lines of the data file, whereas "line" above is the dependency's line in the
    // design.
    entry["rows"] = on.holds ? json(nullptr)
                             : json::array({table.line_of_row[on.first],
                                            table.line_of_row[on.second]});
    // Stays null for a dependency that holds, as "rows" does, so a reader can tell it from a list
    // of names.
    json differ = nullptr;
    if (!on.holds) {
      differ = json::array();
      for (const attribute_name& name : on.differ)
        differ.push_back(utf8_text(name));
    }
    entry["differ"] = differ;
    entry["violating_rows"] = on.violating_rows;
    dependencies.push_back(entry);
  }
  report["dependencies"] = dependencies;
  const join_on_data& join = checked.join;
  json example = nullptr;
  // The names come from a set and are distinct, so no column of the example overwrites another as
  // an object key.
  if (join.decided && !join.lossless) {
    example = json::object();
    for (std::size_t k = 0; k < join.names.size(); ++k)
      example[utf8_text(join.names[k])] = utf8_text(join.example[k]);
  }
  // An undecided join still carries its defaults, lossless true and added 0. Writing null for both
  // keeps them from being read as a finding.
  report["join"] = {
      {"decided", join.decided},
      {"lossless", join.decided ? json(join.lossless) : json(nullptr)},
      {"added", join.decided ? json(join.added) : json(nullptr)},
      {"example", example}};
  out << report.dump() << "\n";
}

}  // namespace pc
