// Closures under F of many seeds, sharing the work across them: a closed
// set computed once is jumped into by every later closure that reaches it.
// Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_CLOSURE_SHARED_CLOSURES_H_
#define PRESERVATION_CORE_INTERNAL_CLOSURE_SHARED_CLOSURES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/internal/closure/model_index.h"
#include "core/internal/ids/epoch_set.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"
#include "core/internal/ids/work_budget.h"
#include "preservation/tuning.h"

namespace pc::internal {

// Computes closure(seed, F) for one seed after another.
//
// Dependencies fall into classes that derive each other: d leads to d'
// when lhs(d') ⊆ lhs(d) ∪ rhs(d), so closure(lhs(d)) ⊇ closure(lhs(d')),
// and every dependency of one strongly connected class has the same
// closure of its left side; dependencies with the same left side are one
// class. For a cycle, or a class with wide right sides (a name on the left
// of many dependencies), that closure C is computed once, on first use.
// A later closure that fires any dependency of the class holds all of C:
// it starts again with C as its base, never walking C's names, and walks
// only what lies outside C. At most one base is used at a time (a larger
// one replaces a smaller, three times at most), so that a dependency whose
// left side spans two bases is never missed; others are walked name by
// name.
//
// A closure that reached another closed set while it was computed is kept
// as a layer above that set: only the names it adds are stored, and a name
// is found in a set when a set that adds it lies below, by jumps of 2^k
// layers. So the nested closures of a chain of cycles take linear room. A
// class whose closure adds only a few names to a set it reaches uses that
// set and walks the few names: what a class jumps into is a closed set
// that its closure holds.
//
// Each dependency is listed under the name of its left side that the
// fewest left sides hold, and waits on the first name it still misses, so
// a name on the left of many dependencies (a hub) is not looked at by every
// closure that derives it. A dependency listed under a name of a set that
// also needs names outside it is listed again, for that set, under such a
// name; a layer lists again under a name outside it those that the layers
// below list under the names it adds.
//
// Closed sets hold at most a budget of ids in all, so memory stays linear
// in the input; past it, a class is walked as any other.
class shared_closures {
 public:
  // No limit, for run's larger_than.
  static constexpr std::size_t kAny = ~std::size_t{0};

  // REQUIRES: f outlives this.
  // limits' shared_* fields and local_names say which classes get a
  // closed set of their own and how far walks use them (see tuning).
  explicit shared_closures(const model_index& f, const tuning& limits = {});

  // Limits the closures that follow to the names whose rank is floor or
  // more; names below are never derived, nor walked from. A closed set
  // used as a base still counts as held whole.
  // REQUIRES: rank has a rank for every name, and outlives the runs.
  void restrict_to(const std::vector<std::uint32_t>* rank, std::uint32_t floor);
  // Sets the names, at most 64, whose arrival the runs track, in order.
  // REQUIRES: targets are distinct names.
  void set_targets(id_range targets);

  // Computes closure(seed, F), within the limit set by restrict_to, using
  // and making closed sets when with_sets is true. With stop_at_targets,
  // stops once every target is held; once a base is used, stops when the
  // closure holds more than larger_than names (see cut_short). Returns
  // false, with the budget spent to nothing, when the budget runs out first.
  bool run(id_range seed, bool stop_at_targets, bool with_sets,
           work_budget& budget, std::size_t larger_than = kAny);
  // Of the last run: whether it stopped for holding more than larger_than
  // names, leaving the closure unfinished.
  bool cut_short() const { return walks_[0]->cut; }

  // Of the last run: whether it holds name a.
  bool holds(attribute_id a) const;
  // Of the last run: bit i is set when target i is held.
  std::uint64_t targets_held() const { return walks_[0]->targets_held; }
  // Of the last run: whether a closed set served as its base. When none
  // did, members() is the whole closure and fired() every dependency
  // whose left side it holds.
  bool used_base() const { return walks_[0]->base != kNone; }
  // Of the last run: the names walked and those of its base (disjoint).
  std::size_t size() const {
    return walks_[0]->members.size() +
           (walks_[0]->base == kNone ? 0 : sets_[walks_[0]->base].size);
  }
  // Of the last run: the names walked, the seed's first in its order.
  const std::vector<attribute_id>& members() const {
    return walks_[0]->members;
  }
  // Of the last run: the dependencies fired while walking.
  const std::vector<dependency_id>& fired() const { return walks_[0]->fired; }
  // Whether name a is on some dependency's left side, or on some right side.
  bool on_some_lhs(attribute_id a) const { return lhs_count_[a] != 0; }
  bool on_some_rhs(attribute_id a) const { return f_.on_some_rhs(a); }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  static constexpr std::uint32_t kFired = 0xFFFFFFFF;  // in scan

