#include "core/reachability.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace pc::internal {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

using edge_list = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Adjacency in compressed form: the successors of node v are graph[v].
id_lists make_graph(std::size_t nodes, const edge_list& edges) {
  return group_by_key(nodes, [&](auto emit) {
    for (const auto& [from, to] : edges) emit(from, to);
  });
}

// Tarjan's algorithm without recursion, so that chains of any length fit the
// stack. Components are numbered in reverse topological order: every edge
// between components leads to a lower number.
std::vector<std::uint32_t> strong_components(const id_lists& g,
                                             std::uint32_t& count) {
  const auto n = static_cast<std::uint32_t>(g.size());
  std::vector<std::uint32_t> index(n, kNone), low(n, 0), result(n, kNone);
  std::vector<std::uint32_t> stack;
  std::vector<std::pair<std::uint32_t, std::size_t>> calls;  // node, edge
  std::uint32_t next_index = 0;
  count = 0;
  for (std::uint32_t root = 0; root < n; ++root) {
    if (index[root] != kNone) continue;
    calls.emplace_back(root, g.offsets[root]);
    index[root] = low[root] = next_index++;
    stack.push_back(root);
    while (!calls.empty()) {
      auto& [v, edge] = calls.back();
      if (edge < g.offsets[v + 1]) {
        const std::uint32_t w = g.items[edge++];
        if (index[w] == kNone) {
          index[w] = low[w] = next_index++;
          stack.push_back(w);
          calls.emplace_back(w, g.offsets[w]);
        } else if (result[w] == kNone) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      const std::uint32_t done = v;
      calls.pop_back();
      if (!calls.empty())
        low[calls.back().first] = std::min(low[calls.back().first], low[done]);
      if (low[done] == index[done]) {
        std::uint32_t w;
        do {
          w = stack.back();
          stack.pop_back();
          result[w] = count;
        } while (w != done);
        ++count;
      }
    }
  }
  return result;
}

}  // namespace

reachability_index build_reachability(const interned_model& m,
                                      const std::vector<dependency_id>& deps) {
  const auto n = static_cast<std::uint32_t>(m.attribute_count);
  edge_list edges;
  for (dependency_id d : deps) {
    const id_range lhs = m.lhs(d);
    if (lhs.size() != 1) continue;
    for (attribute_id b : m.rhs(d))
      if (b != *lhs.begin()) edges.emplace_back(*lhs.begin(), b);
  }
  reachability_index index;
  std::uint32_t count = 0;
  index.component = strong_components(make_graph(n, edges), count);

  // The condensation, and a depth-first forest over it. Visiting components
  // from the highest number down is a topological order, so every root is a
  // component that nothing leads to, and trees are as deep as they can be.
  edge_list condensed;
  for (const auto& [a, b] : edges)
    if (index.component[a] != index.component[b])
      condensed.emplace_back(index.component[a], index.component[b]);
  const id_lists dag = make_graph(count, condensed);
  index.first.assign(count, kNone);
  index.last.assign(count, 0);
  std::uint32_t preorder = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> calls;  // node, edge
  for (std::uint32_t root = count; root-- > 0;) {
    if (index.first[root] != kNone) continue;
    index.first[root] = preorder++;
    calls.emplace_back(root, dag.offsets[root]);
    while (!calls.empty()) {
      auto& [c, edge] = calls.back();
      if (edge < dag.offsets[c + 1]) {
        const std::uint32_t w = dag.items[edge++];
        if (index.first[w] == kNone) {
          index.first[w] = preorder++;
          calls.emplace_back(w, dag.offsets[w]);
        }
        continue;
      }
      index.last[c] = preorder - 1;
      calls.pop_back();
    }
  }
  return index;
}

}  // namespace pc::internal
