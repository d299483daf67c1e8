#include "tool/data/fd_discovery.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

namespace pc {
namespace {

// The rows grouped by their values on a set of columns, without the groups
// of one row (a stripped partition): classes[k] is
// rows[starts[k] .. starts[k+1]).
struct partition {
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> starts{0};
  std::size_t classes() const { return starts.size() - 1; }
  // The rows that would have to go for every class to keep one: X -> A
  // holds exactly when error(X) == error(X ∪ {A}).
  std::size_t error() const { return rows.size() - classes(); }
  void close_class() {
    starts.push_back(static_cast<std::uint32_t>(rows.size()));
  }
};

partition column_partition(const std::vector<std::uint32_t>& values) {
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> by_value;
  for (std::uint32_t r = 0; r < values.size(); ++r)
    by_value[values[r]].push_back(r);
  // Classes in the order of their first row, so that the result does not
  // depend on the hash table's.
  std::vector<std::vector<std::uint32_t>*> groups;
  for (auto& [value, rows] : by_value)
    if (rows.size() > 1) groups.push_back(&rows);
  std::sort(groups.begin(), groups.end(), [](const auto* a, const auto* b) {
    return a->front() < b->front();
  });
  partition out;
  for (const auto* group : groups) {
    out.rows.insert(out.rows.end(), group->begin(), group->end());
    out.close_class();
  }
  return out;
}

// A partition refined by one more column: each class split by the
// column's value ids, by counting (two passes over the class, a count and
// a place per value, in scratch that stays zero between calls), classes in
// the order of their first rows. A value past the column's interned ones
// (an empty field that agrees with no other) is a class of its own and goes.
class refiner {
 public:
  partition refine(const partition& p, const std::vector<std::uint32_t>& value,
                   std::size_t distinct) {
    if (count_.size() < distinct) {
      count_.resize(distinct, 0);
      place_.resize(distinct, 0);
    }
    partition out;
    out.rows.resize(p.rows.size());
    std::uint32_t size = 0;
    for (std::size_t k = 0; k < p.classes(); ++k) {
      touched_.clear();
      for (std::uint32_t i = p.starts[k]; i < p.starts[k + 1]; ++i) {
        const std::uint32_t v = value[p.rows[i]];
        if (v >= distinct) continue;
        if (count_[v]++ == 0) touched_.push_back(v);
      }
      // Each value of more than one row gets its class's room.
      for (std::uint32_t v : touched_)
        if (count_[v] > 1) {
          place_[v] = size;
          size += count_[v];
          out.starts.push_back(size);
        }
      for (std::uint32_t i = p.starts[k]; i < p.starts[k + 1]; ++i) {
        const std::uint32_t v = value[p.rows[i]];
        if (v < distinct && count_[v] > 1) out.rows[place_[v]++] = p.rows[i];
      }
      for (std::uint32_t v : touched_) count_[v] = 0;
    }
    out.rows.resize(size);
    return out;
  }

