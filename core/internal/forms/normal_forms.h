// Candidate keys and normal forms of one component under the dependencies
// F implies on it, searched exactly within a budget of work. Internal to
// the core.
#ifndef PRESERVATION_CORE_INTERNAL_FORMS_NORMAL_FORMS_H_
#define PRESERVATION_CORE_INTERNAL_FORMS_NORMAL_FORMS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "core/internal/closure/model_index.h"
#include "core/internal/closure/shared_closures.h"
#include "core/internal/graph/reachability.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"
#include "preservation/types.h"

namespace pc::internal {

enum class form_found { bcnf, third, none };

struct component_forms {
  // Every candidate key, each sorted by id, in the order found (smallest
  // first); unset when the budget ran out first.
  std::optional<std::vector<std::vector<attribute_id>>> keys;
  // Unset when not decided within the budget (or without the keys).
  std::optional<form_found> form;
  // When form is third or none: X->A holds in the component with X not a
  // superkey of it; when none, A lies in no key either. X has the fewest
  // names such a dependency can have.
  std::vector<attribute_id> violation_lhs;
  attribute_id violation_rhs = 0;
  // X's closure within the component, cl(X), which shows X no superkey.
  std::vector<attribute_id> violation_closure;
};

// Finds the keys and the normal form of components of one model. Let
// cl(S) = closure(S, F) ∩ R for S ⊆ R, which is the closure under the
// dependencies F implies on R. A key is a minimal S with cl(S) = R; R is
// in BCNF when every S that is not a superkey has cl(S) = S, and in 3NF
// when, besides, every name of cl(S) ∖ S lies in some key.
//
// A name from which no name of R can be reached, in the graph from each
// left-side name to each right-side name, is left out of every closure,
// since no derivation of a name of R passes through it. When closure(R, F)
// is small, the search collects the dependencies that can fire from inside
// R (those whose left side lies in it), renumbered, and works on those
// alone; when it is large (R lies on a long cycle, say), each closure is
// one of F's, shared with the other components through closed sets. Names of R
// in no such left side take no part: they are in no key unless no other names
// derive them, and a violation never needs them. Keys are searched by size,
// skipping supersets of keys found; the violations by size of their left side,
// so the one shown is smallest.
class normal_form_finder {
 public:
  // REQUIRES: f outlives the finder.
  explicit normal_form_finder(const model_index& f, const tuning& when = {});
  // Searches component c, spending from budget; a component of more than
  // kMaxDecidedNames names is not searched.
  component_forms find(component_id c, work_budget& budget);
  // cl(seed) for a seed inside component c, as a mask over c's names (bit i
  // for its i-th): the same shared closures, so that a component on a long
  // cycle jumps into the cycle's closed set instead of walking it. Unset
  // when the budget runs out first.
  // REQUIRES: c has at most kMaxDecidedNames names.
  std::optional<std::uint64_t> closure_within(component_id c, id_range seed,
                                              work_budget& budget);

 private:
  const model_index& f_;
  const interned_model& m_;
  tuning when_;
  std::optional<shared_closures> closures_;
  const derivation_ranks& ranks_;
  std::vector<std::uint32_t> local_of_;  // by name, for the names derived
  std::vector<attribute_id> seed_;
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_FORMS_NORMAL_FORMS_H_
