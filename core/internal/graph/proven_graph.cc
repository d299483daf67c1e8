/*
 * Stores each set of names once, found again through a hash with chained collisions, and turns
 * learned derivations into edges between names and sets. Learning and linking sort their names,
 * look up or make the nodes, then append edges without checking for repeats. Refreshing drops the
 * repeats and rebuilds the reachability index in batches, so callers must refresh before new edges
 * can answer a query.
 */
#include "core/internal/graph/proven_graph.h"

#include <algorithm>
#include <cassert>

namespace pc::internal {
proven_graph::proven_graph(std::size_t names, std::size_t budget,
                           std::size_t min_rebuild, std::size_t search_budget,
                           bool eager_for_tests)
    : names_(names),
      budget_(budget),
      min_rebuild_(min_rebuild),
      search_budget_(search_budget),
      eager_(eager_for_tests) {}

std::optional<std::uint32_t> proven_graph::node(id_range sorted_names,
                                                bool make) {
  assert(std::is_sorted(sorted_names.begin(), sorted_names.end()));
  if (sorted_names.empty()) return std::nullopt;
  if (sorted_names.size() == 1) return *sorted_names.begin();
  const std::uint64_t h = hash_ids(sorted_names);
  const auto found = first_with_hash_.find(h);
  if (found != first_with_hash_.end()) {
    // Here s is a set's number plus one: with 10 names, the first set stored has s = 1 and is node
    // 10. The names are compared because different sets can share a hash.
    for (std::uint32_t s = found->second; s != 0; s = same_hash_[s - 1]) {
      const attribute_id* first = set_names_.data() + set_offsets_[s - 1];
      const attribute_id* last = set_names_.data() + set_offsets_[s];
      if (std::equal(first, last, sorted_names.begin(), sorted_names.end()))
        return static_cast<std::uint32_t>(names_ + s - 1);
    }
  }
  // A set is stored with an edge to each of its names.
  if (!make || !room_for(3 * sorted_names.size())) return std::nullopt;
  const auto s = static_cast<std::uint32_t>(same_hash_.size());
  const auto id = static_cast<std::uint32_t>(names_ + s);
  // The new set becomes the head of its chain. The old head is read first, since the assignment
  // below overwrites it and, when it inserts, may invalidate found.
  same_hash_.push_back(found != first_with_hash_.end() ? found->second : 0);
  first_with_hash_[h] = s + 1;
  set_names_.insert(set_names_.end(), sorted_names.begin(), sorted_names.end());
  set_offsets_.push_back(set_names_.size());
  for (attribute_id a : sorted_names) edges_.emplace_back(id, a);
  // Three ids a name: one in set_names_ and two for its edge, so a set of four costs 12.
  used_ += 3 * sorted_names.size();
  return id;
}

void proven_graph::learn(std::uint32_t from, id_range gained) {
  // The single edges go in together or not at all. If the set's node then finds no room, they
  // stay, as each holds alone.
  if (!room_for(2 * gained.size())) return;
  for (attribute_id t : gained)
    if (t != from) edges_.emplace_back(from, t);
  used_ += 2 * gained.size();
  if (gained.size() >= 2) {
    if (const std::optional<std::uint32_t> to = node_in_any_order(gained, true))
      if (*to != from && room_for(2)) {
        edges_.emplace_back(from, *to);
        used_ += 2;
      }
  }
}

std::optional<std::uint32_t> proven_graph::node_in_any_order(id_range names,
                                                             bool make) {
  sorted_.assign(names.begin(), names.end());
  std::sort(sorted_.begin(), sorted_.end());
  return node(whole(sorted_), make);
}

void proven_graph::learn(id_range names, id_range gained) {
  if (gained.empty()) return;
  if (const std::optional<std::uint32_t> from = node_in_any_order(names, true))
    learn(*from, gained);
}

void proven_graph::link(id_range names, id_range to) {
  const std::optional<std::uint32_t> target = node_in_any_order(to, true);
  const std::optional<std::uint32_t> from = node_in_any_order(names, true);
  if (!from || !target || *from == *target || !room_for(2)) return;
  edges_.emplace_back(*from, *target);
  used_ += 2;
}

std::optional<std::uint32_t> proven_graph::find(id_range names) {
  return node_in_any_order(names, false);
}

void proven_graph::refresh() {
  const std::size_t nodes = names_ + same_hash_.size();
  // Between builds edges_ only grows, so this cannot wrap.
  const std::size_t added = edges_.size() - indexed_edges_;
  if (added == 0 && nodes == indexed_nodes_) return;
  // The first build skips the threshold. Later, with 3200 edges indexed, 200 more are needed, or
  // min_rebuild_ if larger.
  if (!eager_ && indexed_nodes_ != 0 &&
      added < std::max(min_rebuild_, indexed_edges_ / 16))
    return;
  // Tests that walked the same way learned the same edges again: drop the
  // repeats in linear time, grouping by source and stamping targets.
  const id_lists by_source = group_by_key(nodes, [&](auto emit) {
    for (const auto& [from, to] : edges_) emit(from, to);
  });
  std::vector<std::uint32_t> stamp(nodes, 0);
  // by_source has its own copy of the targets, so edges_ can be refilled.
  edges_.clear();
  for (std::uint32_t from = 0; from < nodes; ++from)
    for (std::size_t e = by_source.offsets[from];
         e < by_source.offsets[from + 1]; ++e) {
      const std::uint32_t to = by_source.items[e];
      // Stamps hold the source plus one, so 0 means unseen and nothing is reset between sources.
      if (stamp[to] == from + 1) continue;
      stamp[to] = from + 1;
      edges_.emplace_back(from, to);
    }
  reach_ = build_reachability(nodes, edges_);
  indexed_edges_ = edges_.size();
  indexed_nodes_ = nodes;
}

}  // namespace pc::internal
