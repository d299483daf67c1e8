#include "preservation/multivalued.h"

#include <algorithm>
#include <iterator>

#include "core/internal/ids/subsets.h"
#include "core/internal/ids/work_budget.h"
#include "core/internal/multivalued/dependency_basis.h"
#include "core/internal/multivalued/multivalued_chase.h"
#include "preservation/analysis.h"
#include "preservation/explanation.h"

namespace pc {

namespace internal {

struct multivalued_state {
  tuning limits;
  std::vector<std::string_view> names;
  std::vector<attribute_indices> components;
  attribute_indices joined;
  std::vector<indexed_dependency> f, m;
  basis_rules rules;
  // The inputs, for the preservation test of a decomposition's components.
  const dependency_set* functional_input = nullptr;
};

}  // namespace internal

namespace {

attribute_indices minus(const attribute_indices& a,
                        const attribute_indices& b) {
  attribute_indices out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                      std::back_inserter(out));
  return out;
}

attribute_indices joined(const attribute_indices& a,
                         const attribute_indices& b) {
  attribute_indices out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(),
                 std::back_inserter(out));
  return out;
}

bool inside(const attribute_indices& a, const attribute_indices& b) {
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

// The 4NF test of `schema` within `budget` (see fourth_normal_form_evidence).
fourth_normal_form_evidence fourth_form(const internal::basis_rules& rules,
                                        const attribute_indices& schema,
                                        internal::work_budget& budget) {
  fourth_normal_form_evidence out;
  if (schema.size() > kMaxDecidedNames) {
    out.decided = false;
    return out;
  }
  const std::uint64_t all = schema.size() == 64
                                ? ~std::uint64_t{0}
                                : (std::uint64_t{1} << schema.size()) - 1;
  bool found = false;
  const bool ended = internal::for_each_subset(all, [&](std::uint64_t s) {
    attribute_indices x;
    for (std::size_t i = 0; i < schema.size(); ++i)
      if (s & (std::uint64_t{1} << i)) x.push_back(schema[i]);
    const internal::basis_blocks b = internal::refine_basis(rules, x, budget);
    if (!b.decided) return internal::visited::stop;
    // The parts of schema \ x: a block's names, or a name x determines.
    std::vector<std::uint32_t> parts;
    std::uint32_t first = 0;
    bool any = false, superkey = true;
    for (std::uint32_t a : schema) {
      if (b.block_of[a] == internal::basis_blocks::kInX) continue;
      const bool determined = b.determined(rules, a);
      superkey = superkey && determined;
      const std::uint32_t part =
          determined ? static_cast<std::uint32_t>(b.members.size()) + a
                     : b.block_of[a];
      if (!any) first = a;
      any = true;
      if (std::find(parts.begin(), parts.end(), part) == parts.end())
        parts.push_back(part);
    }
    if (superkey) return internal::visited::superkey;
    if (parts.size() < 2) return internal::visited::other;
    found = true;
    out.lhs = std::move(x);
    if (b.determined(rules, first)) {
      out.rhs = {first};
      out.functional = true;
    } else {
      for (std::uint32_t a : schema)
        if (b.block_of[a] == b.block_of[first] && !b.determined(rules, a))
          out.rhs.push_back(a);
    }
    return internal::visited::stop;
  });
  if (!ended && !found) {
    out.decided = false;
    return out;
  }
  out.fourth = !found;
  return out;
}

}  // namespace

multivalued_analysis::multivalued_analysis(
    const decomposition& d, const std::vector<std::size_t>& component_of,
    const dependency_set& f, const std::vector<dependency>& m,
    const tuning& limits)
    : s_(std::make_unique<internal::multivalued_state>()) {
  s_->limits = limits;
  s_->functional_input = &f;
  std::vector<std::string_view>& names = s_->names;
  for (const relation& r : d) names.insert(names.end(), r.begin(), r.end());
  const auto take = [&](const dependency& x) {
    names.insert(names.end(), x.first.begin(), x.first.end());
    names.insert(names.end(), x.second.begin(), x.second.end());
  };
  for (const dependency& x : f) take(x);
  for (const dependency& x : m) take(x);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  check_item_count(names.size(), counted_items::names);
  const auto ids = [&](const relation& r) {
    attribute_indices out;
    out.reserve(r.size());
    for (const attribute_name& a : r) out.push_back(*index_of(a));
    return out;
  };
  for (std::size_t c : component_of) {
    s_->components.push_back(ids(d[c]));
    s_->joined = joined(s_->joined, s_->components.back());
  }
  for (const dependency& x : f) s_->f.push_back({ids(x.first), ids(x.second)});
  for (const dependency& x : m) s_->m.push_back({ids(x.first), ids(x.second)});
  s_->rules = internal::make_basis_rules(names.size(), s_->f, s_->m);
}

multivalued_analysis::~multivalued_analysis() = default;

const std::vector<std::string_view>& multivalued_analysis::attributes() const {
  return s_->names;
}

std::optional<std::uint32_t> multivalued_analysis::index_of(
    std::string_view name) const {
  const auto at = std::lower_bound(s_->names.begin(), s_->names.end(), name);
  if (at == s_->names.end() || *at != name) return std::nullopt;
  return static_cast<std::uint32_t>(at - s_->names.begin());
}

