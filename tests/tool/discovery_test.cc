#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tool/data/csv_table.h"
#include "tool/data/data_check.h"
#include "tool/data/discovery_report.h"
#include "tool/data/fd_discovery.h"

namespace pc {
namespace {

csv_result read(const std::string& bytes, csv_options options = {}) {
  std::istringstream in(bytes);
  return read_csv(in, options);
}

// The table's rows as strings of value ids, to compare readings by.
std::vector<std::vector<std::uint32_t>> rows_of(const csv_table& t) {
  std::vector<std::vector<std::uint32_t>> out(t.rows());
  for (std::size_t r = 0; r < t.rows(); ++r)
    for (const auto& column : t.value) out[r].push_back(column[r]);
  return out;
}

TEST(Csv, ReadsQuotedFieldsLineEndsAndNames) {
  struct test_case {
    const char* bytes;
    csv_options options;
    std::vector<std::string> columns;
    std::vector<std::vector<std::uint32_t>> rows;
    std::vector<std::size_t> lines;
  };
  csv_options no_header;
  no_header.header = false;
  csv_options semicolon;
  semicolon.delimiter = ';';
  csv_options null_unequal;
  null_unequal.null_unequal = true;
  const test_case cases[] = {
      {"a,b\n1,2\n1,3\n", {}, {"a", "b"}, {{0, 0}, {0, 1}}, {2, 3}},
      // CR LF, and a last record without a line break.
      {"a,b\r\n1,2\r\n1,2", {}, {"a", "b"}, {{0, 0}, {0, 0}}, {2, 3}},
      // Quotes hold the delimiter, doubled quotes and a line break, which
      // moves the next record's line.
      {"a,b\n\"x,y\",\"say \"\"hi\"\"\"\n\"two\nlines\",z\nx,z\n",
       {},
       {"a", "b"},
       {{0, 0}, {1, 1}, {2, 1}},
       {2, 3, 5}},
      // A quoted field equals the same bytes unquoted.
      {"a\n\"v\"\nv\n", {}, {"a"}, {{0}, {0}}, {2, 3}},
      {"1,2\n3,4\n", no_header, {"A", "B"}, {{0, 0}, {1, 1}}, {1, 2}},
      {"a;b\n1,5;2\n", semicolon, {"a", "b"}, {{0, 0}}, {2}},
      // Empty fields agree, unless no two of them do.
      {"a,b\n,1\n,1\n", {}, {"a", "b"}, {{0, 0}, {0, 0}}, {2, 3}},
      {"a,b\n,1\n,1\n",
       null_unequal,
       {"a", "b"},
       {{0xFFFFFFFFu, 0}, {0xFFFFFFFEu, 0}},
       {2, 3}},
      // Empty lines are skipped in a table of one column too; a quoted
      // empty field is a value.
      {"A\n1\n\n2\n\n", {}, {"A"}, {{0}, {1}}, {2, 4}},
      {"\r\nA\r\n\"\"\r\n1\r\n", {}, {"A"}, {{0}, {1}}, {3, 4}},
      // A UTF-8 byte-order mark is dropped, before a quoted header too.
      {"\xEF\xBB\xBF\"A\",b\n1,2\n", {}, {"A", "b"}, {{0, 0}}, {2}},
      {"\xEF\xBB\xBF"
       "A\n1\n",
       {},
       {"A"},
       {{0}},
       {2}},
      // Bytes that only begin like one are data.
      {"\xEF\xBB"
       "A\n1\n",
       {},
       {"\xEF\xBB"
        "A"},
       {{0}},
       {2}},
  };
  for (const test_case& c : cases) {
    const csv_result got = read(c.bytes, c.options);
    ASSERT_TRUE(got.table.has_value()) << c.bytes;
    EXPECT_EQ(got.table->columns, c.columns) << c.bytes;
    EXPECT_EQ(rows_of(*got.table), c.rows) << c.bytes;
    EXPECT_EQ(got.table->line_of_row, c.lines) << c.bytes;
    EXPECT_EQ(got.table->byte_order_mark_dropped,
              std::string(c.bytes).rfind("\xEF\xBB\xBF", 0) == 0)
        << c.bytes;
  }
}

TEST(Csv, NamesTheLineAndTheReasonOfWhatIsNoTable) {
  using kind = csv_error::kind;
  struct test_case {
    const char* bytes;
    kind what;
    std::size_t line;
  };
  const test_case cases[] = {
      {"a,b\n1,2\n1,2,3\n", kind::ragged, 3},
      {"a,b\n1,2\n\"open,\nstill\n", kind::unterminated, 3},
      {"a,b\n1,x\"y\n", kind::stray_quote, 2},
      {"a,b\n\"x\"y,2\n", kind::stray_quote, 2},
      {"", kind::no_columns, 0},
  };
  for (const test_case& c : cases) {
    const csv_result got = read(c.bytes);
    ASSERT_FALSE(got.table.has_value()) << c.bytes;
    EXPECT_EQ(got.error.what, c.what) << c.bytes;
    EXPECT_EQ(got.error.line, c.line) << c.bytes;
  }
  // A file of line ends names no column, with or without a header.
  csv_options no_header;
  no_header.header = false;
  for (const char* bytes : {"\n", "\r\n\n", "\xEF\xBB\xBF\n"}) {
    EXPECT_EQ(read(bytes).error.what, kind::no_columns) << bytes;
    EXPECT_FALSE(read(bytes, no_header).table.has_value()) << bytes;
  }
  EXPECT_EQ(read("a,b\n1\n").error.fields, 1u);
  EXPECT_EQ(read("a,b\n1\n").error.expected, 2u);
}

TEST(Csv, SpreadsheetNames) {
  EXPECT_EQ(spreadsheet_column(0), "A");
  EXPECT_EQ(spreadsheet_column(25), "Z");
  EXPECT_EQ(spreadsheet_column(26), "AA");
  EXPECT_EQ(spreadsheet_column(27), "AB");
  EXPECT_EQ(spreadsheet_column(26 * 27), "AAA");
}

column_set bit(std::size_t c) { return column_set{1} << c; }

// The minimal sets of columns outside `without` that `accepted` takes, by
// trying every one by size and skipping the supersets of those taken.
template <typename Accepted>
std::vector<column_set> minimal_sets(std::size_t width, column_set without,
                                     Accepted accepted) {
  std::vector<column_set> sets, out;
  for (column_set x = 0; x < bit(width); ++x)
    if (!(x & without)) sets.push_back(x);
  std::stable_sort(sets.begin(), sets.end(), [](column_set p, column_set q) {
    return __builtin_popcountll(p) < __builtin_popcountll(q);
  });
  for (column_set x : sets) {
    bool superset = false;
    for (column_set y : out) superset = superset || (y & x) == y;
    if (!superset && accepted(x)) out.push_back(x);
  }
  return out;
}

// Every minimal non-trivial X -> A, by trying every X for every A by size.
std::set<std::pair<column_set, std::size_t>> naive_dependencies(
    const csv_table& t) {
  std::set<std::pair<column_set, std::size_t>> out;
  for (std::size_t a = 0; a < t.columns.size(); ++a)
    for (column_set x : minimal_sets(
             t.columns.size(), bit(a),
             [&](column_set y) { return check_dependency(t, y, a).holds; }))
      out.insert({x, a});
  return out;
}

// The minimal sets of columns on which no two rows agree; the empty set too:
// a table of one row has it as its key.
std::vector<column_set> naive_keys(const csv_table& t) {
  const std::size_t width = t.columns.size();
  return minimal_sets(width, 0, [&](column_set x) {
    std::set<std::vector<std::uint32_t>> seen;
    for (std::size_t r = 0; r < t.rows(); ++r) {
      std::vector<std::uint32_t> key;
      for (std::size_t c = 0; c < width; ++c)
        if (x & bit(c)) key.push_back(t.value[c][r]);
      if (!seen.insert(key).second) return false;
    }
    return true;
  });
}

// Tables of 2-9 columns and 1-200 rows over few values, so that
// dependencies hold by accident, with empty fields, quotes and UTF-8.
std::string random_table(std::mt19937& rng) {
  const int width = std::uniform_int_distribution<int>(2, 9)(rng);
  const int rows = std::uniform_int_distribution<int>(1, 200)(rng);
  const char* values[] = {"", "x", "\"q,\"\"\"", "\xC3\xA1", "y", "7"};
  std::string out;
  for (int c = 0; c < width; ++c) out += (c ? ",c" : "c") + std::to_string(c);
  out += "\n";
  std::vector<int> distinct(width);
  for (int& d : distinct) d = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < width; ++c) {
      if (c) out += ",";
      out +=
          values[std::uniform_int_distribution<int>(0, distinct[c] - 1)(rng)];
    }
    out += "\n";
  }
  return out;
}

