// A design checked against a table of data: whether each dependency holds
// in the rows, with two rows that break one that does not, and whether the
// components' projections of the rows join back to them alone. Never
// prints.
#ifndef PRESERVATION_TOOL_DATA_DATA_CHECK_H_
#define PRESERVATION_TOOL_DATA_DATA_CHECK_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "preservation/relation.h"
#include "tool/data/csv_table.h"

namespace pc {

// One dependency X->Y against the rows.
struct dependency_on_data {
  bool holds = true;
  // When it does not: the first two rows (indices into the table) that
  // agree on X and differ on a name of Y, and the names of Y on which
  // exactly those two differ.
  std::size_t first = 0;
  std::size_t second = 0;
  relation differ;
  // The fewest rows whose removal makes it hold, as --error counts: in each
  // group of rows that agree on X, all but those of its most common value
  // on Y. 0 when it holds; 1 tells one dirty row from a wrong dependency.
  std::size_t violating_rows = 0;
};

// The join of the components' projections of the rows, against the rows'
// projection on every name of the components.
struct join_on_data {
  // Whether the join was made within max_rows rows at every step.
  bool decided = true;
  bool lossless = true;
  // The rows the join adds, and one of them (a value id per column of the
  // components' names, in the order of `names`), when lossy.
  std::size_t added = 0;
  std::vector<std::string> names;
  std::vector<std::string> example;
};

struct data_check {
  // By f's order.
  std::vector<dependency_on_data> dependencies;
  join_on_data join;
};

// The first name of the design that no column of the table has; unset when
// every one is a column.
std::optional<std::string> name_outside(const csv_table& table,
                                        const decomposition& d,
                                        const dependency_set& f);

// REQUIRES: name_outside(table, d, f) is unset; every name of d and f names
// one column of the table (the first of that name).
data_check check_on_data(const csv_table& table, const decomposition& d,
                         const dependency_set& f,
                         std::size_t max_rows = std::size_t{1} << 20);

}  // namespace pc

#endif  // PRESERVATION_TOOL_DATA_DATA_CHECK_H_
