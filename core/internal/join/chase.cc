#include "core/internal/join/chase.h"

#include <algorithm>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/internal/closure/closure_index.h"

namespace pc::internal {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

std::uint64_t cell_key(std::uint32_t row, attribute_id a) {
  return (static_cast<std::uint64_t>(row) << 32) | a;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  h *= 0xFF51AFD7ED558CCDULL;
  return h ^ (h >> 33);
}

class chaser {
 public:
  chaser(const interned_model& m, const closure_index& index,
         const id_lists& components, bool with_proof, work_budget* budget,
         chase_trace_log* log)
      : log_(log),
        m_(m),
        components_(components),
        rows_(static_cast<std::uint32_t>(components.size())),
        with_proof_(with_proof),
        budget_(budget),
        index_(index),
        common_of_(m.attribute_count, kNone),
        count_(rows_, 0) {
    std::vector<bool> in_r(m.attribute_count, false);
    for (std::uint32_t r = 0; r < rows_; ++r)
      for (attribute_id a : components[r]) {
        if (!in_r[a]) ++names_of_r_;
        in_r[a] = true;
      }
  }

  chase_result run() {
    // With no names in the components, every row is complete.
    if (rows_ > 0 && names_of_r_ == 0) {
      done_ = true;
      complete_ = 0;
    }
    spend(components_.items.size());
    // The first tableau: each row holds the common symbol of each of its
    // component's names.
    for (std::uint32_t r = 0; r < rows_ && !halted(); ++r)
      for (attribute_id a : components_[r]) {
        std::uint32_t& c = common_of_[a];
        if (c == kNone) {
          c = static_cast<std::uint32_t>(classes_.size());
          classes_.push_back({a, true, {}, r});
        }
        classes_[c].rows.push_back(r);
        cells_[cell_key(r, a)] = c;
        if (with_proof_) forest_[cell_key(r, a)] = {rows_, kNone};
        gain(r);
      }
    for (std::uint32_t r = 0; r < rows_ && !halted(); ++r)
      for (attribute_id a : components_[r]) push(r, a);
    // All rows agree on the empty left side.
    for (dependency_id d : index_.unconditional)
      for (std::uint32_t r = 1; r < rows_ && !halted(); ++r) apply(d, 0, r);
    while (!queue_.empty() && !halted()) {
      const auto [count, order, row, a] = queue_.top();
      queue_.pop();
      process(row, a);
    }
    chase_result out;
    if (stopped_ && !done_) {
      out.finished = false;
      return out;
    }
    out.lossless = done_;
    if (done_) {
      out.complete_row = complete_;
      if (with_proof_) out.proof = proof();
    } else {
      out.tableau = tableau();
    }
    return out;
  }

 private:
  struct symbol_class {
    attribute_id column;
    bool common;
    std::vector<std::uint32_t> rows;
    std::uint32_t first_row;  // the least row that holds it
  };
  // An edge of a name's proof forest: the node's parent and the step that
  // made them agree (kNone: the row holds the name from the start). Node
  // rows_ stands for the common symbol.
  struct edge {
    std::uint32_t parent;
    std::uint32_t step;
  };
  struct taken_step {
    dependency_id dependency;
    std::uint32_t first, second;
  };

  // Takes units of work from the budget, if there is one; stops the chase
  // when it runs out.
  void spend(std::uint64_t units) {
    if (budget_ != nullptr && !budget_->spend(units)) stopped_ = true;
  }
  bool halted() const { return done_ || stopped_; }

  // Queues a changed cell. The rows that hold the common symbol on most
  // names go first, so that one row tends to grow to completeness while
  // the others wait: on a chain of components every row would otherwise
  // grow at once, to a tableau of rows times names.
  void push(std::uint32_t row, attribute_id a) {
    queue_.emplace(count_[row], ~pushed_++, row, a);
  }

  std::uint32_t symbol(std::uint32_t row, attribute_id a) const {
    const auto it = cells_.find(cell_key(row, a));
    return it == cells_.end() ? kNone : it->second;
  }

  // A row gained the common symbol on a name of the components.
  void gain(std::uint32_t row) {
    if (++count_[row] == names_of_r_ && !done_) {
      done_ = true;
      complete_ = row;
    }
  }

  // The symbols of row on d's left side, when none is the row's own (such
  // a row agrees with no other there).
  bool key_of(std::uint32_t row, dependency_id d,
              std::vector<std::uint32_t>& key) const {
    key.clear();
    for (attribute_id a : m_.lhs(d)) {
      const std::uint32_t s = symbol(row, a);
      if (s == kNone) return false;
      key.push_back(s);
    }
    return true;
  }