TEST(Discovery, FindsExactlyTheMinimalDependenciesAndTheKeys) {
  std::mt19937 rng(45);
  std::size_t dependencies = 0, with_keys = 0;
  for (int i = 0; i < 2000; ++i) {
    csv_options options;
    options.null_unequal = i % 5 == 0;
    const std::string bytes = random_table(rng);
    const csv_result read_back = read(bytes, options);
    ASSERT_TRUE(read_back.table.has_value()) << bytes;
    const csv_table& t = *read_back.table;
    const discovery found = discover_dependencies(t);
    ASSERT_TRUE(found.complete);
    std::set<std::pair<column_set, std::size_t>> got;
    for (const found_dependency& d : found.dependencies) {
      EXPECT_TRUE(check_dependency(t, d.lhs, d.rhs).holds) << bytes;
      got.insert({d.lhs, d.rhs});
    }
    EXPECT_EQ(got.size(), found.dependencies.size()) << bytes;
    ASSERT_EQ(got, naive_dependencies(t)) << bytes;
    dependencies += got.size();
    const std::optional<std::vector<column_set>> keys =
        table_keys(t, found, true);
    ASSERT_TRUE(keys.has_value());
    std::vector<column_set> expected =
        found.duplicate_rows ? std::vector<column_set>{} : naive_keys(t);
    std::vector<column_set> sorted_keys = *keys;
    std::sort(sorted_keys.begin(), sorted_keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_keys, expected) << bytes;
    with_keys += !keys->empty();
  }
  // Enough of both for the comparison to mean something.
  EXPECT_GT(dependencies, 2000u);
  EXPECT_GT(with_keys, 200u);
}

