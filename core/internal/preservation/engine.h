// The preservation engine: decides, for each dependency X->Y of an interned
// model, whether the components' enforceable dependencies imply it, and can
// show how far X reaches. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_PRESERVATION_ENGINE_H_
#define PRESERVATION_CORE_INTERNAL_PRESERVATION_ENGINE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/closure/model_index.h"
#include "core/internal/graph/proven_graph.h"
#include "core/internal/graph/reachability.h"
#include "core/internal/ids/epoch_set.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"
#include "core/internal/preservation/evaluation_memo.h"
#include "preservation/tuning.h"
#include "preservation/types.h"

namespace pc::internal {

// One evaluation of the exact test: component c, whose names in Z were
// `from`, added `gained` (names of c outside Z, all in closure(from, F)).
struct reach_step {
  component_id component = 0;
  std::vector<attribute_id> from;
  std::vector<attribute_id> gained;
};

// Keeps the steps needed to reach the names of y outside x, walking back
// from the last: a step stays when it gains a needed name (and then gains
// only those), and the names it starts from become needed unless x holds
// them.
std::vector<reach_step> needed_steps(std::vector<reach_step> steps, id_range x,
                                     id_range y, std::size_t attribute_count);

// Let G be the components' enforceable dependencies, the union over the
// components R of the projections of F onto R. The engine decides each
// X->Y of F in the cheapest way that is still exact:
//  1. X ∪ Y inside one component: the dependency is enforced there. One
//     component of each set of equal ones is looked at, from the holders
//     of X ∪ Y's rarest name.
//  2. Otherwise Y ⊆ closure(X, H), where H holds dependencies known to be
//     implied by G: those of step 1, and those that step 3 proved. Each name
//     of Y is first looked up from X's names, and from X itself, in a
//     proven_graph of what G is known to imply; only the rest need the
//     closure, which dependencies with the same X share.
//  3. Otherwise the exact test: Z grows from X by R ∩ closure(Z ∩ R, F) for
//     components R, and only components holding a name newly added to Z are
//     evaluated again. An evaluation looks for the names of R outside Z that
//     lie on some right side, and drops those outside a complete closure C
//     kept from earlier evaluations (the latest, and the largest) when C
//     holds the seed Z ∩ R: C is closed, so it holds the seed's closure. It
//     looks the rest up in a reachability index over all of F; only names the
//     lookup cannot settle need a closure under F, which stops once they are
//     derived. What an evaluation that needed a closure gained is remembered by
//     component and seed for later tests, and dependencies sharing X continue
//     one growing Z. Every evaluation from seed S that gained T proves
//     S -> T in G, and is added to the proven graph, with S reduced to the
//     names no other name of it reaches in F. Each name entering Z, and each
//     seed that is a set of the graph, is looked up there against the names
//     of Y still missing: a name it reaches is in closure(X, G), and enters
//     Z without the evaluations that would lead there. A name on no left
//     side of F fires nothing, so it does not queue again a component
//     already evaluated against this Z; and names that enter Z once Y is
//     reached queue their components only if a test of the same X goes on.
// Steps 1 and 2 answer "preserved" only when step 3 would, and the lookups
// only add names that the closure would add, so every verdict equals that of
// the plain pass-by-pass algorithm.
class preservation_engine {
 public:
  // REQUIRES: f outlives the engine. limits caps the shortcuts (see
  // tuning). eager_index_for_tests rebuilds the index of what G is known to
  // imply after every addition, which only tests want: it makes small inputs
  // use every shortcut.
  explicit preservation_engine(const model_index& f, const tuning& limits = {},
                               bool eager_index_for_tests = false);

  // Decides the dependencies and calls on_decided(d, how) for each, until it
  // returns false: first those inside one component (settlement::
  // one_component), then the others in the model's order (implied, reached
  // or lost), except that once one was lost (and on_decided went on) those
  // that need an exact test come last: one closure from all their left
  // sides first decides every one whose Y it misses (see tuning::
  // keep_lost_closures). Returns whether every dependency decided was
  // preserved.
  bool decide_all(
      const std::function<bool(dependency_id, settlement)>& on_decided);