  // A row's symbols changed on name a: looks each dependency whose left
  // side holds a up by the row's symbols there.
  void process(std::uint32_t row, attribute_id a) {
    for (dependency_id d : index_.by_attribute[a]) {
      spend(m_.lhs(d).size() + 1);
      if (halted()) return;
      if (!key_of(row, d, key_)) continue;
      std::uint64_t h = mix(0, d);
      for (std::uint32_t s : key_) h = mix(h, s);
      bool found = false;
      auto [it, end] = table_.equal_range(h);
      while (it != end) {
        const auto [dep, other] = it->second;
        if (dep != d) {
          ++it;
          continue;
        }
        if (other == row) {
          found = true;
          break;
        }
        // An entry whose row no longer holds the symbols it was filed
        // under is dropped: every row that did moved with it.
        if (!key_of(other, d, other_key_) || other_key_ != key_) {
          it = table_.erase(it);
          continue;
        }
        found = true;
        apply(d, other, row);
        break;
      }
      if (!found) table_.emplace(h, std::make_pair(d, row));
    }
  }

  // Rows first and second agree on d's left side: makes them agree on its
  // right side.
  void apply(dependency_id d, std::uint32_t first, std::uint32_t second) {
    const auto step = static_cast<std::uint32_t>(steps_.size());
    if (with_proof_) steps_.push_back({d, first, second});
    if (log_ != nullptr) equated_.clear();
    for (attribute_id a : m_.rhs(d)) {
      merge(first, second, a, step);
      if (halted()) break;
    }
    if (log_ != nullptr && !equated_.empty()) {
      if (log_->applications.size() < log_->cap)
        log_->applications.push_back(
            {d, std::min(first, second), std::max(first, second), equated_});
      ++log_->count;
    }
  }

  // A cell that held the row's own symbol gets a class of its own.
  std::uint32_t materialize(std::uint32_t row, attribute_id a) {
    const auto c = static_cast<std::uint32_t>(classes_.size());
    classes_.push_back({a, false, {row}, row});
    cells_[cell_key(row, a)] = c;
    push(row, a);
    return c;
  }

  void merge(std::uint32_t first, std::uint32_t second, attribute_id a,
             std::uint32_t step) {
    std::uint32_t big = symbol(first, a), small = symbol(second, a);
    if (big != kNone && big == small) return;
    if (big == kNone) big = materialize(first, a);
    if (small == kNone) small = materialize(second, a);
    if (with_proof_) link(first, second, a, step, big, small);
    if (classes_[big].rows.size() < classes_[small].rows.size())
      std::swap(big, small);
    spend(classes_[small].rows.size() + 1);
    symbol_class& to = classes_[big];
    symbol_class& from = classes_[small];
    to.first_row = std::min(to.first_row, from.first_row);
    if (log_ != nullptr)
      equated_.emplace_back(
          a, to.common || from.common ? kCommonSymbol : to.first_row);
    if (to.common != from.common) {
      for (std::uint32_t r : to.common ? from.rows : to.rows) gain(r);
      to.common = true;
    }
    for (std::uint32_t r : from.rows) {
      cells_[cell_key(r, a)] = big;
      to.rows.push_back(r);
      push(r, a);
    }
    from.rows = {};
  }

  std::size_t tree_size(std::uint32_t c) const {
    return classes_[c].rows.size() + (classes_[c].common ? 1 : 0);
  }

  // Joins the proof trees of first and second on name a by an edge
  // labelled step, rerooting the smaller tree at its end of the edge.
  void link(std::uint32_t first, std::uint32_t second, attribute_id a,
            std::uint32_t step, std::uint32_t first_class,
            std::uint32_t second_class) {
    if (tree_size(first_class) > tree_size(second_class))
      std::swap(first, second);
    std::uint32_t node = first;
    edge incoming{kNone, kNone};
    for (;;) {
      const auto it = forest_.find(cell_key(node, a));
      const bool has_parent = it != forest_.end();
      const edge old = has_parent ? it->second : edge{kNone, kNone};
      if (incoming.parent == kNone) {
        if (has_parent) forest_.erase(it);
      } else {
        forest_[cell_key(node, a)] = incoming;
      }
      if (!has_parent) break;
      incoming = {node, old.step};
      node = old.parent;
    }
    forest_[cell_key(first, a)] = {second, step};
  }

