// The engine and the read loop against the naive reference, on many small
// generated inputs. Seeds are fixed, so a failure is reproducible; each
// failure message shows the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "preservation/explanation.h"
#include "preservation/preservation.h"
#include "tests/support/generators.h"
#include "tests/support/reference.h"
#include "tests/support/text.h"
#include "tool/input/input_file.h"
#include "tool/input/verdict.h"

namespace pc {
namespace {

using testing::core_case;
using testing::escaped;
using testing::kNameCount;
using testing::kNames;
using testing::random_core_case;
using testing::to_text;

TEST(Differential, EngineAgreesWithTheReferenceOnRandomModels) {
  std::mt19937 rng(20261215);
  int preserving = 0;
  constexpr int kCases = 30000;
  for (int i = 0; i < kCases; ++i) {
    const core_case c = random_core_case(rng);
    const bool expected = reference::is_dependency_preserving(c.d, c.f);
    preserving += expected;
    ASSERT_EQ(is_dependency_preserving(c.d, c.f), expected)
        << "D = " << to_text(c.d) << ", F = " << to_text(c.f);
    analysis tiny(c.d, c.f, testing::tiny_tuning());
    ASSERT_EQ(explainer(tiny).preserving(), expected)
        << "tiny caps: D = " << to_text(c.d) << ", F = " << to_text(c.f);
    if (!c.f.empty() && !c.d.empty()) {
      ASSERT_EQ(to_text(closure(c.d[0], c.f)),
                to_text(reference::closure(c.d[0], c.f)))
          << "closure of " << to_text(c.d[0]) << " under " << to_text(c.f);
    }
  }
  // Both verdicts must be well represented, or the comparison proves little.
  EXPECT_GT(preserving, kCases / 10);
  EXPECT_LT(preserving, kCases * 9 / 10);
}

// Chains whose components come in shuffled order, so that Z grows by one
// name per round, with long-range dependencies that follow only through the
// chain, and sometimes one that breaks it.
TEST(Differential, EngineAgreesWithTheReferenceOnShuffledChains) {
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    const int n = std::uniform_int_distribution<int>(2, 12)(rng);
    auto name = [](int k) { return "A" + std::to_string(k); };
    decomposition d;
    dependency_set f;
    for (int k = 0; k + 1 < n; ++k) {
      if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) continue;
      d.push_back({name(k), name(k + 1)});
      f.insert({{name(k)}, {name(k + 1)}});
    }
    std::shuffle(d.begin(), d.end(), rng);
    if (i % 3 == 0) std::reverse(d.begin(), d.end());
    for (int k = 0; k < 3; ++k) {
      int a = std::uniform_int_distribution<int>(0, n - 1)(rng);
      int b = std::uniform_int_distribution<int>(0, n - 1)(rng);
      f.insert({{name(std::min(a, b))}, {name(std::max(a, b))}});
    }
    if (i % 4 == 0) f.insert({{name(n - 1)}, {name(0)}});
    ASSERT_EQ(is_dependency_preserving(d, f),
              reference::is_dependency_preserving(d, f))
        << "D = " << to_text(d) << ", F = " << to_text(f);
  }
}

// Graphs of single-name dependencies with branches, joins and cycles, over
// small components: the shapes in which reachability shortcuts could go
// wrong if a tree edge or a cycle were misread.
TEST(Differential, EngineAgreesWithTheReferenceOnDependencyGraphs) {
  std::mt19937 rng(11);
  int preserving = 0;
  constexpr int kCases = 3000;
  for (int i = 0; i < kCases; ++i) {
    const int n = std::uniform_int_distribution<int>(3, 14)(rng);
    auto node = [&] {
      return "N" +
             std::to_string(std::uniform_int_distribution<int>(0, n - 1)(rng));
    };
    decomposition d;
    const int components = std::uniform_int_distribution<int>(1, 2 * n)(rng);
    for (int k = 0; k < components; ++k) {
      relation r{node(), node()};
      if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) r.insert(node());
      d.push_back(r);
    }
    dependency_set f;
    const int edges = std::uniform_int_distribution<int>(1, 3 * n)(rng);
    for (int k = 0; k < edges; ++k) {
      relation lhs{node()};
      if (std::uniform_int_distribution<int>(0, 5)(rng) == 0)
        lhs.insert(node());
      f.insert({lhs, {node()}});
    }
    const bool expected = reference::is_dependency_preserving(d, f);
    preserving += expected;
    ASSERT_EQ(is_dependency_preserving(d, f), expected)
        << "D = " << to_text(d) << ", F = " << to_text(f);
  }
  EXPECT_GT(preserving, kCases / 20);
  EXPECT_LT(preserving, kCases * 19 / 20);
}

