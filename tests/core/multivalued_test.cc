// Multivalued dependencies: the basis, implication, the join, the fourth
// normal form and the 4NF decomposition, against two references written
// apart from the core: every instance over two values of up to four names
// (two values suffice: the chase's counterexamples hold two symbols per
// name), and a plain chase of the textbooks for larger schemas.
#include "preservation/multivalued.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "preservation/toolbox.h"
#include "tests/support/generators.h"
#include "tests/support/reference.h"

namespace pc {
namespace {

using testing::both_tunings;

// Names "A", "B", ... of a small universe; a set of them as a bit mask.
std::string letter(std::size_t i) { return std::string(1, char('A' + i)); }

relation names_of(std::uint32_t mask) {
  relation r;
  for (std::size_t i = 0; i < 8; ++i)
    if (mask & (1u << i)) r.insert(letter(i));
  return r;
}

attribute_indices ids_of(std::uint32_t mask) {
  attribute_indices out;
  for (std::uint32_t i = 0; i < 8; ++i)
    if (mask & (1u << i)) out.push_back(i);
  return out;
}

std::uint32_t mask_of(const attribute_indices& ids) {
  std::uint32_t m = 0;
  for (std::uint32_t i : ids) m |= 1u << i;
  return m;
}

// A random schema over `names` names whose every name a component holds
// (so that indices are the letters' positions).
struct schema {
  std::size_t names = 0;
  std::vector<std::uint32_t> components;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> f, m;
};

schema random_schema(std::mt19937& rng, std::size_t names) {
  schema s;
  s.names = names;
  const std::uint32_t all = (1u << names) - 1;
  std::uniform_int_distribution<std::uint32_t> any(0, all);
  std::uniform_int_distribution<int> count(0, 3);
  std::uint32_t covered = 0;
  for (int c = 1 + count(rng) % 3; c > 0; --c) {
    const std::uint32_t comp = any(rng) | 1u;
    s.components.push_back(comp);
    covered |= comp;
  }
  if (covered != all) s.components.push_back(all & ~covered);
  const auto side = [&] {
    std::uint32_t x = 0;
    for (std::size_t i = 0; i < names; ++i)
      if (rng() % 3 == 0) x |= 1u << i;
    return x;
  };
  for (int k = count(rng); k > 0; --k)
    s.f.emplace_back(side(), side() | (1u << (rng() % names)));
  for (int k = count(rng) % 3; k > 0; --k)
    s.m.emplace_back(side(), side() | (1u << (rng() % names)));
  return s;
}

// The core's analysis of a schema, holding the inputs it points into.
struct built {
  decomposition d;
  std::vector<std::size_t> component_of;
  dependency_set f;
  std::vector<dependency> m;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> f_masks;
  std::unique_ptr<analysis> functional;  // F's own, which a bound reads
  std::unique_ptr<multivalued_analysis> a;
  built(const schema& s, const tuning& t) {
    for (std::uint32_t c : s.components) {
      component_of.push_back(d.size());
      d.push_back(names_of(c));
    }
    for (const auto& [x, y] : s.f) f.insert({names_of(x), names_of(y)});
    for (const dependency& x : f) {
      std::uint32_t l = 0, r = 0;
      for (const auto& n : x.first) l |= 1u << (n[0] - 'A');
      for (const auto& n : x.second) r |= 1u << (n[0] - 'A');
      f_masks.emplace_back(l, r);
    }
    for (const auto& [x, y] : s.m) m.push_back({names_of(x), names_of(y)});
    functional = std::make_unique<analysis>(d, component_of, f, t);
    a = std::make_unique<multivalued_analysis>(d, component_of, f, m, t,
                                               functional.get());
  }
};

// Every relation over {0, 1}^4 as a set of its 16 tuples; for each
// dependency, the relations that satisfy it, as a bit set of 2^16.
class instances {
 public:
  static constexpr std::size_t kTuples = 16, kWords = 1024;
  using models = std::array<std::uint64_t, kWords>;

