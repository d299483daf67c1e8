#include "core/internal/graph/reachability.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace pc::internal {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

using edge_list = name_edges;

// Adjacency in compressed form: the successors of node v are graph[v].
id_lists make_graph(std::size_t nodes, const edge_list& edges) {
  return group_by_key(nodes, [&](auto emit) {
    for (const auto& [from, to] : edges) emit(from, to);
  });
}

// Depth-first search from root without recursion, so that chains of any
// length fit the stack. Calls enter(w) when w is first reached (root
// included), revisit(v, w) for an edge v -> w to a node already entered, and
// leave(v, parent) once all of v's edges are done (parent is kNone for the
// root). is_new(w) tells whether w has not been entered yet.
class depth_first_search {
 public:
  explicit depth_first_search(const id_lists& graph) : graph_(graph) {}

  template <typename IsNew, typename Enter, typename Revisit, typename Leave>
  void run(std::uint32_t root, IsNew is_new, Enter enter, Revisit revisit,
           Leave leave) {
    enter(root);
    calls_.emplace_back(root, graph_.offsets[root]);
    while (!calls_.empty()) {
      auto& [v, edge] = calls_.back();
      if (edge < graph_.offsets[v + 1]) {
        const std::uint32_t w = graph_.items[edge++];
        if (is_new(w)) {
          enter(w);
          calls_.emplace_back(w, graph_.offsets[w]);  // v, edge now stale
        } else {
          revisit(v, w);
        }
        continue;
      }
      const std::uint32_t done = v;
      calls_.pop_back();
      leave(done, calls_.empty() ? kNone : calls_.back().first);
    }
  }

 private:
  const id_lists& graph_;
  std::vector<std::pair<std::uint32_t, std::size_t>> calls_;  // node, edge
};

// The condensation: one edge per edge of the graph that joins two different
// components. Each component's edges go to the highest numbered first, the
// ones nearest the sources: a depth-first tree that takes them first holds
// more of what lies below, and leaves fewer paths to cross edges.
id_lists condense(const edge_list& edges,
                  const std::vector<std::uint32_t>& component,
                  std::uint32_t count) {
  const id_lists into = group_by_key(count, [&](auto emit) {
    for (const auto& [a, b] : edges)
      if (component[a] != component[b]) emit(component[b], component[a]);
  });
  return group_by_key(count, [&](auto emit) {
    for (std::uint32_t to = count; to-- > 0;)
      for (std::size_t e = into.offsets[to]; e < into.offsets[to + 1]; ++e)
        emit(into.items[e], to);
  });
}

// Numbers a depth-first forest of the condensation in preorder. Visiting
// components from the highest number down is a topological order, so every
// root is a component that nothing leads to, and trees are as deep as they
// can be.
void number_forest(const id_lists& dag, reachability_index& index) {
  const auto count = static_cast<std::uint32_t>(dag.size());
  index.first.assign(count, kNone);
  index.last.assign(count, 0);
  std::uint32_t preorder = 0;
  depth_first_search search(dag);
  for (std::uint32_t root = count; root-- > 0;) {
    if (index.first[root] != kNone) continue;
    search.run(
        root, [&](std::uint32_t c) { return index.first[c] == kNone; },
        [&](std::uint32_t c) { index.first[c] = preorder++; },
        [](std::uint32_t, std::uint32_t) {},
        [&](std::uint32_t c, std::uint32_t) { index.last[c] = preorder - 1; });
  }
}

}  // namespace

std::vector<std::uint32_t> strong_components(const id_lists& g,
                                             std::uint32_t& count) {
  const auto n = static_cast<std::uint32_t>(g.size());
  std::vector<std::uint32_t> index(n, kNone), low(n, 0), result(n, kNone);
  std::vector<std::uint32_t> stack;
  std::uint32_t next_index = 0;
  count = 0;
  depth_first_search search(g);
  for (std::uint32_t root = 0; root < n; ++root) {
    if (index[root] != kNone) continue;
    search.run(
        root, [&](std::uint32_t w) { return index[w] == kNone; },
        [&](std::uint32_t w) {
          index[w] = low[w] = next_index++;
          stack.push_back(w);
        },
        [&](std::uint32_t v, std::uint32_t w) {
          if (result[w] == kNone) low[v] = std::min(low[v], index[w]);
        },
        [&](std::uint32_t v, std::uint32_t parent) {
          if (parent != kNone) low[parent] = std::min(low[parent], low[v]);
          if (low[v] != index[v]) return;
          std::uint32_t w;
          do {
            w = stack.back();
            stack.pop_back();
            result[w] = count;
          } while (w != v);
          ++count;
        });
  }
  return result;
}

reachability_index build_reachability(std::size_t name_count,
                                      const name_edges& edges) {
  reachability_index index;
  std::uint32_t count = 0;
  index.component = strong_components(make_graph(name_count, edges), count);
  index.condensation = condense(edges, index.component, count);
  index.entered.assign(count, false);
  for (std::uint32_t w : index.condensation.items) index.entered[w] = true;
  number_forest(index.condensation, index);
  return index;
}

bool reachability_index::search(attribute_id u, attribute_id v,
                                std::size_t budget) const {
  assert(u < component.size() && v < component.size());
  const std::uint32_t target = component[v];
  // Certain answers first: every edge leads to a lower component number,
  // and no path ends in a component that no edge enters (a name that no
  // learned dependency derives, such as one that no component holds).
  if (target != component[u] && (target > component[u] || !entered[target]))
    return false;
  // A few components at most: a list on the stack is the cheapest visited
  // set. Edges are counted too, so that a component with thousands costs
  // no more.
  constexpr std::size_t kMaxSeen = 64;
  std::array<std::uint32_t, kMaxSeen> seen;
  std::size_t seen_count = 1;
  seen[0] = component[u];
  budget = std::min(budget, kMaxSeen);
  std::size_t edges_left = 4 * budget;
  if (below(seen[0], target)) return true;
  for (std::size_t next = 0; next < seen_count; ++next) {
    const std::uint32_t c = seen[next];
    for (std::size_t e = condensation.offsets[c];
         e < condensation.offsets[c + 1]; ++e) {
      if (edges_left-- == 0) return false;
      const std::uint32_t w = condensation.items[e];
      // Asked as each is found, before a wide one's edges use the budget.
      if (below(w, target)) return true;
      if (std::find(seen.begin(), seen.begin() + seen_count, w) !=
          seen.begin() + seen_count)
        continue;
      if (seen_count == budget) return false;
      seen[seen_count++] = w;
    }
  }
  return false;
}

derivation_ranks rank_derivations(const interned_model& m) {
  const std::size_t names = m.attribute_count;
  const id_lists graph =
      group_by_key(names + m.dependency_count(), [&](auto emit) {
        for (dependency_id d = 0; d < m.dependency_count(); ++d) {
          const auto node = static_cast<std::uint32_t>(names + d);
          for (attribute_id a : m.lhs(d)) emit(a, node);
          for (attribute_id a : m.rhs(d)) emit(node, a);
        }
      });
  std::uint32_t count = 0;
  derivation_ranks out;
  out.rank = strong_components(graph, count);
  out.rank.resize(names);
  for (dependency_id d = 0; d < m.dependency_count(); ++d)
    if (m.lhs(d).empty())
      for (attribute_id a : m.rhs(d))
        out.from_nothing = std::max(out.from_nothing, out.rank[a]);
  return out;
}

}  // namespace pc::internal