// --error counts rows in integers: floor(E x rows) exactly, for every E
// the user can write, where binary floating point is a row short.
TEST(Discovery, TheErrorsRowsAreCountedExactly) {
  for (std::size_t k = 1; k < 100; ++k) {
    const std::string text =
        "0." + std::string(k < 10 ? "0" : "") + std::to_string(k);
    const std::optional<row_fraction> e = parse_row_fraction(text);
    ASSERT_TRUE(e) << text;
    for (std::size_t rows = 1; rows <= 2000; ++rows)
      ASSERT_EQ(e->of(rows), k * rows / 100) << text << " of " << rows;
  }
  struct test_case {
    const char* text;
    std::optional<std::string> digits;  // unset: refused
  };
  const test_case cases[] = {
      {"0", ""},
      {"0.0", ""},
      {".5", "5"},
      {"0.290", "29"},
      {"29e-2", "29"},
      {"2.9E-1", "29"},
      {"0.05e1", "5"},
      {"1e-3", "001"},
      {"000.25", "25"},
      {"1", std::nullopt},
      {"1.5", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-0.1", std::nullopt},
      {"0.1.2", std::nullopt},
      {"0.1e", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"0x0.8", std::nullopt},
      {"0.5 ", std::nullopt},
      {"5e-1x", std::nullopt},
  };
  for (const test_case& c : cases) {
    const std::optional<row_fraction> e = parse_row_fraction(c.text);
    EXPECT_EQ(e.has_value(), c.digits.has_value()) << c.text;
    if (e && c.digits) {
      EXPECT_EQ(e->digits, *c.digits) << c.text;
    }
  }
  EXPECT_EQ(parse_row_fraction("0.29")->of(100), 29u);
  EXPECT_EQ(parse_row_fraction("0.3333")->of(3), 0u);
}

TEST(Discovery, ApproximateDependenciesAreTheMinimalOnesWithinTheError) {
  std::mt19937 rng(48);
  std::size_t approximate = 0;
  for (int i = 0; i < 600; ++i) {
    const std::string bytes = random_table(rng);
    const csv_result read_back = read(bytes);
    const csv_table& t = *read_back.table;
    discovery_limits limits;
    // 0.01 to 0.30, in hundredths.
    const std::size_t hundredths = 1 + rng() % 30;
    limits.max_error =
        *parse_row_fraction("0." + std::string(hundredths < 10 ? "0" : "") +
                            std::to_string(hundredths));
    const std::size_t allowed = hundredths * t.rows() / 100;
    const discovery found = discover_dependencies(t, limits);
    // The naive search: every X for every A by size, within the error.
    std::set<std::tuple<column_set, std::size_t, std::size_t>> expected, got;
    for (std::size_t a = 0; a < t.columns.size(); ++a)
      for (column_set x :
           minimal_sets(t.columns.size(), bit(a), [&](column_set y) {
             return rows_to_remove(t, y, a) <= allowed;
           }))
        expected.insert({x, a, rows_to_remove(t, x, a)});
    for (const found_dependency& d : found.dependencies) {
      got.insert({d.lhs, d.rhs, d.removed});
      approximate += d.removed > 0;
    }
    ASSERT_EQ(got, expected) << "error 0." << limits.max_error.digits << "\n"
                             << bytes;
  }
  EXPECT_GT(approximate, 500u);
}

// Past its budget of partition ids the search stops, says so, and what it
// found holds and is minimal; the join on the rows past its bound is not
// decided, never a guess.
TEST(Discovery, PastItsBudgetTheSearchStopsWithWhatItFound) {
  std::mt19937 rng(49);
  std::size_t cut = 0;
  for (int i = 0; i < 200; ++i) {
    const csv_result read_back = read(random_table(rng));
    const csv_table& t = *read_back.table;
    discovery_limits limits;
    limits.max_partition_ids = 40;
    const discovery found = discover_dependencies(t, limits);
    cut += !found.complete;
    const auto all = naive_dependencies(t);
    for (const found_dependency& d : found.dependencies)
      EXPECT_EQ(all.count({d.lhs, d.rhs}), 1u);
    if (found.complete) {
      EXPECT_EQ(found.dependencies.size(), all.size());
    } else {
      EXPECT_FALSE(table_keys(t, found, true).has_value() &&
                   !found.duplicate_rows);
    }
  }
  EXPECT_GT(cut, 50u);
  const csv_result t = read("a,b\n1,x\n2,y\n1,z\n2,w\n");
  const data_check bounded = check_on_data(*t.table, {{"a"}, {"b"}}, {}, 3);
  EXPECT_FALSE(bounded.join.decided);
  const data_check whole = check_on_data(*t.table, {{"a"}, {"b"}}, {});
  EXPECT_TRUE(whole.join.decided);
  EXPECT_EQ(whole.join.added, 4u);  // 2 x 4 pairs, 4 of them rows
}

TEST(Discovery, AFailingDependencyShowsTwoRows) {
  const csv_result t = read("a,b\n1,x\n2,y\n1,z\n");
  const dependency_check c = check_dependency(*t.table, bit(0), 1);
  EXPECT_FALSE(c.holds);
  EXPECT_EQ(t.table->line_of_row[c.first], 2u);
  EXPECT_EQ(t.table->line_of_row[c.second], 4u);
}

TEST(Discovery, TheMaxLhsLimitKeepsTheSmallLeftSidesOnly) {
  std::mt19937 rng(46);
  for (int i = 0; i < 200; ++i) {
    const csv_result t = read(random_table(rng));
    discovery_limits limits;
    limits.max_lhs = 1;
    const discovery small = discover_dependencies(*t.table, limits);
    std::set<std::pair<column_set, std::size_t>> expected;
    for (const auto& d : naive_dependencies(*t.table))
      if (__builtin_popcountll(d.first) <= 1) expected.insert(d);
    std::set<std::pair<column_set, std::size_t>> got;
    for (const found_dependency& d : small.dependencies)
      got.insert({d.lhs, d.rhs});
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(table_keys(*t.table, small, false).has_value() &&
                 !small.duplicate_rows);
  }
}

TEST(DiscoveryOutput, RenamesWhatAnInputFileCannotHold) {
  EXPECT_TRUE(safe_column_name("room"));
  for (const char* unsafe : {"", "a,b", "a-b", "a>b", " a", "a ", "a\nb"})
    EXPECT_FALSE(safe_column_name(unsafe)) << unsafe;
  const output_names refused = names_for_output({"a", "b-c"}, false);
  EXPECT_FALSE(refused.names.has_value());
  EXPECT_EQ(refused.unsafe, 1u);
  // A name given twice is one attribute: the second is renamed, and a new
  // name never takes one of the table's.
  const output_names renamed =
      names_for_output({"a", "b-c", "a", "column2"}, true);
  ASSERT_TRUE(renamed.names.has_value());
  EXPECT_EQ(*renamed.names,
            (std::vector<std::string>{"a", "column2_2", "column3", "column2"}));
  EXPECT_EQ(renamed.renamed, (std::vector<std::size_t>{1, 2}));
}

TEST(DiscoveryOutput, IsAnInputFileWithoutTheConstantColumns) {
  const csv_result t = read("a,b,k\n1,x,c\n2,x,c\n1,x,c\n");
  const discovery found = discover_dependencies(*t.table);
  std::ostringstream out;
  write_discovered_input(out, found, t.table->columns);
  EXPECT_EQ(out.str(), "a,b,k\n\n");
  EXPECT_EQ(constant_columns(found), (std::vector<std::size_t>{1, 2}));
}

// The join of the projections, tuple by tuple: every combination of one
// row per component that agrees on the shared names.
std::size_t naive_added_rows(const csv_table& t, const decomposition& d) {
  relation all;
  for (const relation& r : d) all.insert(r.begin(), r.end());
  std::vector<std::size_t> columns;
  for (const attribute_name& name : all)
    columns.push_back(static_cast<std::size_t>(
        std::find(t.columns.begin(), t.columns.end(), name) -
        t.columns.begin()));
  std::set<std::vector<std::uint32_t>> rows, joined;
  for (std::size_t r = 0; r < t.rows(); ++r) {
    std::vector<std::uint32_t> row;
    for (std::size_t c : columns) row.push_back(t.value[c][r]);
    rows.insert(row);
  }
  // A tuple of the join takes each name's value from some row; try every
  // choice of a row per component.
  std::vector<std::size_t> pick(d.size(), 0);
  for (;;) {
    std::vector<std::uint32_t> tuple(columns.size());
    std::vector<bool> set(columns.size(), false);
    bool agree = true;
    for (std::size_t k = 0; k < d.size() && agree; ++k)
      for (const attribute_name& name : d[k]) {
        const auto at = static_cast<std::size_t>(
            std::distance(all.begin(), all.find(name)));
        const std::uint32_t v = t.value[columns[at]][pick[k]];
        if (set[at] && tuple[at] != v) agree = false;
        tuple[at] = v;
        set[at] = true;
      }
    if (agree) joined.insert(tuple);
    std::size_t k = 0;
    while (k < d.size() && ++pick[k] == t.rows()) pick[k++] = 0;
    if (k == d.size()) break;
  }
  std::size_t added = 0;
  for (const auto& tuple : joined) added += rows.count(tuple) == 0;
  return added;
}

TEST(DataCheck, TheJoinOnTheRowsAddsWhatANaiveJoinAdds) {
  std::mt19937 rng(47);
  std::size_t lossy = 0;
  for (int i = 0; i < 300; ++i) {
    std::string bytes = "a,b,c,d\n";
    const int rows = std::uniform_int_distribution<int>(1, 7)(rng);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 4; ++c)
        bytes += std::to_string(rng() % 3) + (c == 3 ? "\n" : ",");
    const csv_result t = read(bytes);
    decomposition d;
    const int parts = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int k = 0; k < parts; ++k) {
      relation r;
      for (const char* name : {"a", "b", "c", "d"})
        if (rng() % 2) r.insert(name);
      if (r.empty()) r.insert("a");
      d.push_back(r);
    }
    const data_check checked = check_on_data(*t.table, d, {});
    ASSERT_TRUE(checked.join.decided);
    EXPECT_EQ(checked.join.added, naive_added_rows(*t.table, d)) << bytes;
    EXPECT_EQ(checked.join.lossless, checked.join.added == 0);
    lossy += !checked.join.lossless;
  }
  EXPECT_GT(lossy, 30u);
}

