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
  // The tableau's cells stay within a quarter of the budget's units (64
  // MiB of symbols by default), whatever the rows' width.
  bool add(row r) {
    if (present_.count(r)) return true;
    const std::uint64_t cells =
        static_cast<std::uint64_t>(out_.rows.size() + 1) * names_;
    if (out_.rows.size() >= max_rows_ || cells > cell_cap_ ||
        !budget_.spend(names_ + 1))
      return false;
    present_.insert(r);
    out_.rows.push_back(std::move(r));
    return true;
  }

  // Whether a row holds the common symbol on the whole goal; sets
  // complete_row.
  bool complete() {
    for (std::size_t i = 0; i < out_.rows.size(); ++i)
      if (std::all_of(goal_.begin(), goal_.end(), [&](std::uint32_t a) {
            return out_.rows[i][a] == kCommonSymbol;
          })) {
        out_.complete_row = i;
        return true;
      }
    return false;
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
        if (!budget_.spend(out_.rows.size())) return std::nullopt;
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
      if (!budget_.spend(d.lhs.size() + 1)) return std::nullopt;
      groups[key_of(out_.rows[i], d.lhs)].push_back(i);
    }
    bool changed = false;
    for (const auto& [key, members] : groups)
      for (std::size_t t1 : members)
        for (std::size_t t2 : members) {
          if (t1 == t2) continue;
          if (!budget_.spend(names_ + 1)) return std::nullopt;
          row r(names_);
          for (std::size_t a = 0; a < names_; ++a)
            r[a] = from_first[a] ? out_.rows[t1][a] : out_.rows[t2][a];
          if (present_.count(r)) continue;
          if (!add(std::move(r))) return std::nullopt;
          record({{true, index}, t1, t2, {}, out_.rows.size() - 1});
          changed = true;
        }
    return changed;
  }

 private:
  // Lists the rows again once equalities changed them. Rows that became
  // equal stay, so that every row keeps the index the steps name it by.
  void relist() {
    present_.clear();
    present_.insert(out_.rows.begin(), out_.rows.end());
  }

  std::size_t names_;
  const attribute_indices& goal_;
  work_budget& budget_;
  std::size_t max_rows_;
  std::size_t kept_steps_;
  std::uint64_t cell_cap_;
  multivalued_join_evidence& out_;
  std::set<row> present_;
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
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
      const auto step = run.equate(f[i], i);
      if (!step) return undecided();
      changed = changed || *step;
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
