// The caps and budgets of the explainer's searches, in one place. Each one
// trades how much is settled by a shortcut, or decided at all, against
// time and memory; none changes a decided answer. The defaults are the
// values the benchmark shapes (bench/) and the arguments below set; tests
// run with tiny ones so that every fallback runs. No I/O.
#ifndef PRESERVATION_TUNING_H_
#define PRESERVATION_TUNING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pc {

struct tuning {
  // --- The preservation engine (one dependency at a time) ---

  // Looking the names of Y up from the names of X costs |X| x |Y|
  // reachability queries of a few dozen steps each; past this product one
  // closure under F is as cheap (the wide-left-side shapes).
  std::size_t max_lookups = 256;
  // A name entering Z is looked up against at most this many missing names
  // of Y, so that a wide Y does not make each entry cost |Y| (the wide
  // right side shape).
  std::size_t max_jump_targets = 16;
  // Seeds of more names are not reduced to the names no other reaches:
  // reducing costs |seed|^2 lookups, and a wide seed is rarely reducible.
  std::size_t max_reduced_seed = 8;
  // Multi-name left sides looked at per name when linking chains of them
  // into the graph of F: a name on thousands of left sides costs no more.
  std::size_t max_linked_sides = 8;
  // A lost test's whole closure under G is kept (the latest and the
  // largest), and a dependency whose X it holds, but not its Y, is lost
  // without a test of its own. Off, every lost dependency grows its reached
  // set from nothing: the work-bound tests turn it off to show that they
  // catch a quadratic step.
  bool keep_lost_closures = true;
  // Once a dependency is lost the verdict is known, and the rest are
  // decided for the report alone: with decide_per_check > 0, those that
  // need a test are decided while the engine's work stays within
  // decide_floor + decide_per_check x the check's work (the input's ids and
  // the engine's work up to that first lost dependency), and are
  // settlement::undecided past it. Zero: every dependency is decided, as
  // the grader and the design tools need.
  std::uint64_t decide_per_check = 0;
  std::uint64_t decide_floor = 0;
  // Memory of the memo of evaluations and of the graph of what G implies,
  // in ids per id of the input, beside a floor: linear in the input. The
  // minimal cover keeps the closures of the seeds it asks for again within
  // memo_ids_per_input ids per id of F beside the same floor.
  std::size_t memo_ids_per_input = 4;
  std::size_t graph_ids_per_input = 8;
  std::size_t memory_floor = std::size_t{1} << 16;
  // The graph of what G implies is indexed again once this many edges (or a
  // sixteenth of those indexed, if more) were added since: rebuilding is
  // linear, so this keeps it amortised (the chain shapes). The minimal
  // cover indexes what is left of its dependencies again once this many,
  // and half of those indexed, have gone (the `derived` shape).
  std::size_t min_rebuild = 1024;
  // A reachability query beyond the index's intervals searches this many
  // strongly connected classes at most before it answers "not known".
  std::size_t reach_search = 32;

  // --- The designer's tools ---

  // The minimal cover's closures, in closure units (a dependency looked
  // at, a name it adds): its left-side and redundancy tests are one
  // closure each, quadratic in F at worst (a wide left side copied many
  // times: the `wide_copies` shape). Past it the rest of F is kept as it
  // is, so the cover stays equivalent and is said not to be minimal.
  std::uint64_t cover_budget = std::uint64_t{1} << 28;
  // A component's projection, in the same units: each component has a
  // budget of its own, so no projection is left undecided by the work of
  // another or by the components' order. Its free sets are closed level by
  // level, and one level holds at most projection_sets of them (24 bytes
  // each, two levels at a time): more than the largest level of 20 names,
  // C(20, 10) = 184,756, so that every component of up to 20 names is
  // decided, within about 25 MiB.
  std::uint64_t projection_budget = std::uint64_t{1} << 28;
  std::size_t projection_sets = std::size_t{1} << 19;
  // Components of at most this many names (24 at most) find a level's sets
  // in a table of 2^names slots, 4 MiB at 20, instead of by a binary
  // search: four times faster on the widest levels.
  std::size_t projection_dense_names = 20;

  // A BCNF decomposition searches a schema's subsets for a violation, all
  // 2^names of them at worst (4 MiB of masks at 20): a schema of more names
  // is left undecided, not claimed to be in BCNF.
  std::size_t split_names = 20;
  // The key search for display (--trace) tries the core with each set of
  // the names on both sides of the projected dependencies: it gives up past
  // key_search_names such names or key_candidates candidates, a list a
  // person would not read.
  std::size_t key_search_names = 20;
  std::size_t key_candidates = 4096;

  // The textbook test's replay (--trace), per dependency, in closure
  // units: a pass over the components is a closure under F each, and a
  // test has at most one pass per name it adds, so a trace of a large input
  // can cost |R| x components x |F|; past this it is not shown.
  std::uint64_t trace_budget = std::uint64_t{1} << 24;

  // --- The design check (the join, keys and normal forms) ---