 private:
  std::vector<std::uint32_t> count_, place_;
  std::vector<std::uint32_t> touched_;
};

// The partition of the empty set of columns: every row in one class.
partition all_rows(std::size_t rows) {
  partition out;
  if (rows < 2) return out;
  for (std::uint32_t r = 0; r < rows; ++r) out.rows.push_back(r);
  out.close_class();
  return out;
}

column_set bit(std::size_t c) { return column_set{1} << c; }

std::size_t highest(column_set x) {
  std::size_t h = 0;
  for (std::size_t c = 0; c < 64; ++c)
    if (x & bit(c)) h = c;
  return h;
}

std::size_t lowest(column_set x) {
  std::size_t c = 0;
  while (!(x & bit(c))) ++c;
  return c;
}

std::size_t size_of(column_set x) {
  std::size_t n = 0;
  for (; x != 0; x &= x - 1) ++n;
  return n;
}

// One set of a level: its partition and C+(X), the columns A for which
// no proper subset of X \ {A} ... determines A, so that X \ {A} -> A may
// still be minimal.
struct node {
  partition p;
  column_set candidates = 0;
};

// The exact search, depth first: X's children are X with one column below
// its lowest, so X's partition is its parent's split by that column, and
// every subset of a set is visited before it (the columns are taken in
// ascending order at every depth). So only the partitions of one path are
// held, at most one per column, and of every set kept only C+(X) and its
// partition's error: letter-recognition's 17 columns need megabytes where
// a level of them held gigabytes. Returns false past the budget.
bool depth_first(const csv_table& table, const discovery_limits& limits,
                 discovery& out, refiner& refine) {
  const std::size_t width = table.columns.size();
  const std::size_t rows = table.rows();
  const column_set all = width == 64 ? ~column_set{0} : bit(width) - 1;
  struct kept {
    column_set candidates = 0;
    std::size_t error = 0;
  };
  std::unordered_map<column_set, kept> seen{
      {0, {all, rows > 1 ? rows - 1 : 0}}};
  std::size_t held = 0;  // the row ids of the partitions on the path
  bool within = true;
  // With at most one row, the empty set is the key.
  std::vector<column_set> keys;
  if (rows <= 1) keys.push_back(0);
  // Tests X \ {A} -> A for the A that C+(X) allows; keeps X when C+(X) is
  // not empty then; then visits its children.
  std::function<void(column_set, const partition&)> visit =
      [&](column_set x, const partition& p) {
        column_set candidates = all;
        for (column_set rest = x; rest != 0 && candidates != 0;
             rest &= rest - 1) {
          const auto at = seen.find(x & ~(rest & (~rest + 1)));
          candidates &= at == seen.end() ? 0 : at->second.candidates;
        }
        // No two rows agree on X, and on each subset some do: a key.
        if (p.error() == 0) {
          bool minimal = true;
          for (column_set rest = x; rest != 0 && minimal; rest &= rest - 1) {
            const auto at = seen.find(x & ~(rest & (~rest + 1)));
            minimal = at != seen.end() && at->second.error != 0;
          }
          if (minimal) keys.push_back(x);
        }
        const column_set tests = x & candidates;
        for (std::size_t a = 0; a < width && candidates != 0; ++a) {
          if (!(tests & bit(a))) continue;
          const column_set lhs = x & ~bit(a);
          if (seen.at(lhs).error != p.error()) continue;
          out.dependencies.push_back({lhs, a, 0});
          candidates &= ~bit(a);
          candidates &= x;  // X's supersets' other right sides are not minimal
        }
        const std::size_t size = size_of(x);
        out.levels = std::max(out.levels, size);
        if (candidates == 0) return;
        seen[x] = {candidates, p.error()};
        // A kept set's entry takes about twelve row ids' room.
        if (held + 12 * seen.size() > limits.max_partition_ids) {
          within = false;
          return;
        }
        if (limits.max_lhs != 0 && size > limits.max_lhs) return;
        for (std::size_t b = 0; b < width && b < lowest(x) && within; ++b) {
          const column_set child = x | bit(b);
          // A subset that was not kept rules the child out before its
          // partition is made.
          bool every_subset = true;
          for (column_set rest = child; rest != 0 && every_subset;
               rest &= rest - 1)
            every_subset = seen.count(child & ~(rest & (~rest + 1))) > 0;
          if (!every_subset) continue;
          const partition q =
              refine.refine(p, table.value[b], table.text[b].size());
          held += q.rows.size();
          visit(child, q);
          held -= q.rows.size();
        }
      };
  for (std::size_t c = 0; c < width && within; ++c) {
    if (limits.on_column) limits.on_column(c, width);
    const partition p = column_partition(table.value[c]);
    held += p.rows.size();
    visit(bit(c), p);
    held -= p.rows.size();
  }
  // The deepest left side searched.
  out.levels = out.levels > 0 ? out.levels - 1 : 0;
  if (within && limits.max_lhs == 0) out.keys = std::move(keys);
  return within;
}

}  // namespace

std::size_t row_fraction::of(std::size_t rows) const {
  // floor(0.d1 d2 ... dk x rows) from the last digit up: s_k = dk x rows,
  // s_i = di x rows + floor(s_(i+1) / 10), and the answer is floor(s_1 /
  // 10). Each s_i is below 10 x rows, so nothing overflows.
  std::size_t carry = 0;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
    carry = static_cast<std::size_t>(*digit - '0') * rows + carry / 10;
  return carry / 10;
}

std::optional<row_fraction> parse_row_fraction(std::string_view text) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string all;            // the mantissa's digits, point left out
  std::ptrdiff_t point = -1;  // digits before the point
  std::size_t at = 0;
  for (; at < text.size() && (is_digit(text[at]) || text[at] == '.'); ++at) {
    if (text[at] != '.') {
      all += text[at];
    } else if (point >= 0) {
      return std::nullopt;
    } else {
      point = static_cast<std::ptrdiff_t>(all.size());
    }
  }
  if (all.empty()) return std::nullopt;
  if (point < 0) point = static_cast<std::ptrdiff_t>(all.size());
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const std::size_t first = at;
    std::ptrdiff_t exponent = 0;
    for (; at < text.size() && is_digit(text[at]) && at - first < 4; ++at)
      exponent = exponent * 10 + (text[at] - '0');
    if (at == first) return std::nullopt;
    point += negative ? -exponent : exponent;
  }
  if (at != text.size()) return std::nullopt;
  // Digits at or past the point, with zeros before them when the point
  // lies before the first digit; every digit before it must be 0.
  const auto size = static_cast<std::ptrdiff_t>(all.size());
  for (std::ptrdiff_t k = 0; k < std::min(point, size); ++k)
    if (all[static_cast<std::size_t>(k)] != '0') return std::nullopt;
  row_fraction out;
  if (point < size)
    out.digits =
        std::string(
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(-point, 0)),
            '0') +
        all.substr(
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(point, 0)));
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

