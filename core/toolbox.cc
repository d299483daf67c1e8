// The toolbox face: closures, covers, projections, key searches, the 3NF
// synthesis and the BCNF decomposition, on the analysis's ids.
#include "preservation/toolbox.h"

#include <algorithm>
#include <bitset>
#include <cassert>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "core/internal/analysis.h"
#include "core/internal/closure/closure_hooks.h"
#include "core/internal/closure/closure_index.h"
#include "core/internal/closure/keys.h"
#include "core/internal/design/projection.h"
#include "core/internal/ids/subsets.h"
#include "preservation/design.h"
#include "preservation/explanation.h"

namespace pc {
namespace {

using internal::attribute_id;
using internal::closure_index;
using internal::closure_run;
using internal::closure_workspace;
using internal::dependency_id;
using internal::interned_model;

// R for the design tools: every name of the components and of F, so that
// a design holds every name a dependency speaks of (a name in no
// component is warned about as it is read).
std::vector<attribute_id> every_name(const internal::analysis& s) {
  std::vector<attribute_id> r(s.m.attribute_count);
  for (attribute_id a = 0; a < r.size(); ++a) r[a] = a;
  return r;
}

// What the explainer's own tests say of a design made from the input's
// names: the join and the dependencies of F it loses (indices in F's order).
struct judged_design {
  join_evidence join;
  std::vector<std::size_t> lost;
};

judged_design judge(const internal::analysis& s,
                    const std::vector<attribute_indices>& components) {
  std::vector<std::vector<attribute_id>> ids;
  ids.reserve(components.size());
  for (const attribute_indices& component : components) {
    ids.push_back(s.ids_of(component));
    std::sort(ids.back().begin(), ids.back().end());
  }
  analysis judged(std::make_unique<internal::analysis>(s, ids));
  judged_design out;
  out.join = design_check(judged).join(proofs::omitted);
  const explainer preservation(judged);
  // Only F is to be preserved; the implied dependencies follow it.
  for (std::size_t i = 0; i < s.given; ++i)
    if (preservation.how(i) == settlement::lost) out.lost.push_back(i);
  return out;
}

// Which component of a synthesis holds a key of R (its closure under F
// holds R), the first in order; decided false when the key budget ran out
// before one was found.
struct key_holder {
  std::optional<std::size_t> component;
  bool decided = true;
};

key_holder find_key_holder(const internal::analysis& s,
                           const std::vector<attribute_id>& r,
                           const std::vector<attribute_indices>& made) {
  // Does a component hold a key of R? Every key holds R's names on no
  // right side, and a closure holds only names ranked as high as its seed;
  // the rest is one closure each, stopped once it holds R, within the
  // budget.
  std::vector<bool> in_r(s.m.attribute_count, false);
  for (attribute_id a : r) in_r[a] = true;
  std::vector<attribute_id> r_on_no_rhs;
  std::uint32_t r_rank = 0;
  const internal::derivation_ranks& ranks = s.f.ranks();
  for (attribute_id a : r) {
    if (!s.f.on_some_rhs(a)) r_on_no_rhs.push_back(a);
    r_rank = std::max(r_rank, ranks.rank[a]);
  }
  std::uint64_t budget = s.limits.key_budget;
  key_holder out;
  bool& decided = out.decided;
  std::optional<std::size_t>& holder = out.component;
  closure_workspace ws(s.m.attribute_count, s.m.dependency_count());
  std::vector<bool> held(s.m.attribute_count, false);
  for (std::size_t c = 0; c < made.size() && !holder; ++c) {
    std::vector<attribute_id> seed;
    for (std::uint32_t i : made[c]) seed.push_back(s.id_of[i]);
    for (attribute_id a : seed) held[a] = true;
    const bool may_hold =
        std::all_of(r_on_no_rhs.begin(), r_on_no_rhs.end(),
                    [&](attribute_id a) { return held[a]; }) &&
        ranks.highest(internal::whole(seed)) >= r_rank;
    for (attribute_id a : seed) held[a] = false;
    if (!may_hold) continue;
    if (budget == 0) {
      decided = false;
      break;
    }
    internal::until_all_of_hooks hooks;
    hooks.wanted = &in_r;
    hooks.left = r.size();
    hooks.budget = budget;
    closure_run<interned_model, closure_index, internal::until_all_of_hooks>
        run(s.m, s.f.closures(), ws, hooks);
    run.add(seed);
    budget -= std::min(budget, run.work());
    if (hooks.left == 0)
      holder = c;
    else if (budget == 0)
      decided = false;
  }
  return out;
}

// Leaves out of a synthesis each component inside another (of equal ones,
// the first stays): the rest become out.components, and each that goes an
// `inside` step.
void drop_contained(const std::vector<attribute_indices>& made,
                    std::size_t names_count, synthesis_evidence& out) {
  // Components inside others go: each is tested against those holding its
  // rarest name.
  std::vector<std::vector<std::size_t>> holders(names_count);
  // An empty component (from a dependency with empty sides, which only the
  // library allows) lies in any other.
  std::vector<std::size_t> made_in_order(made.size());
  for (std::size_t c = 0; c < made.size(); ++c) made_in_order[c] = c;
  for (std::size_t c = 0; c < made.size(); ++c)
    for (std::uint32_t i : made[c]) holders[i].push_back(c);
  for (std::size_t c = 0; c < made.size(); ++c) {
    const attribute_indices& names = made[c];
    const std::vector<std::size_t>* rarest = nullptr;
    for (std::uint32_t i : names)
      if (rarest == nullptr || holders[i].size() < rarest->size())
        rarest = &holders[i];
    std::optional<std::size_t> within;
    for (std::size_t j : rarest != nullptr ? *rarest : made_in_order) {
      if (j == c || made[j].size() < names.size()) continue;
      if (made[j].size() == names.size() && j > c) continue;
      if (std::includes(made[j].begin(), made[j].end(), names.begin(),
                        names.end())) {
        within = j;
        break;
      }
    }
    if (!within) {
      out.components.push_back(names);
      continue;
    }
    synthesis_step step;
    step.what = synthesis_step::kind::inside;
    step.names = names;
    step.within = made[*within];
    out.steps.push_back(std::move(step));
  }
}

}  // namespace

toolbox::toolbox(analysis& of) : s_(&of.state()) {}

closure_evidence toolbox::closure(const attribute_indices& x) {
  const internal::analysis& s = *s_;
  const std::vector<attribute_id>& id_of = s.id_of;
  std::vector<attribute_id> seed;
  seed.reserve(x.size());
  for (std::uint32_t i : x) {
    assert(i < id_of.size());
    seed.push_back(id_of[i]);
  }
  closure_workspace ws(s.m.attribute_count, s.m.dependency_count());
  internal::recording_hooks hooks;
  closure_run<interned_model, closure_index, internal::recording_hooks> run(
      s.m, s.f.closures(), ws, hooks);
  run.add(seed);

  closure_evidence out;
  out.of = s.indices(seed);
  out.closure = s.indices(ws.members);
  // The steps replay the run: each fired dependency adds what was not
  // held when it fired.
  std::vector<bool> held(s.m.attribute_count, false);
  for (attribute_id a : seed) held[a] = true;
  for (dependency_id d : hooks.fired) {
    std::vector<attribute_id> adds;
    for (attribute_id a : s.m.rhs(d))
      if (!held[a]) {
        held[a] = true;
        adds.push_back(a);
      }
    if (!adds.empty()) out.steps.push_back({d, s.indices(adds)});
  }
  return out;
}

synthesis_evidence toolbox::synthesize(const std::vector<std::size_t>& order) {
  const internal::analysis& s = *s_;
  synthesis_evidence out;
  const cover_evidence made_from = cover(0, order);
  out.cover_minimal = made_from.is_minimal;
  std::vector<attribute_indices> made;
  for (const indexed_dependency& d : made_from.canonical) {
    attribute_indices names;
    std::set_union(d.lhs.begin(), d.lhs.end(), d.rhs.begin(), d.rhs.end(),
                   std::back_inserter(names));
    synthesis_step step;
    step.what = synthesis_step::kind::component;
    step.names = names;
    step.from = d;
    out.steps.push_back(std::move(step));
    made.push_back(std::move(names));
  }

  const std::vector<attribute_id> r = every_name(s);
  const key_holder found = find_key_holder(s, r, made);
  const std::optional<std::size_t>& holder = found.component;
  const bool decided = found.decided;
  if (r.empty()) {
    // No components: there is no key to hold.
  } else if (holder) {
    synthesis_step step;
    step.what = synthesis_step::kind::key_held;
    step.names = made[*holder];
    step.component = *holder;
    out.steps.push_back(std::move(step));
  } else {
    std::vector<bool> on_rhs(s.m.attribute_count, false);
    for (attribute_id a = 0; a < s.m.attribute_count; ++a)
      on_rhs[a] = s.f.on_some_rhs(a);
    const auto [key, minimal] =
        internal::key_of_union(s.f, r, on_rhs, s.limits.key_budget);
    out.key_added = s.indices(key);
    out.key_minimal = minimal;
    synthesis_step step;
    step.what = synthesis_step::kind::key_added;
    step.names = *out.key_added;
    step.decided = decided;
    out.steps.push_back(std::move(step));
    made.push_back(*out.key_added);
  }

  drop_contained(made, s.attributes.size(), out);

  // What the report says of the design is what the explainer's own tests
  // say of it.
  if (!out.components.empty()) {
    const judged_design judged = judge(s, out.components);
    out.join_decided = judged.join.decided;
    out.lossless = judged.join.decided && judged.join.lossless;
    out.preserving = judged.lost.empty();
  }
  return out;
}

projection_evidence toolbox::project(std::size_t c) {
  internal::analysis& s = *s_;
  assert(c < s.m.components.size());
  projection_evidence out;
  out.budget = s.limits.projection_budget;
  out.max_sets = s.limits.projection_sets;
  const internal::id_range ids = s.m.components[c];
  if (ids.size() > kMaxProjectedNames) {
    out.too_large = true;
    return out;
  }
  // The component's names by index, so that masks go in name order.
  std::vector<std::pair<std::uint32_t, attribute_id>> names;
  for (attribute_id a : ids) names.emplace_back(s.index_of[a], a);
  std::sort(names.begin(), names.end());
  std::vector<attribute_id> c_ids;
  for (const auto& name : names) c_ids.push_back(name.second);
  if (!s.projection_ws)
    s.projection_ws.emplace(s.m.attribute_count, s.m.dependency_count());
  const internal::projection_found found = internal::project_names(
      s.m, s.f.closures(), c_ids, out.budget, out.max_sets,
      s.limits.projection_dense_names, *s.projection_ws);
  out.spent = found.spent;
  out.too_many_sets = found.why == internal::projection_found::stop::sets;
  if (!found.cover) return out;
  out.cover.emplace();
  for (const internal::projected& p : *found.cover) {
    indexed_dependency here;
    for (std::size_t k = 0; k < names.size(); ++k)
      if (p.lhs >> k & 1) here.lhs.push_back(names[k].first);
    here.rhs.push_back(names[p.rhs].first);
    out.cover->push_back(std::move(here));
  }
  std::sort(out.cover->begin(), out.cover->end(),
            [](const indexed_dependency& a, const indexed_dependency& b) {
              return a.lhs != b.lhs ? a.lhs < b.lhs : a.rhs < b.rhs;
            });
  return out;
}

key_search_evidence toolbox::key_search(std::size_t c) {
  key_search_evidence out;
  const projection_evidence projected = project(c);
  if (!projected.cover) return out;
  const attribute_indices names = s_->indices(s_->m.components[c]);
  const std::size_t n = names.size();
  auto bit = [&](std::uint32_t i) {
    return std::uint64_t{1}
           << (std::lower_bound(names.begin(), names.end(), i) - names.begin());
  };
  std::vector<std::pair<std::uint64_t, std::uint64_t>> cover;
  std::uint64_t left = 0, right = 0;
  for (const indexed_dependency& d : *projected.cover) {
    std::uint64_t l = 0, r = 0;
    for (std::uint32_t i : d.lhs) l |= bit(i);
    for (std::uint32_t i : d.rhs) r |= bit(i);
    cover.emplace_back(l, r);
    left |= l;
    right |= r;
  }
  const std::uint64_t all =
      n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  auto close = [&](std::uint64_t x) { return internal::close_masks(x, cover); };
  auto indices_of = [&](std::uint64_t mask) {
    attribute_indices out_names;
    for (std::size_t k = 0; k < n; ++k)
      if (mask >> k & 1) out_names.push_back(names[k]);
    return out_names;
  };
  const std::uint64_t both = left & right;
  out.left_only = indices_of(left & ~right);
  out.right_only = indices_of(right & ~left);
  out.both = indices_of(both);
  out.neither = indices_of(all & ~left & ~right);
  const std::uint64_t core = all & ~right;
  out.core = indices_of(core);
  // The sets of the names on both sides, by size, then colexicographic.
  if (std::bitset<64>(both).count() > s_->limits.key_search_names) return out;
  std::vector<std::uint64_t> keys;
  const bool searched =
      internal::for_each_subset(both, [&](std::uint64_t names_both) {
        const std::uint64_t candidate = core | names_both;
        if (std::any_of(keys.begin(), keys.end(), [&](std::uint64_t key) {
              return (key & ~candidate) == 0;
            })) {
          ++out.skipped;
          return internal::visited::other;
        }
        if (out.tried.size() == s_->limits.key_candidates)
          return internal::visited::stop;
        const std::uint64_t closure = close(candidate);
        const bool key = closure == all;
        out.tried.push_back({indices_of(candidate), indices_of(closure), key});
        if (key) keys.push_back(candidate);
        return internal::visited::other;
      });
  if (!searched) return out;
  out.decided = true;
  return out;
}

decomposition_evidence toolbox::decompose() {
  const internal::analysis& s = *s_;
  const std::vector<attribute_id>& id_of = s.id_of;
  decomposition_evidence out;
  // A schema's subsets are masks of one word, and at 30 names already a
  // billion of them.
  out.split_names = std::min<std::size_t>(s.limits.split_names, 30);
  const std::size_t split_names = out.split_names;
  if (s.attributes.empty()) return out;
  std::uint64_t budget = s.limits.cover_budget;
  closure_workspace ws(s.m.attribute_count, s.m.dependency_count());
  std::vector<bool> in_schema(s.m.attribute_count, false);
  // The schemas still to look at, the next last: depth first, the first
  // part before the second.
  std::vector<attribute_indices> pending = {s.indices(every_name(s))};
  while (!pending.empty()) {
    const attribute_indices schema = std::move(pending.back());
    pending.pop_back();
    const std::size_t n = schema.size();
    if (n > split_names || budget == 0) {
      out.components.push_back(schema);
      out.undecided.push_back(schema);
      continue;
    }
    for (std::uint32_t i : schema) in_schema[id_of[i]] = true;
    // Its proper subsets: all but the last, the whole schema.
    const std::uint64_t whole = (std::uint64_t{1} << n) - 1;
    std::optional<bcnf_split> split;
    bool decided = true;
    internal::for_each_subset(whole, [&](std::uint64_t x) {
      if (x == whole) return internal::visited::other;
      std::vector<attribute_id> seed;
      for (std::size_t k = 0; k < n; ++k)
        if (x >> k & 1) seed.push_back(id_of[schema[k]]);
      internal::until_all_of_hooks hooks;
      hooks.wanted = &in_schema;
      hooks.left = n;
      hooks.budget = budget;
      closure_run<interned_model, closure_index, internal::until_all_of_hooks>
          run(s.m, s.f.closures(), ws, hooks);
      const bool stopped = run.add(seed);
      budget -= std::min(budget, run.work());
      if (hooks.left == 0)  // a superkey of the schema
        return internal::visited::other;
      if (stopped) {  // past the budget
        decided = false;
        return internal::visited::stop;
      }
      attribute_indices closed;
      for (attribute_id a : ws.members)
        if (in_schema[a]) closed.push_back(s.index_of[a]);
      std::sort(closed.begin(), closed.end());
      if (closed.size() == seed.size())  // adds nothing here
        return internal::visited::other;
      bcnf_split found;
      found.schema = schema;
      for (std::size_t k = 0; k < n; ++k)
        if (x >> k & 1) found.lhs.push_back(schema[k]);
      for (std::uint32_t i : closed)
        if (!std::binary_search(found.lhs.begin(), found.lhs.end(), i)) {
          found.rhs = i;
          break;
        }
      found.first = closed;
      for (std::uint32_t i : schema)
        if (std::binary_search(found.lhs.begin(), found.lhs.end(), i) ||
            !std::binary_search(closed.begin(), closed.end(), i))
          found.second.push_back(i);
      split = std::move(found);
      return internal::visited::stop;
    });
    for (std::uint32_t i : schema) in_schema[id_of[i]] = false;
    if (!decided) {
      out.components.push_back(schema);
      out.undecided.push_back(schema);
      continue;
    }
    if (!split) {
      out.components.push_back(schema);
      continue;
    }
    pending.push_back(split->second);
    pending.push_back(split->first);
    out.splits.push_back(std::move(*split));
  }

  // What the design loses, and its join: the explainer's own tests on it.
  const judged_design judged = judge(s, out.components);
  out.join_decided = judged.join.decided;
  out.lossless = judged.join.decided && judged.join.lossless;
  out.lost = judged.lost;
  return out;
}

}  // namespace pc