  instances() {
    for (std::size_t t = 0; t < kTuples; ++t)
      for (std::size_t r = 0; r < (1u << kTuples); ++r)
        if (r & (1u << t)) holds_[t][r / 64] |= std::uint64_t{1} << (r % 64);
  }

  // The relations satisfying X -> Y (multivalued: X ->> Y).
  models satisfying(std::uint32_t x, std::uint32_t y, bool multivalued) const {
    models bad{};
    for (std::uint32_t t1 = 0; t1 < kTuples; ++t1)
      for (std::uint32_t t2 = 0; t2 < kTuples; ++t2) {
        if ((t1 & x) != (t2 & x)) continue;
        if (multivalued) {
          const std::uint32_t swap = (t1 & (x | y)) | (t2 & ~(x | y) & 15u);
          for (std::size_t w = 0; w < kWords; ++w)
            bad[w] |= holds_[t1][w] & holds_[t2][w] & ~holds_[swap][w];
        } else if ((t1 & y) != (t2 & y)) {
          for (std::size_t w = 0; w < kWords; ++w)
            bad[w] |= holds_[t1][w] & holds_[t2][w];
        }
      }
    for (std::uint64_t& w : bad) w = ~w;
    return bad;
  }

  static bool within(const models& a, const models& b) {
    for (std::size_t w = 0; w < kWords; ++w)
      if (a[w] & ~b[w]) return false;
    return true;
  }

 private:
  std::array<models, kTuples> holds_{};
};

// The textbook chase over rows of symbols, written apart from the core's:
// pairs of rows, until nothing changes. Symbol 0 is the common one.
using tableau = std::vector<std::vector<int>>;

void plain_chase(
    tableau& rows, const schema& s,
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& f) {
  const auto agree = [&](const std::vector<int>& p, const std::vector<int>& q,
                         std::uint32_t x) {
    for (std::size_t a = 0; a < s.names; ++a)
      if ((x & (1u << a)) && p[a] != q[a]) return false;
    return true;
  };
  for (bool changed = true; changed && rows.size() < 4096;) {
    changed = false;
    for (const auto& [x, y] : f)
      for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows.size(); ++j)
          if (agree(rows[i], rows[j], x))
            for (std::size_t a = 0; a < s.names; ++a)
              if ((y & (1u << a)) && rows[i][a] != rows[j][a]) {
                const int keep = std::min(rows[i][a], rows[j][a]);
                const int drop = std::max(rows[i][a], rows[j][a]);
                for (auto& r : rows)
                  if (r[a] == drop) r[a] = keep;
                changed = true;
              }
    for (const auto& [x, y] : s.m)
      for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows.size(); ++j)
          if (agree(rows[i], rows[j], x)) {
            std::vector<int> w(s.names);
            for (std::size_t a = 0; a < s.names; ++a)
              w[a] = ((x | y) & (1u << a)) ? rows[i][a] : rows[j][a];
            if (std::find(rows.begin(), rows.end(), w) == rows.end()) {
              rows.push_back(w);
              changed = true;
            }
          }
  }
}

// Two rows that agree on x, chased: does x ->> y hold on the projection
// onto `on`, and x -> `on`?
struct two_rows {
  tableau rows;
  two_rows(const schema& s,
           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& f,
           std::uint32_t x) {
    rows.assign(2, std::vector<int>(s.names, 0));
    for (std::size_t a = 0; a < s.names; ++a)
      if (!(x & (1u << a))) rows[1][a] = 1;
    plain_chase(rows, s, f);
  }
  bool determines(std::uint32_t on) const {
    for (std::size_t a = 0; a < rows[0].size(); ++a)
      if ((on & (1u << a)) && rows[0][a] != rows[1][a]) return false;
    return true;
  }
  bool swaps(std::uint32_t x, std::uint32_t y, std::uint32_t on) const {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::vector<int>& w) {
                         for (std::size_t a = 0; a < w.size(); ++a) {
                           if (!(on & (1u << a))) continue;
                           if (w[a] != rows[((x | y) & (1u << a)) ? 0 : 1][a])
                             return false;
                         }
                         return true;
                       });
  }
};

