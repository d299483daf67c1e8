// Dependencies known to hold under a set of dependencies (F, or the
// components' dependencies G), kept as a graph whose paths the engine
// follows instead of computing closures. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_GRAPH_PROVEN_GRAPH_H_
#define PRESERVATION_CORE_INTERNAL_GRAPH_PROVEN_GRAPH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/internal/graph/reachability.h"
#include "core/internal/ids/id_lists.h"

namespace pc::internal {

// A node stands for a name, or for a set of two or more names. An edge
// u -> v says that closure(u) holds v: a name or set derives a name it was
// shown to derive, a set derives each of its own names, and a name or set
// derives a set that it was shown to derive whole. Every edge holds, so a
// path from u to v proves v ⊆ closure(u). Membership leads only from a set
// to its names, as one name of a set does not derive the others.
//
// Reachability is answered by an index rebuilt once the edges added since
// the last build are a sixteenth of those it holds: the builds' sizes grow
// geometrically, so that rebuilding costs at most 17 times the edges in all,
// and a walk that learned a route is soon followed by an index that holds
// it. Edges and sets added since the last build are not seen until
// the next build. Past a budget of stored ids nothing more is added, so
// memory stays linear in the input.
class proven_graph {
 public:
  // names: the number of names, whose nodes are 0..names-1. budget: the
  // ids that edges and sets may hold in all. The index is rebuilt once
  // min_rebuild edges (or a sixteenth of those indexed, if more) were added
  // since the last build, and a query searches search_budget classes at
  // most (tuning says why). eager_for_tests: rebuild the index after every
  // addition (for tests, which are too small to reach the threshold).
  proven_graph(std::size_t names, std::size_t budget, std::size_t min_rebuild,
               std::size_t search_budget, bool eager_for_tests = false);

  // The node of a set of names: the name for one, nothing for none, and for
  // more a node made on first use when make is true (nothing past the
  // budget, or when not made).
  // REQUIRES: the names are distinct, sorted ascending, below names.
  std::optional<std::uint32_t> node(id_range sorted_names, bool make);
  // Records that node from derives each name of gained and, when gained has
  // two or more names, the set of them.
  // REQUIRES: from is a node, gained's names are distinct and below names.
  void learn(std::uint32_t from, id_range gained);
  // Records the dependency names -> gained, making the node of names.
  // REQUIRES: both sides' names are distinct and below names.
  void learn(id_range names, id_range gained);
  // Records that the set of names derives the set to whole, making both
  // nodes.
  // REQUIRES: both sets' names are distinct and below names.
  void link(id_range names, id_range to);
  // The node of a set of names in any order, without making one.
  std::optional<std::uint32_t> find(id_range names);
  // Rebuilds the index when enough was added since the last build.
  void refresh();
  // Whether an indexed path leads from node u to node v, by a search of a
  // few components from u's (see reachability_index::search).
  bool reaches(std::uint32_t u, std::uint32_t v) const {
    return u < indexed_nodes_ && v < indexed_nodes_ &&
           reach_.search(u, v, search_budget_);
  }
  // The same by the interval test alone, in constant time.
  bool reaches_in_tree(std::uint32_t u, std::uint32_t v) const {
    return u < indexed_nodes_ && v < indexed_nodes_ && reach_.reaches(u, v);
  }

 private:
  bool room_for(std::size_t ids) const { return used_ + ids <= budget_; }
  // node() of the names sorted into sorted_.
  std::optional<std::uint32_t> node_in_any_order(id_range names, bool make);

  std::size_t names_;
  std::size_t budget_;
  std::size_t min_rebuild_;
  std::size_t search_budget_;
  bool eager_;
  std::size_t used_ = 0;  // ids held by edges (two each) and sets
  name_edges edges_;
  std::size_t indexed_edges_ = 0;
  std::size_t indexed_nodes_ = 0;
  reachability_index reach_;
  // Sets of two or more names: set s is node names_ + s, its names
  // set_names_[set_offsets_[s], set_offsets_[s+1]); same_hash_[s] is the
  // next set with the same hash, plus one (0 ends the chain).
  std::unordered_map<std::uint64_t, std::uint32_t> first_with_hash_;
  std::vector<std::uint32_t> same_hash_;
  std::vector<std::size_t> set_offsets_{0};
  std::vector<attribute_id> set_names_;
  std::vector<attribute_id> sorted_;  // scratch of node_in_any_order
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_GRAPH_PROVEN_GRAPH_H_
