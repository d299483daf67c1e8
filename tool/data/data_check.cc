/*
 * Tests functional dependencies and a decomposition against the rows of a table, comparing value
 * ids instead of strings. The caller must first see name_outside return unset, because
 * check_on_data looks columns up without testing for a miss. Each dependency takes one pass that
 * groups rows by their left side. The distinct rows are then projected on each component and
 * joined back step by step, and joined tuples absent from the rows count as added.
 */
#include "tool/data/data_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace pc {
namespace {

using tuple = std::vector<std::uint32_t>;

// The column of each name: the first of that name.
std::map<std::string, std::size_t, std::less<>> columns_by_name(
    const csv_table& table) {
  std::map<std::string, std::size_t, std::less<>> out;
  // emplace leaves an existing entry alone, so of two columns with one name the lower index stays.
  for (std::size_t c = 0; c < table.columns.size(); ++c)
    out.emplace(table.columns[c], c);
  return out;
}

// Dereferences the lookup unchecked, so a name without a column is undefined behaviour. The result
// follows the set's order, which lets callers walk names and columns in step.
std::vector<std::size_t> columns_of(
    const relation& names,
    const std::map<std::string, std::size_t, std::less<>>& column) {
  std::vector<std::size_t> out;
  for (const attribute_name& name : names)
    out.push_back(column.find(name)->second);
  return out;
}

tuple project(const csv_table& table, std::size_t row,
              const std::vector<std::size_t>& columns) {
  tuple out;
  out.reserve(columns.size());
  for (std::size_t c : columns) out.push_back(table.value[c][row]);
  return out;
}

}  // namespace

std::optional<std::string> name_outside(const csv_table& table,
                                        const decomposition& d,
                                        const dependency_set& f) {
  const auto column = columns_by_name(table);
  auto first_outside =
      [&](const relation& names) -> std::optional<std::string> {
    for (const attribute_name& name : names)
      if (column.find(name) == column.end()) return std::string(name);
    return std::nullopt;
  };
  for (const relation& r : d)
    if (auto name = first_outside(r)) return name;
  for (const dependency& x : f) {
    if (auto name = first_outside(x.first)) return name;
    if (auto name = first_outside(x.second)) return name;
  }
  return std::nullopt;
}