discovery discover_dependencies(const csv_table& table,
                                const discovery_limits& limits) {
  const std::size_t width = table.columns.size();
  assert(width <= 64);
  const std::size_t rows = table.rows();
  const column_set all = width == 64 ? ~column_set{0} : bit(width) - 1;
  discovery out;
  refiner refine;

  // The whole table's partition decides whether two rows are equal.
  {
    partition whole = all_rows(rows);
    for (std::size_t c = 0; c < width && whole.classes() > 0; ++c)
      whole = refine.refine(whole, table.value[c], table.text[c].size());
    out.duplicate_rows = whole.classes() > 0;
  }

  const std::size_t empty_error = rows > 1 ? rows - 1 : 0;
  // The previous level's C+ and error by set; level 0 is the empty set,
  // whose C+ is every column.
  std::map<column_set, column_set> previous{{0, all}};
  std::map<column_set, std::size_t> previous_error{{0, empty_error}};
  // With approximate dependencies, the previous level's partitions too:
  // the rows to remove are counted in the groups of the left side.
  const bool approximate = !limits.max_error.zero();
  const std::size_t allowed = limits.max_error.of(rows);
  const partition everything = all_rows(rows);
  std::map<column_set, const partition*> previous_partition{{0, &everything}};
  std::unordered_map<std::uint32_t, std::uint32_t> counts;  // scratch
  auto removed_by = [&](const partition& lhs, std::size_t a) {
    std::size_t removed = 0;
    for (std::size_t k = 0; k < lhs.classes(); ++k) {
      counts.clear();
      std::uint32_t most = 0;
      for (std::uint32_t i = lhs.starts[k]; i < lhs.starts[k + 1]; ++i)
        most = std::max(most, ++counts[table.value[a][lhs.rows[i]]]);
      removed += lhs.starts[k + 1] - lhs.starts[k] - most;
    }
    return removed;
  };
  // This level's sets, each kept only while it can still lead to a minimal
  // dependency.
  std::map<column_set, node> level;
  std::size_t ids = 0;  // the row ids the kept partitions hold
  // Decides X \ {A} -> A for the A of X that C+(X) allows, as soon as X's
  // partition is made, and keeps X when C+(X) is not empty then: what is
  // not kept never takes room. Returns false past the budget.
  auto consider = [&](column_set x, partition p) {
    // C+(X) = the intersection of C+(X \ {A}) over A in X; a subset that
    // was not kept has none.
    column_set candidates = all;
    for (column_set rest = x; rest != 0 && candidates != 0; rest &= rest - 1) {
      const auto at = previous.find(x & ~(rest & (~rest + 1)));
      candidates &= at == previous.end() ? 0 : at->second;
    }
    const column_set tests = x & candidates;
    for (std::size_t a = 0; a < width && candidates != 0; ++a) {
      if (!(tests & bit(a))) continue;
      const column_set lhs = x & ~bit(a);
      const bool exact = previous_error.at(lhs) == p.error();
      const std::size_t removed =
          exact || !approximate ? 0
                                : removed_by(*previous_partition.at(lhs), a);
      if (!exact && (!approximate || removed > allowed)) continue;
      out.dependencies.push_back({lhs, a, removed});
      candidates &= ~bit(a);
      // Only an exact X \ {A} -> A makes X's supersets' other right sides
      // non-minimal.
      if (exact) candidates &= x;
    }
    if (candidates == 0) return true;
    ids += p.rows.size();
    if (ids > limits.max_partition_ids) return false;
    level.emplace(x, node{std::move(p), candidates});
    return true;
  };
  auto sorted = [&] {
    std::sort(out.dependencies.begin(), out.dependencies.end(),
              [](const found_dependency& a, const found_dependency& b) {
                return std::make_tuple(a.rhs, size_of(a.lhs), a.lhs) <
                       std::make_tuple(b.rhs, size_of(b.lhs), b.lhs);
              });
    return out;
  };
  auto cut_short = [&] {
    out.complete = false;
    return sorted();
  };
  if (!approximate)
    return depth_first(table, limits, out, refine) ? sorted() : cut_short();
  for (std::size_t c = 0; c < width; ++c)
    if (!consider(bit(c), column_partition(table.value[c]))) return cut_short();

  // Level l holds sets of l columns, whose dependencies have left sides of
  // l - 1.
  for (std::size_t l = 1; !level.empty(); ++l) {
    out.levels = l;
    if (limits.max_lhs != 0 && l > limits.max_lhs) break;
    if (limits.on_level) limits.on_level(l, level.size());
    previous.clear();
    previous_error.clear();
    previous_partition.clear();
    for (const auto& [x, n] : level) {
      previous[x] = n.candidates;
      previous_error[x] = n.p.error();
    }
    // The next level: sets of l + 1 columns whose every subset of l
    // columns was kept, each the product of two that share all but their
    // highest column (a block of one prefix); this level's partitions go
    // block by block.
    auto prefix_of = [](column_set x) { return x & ~bit(highest(x)); };
    std::vector<std::pair<column_set, node>> sets;
    for (auto& [x, n] : level) sets.emplace_back(x, std::move(n));
    level.clear();
    std::sort(sets.begin(), sets.end(), [&](const auto& a, const auto& b) {
      return std::make_pair(prefix_of(a.first), a.first) <
             std::make_pair(prefix_of(b.first), b.first);
    });
    // Where each set's partition now stays until this level is done.
    if (approximate)
      for (const auto& [x, n] : sets) previous_partition[x] = &n.p;
    ids = 0;
    for (std::size_t begin = 0; begin < sets.size();) {
      std::size_t end = begin + 1;
      while (end < sets.size() &&
             prefix_of(sets[end].first) == prefix_of(sets[begin].first))
        ++end;
      for (std::size_t i = begin; i < end; ++i) {
        for (std::size_t j = i + 1; j < end; ++j) {
          const column_set z = sets[i].first | sets[j].first;
          // A subset that was not kept rules Z out before its partition is
          // made.
          bool every_subset = true;
          for (column_set rest = z; rest != 0 && every_subset; rest &= rest - 1)
            every_subset = previous.count(z & ~(rest & (~rest + 1))) > 0;
          if (!every_subset) continue;
          // Z is X_i with X_j's highest column: X_i's classes split by it.
          const std::size_t a = highest(sets[j].first);
          if (!consider(z, refine.refine(sets[i].second.p, table.value[a],
                                         table.text[a].size())))
            return cut_short();
        }
        // X_i is a left operand no more: its partition goes (unless the
        // approximate errors still count in it).
        if (!approximate) sets[i].second.p = partition{};
      }
      begin = end;
    }
  }
  return sorted();
}