// Every subset of the first n names, the empty one first.
std::vector<relation> subsets(int n) {
  std::vector<relation> result;
  for (int mask = 0; mask < (1 << n); ++mask) {
    relation r;
    for (int i = 0; i < n; ++i)
      if (mask & (1 << i)) r.insert(kNames[i]);
    result.push_back(r);
  }
  return result;
}

// Every multiset of up to max_size elements of items, as index sequences
// that never decrease.
void for_each_multiset(std::size_t items, int max_size,
                       const std::function<void(const std::vector<int>&)>& f) {
  std::vector<int> chosen;
  std::function<void(int)> extend = [&](int from) {
    f(chosen);
    if (static_cast<int>(chosen.size()) == max_size) return;
    for (int i = from; i < static_cast<int>(items); ++i) {
      chosen.push_back(i);
      extend(i);
      chosen.pop_back();
    }
  };
  extend(0);
}

// Every decomposition of up to three components and every set of up to
// two dependencies over three names (non-empty sides), and every single
// dependency over four names: small enough to try all, large enough to hold
// every way two or three components can hand names to each other.
TEST(Differential, EngineAgreesWithTheReferenceOnEverySmallCase) {
  struct scope {
    int names;
    int components;
    int dependencies;
  };
  std::size_t cases = 0;
  for (const scope s : {scope{3, 3, 2}, scope{4, 3, 1}}) {
    const std::vector<relation> all = subsets(s.names);
    const std::vector<relation> nonempty(all.begin() + 1, all.end());
    std::vector<dependency> every_dependency;
    for (const relation& x : nonempty)
      for (const relation& y : nonempty) every_dependency.push_back({x, y});
    std::vector<decomposition> decompositions;
    for_each_multiset(nonempty.size(), s.components,
                      [&](const std::vector<int>& picked) {
                        decomposition d;
                        for (int i : picked) d.push_back(nonempty[i]);
                        decompositions.push_back(d);
                      });
    for_each_multiset(every_dependency.size(), s.dependencies,
                      [&](const std::vector<int>& picked) {
                        dependency_set f;
                        for (int i : picked) f.insert(every_dependency[i]);
                        if (f.size() != picked.size())
                          return;  // a repeat: seen as a set
                        for (const decomposition& d : decompositions) {
                          ++cases;
                          ASSERT_EQ(is_dependency_preserving(d, f),
                                    reference::is_dependency_preserving(d, f))
                              << "D = " << to_text(d) << ", F = " << to_text(f);
                        }
                      });
  }
  EXPECT_GT(cases, 100000u);
}

std::string random_input(std::mt19937& rng) {
  // Weighted toward the bytes that carry meaning in the format.
  static constexpr char kBytes[] =
      "AAABBBCC,,,,---->>>   \n\n\n\n\n\r\r\x1a\t\0\x80\xff";
  // The array's own terminating zero is not one of them.
  constexpr std::size_t kByteCount = sizeof kBytes - 1;
  std::string s;
  const int size = std::uniform_int_distribution<int>(0, 60)(rng);
  for (int i = 0; i < size; ++i)
    s += kBytes[std::uniform_int_distribution<std::size_t>(
        0, kByteCount - 1)(rng)];
  // Often a well-formed separator, so that dependency lines are common.
  if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
    const std::size_t at =
        std::uniform_int_distribution<std::size_t>(0, s.size())(rng);
    s.insert(at, "\n\n");
  }
  return s;
}

std::string tool_output(const std::string& input, const text_mode& mode) {
  std::istringstream in(input);
  std::ostringstream out;
  const input_model model = read_input(in, out, mode);
  write_verdict(out,
                is_dependency_preserving(model.components, model.dependencies),
                mode);
  return out.str();
}

TEST(Differential, OutputMatchesTheReferenceByteForByte) {
  std::mt19937 rng(1215);
  const text_mode modes[] = {{"\n", false}, {"\r\n", true}};
  for (int i = 0; i < 20000; ++i) {
    const std::string input = random_input(rng);
    for (const text_mode& mode : modes) {
      ASSERT_EQ(
          escaped(tool_output(input, mode)),
          escaped(reference::run(input, mode.line_end, mode.ctrl_z_ends_input)))
          << "input: " << escaped(input);
    }
  }
}

}  // namespace
}  // namespace pc
