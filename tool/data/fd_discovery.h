// The functional dependencies that hold in a table: every minimal
// non-trivial X -> A, found over the sets of columns with stripped
// partitions and TANE's pruning, depth first when exact, level by level
// when approximate. Never prints.
#ifndef PRESERVATION_TOOL_DATA_FD_DISCOVERY_H_
#define PRESERVATION_TOOL_DATA_FD_DISCOVERY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/data/csv_table.h"

namespace pc {

// A set of at most 64 columns, bit c for column c.
using column_set = std::uint64_t;

// X -> A: lhs is X, rhs the column A; removed is the number of rows
// that would have to go for it to hold (0 for a dependency that holds: the
// g3 measure times the number of rows).
struct found_dependency {
  column_set lhs = 0;
  std::size_t rhs = 0;
  std::size_t removed = 0;
};

// A fraction of the rows, below 1, as the user wrote it in decimal:
// 0.digits. of(rows) is floor(fraction x rows) counted exactly, in
// integers, so that --error=0.29 on 100 rows allows 29 rows, which binary
// floating point makes 28.
struct row_fraction {
  std::string digits;  // after the point, no trailing zeros
  bool zero() const { return digits.empty(); }
  std::size_t of(std::size_t rows) const;
};
// Reads a decimal fraction at least 0 and below 1: digits with at most one
// point and an optional exponent (`0.29`, `.5`, `29e-2`); unset for
// anything else.
std::optional<row_fraction> parse_row_fraction(std::string_view text);

struct discovery_limits {
  // Left sides of at most this many columns; 0: any.
  std::size_t max_lhs = 0;
  // Approximate dependencies: X -> A is found when removing at most this
  // fraction of the rows (max_error.of(rows) of them) makes it hold, and
  // no proper subset of X does as much. Zero: exact.
  row_fraction max_error;
  // Stops the search (complete is then false) once what it keeps passes
  // this many row ids' room (4 bytes each: 1 GiB by default): the exact
  // search's path of partitions and its kept sets (about twelve each), the
  // approximate search's level of partitions.
  std::size_t max_partition_ids = std::size_t{1} << 28;
  // The exact search goes depth first, by the highest column of a set:
  // called as it begins the sets whose highest column is `column`, of
  // `columns`. The approximate search goes level by level: called as each
  // level begins, with the number of columns of its left sides and of the
  // sets it searches. Either may be empty.
  std::function<void(std::size_t column, std::size_t columns)> on_column;
  std::function<void(std::size_t lhs_columns, std::size_t sets)> on_level;
};

struct discovery {
  // Every minimal non-trivial X -> A that holds (X -> A holds when no two
  // rows agree on X and differ on A, or approximately: see max_error;
  // minimal: no proper subset of X
  // determines A), by rhs, then by the size of X, then by X's columns.
  std::vector<found_dependency> dependencies;
  // Whether the search ran to its end (within max_lhs): false when the
  // partitions outgrew max_partition_ids first.
  bool complete = true;
  // Whether two rows are equal in every column: then no set of columns is
  // unique, and there is no key.
  bool duplicate_rows = false;
  // The deepest level searched: left sides of up to this many columns.
  std::size_t levels = 0;
  // The exact search, complete and without max_lhs: the minimal sets of
  // columns on which no two rows agree (a set is one when its partition
  // has no class), in the order found; unset otherwise.
  std::optional<std::vector<column_set>> keys;
};

// REQUIRES: table has at most 64 columns.
discovery discover_dependencies(const csv_table& table,
                                const discovery_limits& limits = {});

// Whether X -> A holds in table, and, when it does not, two rows (their
// indices) that agree on X and differ on A.
struct dependency_check {
  bool holds = true;
  std::size_t first = 0;
  std::size_t second = 0;
};
dependency_check check_dependency(const csv_table& table, column_set lhs,
                                  std::size_t rhs);
// The fewest rows whose removal makes X -> A hold: for each group of rows
// that agree on X, all but those of its most frequent value of A.
std::size_t rows_to_remove(const csv_table& table, column_set lhs,
                           std::size_t rhs);

}  // namespace pc

#endif  // PRESERVATION_TOOL_DATA_FD_DISCOVERY_H_
