// The functional dependencies that hold in a table: every minimal
// non-trivial X -> A, found level by level over the sets of columns with
// stripped partitions (TANE). Never prints.
#ifndef PRESERVATION_TOOL_DATA_FD_DISCOVERY_H_
#define PRESERVATION_TOOL_DATA_FD_DISCOVERY_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tool/data/csv_table.h"

namespace pc {

// A set of at most 64 columns, bit c for column c.
using column_set = std::uint64_t;

// X -> A: lhs is X, rhs the column A.
struct found_dependency {
  column_set lhs = 0;
  std::size_t rhs = 0;
};

struct discovery_limits {
  // Left sides of at most this many columns; 0: any.
  std::size_t max_lhs = 0;
  // Stops the search (complete is then false) once the partitions it keeps
  // hold more row ids than this.
  std::size_t max_partition_ids = std::size_t{1} << 28;
};

struct discovery {
  // Every minimal non-trivial X -> A that holds (X -> A holds when no two
  // rows agree on X and differ on A; minimal: no proper subset of X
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

}  // namespace pc

#endif  // PRESERVATION_TOOL_DATA_FD_DISCOVERY_H_
