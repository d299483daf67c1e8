#include "core/internal/multivalued/multivalued_chase.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace pc::internal {

namespace {

using row = std::vector<std::uint32_t>;

// The rows' symbols on `names`, the key rows that agree there share.
row key_of(const row& r, const attribute_indices& names) {
  row key;
  key.reserve(names.size());
  for (std::uint32_t a : names) key.push_back(r[a]);
  return key;
}

class chase {
 public:
  chase(std::size_t names, const attribute_indices& goal, work_budget& budget,
        std::size_t max_rows, std::size_t kept_steps,
        multivalued_join_evidence& out)
      : names_(names),
        goal_(goal),
        budget_(budget),
        max_rows_(max_rows),
        kept_steps_(kept_steps),
        cell_cap_(budget.left / 4),
        out_(out) {}

  // Adds r unless the tableau holds it; false when that passes a bound.
  // The bounds count the distinct rows: the row cap, and the tableau's
  // cells within a quarter of the budget's units (64 MiB of symbols by
  // default), whatever the rows' width.
  bool add(row r) {
    if (present_.count(r)) return true;
    const std::uint64_t cells = static_cast<std::uint64_t>(live_ + 1) * names_;
    if (live_ >= max_rows_ || cells > cell_cap_ || !budget_.spend(names_ + 1))
      return false;
    present_.insert(r);
    out_.rows.push_back(std::move(r));
    merged_.push_back(false);
    ++live_;
    return true;
  }

  // Whether a row holds the common symbol on the whole goal; sets
  // complete_row.
  bool complete() {
    for (std::size_t i = 0; i < out_.rows.size(); ++i)
      if (complete_at(i)) return true;
    return false;
  }
  // Whether row i does; sets complete_row when it does.
  bool complete_at(std::size_t i) {
    if (merged_[i] ||
        !std::all_of(goal_.begin(), goal_.end(), [&](std::uint32_t a) {
          return out_.rows[i][a] == kCommonSymbol;
        }))
      return false;
    out_.complete_row = i;
    return true;
  }

  void record(multivalued_chase_step step) {
    if (out_.steps.size() < kept_steps_) out_.steps.push_back(std::move(step));
    ++out_.step_count;
  }

  // Applies one X -> Y everywhere; returns whether a symbol changed, or
  // unset past the budget.
  std::optional<bool> equate(const indexed_dependency& d, std::size_t index) {
    bool changed = false;
    std::map<row, std::size_t> first;
    for (std::size_t i = 0; i < out_.rows.size(); ++i) {
      if (merged_[i]) continue;
      if (!budget_.spend(d.lhs.size() + d.rhs.size() + 1)) return std::nullopt;
      const auto [at, fresh] = first.emplace(key_of(out_.rows[i], d.lhs), i);
      if (fresh) continue;
      const std::size_t g = at->second;
      attribute_indices names;
      for (std::uint32_t a : d.rhs) {
        const std::uint32_t s = out_.rows[g][a], t = out_.rows[i][a];
        if (s == t) continue;
        const bool common = s == kCommonSymbol || t == kCommonSymbol;
        const std::uint32_t keep = common ? kCommonSymbol : std::min(s, t);
        const std::uint32_t drop = s == keep ? t : s;
        if (!budget_.spend(live_)) return std::nullopt;
        for (row& r : out_.rows)
          if (r[a] == drop) r[a] = keep;
        names.push_back(a);
      }
      if (!names.empty()) {
        record({{false, index}, g, i, std::move(names), 0});
        changed = true;
      }
    }
    if (changed) relist();
    return changed;
  }

