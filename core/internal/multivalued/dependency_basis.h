// The dependency basis of a set of names under functional and multivalued
// dependencies, by Beeri's refinement, in time about the size of the rules
// it applies. Internal to the core.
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

// Refines {U \ x} by the rules until none splits a block: a block that
// holds no name of a rule's left side and meets its right side without
// lying inside it is split into the names on that side and the others.
//
// The block of the names no rule has split off, the rest, is kept
// implicit: a rule can split it only once no name of its left side is left
// in it, which a count per rule tells as names leave it, as a closure's
// counts do; a block split off is small, and the rules that meet it are
// found by its names. So a basis costs about the rules it touches, not the
// whole input, and the workspace is reused from one x to the next.
class basis_workspace {
 public:
  static constexpr std::uint32_t kInX = 0xFFFFFFFF;
  static constexpr std::uint32_t kRest = 0;

  // REQUIRES: r outlives the workspace.
  explicit basis_workspace(const basis_rules& r);

  // The basis of x; false (the blocks then unusable) when the budget ran
  // out. Each rule looked at spends its size; with steps, the first
  // kept_steps splits are recorded (the rest's names listed, which costs
  // |U| each) and all are counted in step_count.
  // REQUIRES: x ascending, every element < r.names.
  bool refine(const attribute_indices& x, work_budget& budget,
              std::vector<basis_step>* steps = nullptr,
              std::size_t kept_steps = 0, std::size_t* step_count = nullptr);
  // The same, stopping early once every name of `watch` outside x is alone
  // in its block: a block of one name is never split again, so their
  // blocks and whether x determines them are then final (the other names'
  // blocks are not).
  bool refine_until_alone(const attribute_indices& x,
                          const attribute_indices& watch, work_budget& budget);

  // After refine: the block of a (kInX for x's names, kRest for the rest),
  // and whether x -> a holds (a in x, or alone in its block and given by F).
  std::uint32_t block_of(std::uint32_t a) const {
    return stamp_[a] == epoch_ ? block_[a] : kRest;
  }
  bool determined(std::uint32_t a) const;
  // Every block's names, ascending by first name; costs |U|.
  std::vector<attribute_indices> blocks() const;

 private:
  void place(std::uint32_t a, std::uint32_t block);
  // a leaves the rest: the rules with a on their left side count it.
  void leave_rest(std::uint32_t a);
  // The rules whose right side holds a, to look at again.
  void enqueue_meeting(std::uint32_t a);
  void enqueue(std::uint32_t rule);
  std::uint32_t& count_of(std::uint32_t rule);
  attribute_indices rest() const;
  bool watched_alone() const;
  // A new epoch: x in place, the rest the other names, the names watched.
  bool start(const attribute_indices& x, const attribute_indices* watch,
             work_budget& budget);
  bool run(const attribute_indices& x, work_budget& budget,
           std::vector<basis_step>* steps, std::size_t kept_steps,
           std::size_t* step_count);

  const basis_rules& r_;
  std::vector<std::vector<std::uint32_t>> by_lhs_, by_rhs_;
  std::vector<std::uint32_t> free_rules_;  // empty left side
  std::uint64_t epoch_ = 0;
  std::vector<std::uint64_t> stamp_;  // per name
  std::vector<std::uint32_t> block_;
  std::vector<std::uint64_t> rule_stamp_, queued_;
  std::vector<std::uint32_t> count_;
  std::vector<attribute_indices> members_;  // [kRest] unused
  std::size_t rest_size_ = 0;
  std::vector<std::uint32_t> queue_;
  std::vector<std::uint64_t> block_stamp_;  // scratch per block
  std::vector<std::uint32_t> block_count_;
  std::uint64_t scratch_ = 0;
  const attribute_indices* watch_ = nullptr;
  std::vector<std::uint64_t> watched_;  // per name: the epoch it is watched
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_MULTIVALUED_DEPENDENCY_BASIS_H_