bool reference_fourth(
    const schema& s,
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& f,
    std::uint32_t on) {
  for (std::uint32_t x = 0; x <= on; ++x) {
    if ((x & on) != x) continue;
    const two_rows chased(s, f, x);
    if (chased.determines(on)) continue;
    for (std::uint32_t y = 0; y <= on; ++y)
      if ((y & on) == y && (y & ~x) && ((x | y) != on) &&
          chased.swaps(x, y, on))
        return false;
  }
  return true;
}

TEST(Multivalued, ImplicationAgreesWithEveryInstanceOfFourNames) {
  const instances all;
  std::mt19937 rng(44);
  for (int round = 0; round < 120; ++round) {
    const schema s = random_schema(rng, 4);
    built b(s, tuning{});
    instances::models models;
    models.fill(~std::uint64_t{0});
    const auto narrow = [&](std::uint32_t x, std::uint32_t y, bool mvd) {
      const instances::models sat = all.satisfying(x, y, mvd);
      for (std::size_t w = 0; w < instances::kWords; ++w) models[w] &= sat[w];
    };
    for (const auto& [x, y] : b.f_masks) narrow(x, y, false);
    for (const auto& [x, y] : s.m) narrow(x, y, true);
    for (std::uint32_t x = 0; x < 16; ++x) {
      const dependency_basis_evidence basis = b.a->basis(ids_of(x));
      ASSERT_TRUE(basis.decided);
      for (std::uint32_t y = 0; y < 16; ++y) {
        const bool mvd = instances::within(models, all.satisfying(x, y, true));
        const bool fd = instances::within(models, all.satisfying(x, y, false));
        ASSERT_EQ(b.a->implies_multivalued(ids_of(x), ids_of(y)), mvd)
            << "round " << round << " x " << x << " y " << y;
        ASSERT_EQ(b.a->implies_functional(ids_of(x), ids_of(y)), fd)
            << "round " << round << " x " << x << " y " << y;
      }
      // The blocks partition U \ x, each x ->> block holding.
      std::uint32_t seen = 0;
      for (const attribute_indices& block : basis.blocks) {
        EXPECT_EQ(seen & mask_of(block), 0u);
        seen |= mask_of(block);
        EXPECT_TRUE(
            instances::within(models, all.satisfying(x, mask_of(block), true)));
      }
      EXPECT_EQ(seen, 15u & ~x);
    }
  }
}

