/*
 * Finds a key of r in two passes: names are gathered until their closure covers r, then those the
 * second loop added are tried for removal.
 */
#include "core/internal/closure/keys.h"

#include <algorithm>

#include "core/internal/ids/epoch_set.h"

namespace pc::internal {

std::pair<std::vector<attribute_id>, bool> key_of_union(
    const model_index& f, const std::vector<attribute_id>& r,
    const std::vector<bool>& on_rhs, std::uint64_t key_budget) {
  const interned_model& m = f.model();
  growing_closure closure(f);
  std::vector<attribute_id> key, added;
  for (attribute_id a : r)
    if (!on_rhs[a]) {
      key.push_back(a);
      closure.add(a);
    }
  for (attribute_id a : r)
    if (!closure.has(a)) {
      key.push_back(a);
      added.push_back(a);
      closure.add(a);
    }
  closure_workspace ws(m.attribute_count, m.dependency_count());
  epoch_set target(m.attribute_count);
  // With a pool of 20 ids and five names in r a test costs 31, so a budget of 100 allows three.
  const std::uint64_t per_test = m.pool.size() + 2 * r.size() + 1;
  std::uint64_t tests_left = key_budget / per_test;
  bool minimal = true;
  // The latest addition is tried first, and a successful removal shrinks the key that later tests
  // start from.
  for (auto a = added.rbegin(); a != added.rend(); ++a) {
    if (tests_left-- == 0) {
      minimal = false;
      break;
    }
    std::vector<attribute_id> rest;
    for (attribute_id b : key)
      if (b != *a) rest.push_back(b);
    target.clear();
    // A test marks the names of target it reaches, so target is filled afresh each time.
    for (attribute_id b : r) target.insert(b);
    if (run_closure(m, f.closures(), whole(rest), ws, &target))
      key = std::move(rest);
  }
  std::sort(key.begin(), key.end());
  return {key, minimal};
}

}  // namespace pc::internal