std::size_t multivalued_analysis::component_count() const {
  return s_->components.size();
}

const attribute_indices& multivalued_analysis::component_names(
    std::size_t c) const {
  return s_->components[c];
}

const std::vector<indexed_dependency>& multivalued_analysis::functional()
    const {
  return s_->f;
}

const std::vector<indexed_dependency>& multivalued_analysis::multivalued()
    const {
  return s_->m;
}

dependency_basis_evidence multivalued_analysis::basis(
    const attribute_indices& x) {
  dependency_basis_evidence out;
  out.of = x;
  internal::work_budget budget{s_->limits.multivalued_budget};
  const internal::basis_blocks b =
      internal::refine_basis(s_->rules, x, budget, &out.steps);
  if (!b.decided) {
    out.decided = false;
    out.steps.clear();
    return out;
  }
  for (const attribute_indices& block : b.members)
    if (!block.empty()) out.blocks.push_back(block);
  std::sort(out.blocks.begin(), out.blocks.end(),
            [](const attribute_indices& p, const attribute_indices& q) {
              return p.front() < q.front();
            });
  for (std::uint32_t a = 0; a < s_->names.size(); ++a)
    if (b.determined(s_->rules, a)) out.determined.push_back(a);
  return out;
}

std::optional<bool> multivalued_analysis::implies_multivalued(
    const attribute_indices& lhs, const attribute_indices& rhs) {
  internal::work_budget budget{s_->limits.multivalued_budget};
  const internal::basis_blocks b =
      internal::refine_basis(s_->rules, lhs, budget);
  if (!b.decided) return std::nullopt;
  const attribute_indices y = minus(rhs, lhs);
  return std::all_of(y.begin(), y.end(), [&](std::uint32_t a) {
    return inside(b.members[b.block_of[a]], y);
  });
}

std::optional<bool> multivalued_analysis::implies_functional(
    const attribute_indices& lhs, const attribute_indices& rhs) {
  internal::work_budget budget{s_->limits.multivalued_budget};
  const internal::basis_blocks b =
      internal::refine_basis(s_->rules, lhs, budget);
  if (!b.decided) return std::nullopt;
  return std::all_of(rhs.begin(), rhs.end(), [&](std::uint32_t a) {
    return b.determined(s_->rules, a);
  });
}

multivalued_join_evidence multivalued_analysis::join() {
  internal::work_budget budget{s_->limits.multivalued_budget};
  return internal::chase_with_multivalued(
      s_->names.size(), s_->components, s_->joined, s_->f, s_->m, budget,
      s_->limits.multivalued_rows, s_->limits.multivalued_steps);
}

fourth_normal_form_evidence multivalued_analysis::fourth_normal_form(
    std::size_t c) {
  return fourth_normal_form_of(s_->components[c]);
}

fourth_normal_form_evidence multivalued_analysis::fourth_normal_form_of(
    const attribute_indices& schema) {
  internal::work_budget budget{s_->limits.multivalued_budget};
  return fourth_form(s_->rules, schema, budget);
}

fourth_decomposition_evidence multivalued_analysis::decompose() {
  fourth_decomposition_evidence out;
  internal::work_budget budget{s_->limits.multivalued_budget};
  attribute_indices all(s_->names.size());
  for (std::uint32_t a = 0; a < all.size(); ++a) all[a] = a;
  // Depth first, the first part before the second.
  std::vector<attribute_indices> todo{all};
  while (!todo.empty()) {
    attribute_indices schema = std::move(todo.back());
    todo.pop_back();
    if (schema.size() > s_->limits.split_names) {
      out.undecided.push_back(schema);
      out.components.push_back(std::move(schema));
      continue;
    }
    const fourth_normal_form_evidence form =
        fourth_form(s_->rules, schema, budget);
    if (!form.decided || form.fourth) {
      if (!form.decided) out.undecided.push_back(schema);
      out.components.push_back(std::move(schema));
      continue;
    }
    fourth_split split;
    split.first = joined(form.lhs, form.rhs);
    split.second = joined(form.lhs, minus(minus(schema, form.lhs), form.rhs));
    split.schema = std::move(schema);
    split.lhs = form.lhs;
    split.rhs = form.rhs;
    todo.push_back(split.second);
    todo.push_back(split.first);
    out.splits.push_back(std::move(split));
  }
  // The preservation test of F on the components, by the core's own.
  decomposition parts;
  for (const attribute_indices& c : out.components) {
    relation r;
    for (std::uint32_t a : c) r.emplace(s_->names[a]);
    parts.push_back(std::move(r));
  }
  tuning whole = s_->limits;
  whole.decide_per_check = 0;  // every dependency decided, none left open
  analysis judged(parts, *s_->functional_input, whole);
  const explainer why(judged);
  for (std::size_t i = 0; i < s_->f.size(); ++i)
    if (!is_preserved(why.how(i))) out.lost.push_back(i);
  for (std::size_t i = 0; i < s_->m.size(); ++i) {
    const attribute_indices names = joined(s_->m[i].lhs, s_->m[i].rhs);
    if (std::none_of(
            out.components.begin(), out.components.end(),
            [&](const attribute_indices& c) { return inside(names, c); }))
      out.unheld.push_back(i);
  }
  return out;
}

}  // namespace pc