TEST(Multivalued, JoinFormsAndDecompositionAgreeWithThePlainChase) {
  // The tiny caps, and a bounded analysis whose deciding's bound on the
  // check's work leaves the chase and the 4NF searches a few units.
  std::vector<std::pair<std::string, tuning>> tunings = both_tunings();
  tuning bounded;
  bounded.decide_per_check = 1;
  bounded.decide_floor = 0;
  tunings.emplace_back("bounded", bounded);
  for (const auto& [label, t] : tunings) {
    std::mt19937 rng(4);
    int undecided = 0;
    for (int round = 0; round < 1000; ++round) {
      const schema s = random_schema(rng, 3 + round % 4);
      built b(s, t);
      const std::uint32_t all = (1u << s.names) - 1;
      // The join.
      const multivalued_join_evidence join = b.a->join();
      tableau rows;
      for (std::size_t c = 0; c < s.components.size(); ++c) {
        rows.emplace_back(s.names);
        for (std::size_t a = 0; a < s.names; ++a)
          rows.back()[a] = (s.components[c] & (1u << a)) ? 0 : int(1 + c);
      }
      plain_chase(rows, s, b.f_masks);
      const bool lossless =
          std::any_of(rows.begin(), rows.end(), [](const auto& r) {
            return std::all_of(r.begin(), r.end(),
                               [](int v) { return v == 0; });
          });
      if (!join.decided) {
        ++undecided;
      } else {
        ASSERT_EQ(join.lossless, lossless) << label << " round " << round;
        if (!lossless) {
          // The final tableau is a counterexample: chasing it changes nothing.
          tableau shown;
          for (const auto& r : join.rows) {
            shown.emplace_back();
            for (std::uint32_t v : r)
              shown.back().push_back(v == kCommonSymbol ? 0 : int(v) + 1);
          }
          tableau again = shown;
          plain_chase(again, s, b.f_masks);
          EXPECT_EQ(std::set<std::vector<int>>(again.begin(), again.end()),
                    std::set<std::vector<int>>(shown.begin(), shown.end()))
              << label << " round " << round;
        }
      }
      // Each component's fourth normal form, and its violation.
      for (std::size_t c = 0; c < s.components.size(); ++c) {
        const fourth_normal_form_evidence form = b.a->fourth_normal_form(c);
        if (!form.decided) {
          ++undecided;
          continue;
        }
        const std::uint32_t on = s.components[c];
        ASSERT_EQ(form.fourth, reference_fourth(s, b.f_masks, on))
            << label << " round " << round << " component " << c;
        if (!form.fourth) {
          const std::uint32_t x = mask_of(form.lhs), y = mask_of(form.rhs);
          const two_rows chased(s, b.f_masks, x);
          EXPECT_FALSE(chased.determines(on));
          EXPECT_TRUE(chased.swaps(x, y, on));
          EXPECT_NE(x | y, on);
          EXPECT_NE(y & ~x, 0u);
          EXPECT_EQ(form.functional, chased.determines(y));
        }
      }
      // The decomposition: each decided part in 4NF, the whole lossless.
      const fourth_decomposition_evidence split = b.a->decompose();
      std::uint32_t covered = 0;
      tableau parts;
      for (std::size_t c = 0; c < split.components.size(); ++c) {
        const std::uint32_t on = mask_of(split.components[c]);
        covered |= on;
        const bool open =
            std::find(split.undecided.begin(), split.undecided.end(),
                      split.components[c]) != split.undecided.end();
        if (!open) {
          EXPECT_TRUE(reference_fourth(s, b.f_masks, on))
              << label << " round " << round;
        }
        parts.emplace_back(s.names);
        for (std::size_t a = 0; a < s.names; ++a)
          parts.back()[a] = (on & (1u << a)) ? 0 : int(1 + c);
      }
      undecided += static_cast<int>(split.undecided.size());
      EXPECT_EQ(covered, all);
      plain_chase(parts, s, b.f_masks);
      EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                              [](const auto& r) {
                                return std::all_of(
                                    r.begin(), r.end(),
                                    [](int v) { return v == 0; });
                              }))
          << label << " round " << round;
    }
    if (label != "default tuning") {
      EXPECT_GT(undecided, 0) << label;
    }
  }
}

// The textbook's course, teacher and book: each course's teachers and its
// books combine freely, so course ->> teacher, and the one relation is in
// BCNF (no functional dependency) but not in 4NF.
TEST(Multivalued, CourseTeacherBookSplitsOnTheMultivaluedDependency) {
  const decomposition d{{"course", "teacher", "book"}};
  const dependency_set f;
  const std::vector<dependency> m{{{"course"}, {"teacher"}}};
  multivalued_analysis a(d, {0}, f, m);
  const auto id = [&](const char* n) { return *a.index_of(n); };
  const fourth_normal_form_evidence form = a.fourth_normal_form(0);
  ASSERT_TRUE(form.decided);
  EXPECT_FALSE(form.fourth);
  EXPECT_EQ(form.lhs, attribute_indices{id("course")});
  EXPECT_EQ(form.rhs,
            attribute_indices{id("book")});  // the part of the first name
  EXPECT_EQ(a.implies_multivalued({id("course")}, {id("book")}),
            true);  // complementation
  EXPECT_EQ(a.implies_functional({id("course")}, {id("book")}), false);
  const fourth_decomposition_evidence split = a.decompose();
  ASSERT_EQ(split.components.size(), 2u);
  EXPECT_EQ(split.components[0], (attribute_indices{id("book"), id("course")}));
  EXPECT_EQ(split.components[1],
            (attribute_indices{id("course"), id("teacher")}));
  EXPECT_TRUE(split.unheld.empty());
}