  // Applies one X ->> Y to every pair of rows that agree on X; returns
  // whether a row was added, or unset past a bound.
  std::optional<bool> generate(const indexed_dependency& d, std::size_t index) {
    attribute_indices sides;
    std::set_union(d.lhs.begin(), d.lhs.end(), d.rhs.begin(), d.rhs.end(),
                   std::back_inserter(sides));
    std::vector<bool> from_first(names_, false);
    for (std::uint32_t a : sides) from_first[a] = true;
    std::map<row, std::vector<std::size_t>> groups;
    const std::size_t before = out_.rows.size();
    for (std::size_t i = 0; i < before; ++i) {
      if (merged_[i]) continue;
      if (!budget_.spend(d.lhs.size() + 1)) return std::nullopt;
      groups[key_of(out_.rows[i], d.lhs)].push_back(i);
    }
    // Best first: t1 by its common symbols on X ∪ Y, t2 by its common
    // symbols on the rest, so that the rows nearest to complete come
    // first; and a pass adds at most as many rows as the tableau holds, so
    // that no one dependency multiplies the rows before the others add
    // theirs. The rounds go on until no pass adds a row, so the fixpoint
    // is the same.
    const auto commons = [&](std::size_t i, bool on_sides) {
      std::size_t n = 0;
      for (std::size_t a = 0; a < names_; ++a)
        n += from_first[a] == on_sides && out_.rows[i][a] == kCommonSymbol;
      return n;
    };
    const std::size_t quota = std::max<std::size_t>(live_, 1);
    std::size_t added = 0;
    for (auto& [key, members] : groups) {
      if (!budget_.spend(members.size() * (names_ + 1))) return std::nullopt;
      std::vector<std::pair<std::size_t, std::size_t>> by_sides, by_rest;
      for (std::size_t i : members) {
        by_sides.emplace_back(commons(i, true), i);
        by_rest.emplace_back(commons(i, false), i);
      }
      const auto most_first = [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first > y.first : x.second < y.second;
      };
      std::sort(by_sides.begin(), by_sides.end(), most_first);
      std::sort(by_rest.begin(), by_rest.end(), most_first);
      for (const auto& [c1, t1] : by_sides)
        for (const auto& [c2, t2] : by_rest) {
          if (t1 == t2) continue;
          if (!budget_.spend(names_ + 1)) return std::nullopt;
          row r(names_);
          for (std::size_t a = 0; a < names_; ++a)
            r[a] = from_first[a] ? out_.rows[t1][a] : out_.rows[t2][a];
          if (present_.count(r)) continue;
          if (!add(std::move(r))) return std::nullopt;
          record({{true, index}, t1, t2, {}, out_.rows.size() - 1});
          // The chase stops at the first complete row.
          if (complete_at(out_.rows.size() - 1) || ++added == quota)
            return true;
        }
    }
    return added > 0;
  }

 private:
  // Lists the rows again once equalities changed them. A row that became
  // equal to an earlier one is merged into it: it stays in the tableau, so
  // that every row keeps the index the steps name it by, but no rule reads
  // it and no bound counts it.
  void relist() {
    present_.clear();
    for (std::size_t i = 0; i < out_.rows.size(); ++i)
      if (!merged_[i] && !present_.insert(out_.rows[i]).second) {
        merged_[i] = true;
        --live_;
      }
  }

  std::size_t names_;
  const attribute_indices& goal_;
  work_budget& budget_;
  std::size_t max_rows_;
  std::size_t kept_steps_;
  std::uint64_t cell_cap_;
  multivalued_join_evidence& out_;
  std::set<row> present_;
  std::vector<bool> merged_;  // by row
  std::size_t live_ = 0;      // the rows not merged
};

}  // namespace

multivalued_join_evidence chase_with_multivalued(
    std::size_t names, const std::vector<attribute_indices>& components,
    const attribute_indices& goal, const std::vector<indexed_dependency>& f,
    const std::vector<indexed_dependency>& m, work_budget& budget,
    std::size_t max_rows, std::size_t kept_steps) {
  multivalued_join_evidence out;
  chase run(names, goal, budget, max_rows, kept_steps, out);
  const auto undecided = [&] {
    multivalued_join_evidence none;
    none.decided = false;
    return none;
  };
  for (std::size_t c = 0; c < components.size(); ++c) {
    row r(names, static_cast<std::uint32_t>(c));
    for (std::uint32_t a : components[c]) r[a] = kCommonSymbol;
    if (!run.add(std::move(r))) return undecided();
  }
  if (run.complete()) {
    out.lossless = true;
    return out;
  }
  // Each round applies F to a fixpoint, then each multivalued dependency
  // once; it ends when no row was added.
  for (bool changed = true; changed;) {
    changed = false;
    for (bool equated = true; equated;) {
      equated = false;
      for (std::size_t i = 0; i < f.size(); ++i) {
        const auto step = run.equate(f[i], i);
        if (!step) return undecided();
        equated = equated || *step;
      }
    }
    if (run.complete()) {
      out.lossless = true;
      return out;
    }
    for (std::size_t i = 0; i < m.size(); ++i) {
      const auto step = run.generate(m[i], i);
      if (!step) return undecided();
      changed = changed || *step;
      if (*step && run.complete()) {
        out.lossless = true;
        return out;
      }
    }
  }
  return out;
}

}  // namespace pc::internal
