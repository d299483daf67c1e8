// The toolbox face of an analysis (analysis.h): the designer's tools over
// F, each with the steps a person can follow and check: the closure of a
// set of names, a minimal and a canonical cover, the dependencies F implies
// on a component and the search for its keys, a 3NF synthesis and a BCNF
// decomposition. Names are indices into analysis::attributes(). No I/O.
#ifndef PRESERVATION_TOOLBOX_H_
#define PRESERVATION_TOOLBOX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "preservation/analysis.h"
#include "preservation/types.h"

namespace pc {

// One step of a closure: the dependency of F (its index in F's order)
// whose left side the names so far hold, and the names of its right side
// it adds.
struct closure_step {
  std::size_t dependency = 0;
  attribute_indices adds;
};

// The closure of a set X under F: X, then each dependency as soon as its
// whole left side is held, taking the names in the order they joined; a
// dependency that adds nothing is no step.
struct closure_evidence {
  attribute_indices of;
  attribute_indices closure;
  std::vector<closure_step> steps;
};

// One step of the minimal cover's making.
struct cover_step {
  enum class kind {
    // F's dependency `source` has more than one name on its right side
    // outside its left side, or names inside it too: it becomes `into`,
    // one name outside its left side each.
    split,
    // F's dependency `source` has its whole right side inside its left
    // side: it says nothing, and goes.
    trivial,
    // `name` is extraneous in the left side of `before`: `derived`, names
    // that F derives from the left side without it, holds the right side.
    // The dependency becomes `after`.
    extraneous,
    // `before` is redundant: `derived`, names that the other dependencies
    // left derive from its left side, holds its right side. It goes.
    redundant,
    // `before` stands twice in the list, a split or a reduced left side
    // having made a copy of it: one copy goes, and the other stays.
    merged,
  };
  kind what = kind::split;
  std::size_t source = 0;                // split, trivial
  std::vector<indexed_dependency> into;  // split
  indexed_dependency before;             // extraneous, redundant
  indexed_dependency after;              // extraneous
  std::uint32_t name = 0;                // extraneous
  attribute_indices derived;             // extraneous, redundant
  // Whether `derived` is the whole closure; else the closure was stopped
  // once it held the right side, and holds what it derived so far.
  bool derived_whole = false;  // extraneous, redundant
};

// A minimal cover of F, equivalent to it: one name on each right side, no
// extraneous name on a left side and no redundant dependency. Made in a
// fixed order, so the same F gives the same cover: F's dependencies in the
// order asked (F's own unless told; a report passes the order of the
// lines), each right side's names ascending, are split; then each
// dependency's left-side names are tried in that order and ascending
// (a name goes when the closure of the rest holds the right side); then
// each dependency is tried in that order (it goes when the others derive
// it). `minimal` is ascending by left side, then right side; `canonical`
// joins the right sides of equal left sides, ascending by left side.
struct cover_evidence {
  // Equivalent to F always; minimal when is_minimal, which is false only
  // when the work budget ran out first (the rest was then kept as it was).
  std::vector<indexed_dependency> minimal;
  std::vector<indexed_dependency> canonical;
  bool is_minimal = true;
  // The first of the steps, as many as were asked for, and how many there
  // were in all.
  std::vector<cover_step> steps;
  std::size_t step_count = 0;
};

// The dependencies F implies on one component: a minimal cover of those
// X -> Y with X, Y inside it, from the minimal left sides found among its
// free sets, smallest first (core/internal/design/projection.h), within the
// component's own tuning::projection_budget and tuning::projection_sets.
// Ascending by left side, then right side. Unset when the component has
// more than kMaxProjectedNames names (too_large), when the search spent its
// whole budget (`spent` reaches `budget`) or when one level of free sets
// would hold more than `max_sets` (too_many_sets): never a guess.
struct projection_evidence {
  std::optional<std::vector<indexed_dependency>> cover;
  bool too_large = false;
  bool too_many_sets = false;
  std::uint64_t budget = 0;
  std::uint64_t spent = 0;
  std::size_t max_sets = 0;
};

// The textbook search for a component's keys, for display: its names
// classified by the component's projected dependencies (a minimal cover,
// projection_evidence): on left sides only, on right sides only, on both,
// on neither. Every key holds the core (the names on no right side: left
// only and neither) and no name on right sides only, so the candidates are
// the core with each set of the names on both sides, by size, then in
// colexicographic order; a superset of a key found is skipped, not tried.
// `tried` holds each candidate closed, with its closure within the
// component and whether it is a key; the keys among them are the
// component's keys. Unset (decided false) when the projection is not
// decided, or more than tuning::key_search_names names are on both sides or
// more than tuning::key_candidates candidates would be tried.
struct key_search_evidence {
  bool decided = false;
  attribute_indices left_only, right_only, both, neither, core;
  struct candidate {
    attribute_indices names;
    attribute_indices closure;
    bool key = false;
  };
  std::vector<candidate> tried;
  std::size_t skipped = 0;  // supersets of a key, not tried
};

// One split of a BCNF decomposition: `schema` violates BCNF by
// lhs -> rhs (lhs is no superkey of it), so it becomes `first`, the closure
// of lhs within it, and `second`, lhs with what the closure leaves out.
struct bcnf_split {
  attribute_indices schema;
  attribute_indices lhs;
  std::uint32_t rhs = 0;
  attribute_indices first;
  attribute_indices second;
};

// A BCNF decomposition of R, every name of the components and of F:
// starting from R, each schema is split on its first violation, the first
// part before the second, until none is left. Its subsets are tried by
// size, and of one size in colexicographic order of its names (ascending):
// the one whose last name comes first, then by the name before it, and so
// on ({A, B}, {A, C}, {B, C}, {A, D}); the first whose closure within it
// adds a name and does not hold it all is the violation. Each split is
// lossless (Heath's theorem), so the whole join is. `components` are the
// schemas left, in order; `undecided` those among them of more than
// `split_names` (tuning::split_names) names or reached when the cover
// budget ran out,
// which are not claimed to be in BCNF; `lost` the dependencies of F (their
// indices in F's order) that the components do not preserve.
struct decomposition_evidence {
  std::vector<attribute_indices> components;
  std::vector<bcnf_split> splits;
  std::vector<attribute_indices> undecided;
  std::size_t split_names = 0;
  std::vector<std::size_t> lost;
  // The explainer's own join test on the components: lossless when
  // join_decided (Heath's theorem says it always is).
  bool join_decided = true;
  bool lossless = true;
};

// One step of a 3NF synthesis.
struct synthesis_step {
  enum class kind {
    // The canonical cover's dependency `from` gives the component `names`,
    // its left and right sides.
    component,
    // The component `names` (index `component` among those made so far)
    // holds a key of R: its closure under F holds R.
    key_held,
    // No component was found to hold a key of R (`decided` false: the work
    // budget ran out first), so `names`, a key of R, is added.
    key_added,
    // The component `names` lies inside `within`, an earlier one equal to
    // it or a larger one, so it goes.
    inside,
  };
  kind what = kind::component;
  attribute_indices names;
  indexed_dependency from;    // component
  std::size_t component = 0;  // key_held
  bool decided = true;        // key_added
  attribute_indices within;   // inside
};

// A 3NF synthesis of R under F (Bernstein's), R being every name of the
// components and of F: a component X ∪ Y for each X -> Y of the canonical
// cover, in its order; a key of R added after them when none holds one (and
// R is not empty); then
// each component inside another left out (of equal ones, the first stays). The
// design is lossless, preserves F and has every component in 3NF. `key_minimal`
// is false when the key added is only known to be a superkey (its shrinking ran
// past the key budget).
struct synthesis_evidence {
  std::vector<attribute_indices> components;
  std::optional<attribute_indices> key_added;
  bool key_minimal = true;
  // Whether the cover it was made from is minimal: from a cover the work
  // budget left unfinished the design is lossless and preserving, but its
  // components need not be in 3NF.
  bool cover_minimal = true;
  std::vector<synthesis_step> steps;
  // The explainer's own tests on the components: the join (lossless when
  // join_decided) and preservation. The synthesis makes both true; they
  // are tested, not assumed, so that the report says what holds.
  bool join_decided = true;
  bool lossless = true;
  bool preserving = true;
};

// The toolbox face: a light handle over an analysis, made where needed.
class toolbox {
 public:
  // REQUIRES: of outlives the handle.
  explicit toolbox(analysis& of);

