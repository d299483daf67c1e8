// The linear-time attribute closure: each dependency counts the names of its
// left side not yet derived, and an index maps every name to the
// dependencies whose left side holds it. Every closure of the core that
// counts is a closure_run with hooks of its own. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_CLOSURE_CLOSURE_INDEX_H_
#define PRESERVATION_CORE_INTERNAL_CLOSURE_CLOSURE_INDEX_H_

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/internal/ids/epoch_set.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"

namespace pc::internal {

// A set of dependencies of one interned_model, indexed for closures. Grows as
// dependencies are added.
struct closure_index {
  // by_attribute[a]: the dependencies whose left side holds a.
  std::vector<std::vector<dependency_id>> by_attribute;
  // Dependencies with an empty left side, which fire unconditionally.
  std::vector<dependency_id> unconditional;

  explicit closure_index(std::size_t attribute_count)
      : by_attribute(attribute_count) {}
  // Adds dependency d of m.
  // REQUIRES: d < m.dependency_count(), and m's ids < the attribute count
  // this index was made for.
  void add(const interned_model& m, dependency_id d);
};

// Scratch state of one closure computation at a time, reused so that each
// closure costs only what it touches.
struct closure_workspace {
  epoch_set derived;
  epoch_set counting;                  // dependencies whose counter is valid
  std::vector<std::uint32_t> missing;  // left-side names not yet derived
  std::vector<attribute_id> members;   // the closure, in order of derivation

  closure_workspace(std::size_t attributes, std::size_t dependencies)
      : derived(attributes), counting(dependencies), missing(dependencies) {}
  bool contains(attribute_id a) const { return derived.contains(a); }
};

// What a closure_run lets its caller decide. Each hook of this default
// leaves the closure plain; a caller's hooks hide the ones they replace.
struct closure_hooks {
  // Called once for each name as it joins the closure.
  void joined(attribute_id) {}
  // Called when d's whole left side is held, before its right side joins;
  // returns whether it joins.
  bool fires(dependency_id) { return true; }
  // Whether the run stops now, given its work so far: one unit for each
  // dependency looked at and for each name of a right side that fired.
  bool done(std::uint64_t) const { return false; }
};

// The closure of a growing set of names under the dependencies of index,
// kept in ws. Model has lhs(d) and rhs(d) ranges of names; Index has
// by_attribute[a], the dependencies whose left side holds a, and
// unconditional, those whose left side is empty. A name's dependencies are
// looked at once it is taken from the members in order of derivation, and
// done() is asked before each name is taken and before each dependency
// fires, so a run stops as soon as its caller has what it wants.
template <typename Model, typename Index, typename Hooks = closure_hooks>
class closure_run {
 public:
  // Starts an empty closure in ws.
  // REQUIRES: ws was made for m's names and dependencies; m, index, ws and
  // hooks outlive the run.
  closure_run(const Model& m, const Index& index, closure_workspace& ws,
              Hooks& hooks)
      : m_(m), index_(index), ws_(ws), hooks_(hooks) {
    ws_.derived.clear();
    ws_.counting.clear();
    ws_.members.clear();
  }

  // Adds names to the closure and closes it again; the first call fires the
  // dependencies with an empty left side after adding its names. Returns
  // whether done() stopped the run.
  // REQUIRES: no earlier call returned true.
  template <typename Names>
  bool add(const Names& names) {
    for (attribute_id a : names) derive(a);
    if (!started_) {
      started_ = true;
      for (dependency_id d : index_.unconditional) {
        if (hooks_.done(work_)) return true;
        fire(d);
      }
    }
    while (next_ < ws_.members.size()) {
      if (hooks_.done(work_)) return true;
      for (dependency_id d : index_.by_attribute[ws_.members[next_]]) {
        ++work_;
        if (ws_.counting.insert(d))
          ws_.missing[d] = static_cast<std::uint32_t>(m_.lhs(d).size());
        if (--ws_.missing[d] == 0 && !hooks_.done(work_)) fire(d);
      }
      ++next_;
    }
    return hooks_.done(work_);
  }
  bool add(attribute_id a) {
    return add(std::initializer_list<attribute_id>{a});
  }

  std::uint64_t work() const { return work_; }

 private:
  void derive(attribute_id a) {
    if (!ws_.derived.insert(a)) return;
    ws_.members.push_back(a);
    hooks_.joined(a);
  }
  void fire(dependency_id d) {
    work_ += m_.rhs(d).size();
    if (!hooks_.fires(d)) return;
    for (attribute_id a : m_.rhs(d)) derive(a);
  }

  const Model& m_;
  const Index& index_;
  closure_workspace& ws_;
  Hooks& hooks_;
  std::size_t next_ = 0;  // members before this have been looked at
  bool started_ = false;
  std::uint64_t work_ = 0;
};

// Computes the closure of seed under the dependencies of index into
// ws.members (and ws.derived), stopping early once every member of target is
// reached; with a null target the closure is complete. Returns whether the
// whole target was reached. Adds the run's work (see closure_hooks::done)
// and the seed's size to *work when work is not null.
// REQUIRES: ws was made for m's attribute and dependency counts, and target,
// when given, has no member marked reached.
bool run_closure(const interned_model& m, const closure_index& index,
                 id_range seed, closure_workspace& ws, epoch_set* target,
                 std::uint64_t* work = nullptr);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_CLOSURE_CLOSURE_INDEX_H_