data_check check_on_data(const csv_table& table, const decomposition& d,
                         const dependency_set& f, std::size_t max_rows) {
  const auto column = columns_by_name(table);
  data_check out;
  for (const dependency& x : f) {
    const std::vector<std::size_t> lhs = columns_of(x.first, column);
    const std::vector<std::size_t> rhs = columns_of(x.second, column);
    // Per group of rows that agree on X: its first row, and how many of its
    // rows hold each value on Y.
    struct group {
      std::size_t first_row = 0;
      std::map<tuple, std::size_t> count_of;
    };
    // With an empty X each row projects to the empty tuple, so all rows share one group and the
    // dependency holds when Y is constant.
    std::map<tuple, group> groups;
    dependency_on_data result;
    for (std::size_t r = 0; r < table.rows(); ++r) {
      const auto [at, added] = groups.try_emplace(project(table, r, lhs));
      group& g = at->second;
      if (added) g.first_row = r;
      tuple y = project(table, r, rhs);
      // Comparing with the group's first row is enough, since rows that all equal it equal each
      // other. After the first failing pair the comparison stops, but counting goes on because
      // violating_rows needs full groups.
      if (result.holds && !added && y != project(table, g.first_row, rhs)) {
        result.holds = false;
        result.first = g.first_row;
        result.second = r;
        // rhs lists the columns of x.second's names in the set's order.
        auto name = x.second.begin();
        for (std::size_t k = 0; k < rhs.size(); ++k, ++name)
          if (table.value[rhs[k]][g.first_row] != table.value[rhs[k]][r])
            result.differ.insert(*name);
      }
      ++g.count_of[std::move(y)];
    }
    // A group whose Y values occur 3, 1 and 1 times has 5 rows and a largest count of 3, so it
    // adds 2.
    if (!result.holds)
      for (const auto& [key, g] : groups) {
        std::size_t rows = 0;
        std::size_t most = 0;
        for (const auto& [value, count] : g.count_of) {
          rows += count;
          most = std::max(most, count);
        }
        result.violating_rows += rows - most;
      }
    out.dependencies.push_back(std::move(result));
  }

  // The names of the components, and the rows on them.
  relation all;
  for (const relation& r : d) all.insert(r.begin(), r.end());
  const std::vector<std::size_t> joined = columns_of(all, column);
  out.join.names.assign(all.begin(), all.end());
  if (d.empty()) return out;
  std::set<tuple> rows;
  for (std::size_t r = 0; r < table.rows(); ++r)
    rows.insert(project(table, r, joined));

  // The join, a component at a time, of tuples over `joined`'s positions;
  // a position not yet bound holds kUnbound.
  constexpr std::uint32_t kUnbound = 0xFFFFFFFFu;
  auto positions_of = [&](const relation& r) {
    std::vector<std::size_t> out_positions;
    for (const attribute_name& name : r)
      out_positions.push_back(
          static_cast<std::size_t>(std::distance(all.begin(), all.find(name))));
    return out_positions;
  };
  std::vector<bool> bound(joined.size(), false);
  // One all-unbound tuple is the neutral start: the first component shares nothing, its key is
  // empty, and each projected part extends this tuple.
  std::vector<tuple> result{tuple(joined.size(), kUnbound)};
  for (const relation& r : d) {
    const std::vector<std::size_t> at = positions_of(r);
    // The component's projection, keyed by its names already bound.
    std::vector<std::size_t> shared;
    for (std::size_t p : at)
      if (bound[p]) shared.push_back(p);
    std::map<tuple, std::vector<tuple>> by_shared;
    {
      std::set<tuple> projection;
      for (const tuple& t : rows) {
        tuple part;
        for (std::size_t p : at) part.push_back(t[p]);
        projection.insert(part);
      }
      // This key and the one built from t below both follow the order of at, so equal shared
      // values give equal keys.
      for (const tuple& part : projection) {
        tuple key;
        for (std::size_t k = 0; k < at.size(); ++k)
          if (bound[at[k]]) key.push_back(part[k]);
        by_shared[key].push_back(part);
      }
    }
    std::vector<tuple> next;
    for (const tuple& t : result) {
      tuple key;
      for (std::size_t p : shared) key.push_back(t[p]);
      const auto match = by_shared.find(key);
      if (match == by_shared.end()) continue;
      for (const tuple& part : match->second) {
        // Tested before adding, so exactly max_rows tuples still pass, at intermediate steps too.
        // lossless and added keep their defaults here, so readers must look at decided first.
        if (next.size() >= max_rows) {
          out.join.decided = false;
          return out;
        }
        tuple joined_tuple = t;
        for (std::size_t k = 0; k < at.size(); ++k)
          joined_tuple[at[k]] = part[k];
        next.push_back(std::move(joined_tuple));
      }
    }
    // Marked after the component is joined, because shared and the keys above depend on the
    // earlier state.
    for (std::size_t p : at) bound[p] = true;
    result = std::move(next);
  }
  // Every row of the table is in the join; the rest were added.
  for (const tuple& t : result) {
    // Rows (1,x,1) and (2,x,2) over A, B, C with components {A,B} and {B,C} join to four tuples;
    // (1,x,2) and (2,x,1) are not in rows, so added becomes 2.
    if (rows.count(t) > 0) continue;
    if (out.join.added++ == 0)
      for (std::size_t k = 0; k < t.size(); ++k)
        out.join.example.push_back(table.text_of(joined[k], t[k]));
  }
  out.join.lossless = out.join.added == 0;
  return out;
}

}  // namespace pc