TEST(DataCheck, ADependencyThatFailsNamesTwoRowsAndANameOutsideIsFound) {
  const csv_result t = read("a,b,c\n1,x,p\n2,y,p\n1,z,q\n");
  const dependency_set f = {
      {{"a"}, {"b", "c"}}, {{"c"}, {"a"}}, {{"b"}, {"a"}}};
  const data_check checked = check_on_data(*t.table, {{"a", "b", "c"}}, f);
  // In f's order: b -> a holds; c -> a fails on rows 1 and 2 (lines 2, 3);
  // a -> b,c fails on lines 2 and 4.
  ASSERT_EQ(checked.dependencies.size(), 3u);
  std::vector<std::pair<bool, std::size_t>> got;
  for (const dependency_on_data& x : checked.dependencies)
    got.emplace_back(x.holds, x.holds ? 0 : t.table->line_of_row[x.second]);
  EXPECT_EQ(got, (std::vector<std::pair<bool, std::size_t>>{
                     {false, 4}, {true, 0}, {false, 3}}));
  // a -> b,c: lines 2 and 4 differ on both; c -> a: lines 2 and 3 on a.
  EXPECT_EQ(checked.dependencies[0].differ, (relation{"b", "c"}));
  EXPECT_EQ(checked.dependencies[2].differ, (relation{"a"}));
  EXPECT_EQ(name_outside(*t.table, {{"a", "e"}}, f), "e");
  EXPECT_EQ(name_outside(*t.table, {{"a"}}, f), std::nullopt);
}