  // A closed set: the names it adds to the closed set below it (its
  // parent), which it holds whole. Its names are found through their
  // owners, the sets that add them, and the 2^k-th sets below each set.
  struct closed_set {
    std::vector<attribute_id> own;  // sorted
    std::uint32_t parent = kNone;
    std::uint32_t depth = 0;        // sets below it
    std::size_t size = 0;           // names it holds
    std::vector<std::uint32_t> up;  // up[k]: 2^k sets below, while any
  };
  struct owner {
    std::uint32_t set;
    std::uint32_t next;  // another owner of the name, or kNone
  };
  // A dependency listed under one of a set's names that needs a name
  // outside the set, listed again under such a name.
  struct boundary_entry {
    std::uint32_t set;
    dependency_id dependency;
    std::uint32_t next;  // another entry of the name, or kNone
  };

  // The state of one closure: the main runs and the closures that make
  // closed sets each have their own.
  struct walk {
    epoch_set derived;
    epoch_set seen;                   // dependencies with a valid scan
    std::vector<std::uint32_t> scan;  // lhs names known held, or kFired
    epoch_set waiting;                // names with a valid wait list
    std::vector<std::uint32_t> first_waiting;  // by name
    std::vector<std::uint32_t> next_waiting;   // by dependency
    std::vector<attribute_id> members;
    std::vector<dependency_id> fired;
    // The names whose membership in the base this walk has looked up, and
    // those found in it: a name that every fired dependency derives (a hub
    // in thousands of closed sets) is looked up once per walk, not once
    // per dependency.
    epoch_set base_asked;
    epoch_set base_holds;
    std::uint32_t base = kNone;
    std::uint32_t rebases = 0;
    std::size_t larger_than = kAny;
    bool cut = false;
    std::uint64_t targets_held = 0;
    std::size_t depth = 0;  // in walks_
    walk(std::size_t names, std::size_t dependencies, std::size_t depth);
  };

  enum class outcome { done, out_of_budget, rebase };
  // Which closed sets a walk may jump into.
  enum class jumps { none, kept, kept_or_new };

  void build();
  // Whether set inner is set s or lies below it.
  bool within(std::uint32_t inner, std::uint32_t s) const;
  // Whether set s holds a, looking either at each set that owns a or at
  // each layer of s, whichever are fewer: adds to units one for each, so
  // that a name owned by thousands of sets, in a set of many layers, costs
  // its walks what it costs in time.
  bool in_set(std::uint32_t s, attribute_id a, std::uint64_t& units) const;
  // Whether the base of w holds a, remembered for the rest of the walk: the
  // base stays the same within one, and sets made meanwhile never lie
  // below it.
  bool in_base(walk& w, attribute_id a, std::uint64_t& units) const;
  bool held(walk& w, attribute_id a, std::uint64_t& units) const {
    return w.derived.contains(a) || in_base(w, a, units);
  }
  // One walk of a closure: a kernel of its own beside closure_run, since
  // it jumps into closed sets (a whole set joins at once, and a name is
  // held when its base holds it) and lists each dependency under its
  // rarest left-side name, which closure_run's hooks cannot express; the
  // keys and normal forms of thousands of components sharing cycles cost
  // what those sets hold once, not once a component.
  outcome walk_once(walk& w, id_range seed, bool filtered, bool stop, jumps j,
                    std::uint64_t& units, work_budget& budget,
                    std::uint32_t& rebase_to);
  bool run_walk(walk& w, id_range seed, bool filtered, bool stop, jumps j,
                work_budget& budget);
  // The closed set of class k, made if it is worth one and none is made yet
  // (when make is true), with the pool's work (set_work_); kNone when it
  // has none.
  std::uint32_t closed_set_of(std::uint32_t k, bool make, std::size_t depth);
  std::uint32_t make_closed_set(std::uint32_t k, std::size_t depth,
                                work_budget& budget, bool& out_of_budget);

  const model_index& f_;
  const interned_model& m_;
  tuning when_;
  std::vector<std::uint32_t> lhs_count_;  // by name
  id_lists listed_;  // by name: the dependencies listed under it
  std::vector<std::uint32_t> class_of_;         // by dependency
  std::vector<dependency_id> member_of_class_;  // one of each class
  std::vector<std::uint32_t> set_of_class_;     // kNone: none (yet)
  std::vector<bool> worth_a_set_;               // by class
  std::vector<bool> being_made_;                // by class, while walked
  std::vector<bool> own_set_;  // by class: its set is its whole closure
  std::vector<closed_set> sets_;
  std::vector<owner> owners_;
  std::vector<std::uint32_t> first_owner_;  // by name
  std::vector<std::uint32_t> owner_count_;  // by name
  std::vector<boundary_entry> boundary_;
  std::vector<std::uint32_t> first_boundary_;  // by name
  std::size_t set_ids_left_ = 0;               // none are made once it ran out
  work_budget set_work_;  // when_.shared_set_budget, then less
  const std::vector<std::uint32_t>* rank_ = nullptr;
  std::uint32_t floor_ = 0;
  epoch_set is_target_;
  std::vector<std::uint8_t> target_bit_;  // by name, for the targets
  std::vector<attribute_id> targets_;
  // walks_[0] serves run(); walks_[i + 1] makes the closed sets that a walk
  // of walks_[i] asks for, when_.shared_max_depth deep at most.
  std::vector<std::unique_ptr<walk>> walks_;
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_CLOSURE_SHARED_CLOSURES_H_
