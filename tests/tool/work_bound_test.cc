// The explainer's work against the check's, counted in the same units
// (analysis::work), on generated families of inputs: the text report and
// the JSON report without its evidence each cost at most kPerCheck times
// the check's work, plus kFloor, plus the bytes they write. A family that a
// shortcut misses would grow faster than the check with its size, so every
// family runs at several sizes, alone and mixed with the others.
//
// The check stops at the first lost dependency; the report decides the
// rest within its bound and says how many it did not. The bound holds on
// any input by that cap; on the families alone the shared closures must
// decide every dependency within it, which is what keeps the cap's
// sentence rare.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "preservation/analysis.h"
#include "tests/support/generators.h"
#include "tool/input/input_file.h"
#include "tool/input/input_warnings.h"
#include "tool/report/report_json.h"
#include "tool/report/report_text.h"

namespace pc {
namespace {

// The bound: work <= kPerCheck x the check's work + kFloor + bytes out.
// kFloor is what the join's repair and the keys' searches may spend on any
// input, whatever its size (tuning's repair_floor, 2^22, and as much for
// the keys of wide components): a few dozen milliseconds.
constexpr std::uint64_t kPerCheck = 8;
constexpr std::uint64_t kFloor = std::uint64_t{1} << 23;

const text_mode kPosix{"\n", false};

// An input as its lines: the components, then the dependencies.
struct lines {
  std::vector<std::string> components;
  std::vector<std::string> dependencies;
  void add(const lines& other) {
    components.insert(components.end(), other.components.begin(),
                      other.components.end());
    dependencies.insert(dependencies.end(), other.dependencies.begin(),
                        other.dependencies.end());
  }
  std::string text() const {
    std::string out;
    for (const std::string& c : components) out += c + "\n";
    out += "\n";
    for (const std::string& d : dependencies) out += d + "\n";
    return out;
  }
};

std::string name(const std::string& p, const std::string& kind, int i) {
  return p + kind + std::to_string(i);
}

// Links {Ai, Ai+1} (of `width` names each) with Ai->Ai+1, each losing
// Ai->Q, which a component {Q, W} holds with only W->Q into it. Named far
// end first, each lost test in the dependencies' order reaches less than
// the next.
lines lost_links(const std::string& p, int n, int width,
                 bool far_end_first = false) {
  auto link = [&](int i) {
    if (far_end_first) i = n - i;
    std::string out = name(p, "A", i);
    if (width == 2) out += "," + name(p, "B", i);
    return out;
  };
  lines l;
  for (int i = 0; i < n; ++i) {
    l.components.push_back(link(i) + "," + link(i + 1));
    l.dependencies.push_back(link(i) + "->" + link(i + 1));
    l.dependencies.push_back(link(i) + "->" + p + "Q");
  }
  l.components.push_back(p + "Q," + p + "W");
  l.dependencies.push_back(p + "W->" + p + "Q");
  return l;
}

// Sources Sj each leading into one chain, each losing Sj->Q.
lines fan_in(const std::string& p, int n) {
  lines l = lost_links(p, n, 1);
  for (int j = 0; j < n; ++j) {
    l.components.push_back(name(p, "S", j) + "," + name(p, "A", 0));
    l.dependencies.push_back(name(p, "S", j) + "->" + name(p, "A", 0));
    l.dependencies.push_back(name(p, "S", j) + "->" + p + "Q");
  }
  return l;
}

// A binary tree Ti -> T2i+1, T2i+2, every node losing Ti->Q.
lines tree(const std::string& p, int n) {
  lines l;
  for (int i = 0; 2 * i + 2 < n; ++i)
    for (int child : {2 * i + 1, 2 * i + 2}) {
      l.components.push_back(name(p, "T", i) + "," + name(p, "T", child));
      l.dependencies.push_back(name(p, "T", i) + "->" + name(p, "T", child));
    }
  for (int i = 0; i < n; ++i)
    l.dependencies.push_back(name(p, "T", i) + "->" + p + "Q");
  l.components.push_back(p + "Q," + p + "W");
  return l;
}

// A preserving chain with long-range tests Ai->Aj that follow only
// through it.
lines chain(const std::string& p, int n, std::mt19937& rng) {
  lines l;
  for (int i = 0; i < n; ++i) {
    l.components.push_back(name(p, "C", i) + "," + name(p, "C", i + 1));
    l.dependencies.push_back(name(p, "C", i) + "->" + name(p, "C", i + 1));
  }
  std::uniform_int_distribution<int> pick(0, n);
  for (int k = 0; k < n; ++k) {
    int i = pick(rng), j = pick(rng);
    if (i == j) continue;
    if (i > j) std::swap(i, j);
    l.dependencies.push_back(name(p, "C", i) + "->" + name(p, "C", j));
  }
  return l;
}

// A cycle Qi->Qi+1 on components {Qi, Qi+1, H} closed by a dependency no
// component holds, with a hub H every cycle component holds and tests
// Qi->Qj around the cycle.
lines hub_cycle(const std::string& p, int n, std::mt19937& rng) {
  lines l;
  for (int i = 0; i < n; ++i) {
    const std::string next = name(p, "Q", (i + 1) % n);
    if (i + 1 < n)
      l.components.push_back(name(p, "Q", i) + "," + next + "," + p + "H");
    l.dependencies.push_back(name(p, "Q", i) + "->" + next);
  }
  l.dependencies.push_back(name(p, "Q", 0) + "->" + p + "H");
  std::uniform_int_distribution<int> pick(0, n - 1);
  for (int k = 0; k < n / 2; ++k)
    l.dependencies.push_back(name(p, "Q", pick(rng)) + "->" +
                             name(p, "Q", pick(rng)));
  return l;
}

// Copies of two wide components and dependencies whose left side is a
// whole wide component, into names that only a last component holds.
lines wide_copies(const std::string& p, int n) {
  const int width = 16;
  std::string a, b, all;
  for (int i = 0; i < width; ++i) {
    a += (i ? "," : "") + name(p, "W", i);
    b += (i ? "," : "") + name(p, "W", i + 1);
  }
  all = a + "," + name(p, "W", width);
  lines l;
  for (int k = 0; k < n / 4; ++k) {
    l.components.push_back(a);
    l.components.push_back(b);
  }
  for (int k = 0; k < n / 4; ++k) {
    all += "," + name(p, "R", k);
    l.dependencies.push_back((k % 2 ? a : b) + "->" + name(p, "R", k));
  }
  l.components.push_back(all);
  return l;
}

struct family {
  const char* name;
  std::function<lines(const std::string&, int, std::mt19937&)> make;
};

const std::vector<family>& families() {
  static const std::vector<family> all = {
      {"lost links", [](auto& p, int n, auto&) { return lost_links(p, n, 1); }},
      {"lost two-name links",
       [](auto& p, int n, auto&) { return lost_links(p, n, 2); }},
      {"lost chain, far end first",
       [](auto& p, int n, auto&) { return lost_links(p, n, 1, true); }},
      {"fan-in", [](auto& p, int n, auto&) { return fan_in(p, n); }},
      {"tree", [](auto& p, int n, auto&) { return tree(p, n); }},
      {"chain", [](auto& p, int n, auto& rng) { return chain(p, n, rng); }},
      {"hub cycle",
       [](auto& p, int n, auto& rng) { return hub_cycle(p, n, rng); }},
      {"wide copies", [](auto& p, int n, auto&) { return wide_copies(p, n); }},
  };
  return all;
}

// What one report spent beside the check, the bytes it wrote, and how many
// dependencies it left undecided.
struct spent {
  analysis::work_spent work;
  std::size_t bytes = 0;
  std::size_t undecided = 0;
  bool within(std::uint64_t per_check) const {
    return work.all <= per_check * work.check + kFloor + bytes;
  }
};

// As preservation_explain makes the default text report and --json
// --brief, with no floor to the bounds, so that small inputs show the growth
// that large ones would.
spent report_work(const std::string& text, bool json, tuning limits) {
  limits = bounded_deciding(limits);
  limits.decide_floor = 0;
  // The keys and normal forms search within a budget of their own whatever
  // the input's size (tuning::design_budget, up to 2^28 units for one wide
  // component): capped here within kFloor, so that what grows shows.
  limits.design_budget = std::min<std::uint64_t>(limits.design_budget, 1 << 22);
  limits.component_max = std::min<std::uint64_t>(limits.component_max, 1 << 22);
  std::istringstream in(text);
  const annotated_input input = read_annotated_input(in, kPosix);
  analysis why(input.model.components, input.component_of,
               input.model.dependencies, limits);
  const std::vector<input_warning> warnings = find_warnings(input);
  report_source source{input, why, warnings, proofs::omitted};
  source.limits.work_floor = 0;
  std::ostringstream out;
  if (json)
    write_json_report(out, "in.txt", source, json_detail::verdicts);
  else
    write_text_report(out, "in.txt", source);
  return {why.work(), out.str().size(), explainer(why).undecided()};
}

std::string describe(const spent& s) {
  return "check " + std::to_string(s.work.check) + ", all " +
         std::to_string(s.work.all) + ", bytes " + std::to_string(s.bytes) +
         ", undecided " + std::to_string(s.undecided);
}

TEST(WorkBound, EveryFamilyAndMixStaysWithinTheCheckTimesAConstant) {
  for (const auto& [caps, limits] : testing::both_tunings()) {
    std::mt19937 rng(7);
    for (int n : {100, 400, 1600}) {
      // Each family alone, and mixes of three at random, each under a
      // prefix of its own.
      std::vector<std::tuple<std::string, lines, bool>> inputs;
      for (const family& f : families())
        inputs.emplace_back(f.name, f.make("", n, rng), true);
      for (int mix = 0; mix < 4; ++mix) {
        lines l;
        std::string label = "mix of";
        for (int part = 0; part < 3; ++part) {
          const family& f = families()[rng() % families().size()];
          l.add(f.make("m" + std::to_string(part), n / 3, rng));
          label += std::string(" ") + f.name + ";";
        }
        std::shuffle(l.dependencies.begin(), l.dependencies.end(), rng);
        inputs.emplace_back(label, l, false);
      }
      for (const auto& [label, l, alone] : inputs)
        for (bool json : {false, true}) {
          const spent s = report_work(l.text(), json, limits);
          EXPECT_TRUE(s.within(kPerCheck))
              << caps << ", " << label << ", size " << n
              << (json ? ", --json --brief: " : ", text: ") << describe(s);
          if (alone && caps == "default tuning") {
            EXPECT_EQ(s.undecided, 0u) << label << ", size " << n;
          }
        }
    }
  }
}

// Planted: without the kept closures each lost dependency grows its
// reached set from nothing, a quadratic step the bound must catch.
TEST(WorkBound, CatchesLostDependenciesThatEachCloseTheChainAgain) {
  tuning planted;
  planted.keep_lost_closures = false;
  std::mt19937 rng(7);
  for (const char* which : {"lost links", "fan-in"}) {
    for (const family& f : families()) {
      if (std::string(f.name) != which) continue;
      const std::string text = f.make("", 6400, rng).text();
      EXPECT_TRUE(report_work(text, true, tuning{}).within(kPerCheck)) << which;
      const spent s = report_work(text, true, planted);
      EXPECT_FALSE(s.within(kPerCheck)) << which << ": " << describe(s);
    }
  }
}

// Sources Sj leading into one long chain, each losing Sj->Qj, where
// S(j+1) derives Qj: the union of the left sides reaches every right side,
// no source's closure holds another source, so each test walks the chain.
// The check stops at the first; the bounded report leaves some undecided,
// says so, and agrees with the whole analysis on every one it decided.
TEST(WorkBound, WhatTheBoundLeavesUndecidedIsSaidAndTheRestIsExact) {
  std::mt19937 rng(7);
  lines l = chain("A", 400, rng);
  for (int j = 0; j < 200; ++j) {
    const std::string s = "S" + std::to_string(j);
    l.components.push_back(s + ",AC0");  // the chain's first name
    l.dependencies.push_back(s + "->AC0");
    l.components.push_back("S" + std::to_string(j + 1) + ",Q" +
                           std::to_string(j));
    l.dependencies.push_back("S" + std::to_string(j + 1) + "->Q" +
                             std::to_string(j));
    l.dependencies.push_back(s + "->Q" + std::to_string(j));
  }
  const std::string text = l.text();
  std::istringstream in(text);
  const annotated_input input = read_annotated_input(in, kPosix);
  tuning bounded = bounded_deciding();
  bounded.decide_floor = 0;
  analysis cut(input.model.components, input.component_of,
               input.model.dependencies, bounded);
  analysis whole(input.model.components, input.component_of,
                 input.model.dependencies);
  ASSERT_GT(explainer(cut).undecided(), 0u);
  EXPECT_EQ(explainer(whole).undecided(), 0u);
  EXPECT_FALSE(explainer(cut).preserving());
  for (std::size_t i = 0; i < input.model.dependencies.size(); ++i) {
    if (explainer(cut).how(i) == settlement::undecided) continue;
    EXPECT_EQ(is_preserved(explainer(cut).how(i)),
              is_preserved(explainer(whole).how(i)))
        << i;
  }

  const std::vector<input_warning> warnings = find_warnings(input);
  std::ostringstream out;
  write_text_report(out, "in.txt", {input, cut, warnings, proofs::included});
  EXPECT_NE(out.str().find("Verdict: not dependency-preserving: at least "),
            std::string::npos);
  EXPECT_NE(out.str().find("more were not decided within the report's bound"),
            std::string::npos);
  std::ostringstream json;
  write_json_report(json, "in.txt", {input, cut, warnings, proofs::included},
                    json_detail::verdicts);
  EXPECT_NE(json.str().find("\"preserved\":null"), std::string::npos);
  EXPECT_NE(json.str().find("\"settled_by\":\"undecided\""), std::string::npos);
  EXPECT_NE(json.str().find("\"undecided\":" +
                            std::to_string(explainer(cut).undecided())),
            std::string::npos);
}

// Past the bound, a lost entry of the text report says that its evidence
// was not computed, and still shows what is missing and the repair; within
// it (here, the default floor), every shown entry has its evidence.
TEST(WorkBound, TheTextReportSaysWhichEvidenceItDidNotCompute) {
  const std::string text = lost_links("", 100, 2).text();
  std::istringstream in(text);
  const annotated_input input = read_annotated_input(in, kPosix);
  analysis why(input.model.components, input.component_of,
               input.model.dependencies);
  const std::vector<input_warning> warnings = find_warnings(input);
  report_source source{input, why, warnings, proofs::omitted};
  std::ostringstream within;
  write_text_report(within, "in.txt", source);
  EXPECT_NE(within.str().find("Reached from {A0, B0} through the components"),
            std::string::npos);
  EXPECT_EQ(within.str().find("not computed"), std::string::npos);

  source.limits.work_floor = 0;
  std::ostringstream past;
  write_text_report(past, "in.txt", source);
  const std::string report = past.str();
  EXPECT_EQ(report.find("Reached from"), std::string::npos);
  EXPECT_NE(report.find("The attributes reached and a counterexample are not "
                        "computed"),
            std::string::npos);
  EXPECT_NE(report.find("Missing: {Q}"), std::string::npos);
  EXPECT_NE(report.find("Repair: add the component {A0, B0, Q}."),
            std::string::npos);
}

}  // namespace
}  // namespace pc