// A 4NF decomposition that loses a functional dependency: A ->> B splits
// ABC into AB and AC, and B, C -> A then spans both.
TEST(Multivalued, DecompositionNamesTheFunctionalDependencyItLoses) {
  const decomposition d{{"A", "B", "C"}};
  const dependency_set f{{{"B", "C"}, {"A"}}};
  const std::vector<dependency> m{{{"A"}, {"B"}}};
  multivalued_analysis a(d, {0}, f, m);
  const fourth_decomposition_evidence split = a.decompose();
  ASSERT_EQ(split.components.size(), 2u);
  EXPECT_EQ(split.lost, std::vector<std::size_t>{0});
  // Coalescence: A ->> B with C -> B, C outside B, gives A -> B.
  const dependency_set g{{{"C"}, {"B"}}};
  multivalued_analysis b(d, {0}, g, m);
  EXPECT_EQ(b.implies_functional({0}, {1}), true);
}

// The tool's own 4NF design is lossless, and its join is decided so with
// the default bounds: K ->> Ai for six names splits K, A1..A6 into {Ai, K},
// whose chase finds a complete row long before a pass over every pair of
// rows would pass the row cap.
TEST(Multivalued, TheJoinOfItsOwnFourthNormalFormDesignIsDecidedLossless) {
  relation all{"K"};
  std::vector<dependency> m;
  for (int i = 1; i <= 6; ++i) {
    const std::string a = "A" + std::to_string(i);
    all.insert(a);
    m.push_back({{"K"}, {a}});
  }
  const decomposition whole{all};
  const dependency_set none;
  multivalued_analysis a(whole, {0}, none, m);
  const fourth_decomposition_evidence split = a.decompose();
  ASSERT_EQ(split.components.size(), 6u);
  decomposition design;
  for (const attribute_indices& c : split.components) {
    relation names;
    for (std::uint32_t i : c) names.insert(std::string(a.attributes()[i]));
    design.push_back(names);
  }
  std::vector<std::size_t> each(design.size());
  std::iota(each.begin(), each.end(), std::size_t{0});
  multivalued_analysis judged(design, each, none, m);
  const multivalued_join_evidence j = judged.join();
  EXPECT_TRUE(j.decided);
  EXPECT_TRUE(j.lossless);
  EXPECT_LT(j.rows.size(), 1000u);
}

// Rows the functional dependencies make equal are merged, so that the row
// cap counts distinct rows. A -> B,C,D,E makes rows 1 and 2 one; D ->> E
// adds two rows, which A -> ... then makes equal to rows 3 and 4: three
// distinct rows in the end, six made, and a cap of five decides.
TEST(Multivalued, RowsMadeEqualCountOnceTowardTheRowCap) {
  const decomposition d{{"A", "B"}, {"A", "C"}, {"D", "E"}, {"B", "D"}};
  const dependency_set f{{{"A"}, {"B", "C", "D", "E"}}};
  const std::vector<dependency> m{{{"D"}, {"E"}}};
  const std::vector<std::size_t> each{0, 1, 2, 3};
  tuning tight;
  tight.multivalued_rows = 5;
  multivalued_analysis a(d, each, f, m, tight);
  const multivalued_join_evidence j = a.join();
  EXPECT_TRUE(j.decided);
  EXPECT_FALSE(j.lossless);
}