std::size_t rows_to_remove(const csv_table& table, column_set lhs,
                           std::size_t rhs) {
  std::map<std::vector<std::uint32_t>, std::map<std::uint32_t, std::size_t>>
      groups;
  std::vector<std::uint32_t> key;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    key.clear();
    for (std::size_t c = 0; c < table.columns.size(); ++c)
      if (lhs & bit(c)) key.push_back(table.value[c][r]);
    ++groups[key][table.value[rhs][r]];
  }
  std::size_t removed = 0;
  for (const auto& [values, count_of] : groups) {
    std::size_t all = 0, most = 0;
    for (const auto& [value, count] : count_of) {
      all += count;
      most = std::max(most, count);
    }
    removed += all - most;
  }
  return removed;
}

dependency_check check_dependency(const csv_table& table, column_set lhs,
                                  std::size_t rhs) {
  std::map<std::vector<std::uint32_t>, std::size_t> first_of;
  std::vector<std::uint32_t> key;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    key.clear();
    for (std::size_t c = 0; c < table.columns.size(); ++c)
      if (lhs & bit(c)) key.push_back(table.value[c][r]);
    const auto [at, added] = first_of.emplace(key, r);
    if (!added && table.value[rhs][at->second] != table.value[rhs][r])
      return {false, at->second, r};
  }
  return {};
}

}  // namespace pc
