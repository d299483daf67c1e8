#include "core/internal/graph/reachability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/internal/ids/interned_model.h"
#include "core/internal/ids/interner.h"
#include "tests/support/text.h"

namespace pc {
namespace {

using internal::attribute_id;
using testing::dep;
using testing::to_text;

// A graph of single-name dependencies, built from edges "a->b" on names
// N0, N1, ...; the index and a breadth-first search look at the same graph.
struct graph_case {
  dependency_set f;
  internal::interner names;
  internal::interned_model m;
  internal::reachability_index index;

  explicit graph_case(const std::vector<std::pair<int, int>>& edges) {
    for (const auto& [a, b] : edges)
      f.insert(dep("N" + std::to_string(a), "N" + std::to_string(b)));
    add_dependencies(f, names, m);
    internal::name_edges all;
    for (internal::dependency_id d = 0; d < m.dependency_count(); ++d)
      all.emplace_back(*m.lhs(d).begin(), *m.rhs(d).begin());
    index = internal::build_reachability(m.attribute_count, all);
  }

  // Whether a path of dependencies leads from name u to name v.
  bool path(const std::string& u, const std::string& v) const {
    std::set<std::string> seen{u};
    std::deque<std::string> queue{u};
    while (!queue.empty()) {
      const std::string w = queue.front();
      queue.pop_front();
      if (w == v) return true;
      for (const dependency& d : f)
        if (*d.first.begin() == w && seen.insert(*d.second.begin()).second)
          queue.push_back(*d.second.begin());
    }
    return false;
  }

  bool reaches(const std::string& u, const std::string& v) {
    return index.reaches(names.id_of(u), names.id_of(v));
  }

  bool search(const std::string& u, const std::string& v, std::size_t budget) {
    return index.search(names.id_of(u), names.id_of(v), budget);
  }

  std::vector<std::string> all_names() const {
    return {names.names().begin(), names.names().end()};
  }
};

// Up to 2n random edges among n names, 2 <= n <= 12.
std::vector<std::pair<int, int>> random_edges(std::mt19937& rng) {
  const int n = std::uniform_int_distribution<int>(2, 12)(rng);
  std::vector<std::pair<int, int>> edges;
  const int count = std::uniform_int_distribution<int>(1, 2 * n)(rng);
  for (int k = 0; k < count; ++k)
    edges.emplace_back(std::uniform_int_distribution<int>(0, n - 1)(rng),
                       std::uniform_int_distribution<int>(0, n - 1)(rng));
  return edges;
}

// On a chain or a cycle every path follows tree edges, so the index must
// answer exactly: a wrong "no" here would send long walks to the closure.
TEST(Reachability, IsExactOnChainsAndCycles) {
  std::mt19937 rng(8);
  for (int round = 0; round < 60; ++round) {
    const int n = std::uniform_int_distribution<int>(2, 40)(rng);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i + 1 < n; ++i) edges.emplace_back(order[i], order[i + 1]);
    if (round % 2 == 1) edges.emplace_back(order[n - 1], order[0]);
    graph_case g(edges);
    for (const std::string& u : g.all_names())
      for (const std::string& v : g.all_names())
        ASSERT_EQ(g.reaches(u, v), g.path(u, v))
            << u << " to " << v << " in " << to_text(g.f);
  }
}

// On any graph a "yes" must be a real path; a "no" may hide one (a path
// along a cross edge of the depth-first forest), which is why callers fall
// back to a closure, and the differential tests check that fallback.
TEST(Reachability, NeverClaimsAPathThatIsNotThere) {
  std::mt19937 rng(9);
  std::size_t answered = 0, paths = 0;
  for (int round = 0; round < 300; ++round) {
    graph_case g(random_edges(rng));
    for (const std::string& u : g.all_names())
      for (const std::string& v : g.all_names()) {
        const bool path = g.path(u, v);
        const bool yes = g.reaches(u, v);
        ASSERT_TRUE(path || !yes) << u << " to " << v << " in " << to_text(g.f);
        paths += path;
        answered += yes;
      }
  }
  // Most paths follow tree edges; an index that said "no" to everything
  // would be sound and useless.
  EXPECT_GT(answered, paths * 3 / 4);
}

// A search that may visit every component finds every path, and answers
// "no" at once only where no path can be: to a component that no edge
// enters, or to one numbered above the start, since every edge leads to a
// lower number.
TEST(Reachability, SearchWithRoomForEveryComponentIsExact) {
  std::mt19937 rng(10);
  for (int round = 0; round < 300; ++round) {
    graph_case g(random_edges(rng));
    for (const std::string& u : g.all_names())
      for (const std::string& v : g.all_names())
        ASSERT_EQ(g.search(u, v, 64), g.path(u, v))
            << u << " to " << v << " in " << to_text(g.f);
  }
}

}  // namespace
}  // namespace pc