// Every question about functional dependencies is answered under what F
// and M imply together, against a reference that knows nothing of the
// basis: X -> A holds exactly when the plain chase of two rows agreeing on
// X makes them agree on A. The FDs each component then holds are the
// reference's projection, under which the textbook keys, normal forms and
// preservation are computed. Under both tunings: where the tiny caps leave
// the search open, nothing is claimed.
TEST(Multivalued, FunctionalQuestionsAreAnsweredUnderWhatBothKindsImply) {
  for (const auto& [tuning_name, t] : testing::both_tunings()) {
    SCOPED_TRACE(tuning_name);
    std::mt19937 rng(51);
    std::size_t coalesced = 0, open = 0;
    for (int round = 0; round < 400; ++round) {
      const schema s = random_schema(rng, 3 + round % 4);
      built b(s, t);
      const std::uint32_t all = (1u << s.names) - 1;
      // The reference closure under F and M, of every set.
      std::vector<std::uint32_t> closure(all + 1);
      for (std::uint32_t x = 0; x <= all; ++x) {
        const two_rows chased(s, b.f_masks, x);
        closure[x] = x;
        for (std::size_t a = 0; a < s.names; ++a)
          if (chased.determines(1u << a)) closure[x] |= 1u << a;
      }
      const auto projection = [&](std::uint32_t on) {
        dependency_set g;
        for (std::uint32_t x = 0; x <= on; ++x)
          if ((x & on) == x && (closure[x] & on & ~x) != 0)
            g.insert({names_of(x), names_of(closure[x] & on)});
        return g;
      };
      dependency_set enforced;
      for (std::uint32_t c : s.components) {
        const dependency_set g = projection(c);
        enforced.insert(g.begin(), g.end());
      }
      // A closure list too: the sides of the first dependency of M.
      const std::uint32_t asked = s.m.empty() ? 1u : s.m.front().first | 1u;
      const implied_dependencies implied =
          implied_by_both(b.d, b.component_of, b.f, b.m, {names_of(asked)}, t);
      coalesced += !implied.dependencies.empty();
      open += !implied.complete();
      analysis a(b.d, b.component_of, b.f, implied, t);
      const std::string trace = "round " + std::to_string(round);
      for (std::size_t c = 0; c < s.components.size(); ++c) {
        const relation r = names_of(s.components[c]);
        const component_design found = design_check(a).component(c);
        if (found.keys) {
          std::vector<relation> keys;
          for (const attribute_indices& key : *found.keys) {
            relation k;
            for (std::uint32_t i : key)
              k.insert(std::string(a.attributes()[i]));
            keys.push_back(k);
          }
          std::vector<relation> expected =
              reference::candidate_keys(r, projection(s.components[c]));
          std::sort(keys.begin(), keys.end());
          std::sort(expected.begin(), expected.end());
          EXPECT_EQ(keys, expected) << trace << " component " << c;
        }
        if (found.form) {
          EXPECT_EQ(
              static_cast<int>(*found.form),
              reference::highest_normal_form(r, projection(s.components[c])))
              << trace << " component " << c;
        }
      }
      const explainer why(a);
      std::size_t i = 0;
      for (const dependency& d : b.f) {
        const relation reached = reference::closure(d.first, enforced);
        const bool preserved = std::includes(reached.begin(), reached.end(),
                                             d.second.begin(), d.second.end());
        const settlement how = why.how(i++);
        if (how != settlement::undecided) {
          EXPECT_EQ(is_preserved(how), preserved) << trace;
        }
      }
      // The closure asked, when its search was not left open.
      if (implied.open_sets.empty()) {
        attribute_indices x;
        for (const attribute_name& n : names_of(asked))
          x.push_back(*a.index_of(n));
        std::sort(x.begin(), x.end());
        relation got;
        for (std::uint32_t k : toolbox(a).closure(x).closure)
          got.insert(std::string(a.attributes()[k]));
        EXPECT_EQ(got, names_of(closure[asked] | asked)) << trace;
      }
      // The 4NF design's lost dependencies, under what F and M imply on
      // its components.
      const fourth_decomposition_evidence split = b.a->decompose();
      if (split.undecided.empty() && split.lost_decided) {
        dependency_set on_design;
        for (const attribute_indices& part : split.components) {
          const dependency_set g = projection(mask_of(part));
          on_design.insert(g.begin(), g.end());
        }
        std::vector<std::size_t> lost;
        std::size_t k = 0;
        for (const dependency& d : b.f) {
          const relation reached = reference::closure(d.first, on_design);
          if (!std::includes(reached.begin(), reached.end(), d.second.begin(),
                             d.second.end()))
            lost.push_back(k);
          ++k;
        }
        EXPECT_EQ(split.lost, lost) << trace;
      }
    }
    // The inputs exercise coalescence, and the tiny caps leave some open.
    EXPECT_GT(coalesced, 10u);
    if (tuning_name == "tiny caps") {
      EXPECT_GT(open, 0u);
    }
  }
}

}  // namespace
}  // namespace pc
