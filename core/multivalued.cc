#include "preservation/multivalued.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "core/internal/ids/subsets.h"
#include "core/internal/ids/work_budget.h"
#include "core/internal/multivalued/dependency_basis.h"
#include "core/internal/multivalued/multivalued_chase.h"
#include "preservation/analysis.h"
#include "preservation/design.h"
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
  std::unique_ptr<basis_workspace> basis;
  // The inputs, for the preservation test of a decomposition's components
  // and, with no multivalued dependency, the questions of F alone.
  const decomposition* components_input = nullptr;
  const std::vector<std::size_t>* component_of = nullptr;
  const dependency_set* functional_input = nullptr;
  // With M empty, 4NF is BCNF and the chase adds no row: F's own analysis
  // answers, made when first asked.
  pc::analysis* given = nullptr;
  std::unique_ptr<pc::analysis> functional_only;
  pc::analysis& functional_analysis() {
    if (given) return *given;
    if (!functional_only)
      functional_only = std::make_unique<pc::analysis>(
          *components_input, *component_of, *functional_input, limits);
    return *functional_only;
  }
  // Each component's 4NF and the join, made once: the text and JSON
  // reports and the grader ask them more than once.
  std::vector<std::optional<fourth_normal_form_evidence>> fourth;
  std::optional<multivalued_join_evidence> join;
  // The sum of the components' weights, by which they share design_budget
  // as the design check shares it.
  std::uint64_t total_weight = 0;
  // `whole`, or, in a bounded analysis (tuning::decide_per_check) over
  // F's given one, its deciding's bound on the check's work when less: so
  // that a report keeps the check's pace.
  std::uint64_t within_bound(std::uint64_t whole) const {
    if (limits.decide_per_check == 0 || !given) return whole;
    const long double bound =
        static_cast<long double>(limits.decide_floor) +
        static_cast<long double>(limits.decide_per_check) *
            static_cast<long double>(given->work().check);
    return bound < static_cast<long double>(whole)
               ? static_cast<std::uint64_t>(bound)
               : whole;
  }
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
fourth_normal_form_evidence fourth_form(internal::basis_workspace& basis,
                                        const attribute_indices& schema,
                                        internal::work_budget& budget) {
  fourth_normal_form_evidence out;
  out.budget = budget.left;
  if (schema.size() > kMaxDecidedNames) {
    out.decided = false;
    out.too_large = true;
    return out;
  }
  const std::uint64_t all = (std::uint64_t{1} << schema.size()) - 1;
  bool found = false;
  const bool ended = internal::for_each_subset(all, [&](std::uint64_t s) {
    attribute_indices x;
    for (std::size_t i = 0; i < schema.size(); ++i)
      if (s & (std::uint64_t{1} << i)) x.push_back(schema[i]);
    if (!basis.refine_until_alone(x, schema, budget))
      return internal::visited::stop;
    // The parts of schema \ x: a block's names, or a name x determines
    // (told apart from the blocks by the high bit).
    std::vector<std::uint64_t> parts;
    std::uint32_t first = 0;
    bool any = false, superkey = true;
    for (std::uint32_t a : schema) {
      const std::uint32_t b = basis.block_of(a);
      if (b == internal::basis_workspace::kInX) continue;
      const bool determined = basis.determined(a);
      superkey = superkey && determined;
      const std::uint64_t part =
          determined ? (std::uint64_t{1} << 32) | a : std::uint64_t{b};
      if (!any) first = a;
      any = true;
      if (std::find(parts.begin(), parts.end(), part) == parts.end())
        parts.push_back(part);
    }
    if (superkey) return internal::visited::superkey;
    if (parts.size() < 2) return internal::visited::other;
    found = true;
    out.lhs = std::move(x);
    if (basis.determined(first)) {
      out.rhs = {first};
      out.functional = true;
    } else {
      for (std::uint32_t a : schema)
        if (basis.block_of(a) == basis.block_of(first) && !basis.determined(a))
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
    const tuning& limits, analysis* functional_only)
    : s_(std::make_unique<internal::multivalued_state>()) {
  s_->limits = limits;
  s_->given = functional_only;
  s_->components_input = &d;
  s_->component_of = &component_of;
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
  std::vector<bool> held(names.size(), false);
  for (std::size_t c : component_of) {
    s_->components.push_back(ids(d[c]));
    for (std::uint32_t a : s_->components.back()) held[a] = true;
  }
  for (std::uint32_t a = 0; a < held.size(); ++a)
    if (held[a]) s_->joined.push_back(a);
  for (const dependency& x : f) s_->f.push_back({ids(x.first), ids(x.second)});
  for (const dependency& x : m) s_->m.push_back({ids(x.first), ids(x.second)});
  s_->rules = internal::make_basis_rules(names.size(), s_->f, s_->m);
  s_->basis = std::make_unique<internal::basis_workspace>(s_->rules);
  s_->fourth.resize(s_->components.size());
  for (const attribute_indices& c : s_->components)
    s_->total_weight += limits.component_weight(c.size());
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
    const attribute_indices& x, std::size_t kept_steps) {
  dependency_basis_evidence out;
  out.of = x;
  internal::work_budget budget{s_->limits.multivalued_budget};
  if (!s_->basis->refine(x, budget, &out.steps, kept_steps, &out.step_count)) {
    out.decided = false;
    out.steps.clear();
    return out;
  }
  out.blocks = s_->basis->blocks();
  for (std::uint32_t a = 0; a < s_->names.size(); ++a)
    if (s_->basis->determined(a)) out.determined.push_back(a);
  return out;
}

std::optional<bool> multivalued_analysis::implies_multivalued(
    const attribute_indices& lhs, const attribute_indices& rhs) {
  internal::work_budget budget{s_->limits.multivalued_budget};
  internal::basis_workspace& b = *s_->basis;
  if (!b.refine(lhs, budget)) return std::nullopt;
  // Every block y meets lies inside it: y's names per block, against the
  // block's size.
  const attribute_indices y = minus(rhs, lhs);
  const std::vector<attribute_indices> blocks = b.blocks();
  for (const attribute_indices& block : blocks) {
    const std::size_t in = static_cast<std::size_t>(
        std::count_if(block.begin(), block.end(), [&](std::uint32_t a) {
          return std::binary_search(y.begin(), y.end(), a);
        }));
    if (in != 0 && in != block.size()) return false;
  }
  return true;
}

std::optional<bool> multivalued_analysis::implies_functional(
    const attribute_indices& lhs, const attribute_indices& rhs) {
  internal::work_budget budget{s_->limits.multivalued_budget};
  if (!s_->basis->refine(lhs, budget)) return std::nullopt;
  return std::all_of(rhs.begin(), rhs.end(),
                     [&](std::uint32_t a) { return s_->basis->determined(a); });
}

multivalued_join_evidence multivalued_analysis::join() {
  if (s_->join) return *s_->join;
  // With M empty the chase adds no row: F's own chase, which the core
  // does sparsely, answers.
  const join_evidence j =
      design_check(s_->functional_analysis()).join(proofs::omitted);
  multivalued_join_evidence by_f;
  by_f.decided = j.decided;
  by_f.lossless = j.lossless;
  by_f.complete_row = j.complete_row;
  if (s_->m.empty()) {
    s_->join = std::move(by_f);
    return *s_->join;
  }
  internal::work_budget budget{s_->within_bound(s_->limits.multivalued_budget)};
  s_->join = internal::chase_with_multivalued(
      s_->names.size(), s_->components, s_->joined, s_->f, s_->m, budget,
      s_->limits.multivalued_rows, s_->limits.multivalued_steps);
  // A join lossless under F alone is so under F and M too: F's chase
  // decides it when the dense chase, which shows the steps, runs out of
  // room first.
  if (!s_->join->decided && j.decided && j.lossless) s_->join = std::move(by_f);
  return *s_->join;
}

fourth_normal_form_evidence multivalued_analysis::fourth_normal_form(
    std::size_t c) {
  std::optional<fourth_normal_form_evidence>& kept = s_->fourth[c];
  if (kept) return *kept;
  const attribute_indices& schema = s_->components[c];
  if (s_->m.empty()) {
    // Under functional dependencies alone, 4NF is BCNF, and a violation
    // X -> A is one X ->> A.
    const component_design found =
        design_check(s_->functional_analysis()).component(c);
    fourth_normal_form_evidence out;
    out.decided = found.form.has_value();
    out.too_large = found.too_large;
    out.budget = found.budget;
    out.fourth = found.form == normal_form::bcnf;
    if (out.decided && !out.fourth) {
      out.lhs = found.violation_lhs;
      out.rhs = {found.violation_rhs};
      out.functional = true;
    }
    kept = std::move(out);
    return *kept;
  }
  // Within its share of design_budget by weight, as the design check
  // shares it (at most multivalued_budget, at least component_floor), so
  // that many components cost at most about the whole, and a small one is
  // decided whatever the others cost. A bounded analysis
  // (tuning::decide_per_check) shares no more than its deciding's bound
  // on the check's work, so that the report keeps the check's pace.
  const std::uint64_t whole = s_->within_bound(s_->limits.design_budget);
  const long double share =
      static_cast<long double>(whole) *
      static_cast<long double>(s_->limits.component_weight(schema.size())) /
      static_cast<long double>(std::max<std::uint64_t>(s_->total_weight, 1));
  internal::work_budget budget{std::max<std::uint64_t>(
      s_->limits.component_floor,
      share >= static_cast<long double>(s_->limits.multivalued_budget)
          ? s_->limits.multivalued_budget
          : static_cast<std::uint64_t>(share))};
  kept = fourth_form(*s_->basis, schema, budget);
  return *kept;
}

fourth_normal_form_evidence multivalued_analysis::fourth_normal_form_of(
    const attribute_indices& schema) {
  internal::work_budget budget{s_->limits.multivalued_budget};
  return fourth_form(*s_->basis, schema, budget);
}

fourth_decomposition_evidence multivalued_analysis::decompose() {
  fourth_decomposition_evidence out;
  internal::work_budget budget{s_->limits.multivalued_budget};
  attribute_indices all(s_->names.size());
  for (std::uint32_t a = 0; a < all.size(); ++a) all[a] = a;
  // Depth first, the first part before the second.
  std::vector<attribute_indices> todo{all};
  // A schema that is one of the components is judged as its own test
  // judged it, so that the report says one thing of it.
  const auto component_form = [&](const attribute_indices& schema)
      -> std::optional<fourth_normal_form_evidence> {
    for (std::size_t c = 0; c < s_->components.size(); ++c)
      if (s_->components[c] == schema) return fourth_normal_form(c);
    return std::nullopt;
  };
  while (!todo.empty()) {
    attribute_indices schema = std::move(todo.back());
    todo.pop_back();
    std::optional<fourth_normal_form_evidence> decided_form =
        component_form(schema);
    if (decided_form && !decided_form->decided) decided_form.reset();
    if (!decided_form && schema.size() > s_->limits.split_names) {
      out.undecided.push_back(schema);
      out.components.push_back(std::move(schema));
      continue;
    }
    const fourth_normal_form_evidence form =
        decided_form ? *decided_form : fourth_form(*s_->basis, schema, budget);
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
  // Under what F and M imply on the components: an FD that no component
  // holds may still be enforced by one that coalescence gives inside one.
  const implied_functional_evidence found = implied_functional(out.components);
  implied_dependencies implied;
  implied.open_components = found.open_schemas;
  for (const indexed_dependency& x : found.dependencies) {
    relation lhs, rhs;
    for (std::uint32_t a : x.lhs) lhs.emplace(s_->names[a]);
    for (std::uint32_t a : x.rhs) rhs.emplace(s_->names[a]);
    implied.dependencies.push_back({std::move(lhs), std::move(rhs)});
  }
  std::vector<std::size_t> each(parts.size());
  for (std::size_t c = 0; c < each.size(); ++c) each[c] = c;
  analysis judged(parts, each, *s_->functional_input, implied, whole);
  const explainer why(judged);
  for (std::size_t i = 0; i < s_->f.size(); ++i)
    if (why.how(i) == settlement::lost) out.lost.push_back(i);
  out.lost_decided = found.open_schemas.empty();
  for (std::size_t i = 0; i < s_->m.size(); ++i) {
    const attribute_indices names = joined(s_->m[i].lhs, s_->m[i].rhs);
    if (std::none_of(
            out.components.begin(), out.components.end(),
            [&](const attribute_indices& c) { return inside(names, c); }))
      out.unheld.push_back(i);
  }
  return out;
}

implied_functional_evidence multivalued_analysis::implied_functional(
    const std::vector<attribute_indices>& schemas,
    const std::vector<attribute_indices>& sets) {
  implied_functional_evidence out;
  // The whole search within multivalued_budget, or, bounded
  // (tuning::decide_per_check), within decide_floor + decide_per_check x
  // the input's ids, so that a report keeps the check's pace; each schema
  // within its share by weight (at least component_floor) of what is left,
  // so that one schema's walk leaves the others theirs.
  const tuning& limits = s_->limits;
  std::uint64_t whole = limits.multivalued_budget;
  if (limits.decide_per_check > 0) {
    std::uint64_t units = s_->names.size();
    for (const attribute_indices& c : s_->components) units += c.size();
    for (const auto* list : {&s_->f, &s_->m})
      for (const indexed_dependency& d : *list)
        units += d.lhs.size() + d.rhs.size() + 1;
    whole = std::min<std::uint64_t>(
        whole, limits.decide_floor + limits.decide_per_check * units);
  }
  std::uint64_t total_weight = 0;
  for (const attribute_indices& schema : schemas)
    total_weight += limits.component_weight(schema.size());
  internal::work_budget all_of_it{whole};
  internal::work_budget budget{0};
  internal::basis_workspace& basis = *s_->basis;
  const std::size_t u = s_->names.size();
  // F's closure of x, by the textbook's passes: only the dependencies kept
  // are closed so, which are few.
  std::vector<bool> in_closure(u, false);
  const auto f_closure = [&](const attribute_indices& x) {
    std::fill(in_closure.begin(), in_closure.end(), false);
    for (std::uint32_t a : x) in_closure[a] = true;
    for (bool grew = true; grew;) {
      grew = false;
      for (const indexed_dependency& d : s_->f) {
        budget.spend(d.lhs.size() + d.rhs.size() + 1);
        if (!std::all_of(d.lhs.begin(), d.lhs.end(),
                         [&](std::uint32_t a) { return in_closure[a]; }))
          continue;
        for (std::uint32_t a : d.rhs)
          if (!in_closure[a]) in_closure[a] = grew = true;
      }
    }
  };
  // Keeps x -> (names less what F gives x), when any is left.
  const auto keep = [&](const attribute_indices& x,
                        const attribute_indices& names) {
    f_closure(x);
    attribute_indices rhs;
    for (std::uint32_t a : names)
      if (!in_closure[a]) rhs.push_back(a);
    if (!rhs.empty()) out.dependencies.push_back({x, std::move(rhs)});
  };
  // A schema named again is searched once, and shares its first one's
  // openness.
  std::map<attribute_indices, std::size_t> first_of;
  for (std::size_t k = 0; k < schemas.size(); ++k) {
    const attribute_indices& schema = schemas[k];
    const auto [at, fresh] = first_of.emplace(schema, k);
    if (!fresh) {
      if (std::binary_search(out.open_schemas.begin(), out.open_schemas.end(),
                             at->second))
        out.open_schemas.push_back(k);
      continue;
    }
    if (schema.size() > kMaxDecidedNames) {
      out.open_schemas.push_back(k);
      continue;
    }
    const long double share =
        static_cast<long double>(whole) *
        static_cast<long double>(limits.component_weight(schema.size())) /
        static_cast<long double>(std::max<std::uint64_t>(total_weight, 1));
    budget.left = std::min<std::uint64_t>(
        all_of_it.left,
        std::max<std::uint64_t>(limits.component_floor,
                                share >= static_cast<long double>(whole)
                                    ? whole
                                    : static_cast<std::uint64_t>(share)));
    const std::uint64_t given = budget.left;
    const std::size_t n = schema.size();
    const std::uint64_t all = (std::uint64_t{1} << n) - 1;
    // What is found inside the schema, over its positions: each X and its
    // closure within the schema.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> found;
    const bool ended = internal::for_each_subset(all, [&](std::uint64_t set) {
      const std::uint64_t have = internal::close_masks(set, found);
      if (have == all) return internal::visited::superkey;
      if (!budget.spend(found.size() + n + 1)) return internal::visited::stop;
      attribute_indices x;
      for (std::size_t i = 0; i < n; ++i)
        if (set & (std::uint64_t{1} << i)) x.push_back(schema[i]);
      if (!basis.refine_until_alone(x, schema, budget))
        return internal::visited::stop;
      std::uint64_t closed = set;
      for (std::size_t i = 0; i < n; ++i)
        if (basis.determined(schema[i])) closed |= std::uint64_t{1} << i;
      if (closed != have) {
        found.emplace_back(set, closed);
        attribute_indices names;
        for (std::size_t i = 0; i < n; ++i)
          if ((closed & ~set) & (std::uint64_t{1} << i))
            names.push_back(schema[i]);
        keep(x, names);
      }
      return closed == all ? internal::visited::superkey
                           : internal::visited::other;
    });
    if (!ended) out.open_schemas.push_back(k);
    all_of_it.spend(given - budget.left);
  }
  budget.left = all_of_it.left;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const attribute_indices& x = sets[k];
    if (!basis.refine(x, budget)) {
      out.open_sets.push_back(k);
      continue;
    }
    attribute_indices names;
    for (std::uint32_t a = 0; a < u; ++a)
      if (basis.determined(a) && !std::binary_search(x.begin(), x.end(), a))
        names.push_back(a);
    keep(x, names);
  }
  return out;
}

implied_dependencies implied_by_both(
    const decomposition& d, const std::vector<std::size_t>& component_of,
    const dependency_set& f, const std::vector<dependency>& m,
    const std::vector<relation>& sets, const tuning& limits) {
  implied_dependencies out;
  if (m.empty()) return out;  // F alone implies what F and M do
  multivalued_analysis both(d, component_of, f, m, limits);
  const auto indices = [&](const relation& r) {
    attribute_indices ids;
    for (const attribute_name& name : r) {
      const std::optional<std::uint32_t> at = both.index_of(name);
      if (at) ids.push_back(*at);
    }
    return ids;
  };
  std::vector<attribute_indices> schemas;
  for (std::size_t c = 0; c < both.component_count(); ++c)
    schemas.push_back(both.component_names(c));
  std::vector<attribute_indices> asked;
  for (const relation& r : sets) asked.push_back(indices(r));
  const implied_functional_evidence found =
      both.implied_functional(schemas, asked);
  out.open_components = found.open_schemas;  // schema c is component c
  out.open_sets = found.open_sets;
  const std::vector<std::string_view>& names = both.attributes();
  const auto named = [&](const attribute_indices& ids) {
    relation r;
    for (std::uint32_t a : ids) r.emplace(names[a]);
    return r;
  };
  for (const indexed_dependency& x : found.dependencies)
    out.dependencies.push_back({named(x.lhs), named(x.rhs)});
  return out;
}

}  // namespace pc