  // The closure of x under F, with its steps. Linear in F.
  // REQUIRES: every element of x < attributes().size().
  closure_evidence closure(const attribute_indices& x);
  // A minimal and a canonical cover of F, with the first kept_steps steps
  // that made them, so that a report that shows a few needs no memory for
  // the rest: a closure under F for each left-side name of each split
  // dependency, and one for each of them, each stopped once it holds the
  // name sought.
  // order lists F's indices in the order to take them; empty means F's
  // own order.
  // REQUIRES: order is empty or a permutation of F's indices.
  cover_evidence cover(std::size_t kept_steps = static_cast<std::size_t>(-1),
                       const std::vector<std::size_t>& order = {});
  // A 3NF synthesis of R from the canonical cover, made in `order` as
  // cover() makes it. Whether a component holds a key of R is a closure
  // each, within limits.key_budget units, which also bounds the key's
  // shrinking.
  synthesis_evidence synthesize(const std::vector<std::size_t>& order = {});
  // The dependencies F implies on the c-th component; each component's
  // projection has its own limits.projection_budget.
  // REQUIRES: c < component_count().
  projection_evidence project(std::size_t c);
  // The textbook search for the c-th component's keys, from its
  // projection.
  // REQUIRES: c < component_count().
  key_search_evidence key_search(std::size_t c);
  // A BCNF decomposition of R, its violations searched within
  // limits.cover_budget.
  decomposition_evidence decompose();

 private:
  internal::analysis* s_;
};

}  // namespace pc

#endif  // PRESERVATION_TOOLBOX_H_
