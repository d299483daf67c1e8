#include "core/internal/join/repair.h"

#include <algorithm>

#include "core/internal/ids/epoch_set.h"
#include "core/internal/join/chase.h"

namespace pc::internal {
namespace {

enum class outcome { lossless, lossy, unknown };

// A chase's work counted in a closure's units: hashing a cell and queueing
// it costs tens of times a closure's look at a name, both when the chase
// lays out its first tableau and for each unit the chase itself counts.
constexpr std::uint64_t kSetupUnits = 64;
constexpr std::uint64_t kChaseUnit = 16;

class repair_search {
 public:
  repair_search(const lossy_join& join, work_budget& budget)
      : join_(join),
        budget_(budget),
        ws_(join.m.attribute_count, join.m.dependency_count()),
        target_(join.m.attribute_count),
        per_closure_(join.m.pool.size() + 2 * join.r.size() + 1),
        rows_(join.m.components) {}

  // Whether the join of m's components with s is lossless. Unless it is,
  // common (when not null) receives names on which s's row ends with the
  // common symbol: all of them when the chase decided, some when only the
  // closure under G was affordable, none when not even that was.
  outcome test(const std::vector<attribute_id>& s,
               std::vector<attribute_id>* common) {
    const lossy_join& j = join_;
    if (common != nullptr) common->clear();
    // s ⊆ R, so s is R: its row holds the common symbol everywhere.
    if (s.size() == j.r.size()) return outcome::lossless;
    // Z, s's closure under G, reaching R: each step of Z is a chase of s's
    // row with a component's, which completes the row. Z is where the row
    // holds the common symbol at least.
    if (j.engine != nullptr) {
      if (!budget_.spend(per_closure_ + j.m.components.items.size()))
        return outcome::unknown;
      if (j.engine->grow_from(whole(s), whole(j.r))) return outcome::lossless;
      if (common != nullptr) *common = j.engine->reached();
    }
    // A row holds the common symbol only on names of its closure under F.
    if (!j.old_rows_may_complete) {
      if (!budget_.spend(per_closure_)) return outcome::unknown;
      target_.clear();
      for (attribute_id a : j.r) target_.insert(a);
      if (!run_closure(j.m, j.index, whole(s), ws_, &target_))
        return outcome::lossy;
    }
    // A chase first lays out its rows and a table by name.
    if (!budget_.spend(kSetupUnits *
                       (rows_.items.size() + s.size() + j.m.attribute_count)))
      return outcome::unknown;
    rows_.items.insert(rows_.items.end(), s.begin(), s.end());
    rows_.close_list();
    // Half of what is left at most, so that a chase that cannot end (rows
    // times names cells) leaves the closures under G of the next tests
    // their share.
    work_budget chase_budget{budget_.left / (2 * kChaseUnit)};
    const std::uint64_t given = chase_budget.left;
    const chase_result chased =
        run_chase(j.m, j.index, rows_, false, &chase_budget);
    budget_.left -= (given - chase_budget.left) * kChaseUnit;
    rows_.items.resize(rows_.items.size() - s.size());
    rows_.offsets.pop_back();
    if (!chased.finished) return outcome::unknown;
    if (chased.lossless) return outcome::lossless;
    if (common != nullptr) {
      common->clear();
      for (const auto& [a, symbol] : chased.tableau.back())
        if (symbol == kCommonSymbol) common->push_back(a);
    }
    return outcome::lossy;
  }

 private:
  const lossy_join& join_;
  work_budget& budget_;
  closure_workspace ws_;
  epoch_set target_;
  const std::uint64_t per_closure_;
  id_lists rows_;  // m's components, and the tested one while a test runs
};

}  // namespace

repair_found find_repair(const lossy_join& join, work_budget& budget) {
  repair_search search(join, budget);
  repair_found out;
  std::vector<attribute_id> s = join.key, added, common;
  std::sort(s.begin(), s.end());
  // Grows s by 1, 2, 4, ... of the names its row misses, so that a repair
  // far larger than the key costs a logarithmic number of tests. Where the
  // chase is past the budget, the closure under G still says which names
  // the row gains, and reaches R once s is large enough.
  for (std::size_t batch = 1;; batch *= 2) {
    const outcome o = search.test(s, &common);
    if (o == outcome::lossless) break;
    if (common.empty()) {
      out.names = join.r;
      return out;
    }
    // The row is not known to be complete, so it misses a name of R;
    // common ⊇ s.
    std::sort(common.begin(), common.end());
    std::size_t taken = 0;
    for (attribute_id a : join.r) {
      if (taken == batch) break;
      if (std::binary_search(common.begin(), common.end(), a)) continue;
      added.push_back(a);
      ++taken;
    }
    s.insert(s.end(), added.end() - static_cast<std::ptrdiff_t>(taken),
             added.end());
    std::sort(s.begin(), s.end());
  }
  std::vector<attribute_id> order(added.rbegin(), added.rend());
  for (auto a = join.key.rbegin(); a != join.key.rend(); ++a)
    order.push_back(*a);
  out.minimal = true;
  // s is the key until a name is added or left out: once one is added, the
  // key alone failed, so no shrinking brings it back.
  bool is_key = added.empty();
  std::vector<attribute_id> less;
  for (attribute_id a : order) {
    // Without a name of a minimal key, s is no superkey, and only an old
    // row could complete.
    if (is_key && join.key_minimal && !join.old_rows_may_complete) continue;
    if (!budget.spend(s.size())) {
      out.minimal = false;
      break;
    }
    less.clear();
    for (attribute_id b : s)
      if (b != a) less.push_back(b);
    const outcome o = search.test(less, nullptr);
    // Not known either way: the name stays, and the others are still tried.
    if (o == outcome::unknown) {
      out.minimal = false;
      continue;
    }
    if (o == outcome::lossless) {
      s.swap(less);
      is_key = false;
    }
  }
  out.key = is_key && join.key_minimal;
  out.names = std::move(s);
  return out;
}

}  // namespace pc::internal