  // Work units: one dependency or name looked at. Where the budget runs
  // out on the bench's shapes a unit costs 0.5 to 5 ns, so 2^28 units take
  // at most about 1.5 s (docs/performance.md, bench/design_cost).
  //
  // A component's keys and normal form get a share of design_budget by
  // weight, at most component_max and at least component_floor, which a
  // component of a few names fits whatever the others cost; so no
  // component is left undecided by the work of another, and answers do not
  // depend on the components' order. A search can visit every subset of a
  // component's names, so a component weighs 2^names, counting at most
  // weight_names of them: one 17-name component among a thousand of two
  // names gets nearly all of the budget, not a thousandth of it (the
  // `hub_cycles` shape), and components of the same size share equally.
  std::uint64_t design_budget = std::uint64_t{1} << 28;
  std::uint64_t component_max = std::uint64_t{1} << 28;
  std::uint64_t component_floor = std::uint64_t{1} << 14;
  std::size_t weight_names = 20;
  // Shrinking the key of R that a lossy join's repair starts from.
  std::uint64_t key_budget = std::uint64_t{1} << 27;
  // The repair of a lossy join: each of its chases costs about the input's
  // size, so its budget grows with the input (a few dozen chases at any
  // size) from a floor.
  std::uint64_t repair_floor = std::uint64_t{1} << 22;
  std::uint64_t repair_per_unit = 32;
  // The join's chase, when the closures cannot decide it: each dependency
  // looked up and each cell that changes spends a unit, so the cells it
  // holds stay within its budget, chase_per_unit per id of the input from
  // a floor: linear memory, where a chase run to its end can hold rows
  // times names cells (a chain of pairs with a gap, or components {K, Ai}
  // with K -> every Ai). Past it the join is not decided.
  std::uint64_t chase_floor = std::uint64_t{1} << 18;
  std::uint64_t chase_per_unit = 4;
  // How many components whose closure under F holds R the join tries to
  // grow to R under G (each costs up to a preservation test) before it
  // chases the tableau instead.
  std::size_t max_grown_components = 16;

  // The keys and normal form search's shared closures under F: classes of
  // dependencies that derive each other get a closed set of their own when
  // they have at least shared_left_sides left sides (1 or 2), or right
  // sides of shared_wide_rhs names in all; a class adding at most
  // shared_few_beyond_base names to a set it reaches walks the rest; a
  // component whose closure has at most local_names names is searched over
  // the dependencies inside that closure instead.
  std::size_t shared_left_sides = 2;
  std::size_t shared_wide_rhs = 16;
  std::size_t shared_few_beyond_base = 8;
  std::size_t local_names = 128;
  // The closed sets hold at most shared_set_ids_per_input ids per id of F
  // beside memory_floor: past it every class is walked as any other.
  std::size_t shared_set_ids_per_input = 4;
  // Making the closed sets spends from a pool of its own, not from the
  // budget of the component that first needs one, since the sets serve
  // every later component (with a component's own share the first of
  // 8,000 components on `hub_held` could never pay for them, and 6,000
  // were left undecided); making them costs about what they hold, which
  // their memory bound keeps linear in the input.
  std::uint64_t shared_set_budget = std::uint64_t{1} << 28;
  // A walk moves to a larger closed set it reaches at most
  // shared_max_rebases times, and closed sets are made at most
  // shared_max_depth deep while another is made: each move and level costs
  // a walk again, and three were enough on every bench shape. A dependency
  // is checked for leading to at most shared_links_per_name of those
  // listed under one name: enough for chains and cycles, and linear
  // however many dependencies a name heads.
  std::uint32_t shared_max_rebases = 3;
  std::size_t shared_max_depth = 3;
  std::size_t shared_links_per_name = 8;

  // --- Multivalued dependencies (multivalued.h) ---

  // Work units of one question under F and M (a basis, the join, one
  // schema's fourth normal form, a whole 4NF decomposition): a name,
  // dependency or cell looked at. A basis costs about the input's size per
  // pass; the chase and the 4NF searches can cost 2^names.
  std::uint64_t multivalued_budget = std::uint64_t{1} << 26;
  // The chase with multivalued dependencies adds rows; past this many it
  // stops, not decided.
  std::size_t multivalued_rows = std::size_t{1} << 14;
  // The applications of that chase kept for display.
  std::size_t multivalued_steps = 64;

  // The budget of the join's chase on an input of `units` ids.
  std::uint64_t chase_budget(std::uint64_t units) const {
    return std::max(chase_floor, chase_per_unit * units);
  }

  // The weight of a component of `names` names.
  std::uint64_t component_weight(std::size_t names) const {
    return std::uint64_t{1} << std::min<std::size_t>(
               names, std::min<std::size_t>(weight_names, 32));
  }
  // The budget of a component's keys and normal form, of weight `weight`
  // among components whose weights sum to `total_weight`.
  std::uint64_t component_budget(std::uint64_t weight,
                                 std::uint64_t total_weight) const {
    const long double share =
        static_cast<long double>(design_budget) *
        static_cast<long double>(weight) /
        static_cast<long double>(std::max<std::uint64_t>(total_weight, 1));
    const std::uint64_t top = std::max(component_floor, component_max);
    return share >= static_cast<long double>(top)
               ? top
               : std::max(component_floor, static_cast<std::uint64_t>(share));
  }
};

}  // namespace pc

#endif  // PRESERVATION_TUNING_H_
