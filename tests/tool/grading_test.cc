#include "tool/grade/grading.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/internal/closure/model_index.h"
#include "tests/support/generators.h"
#include "tests/support/reference.h"
#include "tests/support/text.h"

namespace pc {
namespace {

using testing::includes;

annotated_input read(const std::string& text) {
  std::istringstream in(text);
  return read_annotated_input(in, text_mode{"\n", false});
}

const std::vector<criterion> kEverything(std::begin(kAllCriteria),
                                         std::end(kAllCriteria));

// R(A, B, C, D, E) with A -> B, B -> C, C,D -> E: its key is {A, D}, and
// its 3NF synthesis is {A, B}, {B, C}, {C, D, E}, {A, D}.
constexpr char kExercise[] = "A,B,C,D,E\n\nA->B\nB->C\nC,D->E\n";

struct hand_made {
  const char* what;
  const char* answer;
  std::vector<criterion> failed;  // of kEverything
  // The evidence: missing/extra names, the unimplied dependency's side and
  // line, the flaw's kind and the answer's line.
  std::string missing = "", extra = "";
  int unimplied_line = 0;
  cover_judgement::side unimplied_side = cover_judgement::side::answer;
  std::optional<cover_step::kind> flaw = std::nullopt;
  std::size_t flaw_line = 0;
};

TEST(Grading, HandMadeAnswersGetTheVerdictsAndEvidenceATeacherWould) {
  using c = criterion;
  using kind = cover_step::kind;
  const std::vector<hand_made> answers = {
      {"the synthesis and its cover, in another order than the key's",
       "C,D,E\nA,D\nB,C\nA,B\n\nC,D->E\nB->C\nA->B\n",
       {}},
      {"a canonical cover, right sides joined",
       "A,B,C\nC,D,E\nA,D\n\nA->B,C\nB->C\nC,D->E\n",
       {c::fourth, c::bcnf, c::third, c::minimal_cover},
       "",
       "",
       0,
       cover_judgement::side::answer,
       kind::redundant,
       5},
      // The join cannot give R back without E.
      {"a missing name",
       "A,B\nB,C\nA,D\n\nA->B\nB->C\nC,D->E\n",
       {c::names, c::lossless, c::preserving},
       "{E}"},
      // Nothing passes vacuously: not 3NF, not preserving, not a cover.
      {"no components",
       "",
       {c::names, c::lossless, c::preserving, c::fourth, c::bcnf, c::third,
        c::second, c::cover, c::minimal_cover},
       "{A, B, C, D, E}",
       "",
       3,
       cover_judgement::side::exercise},
      // ... but a cover alone is judged as a cover: criteria about
      // components fail, the cover ones hold.
      {"only a minimal cover",
       "\nA->B\nB->C\nC,D->E\n",
       {c::names, c::lossless, c::preserving, c::fourth, c::bcnf, c::third,
        c::second},
       "{A, B, C, D, E}"},
      {"only a cover that is not minimal",
       "\nA->B,C\nB->C\nC,D->E\n",
       {c::names, c::lossless, c::preserving, c::fourth, c::bcnf, c::third,
        c::second, c::minimal_cover},
       "{A, B, C, D, E}",
       "",
       0,
       cover_judgement::side::answer,
       kind::redundant,
       2},
      {"an extra name",
       "A,B\nB,C\nC,D,E\nA,D,Z\n\nA->B\nB->C\nC,D->E\n",
       {c::names},
       "",
       "{Z}"},
      {"a cover that is not equivalent",
       "A,B\nB,C\nC,D,E\nA,D\n\nA->B\nB->C\n",
       {c::cover, c::minimal_cover},
       "",
       "",
       5,
       cover_judgement::side::exercise},
      {"a cover with a dependency F does not imply",
       "A,B\nB,C\nC,D,E\nA,D\n\nA->B\nB->C\nC,D->E\nE->A\n",
       {c::cover, c::minimal_cover},
       "",
       "",
       9},
      {"a cover with a redundant dependency",
       "A,B\nB,C\nC,D,E\nA,D\n\nA->B\nB->C\nA->C\nC,D->E\n",
       {c::minimal_cover},
       "",
       "",
       0,
       cover_judgement::side::answer,
       kind::redundant,
       8},
      // Split, A->B,C repeats A->B: the first flaw is that copy, at the
      // line of A->B.
      {"a cover that repeats a dependency once split",
       "A,B\nB,C\nC,D,E\nA,D\n\nA->B,C\nA->B\nB->C\nC,D->E\n",
       {c::minimal_cover},
       "",
       "",
       0,
       cover_judgement::side::answer,
       kind::merged,
       7},
      {"a cover with an extraneous name",
       "A,B\nB,C\nC,D,E\nA,D\n\nA->B\nB->C\nA,B->C\nC,D->E\n",
       {c::minimal_cover},
       "",
       "",
       0,
       cover_judgement::side::answer,
       kind::extraneous,
       8},
      {"a cover with a trivial dependency",
       "A,B\nB,C\nC,D,E\nA,D\n\nA->B\nB->C\nC,D->E\nA,B->A\n",
       {c::minimal_cover},
       "",
       "",
       0,
       cover_judgement::side::answer,
       kind::trivial,
       9},
      {"a lossy design",
       "A,B\nB,C\nC,D,E\n\nA->B\nB->C\nC,D->E\n",
       {c::lossless}},
      {"a design that loses dependencies",
       "A,B\nA,C\nA,D,E\n\nA->B\nB->C\nC,D->E\n",
       {c::preserving}},
      {"a component in 2NF only",
       "A,B,C\nC,D,E\nA,D\n\nA->B\nB->C\nC,D->E\n",
       {c::fourth, c::bcnf, c::third}},
      {"a component in 1NF only",
       "A,B,C,D,E\n\nA->B\nB->C\nC,D->E\n",
       {c::fourth, c::bcnf, c::third, c::second}},
  };
  const annotated_input exercise = read(kExercise);
  for (const hand_made& h : answers) {
    SCOPED_TRACE(h.what);
    const annotated_input answer = read(h.answer);
    const graded_answer graded(exercise, answer, kEverything);
    for (criterion k : kAllCriteria) {
      const bool fails =
          std::find(h.failed.begin(), h.failed.end(), k) != h.failed.end();
      EXPECT_EQ(graded.passes(k), !fails) << criterion_name(k);
    }
    EXPECT_EQ(graded.pass(), h.failed.empty());
    EXPECT_EQ(
        graded.missing().empty() ? "" : testing::to_text(graded.missing()),
        h.missing);
    EXPECT_EQ(graded.extra().empty() ? "" : testing::to_text(graded.extra()),
              h.extra);
    const cover_judgement& cover = graded.cover();
    EXPECT_EQ(cover.not_implied ? static_cast<int>(cover.not_implied->line) : 0,
              h.unimplied_line);
    if (cover.not_implied) {
      EXPECT_EQ(cover.not_implied->of, h.unimplied_side);
    }
    if (h.flaw) {
      ASSERT_TRUE(cover.flaw);
      EXPECT_EQ(cover.flaw->what, *h.flaw);
      EXPECT_EQ(cover.flaw_line, h.flaw_line);
    } else if (!cover.not_implied) {
      EXPECT_FALSE(cover.flaw);
    }
  }
}

TEST(Grading, ExpectationsAreReadInTheReportsOrderWithNamesAlways) {
  const expectation e = expectation_named("minimal-cover,3nf,lossless,3nf");
  ASSERT_TRUE(e.criteria);
  EXPECT_EQ(*e.criteria, (std::vector<criterion>{
                             criterion::names, criterion::lossless,
                             criterion::third, criterion::minimal_cover}));
  for (const char* wrong : {"3NF", "lossless,", "", "minimal"}) {
    const expectation bad = expectation_named(wrong);
    EXPECT_FALSE(bad.criteria) << wrong;
  }
  EXPECT_EQ(expectation_named("lossless,bogus").unknown, "bogus");
}

// A random input file over A..F: components (sometimes none), a blank line,
// dependencies with one or two names on each side.
std::string random_file(std::mt19937& rng, bool components, int names) {
  auto name = [&] { return std::string(1, char('A' + rng() % names)); };
  std::string out;
  if (components) {
    const int count = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < count; ++c) {
      std::string line = name();
      for (int k = static_cast<int>(rng() % 4); k > 0; --k)
        line += "," + name();
      out += line + "\n";
    }
  }
  out += "\n";
  for (int k = static_cast<int>(rng() % 6); k > 0; --k) {
    std::string lhs = name();
    if (rng() % 3 == 0) lhs += "," + name();
    std::string rhs = name();
    if (rng() % 4 == 0) rhs += "," + name();
    out += lhs + "->" + rhs + "\n";
  }
  return out;
}

// Whether g is a minimal cover by the textbook's definition, once its
// right sides are split: nothing trivial, no extraneous name, nothing
// redundant; a right side naming a name of its left side is not minimal.
bool reference_minimal(const dependency_set& g) {
  dependency_set split;
  for (const dependency& d : g) {
    for (const attribute_name& a : d.second) {
      if (d.first.count(a) > 0) return false;
      split.insert({d.first, {a}});
    }
  }
  for (const dependency& d : split) {
    for (const attribute_name& b : d.first) {
      relation rest = d.first;
      rest.erase(b);
      if (includes(reference::closure(rest, split), d.second)) return false;
    }
    dependency_set others = split;
    others.erase(d);
    if (includes(reference::closure(d.first, others), d.second)) return false;
  }
  return true;
}

bool implies(const dependency_set& b, const dependency_set& a) {
  for (const dependency& d : a)
    if (!includes(reference::closure(d.first, b), d.second)) return false;
  return true;
}

TEST(Grading, VerdictsOnRandomAnswersAreTheReferences) {
  for (const auto& [tuning_name, limits] : testing::both_tunings()) {
    SCOPED_TRACE(tuning_name);
    std::mt19937 rng(33);
    for (int round = 0; round < 400; ++round) {
      const std::string exercise_text = random_file(rng, true, 5);
      // An answer over the same names most of the time, now and then with
      // a sixth.
      std::string answer_text = random_file(rng, true, round % 5 ? 5 : 6);
      // A third of the answers give the exercise's own dependencies, which
      // are a cover and may be minimal.
      if (round % 3 == 0)
        answer_text = answer_text.substr(0, answer_text.find("\n\n") + 2) +
                      exercise_text.substr(exercise_text.find("\n\n") + 2);
      SCOPED_TRACE(exercise_text + "--\n" + answer_text);
      const annotated_input exercise = read(exercise_text);
      const annotated_input answer = read(answer_text);
      graded_answer graded(exercise, answer, kEverything, limits);
      const decomposition& d = answer.model.components;
      const dependency_set& f = exercise.model.dependencies;
      const dependency_set& g = answer.model.dependencies;

      // R: every name of the exercise's components and dependencies.
      relation r, theirs;
      for (const relation& c : exercise.model.components)
        r.insert(c.begin(), c.end());
      for (const dependency& dep : f) {
        r.insert(dep.first.begin(), dep.first.end());
        r.insert(dep.second.begin(), dep.second.end());
      }
      for (const relation& c : d) theirs.insert(c.begin(), c.end());
      // An answer of no components meets nothing.
      if (d.empty()) {
        for (criterion k : kAllCriteria) EXPECT_FALSE(graded.passes(k));
        continue;
      }
      EXPECT_EQ(graded.passes(criterion::names), r == theirs);
      EXPECT_EQ(graded.passes(criterion::preserving),
                reference::is_dependency_preserving(d, f));
      // The join gives back only the names the components hold.
      if (graded.join().decided) {
        EXPECT_EQ(graded.passes(criterion::lossless),
                  reference::is_lossless(d, f) && includes(theirs, r));
      }
      bool decided = true;
      int lowest = 0;
      for (std::size_t c = 0; c < graded.judge().component_count(); ++c) {
        decided = decided &&
                  design_check(graded.judge()).component(c).form.has_value();
        lowest = std::max(
            lowest, reference::highest_normal_form(answer.component(c), f));
      }
      if (decided) {
        EXPECT_EQ(graded.passes(criterion::bcnf), lowest <= 0);
        EXPECT_EQ(graded.passes(criterion::third), lowest <= 1);
        EXPECT_EQ(graded.passes(criterion::second), lowest <= 2);
      }
      const bool equivalent = implies(f, g) && implies(g, f);
      EXPECT_EQ(graded.passes(criterion::cover), equivalent);
      if (graded.cover().minimal || graded.cover().flaw) {
        EXPECT_EQ(graded.passes(criterion::minimal_cover),
                  equivalent && reference_minimal(g));
      }
    }
  }
}

// Grading one answer on every criterion indexes two sets of dependencies,
// each once: F, for the answer's components under it (the join, the forms,
// preservation and the closures that test the answer's cover), and the
// answer's own, for the closures and the cover that test F and minimality.
TEST(Grading, OneAnswerIndexesFAndTheAnswersDependenciesOnceEach) {
  const annotated_input exercise = read(kExercise);
  const annotated_input answer =
      read("A,B,C\nC,D,E\nA,D\n\nA->B,C\nB->C\nC,D->E\n");
  const std::size_t before = internal::model_index::builds_for_tests();
  graded_answer graded(exercise, answer, kEverything);
  for (std::size_t i = 0; i < graded.judge().dependency_count(); ++i)
    if (explainer(graded.judge()).how(i) == settlement::lost)
      explainer(graded.judge()).explain_lost(i);
  EXPECT_FALSE(graded.pass());
  EXPECT_EQ(internal::model_index::builds_for_tests() - before, 2u);
}

// A criterion whose search runs past its budget is not decided, never a
// plain fail: here the chase with multivalued dependencies passes a cap of
// three rows, while names hold and the join under F alone is lossy.
TEST(Grading, ACriterionPastItsBudgetIsNotDecided) {
  reading how;
  how.multivalued = true;
  std::istringstream exercise_text("A,B,C,D\n\nA->>B\nA->>C\n");
  const annotated_input exercise =
      read_annotated_input(exercise_text, text_mode{"\n", false}, how);
  const annotated_input answer = read("A,B\nA,C\nA,D\n");
  tuning tight;
  tight.multivalued_rows = 3;
  const std::vector<criterion> expected{criterion::names, criterion::lossless};
  const graded_answer capped(exercise, answer, expected, tight);
  EXPECT_TRUE(capped.passes(criterion::names));
  EXPECT_TRUE(capped.decided(criterion::names));
  EXPECT_FALSE(capped.passes(criterion::lossless));
  EXPECT_FALSE(capped.decided(criterion::lossless));
  const graded_answer whole(exercise, answer, expected);
  EXPECT_TRUE(whole.passes(criterion::lossless));
  EXPECT_TRUE(whole.decided(criterion::lossless));
}

}  // namespace
}  // namespace pc