  // Appends the steps on the forest path between x and y on name a.
  void path(std::uint32_t x, std::uint32_t y, attribute_id a,
            std::vector<std::pair<std::uint32_t, attribute_id>>& used) {
    std::unordered_set<std::uint32_t> above_x{x};
    for (std::uint32_t n = x;;) {
      const auto it = forest_.find(cell_key(n, a));
      if (it == forest_.end()) break;
      n = it->second.parent;
      above_x.insert(n);
    }
    std::uint32_t meet = y;
    while (above_x.count(meet) == 0) {
      const edge e = forest_.at(cell_key(meet, a));
      if (e.step != kNone) used.emplace_back(e.step, a);
      meet = e.parent;
    }
    for (std::uint32_t n = x; n != meet;) {
      const edge e = forest_.at(cell_key(n, a));
      if (e.step != kNone) used.emplace_back(e.step, a);
      n = e.parent;
    }
  }

  // The steps that give the complete row the common symbol everywhere:
  // each step's rows must agree on its left side, which earlier steps
  // explain in turn.
  std::vector<chase_step> proof() {
    std::vector<std::pair<std::uint32_t, attribute_id>> used;
    std::vector<bool> seen_name(m_.attribute_count, false);
    for (std::uint32_t r = 0; r < rows_; ++r)
      for (attribute_id a : components_[r])
        if (!seen_name[a]) {
          seen_name[a] = true;
          path(complete_, rows_, a, used);
        }
    std::vector<bool> expanded(steps_.size(), false);
    std::vector<std::vector<attribute_id>> follows(steps_.size());
    for (std::size_t next = 0; next < used.size(); ++next) {
      const auto [step, a] = used[next];
      follows[step].push_back(a);
      if (expanded[step]) continue;
      expanded[step] = true;
      const taken_step& t = steps_[step];
      for (attribute_id b : m_.lhs(t.dependency))
        path(t.first, t.second, b, used);
    }
    std::vector<chase_step> out;
    for (std::uint32_t s = 0; s < steps_.size(); ++s) {
      if (!expanded[s]) continue;
      std::vector<attribute_id>& names = follows[s];
      std::sort(names.begin(), names.end());
      names.erase(std::unique(names.begin(), names.end()), names.end());
      out.push_back({steps_[s].dependency, steps_[s].first, steps_[s].second,
                     std::move(names)});
    }
    return out;
  }

  std::vector<std::vector<std::pair<attribute_id, std::uint32_t>>> tableau()
      const {
    std::vector<std::vector<std::pair<attribute_id, std::uint32_t>>> rows(
        rows_);
    std::vector<std::uint32_t> first_row(classes_.size(), kNone);
    for (std::uint32_t c = 0; c < classes_.size(); ++c)
      for (std::uint32_t r : classes_[c].rows)
        first_row[c] = std::min(first_row[c], r);
    for (const auto& [key, c] : cells_) {
      const auto row = static_cast<std::uint32_t>(key >> 32);
      const auto a = static_cast<attribute_id>(key & 0xFFFFFFFF);
      if (classes_[c].common)
        rows[row].emplace_back(a, pc::kCommonSymbol);
      else if (first_row[c] != row)
        rows[row].emplace_back(a, first_row[c]);
    }
    for (auto& row : rows) std::sort(row.begin(), row.end());
    return rows;
  }

  chase_trace_log* const log_;
  std::vector<std::pair<attribute_id, std::uint32_t>> equated_;
  const interned_model& m_;
  const id_lists& components_;
  const std::uint32_t rows_;
  const bool with_proof_;
  work_budget* const budget_;
  const closure_index& index_;
  std::size_t names_of_r_ = 0;
  std::vector<std::uint32_t> common_of_;  // by name: its common class
  std::vector<symbol_class> classes_;
  std::unordered_map<std::uint64_t, std::uint32_t> cells_;  // -> class
  std::vector<std::size_t> count_;  // common cells of each row
  // (common cells of the row when queued, ~order, row, name): most first,
  // then first come.
  std::priority_queue<
      std::tuple<std::size_t, std::uint64_t, std::uint32_t, attribute_id>>
      queue_;
  std::uint64_t pushed_ = 0;
  // (dependency, row) filed under a hash of the row's left-side symbols.
  std::unordered_multimap<std::uint64_t,
                          std::pair<dependency_id, std::uint32_t>>
      table_;
  std::vector<std::uint32_t> key_, other_key_;
  std::unordered_map<std::uint64_t, edge> forest_;
  std::vector<taken_step> steps_;
  bool done_ = false;     // a row is complete
  bool stopped_ = false;  // the budget ran out first
  std::uint32_t complete_ = 0;
};

}  // namespace

chase_result run_chase(const interned_model& m, const closure_index& index,
                       const id_lists& components, bool with_proof,
                       work_budget* budget, chase_trace_log* log) {
  return chaser(m, index, components, with_proof, budget, log).run();
}

}  // namespace pc::internal
