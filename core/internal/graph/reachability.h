// A constant-time, one-sided reachability test over the dependencies with a
// single name on the left side, which form a graph a -> b on names. Internal
// to the core.
#ifndef PRESERVATION_CORE_INTERNAL_GRAPH_REACHABILITY_H_
#define PRESERVATION_CORE_INTERNAL_GRAPH_REACHABILITY_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"

namespace pc::internal {

// Names in one strongly connected component determine each other; across
// components, a depth-first forest of the condensation gives each component
// an interval that holds exactly the components below it in its tree.
//
// reaches(u, v) is true only when a path of single-name dependencies leads
// from u to v, so v is then in the closure of every relation holding u. It
// is false for the paths that leave the forest's tree edges (a cross or
// forward edge of the condensation), and callers then fall back to a full
// closure. Chains and cycles, where closures walk far, are answered exactly.
//
// search(u, v) also follows the condensation's edges from u's component, a
// bounded number of components deep, and asks the interval test of each: it
// finds the paths that leave the tree near u, such as those of the many
// names that lead into one shared component, which only the first tree to
// reach it holds.
struct reachability_index {
  std::vector<std::uint32_t> component;  // strongly connected, per name
  std::vector<std::uint32_t> first;      // preorder number, per component
  std::vector<std::uint32_t> last;       // largest preorder below it
  id_lists condensation;                 // edges between components
  std::vector<bool> entered;             // whether an edge leads into it

  // REQUIRES: u and v below the attribute count the index was built for.
  bool reaches(attribute_id u, attribute_id v) const {
    assert(u < component.size() && v < component.size());
    return below(component[u], component[v]);
  }
  // reaches(u, v), or a path found by visiting at most budget components
  // from u's. Still true only for a path.
  // REQUIRES: u and v below the attribute count the index was built for.
  bool search(attribute_id u, attribute_id v, std::size_t budget) const;

 private:
  bool below(std::uint32_t cu, std::uint32_t cv) const {
    return cu == cv || (first[cu] <= first[cv] && first[cv] <= last[cu]);
  }
};

// Tarjan's algorithm over graph g, whose node v leads to the nodes g[v].
// Returns each node's strongly connected component; components are numbered
// in reverse topological order, so every edge between components leads to a
// lower number. Sets count to the number of components.
std::vector<std::uint32_t> strong_components(const id_lists& g,
                                             std::uint32_t& count);

// Each name of a model ranked by Tarjan's numbering of the graph in which a
// name leads to the dependencies whose left side holds it, and a dependency
// to the names of its right side: a closure of names derives, besides what
// the dependencies with an empty left side lead to, only names of their
// rank or below.
struct derivation_ranks {
  std::vector<std::uint32_t> rank;  // by name
  // The highest rank of a name that the dependencies with an empty left
  // side derive (0 when there is none).
  std::uint32_t from_nothing = 0;

  // The highest rank of a name closure(seed) can hold.
  std::uint32_t highest(id_range seed) const {
    std::uint32_t h = from_nothing;
    for (attribute_id a : seed) h = std::max(h, rank[a]);
    return h;
  }
};

derivation_ranks rank_derivations(const interned_model& m);

// Edges a -> b between names.
using name_edges = std::vector<std::pair<attribute_id, attribute_id>>;

// Builds the index over the given edges between names below name_count.
// REQUIRES: every name in edges < name_count.
reachability_index build_reachability(std::size_t name_count,
                                      const name_edges& edges);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_GRAPH_REACHABILITY_H_
