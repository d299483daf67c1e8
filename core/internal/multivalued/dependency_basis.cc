#include "core/internal/multivalued/dependency_basis.h"

#include <algorithm>

namespace pc::internal {

basis_rules make_basis_rules(std::size_t names,
                             const std::vector<indexed_dependency>& f,
                             const std::vector<indexed_dependency>& m) {
  basis_rules r;
  r.names = names;
  r.functional_target.assign(names, false);
  const auto outside = [](const attribute_indices& rhs,
                          const attribute_indices& lhs) {
    attribute_indices out;
    std::set_difference(rhs.begin(), rhs.end(), lhs.begin(), lhs.end(),
                        std::back_inserter(out));
    return out;
  };
  for (std::size_t i = 0; i < m.size(); ++i) {
    attribute_indices rhs = outside(m[i].rhs, m[i].lhs);
    if (!rhs.empty())
      r.rules.push_back({m[i].lhs, std::move(rhs), {true, i}, 0});
  }
  for (std::size_t i = 0; i < f.size(); ++i)
    for (std::uint32_t a : outside(f[i].rhs, f[i].lhs)) {
      r.functional_target[a] = true;
      r.rules.push_back({f[i].lhs, {a}, {false, i}, a});
    }
  return r;
}

basis_blocks refine_basis(const basis_rules& r, const attribute_indices& x,
                          work_budget& budget, std::vector<basis_step>* steps) {
  basis_blocks b;
  b.block_of.assign(r.names, 0);
  for (std::uint32_t a : x) b.block_of[a] = basis_blocks::kInX;
  if (!budget.spend(r.names + 1)) {
    b.decided = false;
    return b;
  }
  attribute_indices rest;
  for (std::uint32_t a = 0; a < r.names; ++a)
    if (b.block_of[a] != basis_blocks::kInX) rest.push_back(a);
  if (!rest.empty()) b.members.push_back(std::move(rest));

  // Per block: the pass's mark of blocks holding a left-side name, and the
  // count of right-side names met, each valid for one rule (its stamp).
  std::vector<std::uint64_t> lhs_stamp, rhs_stamp;
  std::vector<std::uint32_t> rhs_count;
  std::uint64_t stamp = 0;
  std::vector<std::uint32_t> met;
  for (bool changed = true; changed;) {
    changed = false;
    for (const basis_rule& rule : r.rules) {
      if (!budget.spend(rule.lhs.size() + rule.rhs.size() + 1)) {
        b.decided = false;
        return b;
      }
      ++stamp;
      lhs_stamp.resize(b.members.size(), 0);
      rhs_stamp.resize(b.members.size(), 0);
      rhs_count.resize(b.members.size(), 0);
      for (std::uint32_t a : rule.lhs)
        if (b.block_of[a] != basis_blocks::kInX)
          lhs_stamp[b.block_of[a]] = stamp;
      met.clear();
      for (std::uint32_t a : rule.rhs) {
        const std::uint32_t k = b.block_of[a];
        if (k == basis_blocks::kInX || lhs_stamp[k] == stamp) continue;
        if (rhs_stamp[k] != stamp) {
          rhs_stamp[k] = stamp;
          rhs_count[k] = 0;
          met.push_back(k);
        }
        ++rhs_count[k];
      }
      for (std::uint32_t k : met) {
        attribute_indices& block = b.members[k];
        if (rhs_count[k] == block.size()) continue;
        if (!budget.spend(block.size())) {
          b.decided = false;
          return b;
        }
        attribute_indices inside, outside;
        for (std::uint32_t a : block)
          (std::binary_search(rule.rhs.begin(), rule.rhs.end(), a) ? inside
                                                                   : outside)
              .push_back(a);
        if (steps)
          steps->push_back({rule.by, rule.name, block, inside, outside});
        const auto fresh = static_cast<std::uint32_t>(b.members.size());
        for (std::uint32_t a : inside) b.block_of[a] = fresh;
        block = std::move(outside);
        b.members.push_back(std::move(inside));
        changed = true;
      }
    }
  }
  return b;
}

}  // namespace pc::internal