// The two rows named differ exactly on the right side's names said, and
// the rows that break a dependency are the fewest whose removal makes it
// hold, against a naive search over every subset of the rows.
TEST(DataCheck, NamesTheColumnsThatDifferAndCountsTheRowsThatBreakIt) {
  std::mt19937 rng(51);
  const char* const names[] = {"a", "b", "c", "d"};
  std::size_t failing = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t rows = 1 + rng() % 9;
    std::string bytes = "a,b,c,d\n";
    for (std::size_t r = 0; r < rows; ++r)
      for (int c = 0; c < 4; ++c)
        bytes += std::to_string(rng() % 2) + (c == 3 ? "\n" : ",");
    const csv_result t = read(bytes);
    relation lhs;
    relation rhs;
    for (const char* name : names) {
      const unsigned side = rng() % 3;
      if (side == 0) lhs.insert(name);
      if (side == 1) rhs.insert(name);
    }
    if (rhs.empty()) rhs.insert("d");
    const dependency_set f = {{lhs, rhs}};
    const data_check checked = check_on_data(*t.table, {{"a"}}, f);
    const dependency_on_data& on = checked.dependencies[0];
    const auto column = [](const attribute_name& name) {
      return static_cast<std::size_t>(name[0] - 'a');
    };
    const auto agree = [&](std::size_t p, std::size_t q,
                           const relation& on_names) {
      return std::all_of(on_names.begin(), on_names.end(), [&](const auto& n) {
        return t.table->value[column(n)][p] == t.table->value[column(n)][q];
      });
    };
    // The fewest rows to remove: the most rows a subset in which it holds
    // keeps.
    std::size_t kept_most = 0;
    for (std::uint32_t subset = 0; subset < (1u << rows); ++subset) {
      bool holds = true;
      for (std::size_t p = 0; p < rows; ++p)
        for (std::size_t q = p + 1; q < rows; ++q)
          if ((subset >> p & 1) && (subset >> q & 1) && agree(p, q, lhs) &&
              !agree(p, q, rhs))
            holds = false;
      if (holds)
        kept_most = std::max<std::size_t>(
            kept_most, static_cast<std::size_t>(__builtin_popcount(subset)));
    }
    EXPECT_EQ(on.violating_rows, rows - kept_most) << bytes;
    EXPECT_EQ(on.holds, kept_most == rows) << bytes;
    if (on.holds) continue;
    ++failing;
    EXPECT_TRUE(agree(on.first, on.second, lhs)) << bytes;
    for (const attribute_name& name : rhs)
      EXPECT_EQ(on.differ.count(name) == 1,
                !agree(on.first, on.second, relation{name}))
          << bytes;
  }
  EXPECT_GT(failing, 50u);
}

}  // namespace
}  // namespace pc