  // Grows Z from d's X towards closure(X, G) until Y ⊆ Z or Z is closed,
  // recording each evaluation that added names into steps when steps is not
  // null. Returns whether Y ⊆ Z; reached() then holds Z, the whole closure
  // when the result is false.
  // REQUIRES: d < the model's dependency count.
  bool exact_test(dependency_id d, std::vector<reach_step>* steps = nullptr);
  // Grows Z from d's X to the whole closure(X, G), for a d known to be lost:
  // without the lookups of Y's names that only hurry a test that can still
  // succeed (each name entering Z would be looked up against Y's missing
  // names, in vain). reached() then holds Z.
  // REQUIRES: d is lost.
  void close_lost(dependency_id d);
  // The same growth from any seed: grows Z from seed until target ⊆ Z or Z
  // is closure(seed, G). Returns whether target ⊆ Z.
  // REQUIRES: the ids of seed and target are the model's.
  bool grow_from(id_range seed, id_range target,
                 std::vector<reach_step>* steps = nullptr);
  // The names of Z after the last exact_test or grow_from, in the order
  // they entered.
  const std::vector<attribute_id>& reached() const { return z_members_; }

  // Whether a closure under G kept from an earlier lost test (the latest,
  // and the largest) holds d's X but not all of its Y: closure(X, G) lies
  // inside that closed set, so d is lost, and no test is needed. Lost
  // dependencies whose sides lie along one chain are all settled by the
  // first one tested, in one closure.
  bool kept_closure_loses(dependency_id d) const;
  // The names of d's Y outside closure(X, G), ascending: Y's names outside a
  // kept closure that holds X, and a test towards the rest only when Y has
  // names inside it beyond X.
  // REQUIRES: d is lost.
  std::vector<attribute_id> missing(dependency_id d);

  // The work done so far, in units of one dependency, name, component,
  // memo probe or reachability query looked at (a query visits a few dozen
  // classes at most), over every call since construction. Tests compare it
  // with the check's, which is the same engine stopping at the first lost
  // dependency.
  std::uint64_t work() const { return spent_; }

  // The names of d's Y outside X that no component holds, ascending. Z only
  // ever gains names of components, so any such name makes d lost without
  // a test; when they are all of Y ∖ X, they are what is missing.
  std::vector<attribute_id> unheld_rhs(dependency_id d) const;

  // Returns the first component that holds every name of d's X and Y.
  std::optional<component_id> component_holding(dependency_id d);
  // Whether d lies inside one component; ∅->∅ holds even with none.
  bool inside_one_component(dependency_id d) {
    return (m_.lhs(d).empty() && m_.rhs(d).empty()) ||
           component_holding(d).has_value();
  }

 private:
  // H, the dependencies known to be implied by G, indexed on first use.
  struct known_set {
    closure_index index;
    closure_workspace ws;
    explicit known_set(const interned_model& m)
        : index(m.attribute_count),
          ws(m.attribute_count, m.dependency_count()) {}
  };
  // What the exact test keeps beside F's index, built on first use: many
  // inputs never need it.
  struct all_dependencies {
    closure_workspace ws;
    // Closures under F that ran to their end: the latest, and the largest
    // (a closed set that holds more seeds), each once there is one.
    closure_workspace latest;
    closure_workspace largest;
    bool has_latest = false;
    bool has_largest = false;
    evaluation_memo memo;
    proven_graph graph;  // F's dependencies, for reachability
    all_dependencies(const model_index& f, const tuning& limits);
  };

  // The exact test's verdict on d, learned from when it holds, kept when it
  // is lost.
  settlement exact_verdict(dependency_id d);
  // Grows one Z from the union of the deferred tests' left sides; keeps it
  // when it closes.
  void close_deferred_together();
  // A closed set under G: a lost test's whole Z.
  struct closed_set {
    epoch_set names;
    std::size_t size = 0;
    bool kept = false;
    bool holds(id_range x) const;
  };
  // Keeps Z, the whole closure of the last lost test, as the latest or the
  // largest closed set.
  void keep_lost_closure();
  // The kept closed set that holds x, the latest first; null when none.
  const closed_set* kept_closure_holding(id_range x) const;

