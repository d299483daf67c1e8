// The dependency basis of a set of names under functional and multivalued
// dependencies, by Beeri's refinement. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_MULTIVALUED_DEPENDENCY_BASIS_H_
#define PRESERVATION_CORE_INTERNAL_MULTIVALUED_DEPENDENCY_BASIS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/internal/ids/work_budget.h"
#include "preservation/types.h"

namespace pc::internal {

// A rule of the refinement: lhs ->> rhs, rhs outside lhs and not empty.
// Each multivalued dependency of M is one; each X -> Y of F gives one
// X ->> A for each name A of Y outside X.
struct basis_rule {
  attribute_indices lhs;
  attribute_indices rhs;
  dependency_ref by;
  std::uint32_t name = 0;  // the A of a functional rule
};

// The rules of F and M over `names` names, and the names some rule of F
// gives (on a right side, not on its left).
struct basis_rules {
  std::size_t names = 0;
  std::vector<basis_rule> rules;
  std::vector<bool> functional_target;
};
basis_rules make_basis_rules(std::size_t names,
                             const std::vector<indexed_dependency>& f,
                             const std::vector<indexed_dependency>& m);

// The basis of x as blocks: block_of[a] for each name a outside x (names
// of x hold kInX), and each block's names.
struct basis_blocks {
  static constexpr std::uint32_t kInX = 0xFFFFFFFF;
  bool decided = true;
  std::vector<std::uint32_t> block_of;
  std::vector<attribute_indices> members;
  // Whether x -> a holds: a in x, or a alone in its block and given by F.
  bool determined(const basis_rules& r, std::uint32_t a) const {
    return block_of[a] == kInX ||
           (members[block_of[a]].size() == 1 && r.functional_target[a]);
  }
};

// Refines {U \ x} by the rules until none splits a block: a block that
// holds no name of a rule's left side and meets its right side without
// lying inside it is split into the names on that side and the others.
// Each pass costs about the rules' size and spends it from budget; when it
// runs out, decided is false. With steps, each split is recorded.
// REQUIRES: x ascending, every element < r.names.
basis_blocks refine_basis(const basis_rules& r, const attribute_indices& x,
                          work_budget& budget,
                          std::vector<basis_step>* steps = nullptr);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_MULTIVALUED_DEPENDENCY_BASIS_H_