  // Whether every name of d's Y is in X or reached in proven_ from X or
  // one of its names.
  bool lookup_settles(dependency_id d);
  // Records in proven_ that the set of names derives gained under G.
  void learn(id_range names, id_range gained);
  // Adds to Z the names of Y still missing that node u of proven_ reaches.
  void jump_from(std::uint32_t u);
  // The names of seed_ that no other name of it reaches in the graph of F
  // (of names that reach each other, the first): their closure under F is
  // the seed's.
  void reduce_seed();
  // Grows Z from x until y ⊆ Z; with resume, goes on from the last Z.
  bool grow(id_range x, id_range y, bool resume, std::vector<reach_step>* steps,
            bool jumps = true);
  // Closes the X of list[group_begin, group_end), which share it, under H
  // until it holds their Y.
  void close_under_known(const std::vector<dependency_id>& list,
                         std::size_t group_begin, std::size_t group_end);
  bool known_closure_holds_rhs(dependency_id d) const;
  bool same_lhs(dependency_id a, dependency_id b) const;
  // The end of the run of list's dependencies from i on that share its X.
  std::size_t same_lhs_end(const std::vector<dependency_id>& list,
                           std::size_t i) const;
  void add_to_z(attribute_id a);
  void queue_components_of(attribute_id a);
  // Evaluates component c against Z and appends what it gains to gained_.
  // Returns false when a jump reached Y before the evaluation was done.
  bool evaluate_component(component_id c);
  // Drops from cover_ the names ranked above every name of the seed (and
  // what fires from nothing), and those outside a kept complete closure
  // that holds the whole seed.
  void drop_underivable(id_range component);
  // Runs the closure of seed_ that looks for cover_ and appends what it
  // found in component to gained_.
  void close_seed(id_range component);

  const model_index& f_;
  const interned_model& m_;
  tuning limits_;
  bool eager_index_;
  id_lists components_of_;
  // For each name, the components that hold it, one of each set of equal
  // components (the first), built on first use.
  std::optional<id_lists> distinct_holders_;
  std::vector<attribute_id> names_;       // scratch of component_holding
  std::vector<component_id> candidates_;  // scratch of component_holding

  std::vector<dependency_id> inside_;    // step 1's dependencies, all in H
  std::vector<dependency_id> spanning_;  // the others, in order
  std::optional<known_set> known_;
  epoch_set known_targets_;

  // What G is known to imply (step 1's dependencies, step 3's proofs, and
  // the gains of evaluations), made with the spanning dependencies.
  std::optional<proven_graph> proven_;
  std::optional<all_dependencies> all_;
  // Scratch of exact_test, kept across calls so that each call costs only
  // what it touches. z_: the names in Z; y_: the names of Y, counting those
  // still missing from Z; queued_: components waiting to be evaluated again;
  // cover_: names of the component under evaluation still to be derived.
  epoch_set z_;
  epoch_set y_;
  epoch_set queued_;
  epoch_set cover_;
  std::vector<attribute_id> z_members_;
  std::vector<component_id> work_;
  std::vector<attribute_id> unqueued_;  // in Z, components not yet queued
  std::vector<attribute_id> seed_;
  std::vector<attribute_id> gained_;
  // The names of the Y under test, looked up when a name enters Z while
  // jumping is on (no proof steps are being recorded).
  id_range targets_;
  std::vector<attribute_id> reduced_;  // scratch of reduce_seed
  bool jumping_ = false;
  // The dependency of the last exact test, whose Z the next test of a
  // dependency with the same X continues.
  std::optional<dependency_id> last_exact_;
  std::uint64_t spent_ = 0;  // see work()
  // Exact tests left for the end, once a dependency was lost.
  std::vector<dependency_id> deferred_;
  // Closures under G of lost tests, kept while limits_.keep_lost_closures.
  closed_set latest_lost_;
  closed_set largest_lost_;
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_PRESERVATION_ENGINE_H_
