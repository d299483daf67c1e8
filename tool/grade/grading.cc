#include "tool/grade/grading.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

#include "tool/report/report_model.h"

namespace pc {
namespace {

// The answer's components with the exercise's dependencies. lines are the
// answer's; dependency_lines index the exercise's file, and nothing that
// grades reads those lines' text.
std::unique_ptr<annotated_input> judged_input(const annotated_input& exercise,
                                              const annotated_input& answer) {
  auto judged = std::make_unique<annotated_input>();
  judged->model.components = answer.model.components;
  judged->model.dependencies = exercise.model.dependencies;
  judged->lines = answer.lines;
  judged->component_lines = answer.component_lines;
  judged->component_of = answer.component_of;
  judged->dependency_lines = exercise.dependency_lines;
  judged->multivalued = exercise.multivalued;
  judged->multivalued_lines = exercise.multivalued_lines;
  return judged;
}

relation names_of(const decomposition& components) {
  relation all;
  for (const relation& r : components) all.insert(r.begin(), r.end());
  return all;
}

}  // namespace

relation schema_of(const input_model& exercise) {
  relation all = names_of(exercise.components);
  for (const dependency& d : exercise.dependencies) {
    all.insert(d.first.begin(), d.first.end());
    all.insert(d.second.begin(), d.second.end());
  }
  return all;
}

namespace {

relation difference(const relation& a, const relation& b) {
  relation out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                      std::inserter(out, out.end()));
  return out;
}

// Each dependency of the set with its 1-based line, in line order.
std::vector<std::pair<std::size_t, const dependency*>> by_line(
    const annotated_input& input) {
  std::vector<std::pair<std::size_t, const dependency*>> out;
  std::size_t i = 0;
  for (const dependency& d : input.model.dependencies)
    out.emplace_back(input.dependency_lines[i++] + 1, &d);
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// Whether a cover step shows the dependencies it is taken over not minimal:
// all but a split into names outside the left side.
bool is_flaw(const cover_step& step, analysis& over) {
  if (step.what != cover_step::kind::split) return true;
  const attribute_indices lhs = over.lhs(step.source);
  const attribute_indices rhs = over.rhs(step.source);
  return std::find_first_of(rhs.begin(), rhs.end(), lhs.begin(), lhs.end()) !=
         rhs.end();
}

// Whether the dependencies of `under` imply d: the closure of d's left
// side there holds its right side. A name `under` does not know is in no
// dependency of it, so it stays in the closure only as a name of the left
// side.
bool implies(analysis& under, const dependency& d) {
  const std::vector<std::string_view>& names = under.attributes();
  auto known = [&](const relation& r) {
    attribute_indices out;
    for (const attribute_name& name : r) {
      const auto it =
          std::lower_bound(names.begin(), names.end(), std::string_view(name));
      if (it != names.end() && *it == name)
        out.push_back(static_cast<std::uint32_t>(it - names.begin()));
    }
    return out;
  };
  const attribute_indices closure =
      toolbox(under).closure(known(d.first)).closure;
  for (const attribute_name& name : d.second) {
    if (d.first.count(name) > 0) continue;
    const attribute_indices one = known(relation{name});
    if (one.empty() ||
        !std::binary_search(closure.begin(), closure.end(), one.front()))
      return false;
  }
  return true;
}

// The cover criteria's judgement; minimality only when asked, since it
// needs a cover of the answer's dependencies. under_f is the answer's
// analysis under F (its judge); the answer's own dependencies get one
// analysis more, over one component of every name either file has, so
// that the flaw's names are numbered as both files name them.
cover_judgement judge_cover(analysis& under_f, const annotated_input& exercise,
                            const annotated_input& answer, bool minimal_asked,
                            const tuning& limits) {
  relation all = names_of(exercise.model.components);
  const relation theirs = names_of(answer.model.components);
  all.insert(theirs.begin(), theirs.end());
  for (const dependency_set* f :
       {&exercise.model.dependencies, &answer.model.dependencies})
    for (const dependency& d : *f) {
      all.insert(d.first.begin(), d.first.end());
      all.insert(d.second.begin(), d.second.end());
    }
  const decomposition whole{all};
  analysis under_g(whole, answer.model.dependencies, limits);
  const std::vector<std::string_view>& names = under_g.attributes();
  // Every name of either file is one of under_g's.
  auto indices = [&](const relation& r) {
    attribute_indices out;
    for (const attribute_name& name : r) out.push_back(*under_g.index_of(name));
    return out;
  };

  cover_judgement out;
  out.names.assign(names.begin(), names.end());
  for (const auto& [line, d] : by_line(answer))
    if (!out.not_implied && !implies(under_f, *d))
      out.not_implied =
          cover_judgement::unimplied{cover_judgement::side::answer, line, *d};
  for (const auto& [line, d] : by_line(exercise))
    if (!out.not_implied && !implies(under_g, *d))
      out.not_implied =
          cover_judgement::unimplied{cover_judgement::side::exercise, line, *d};

  if (!minimal_asked) return out;
  // The answer's dependencies in the order of its lines, as the
  // explainer's cover takes them, so that the flaw is the first a student
  // meets reading down the answer.
  std::vector<std::size_t> in_line_order(answer.model.dependencies.size());
  std::iota(in_line_order.begin(), in_line_order.end(), std::size_t{0});
  std::stable_sort(in_line_order.begin(), in_line_order.end(),
                   [&](std::size_t a, std::size_t b) {
                     return answer.dependency_lines[a] <
                            answer.dependency_lines[b];
                   });
  const cover_evidence made =
      toolbox(under_g).cover(static_cast<std::size_t>(-1), in_line_order);
  for (const cover_step& step : made.steps) {
    if (!is_flaw(step, under_g)) continue;
    out.flaw = step;
    break;
  }
  if (out.flaw) {
    out.minimal = false;
    // The answer's line of the dependency the flaw is in: the split one,
    // or the one whose left side and a right-side name it is.
    const cover_step& flaw = *out.flaw;
    const bool by_source = flaw.what == cover_step::kind::split ||
                           flaw.what == cover_step::kind::trivial;
    std::size_t i = 0;
    for (const dependency& d : answer.model.dependencies) {
      const bool here = by_source
                            ? i == flaw.source
                            : indices(d.first) == flaw.before.lhs &&
                                  !flaw.before.rhs.empty() &&
                                  d.second.count(attribute_name(
                                      names[flaw.before.rhs.front()])) > 0;
      if (here) {
        out.flaw_line = answer.dependency_lines[i] + 1;
        break;
      }
      ++i;
    }
  } else if (made.is_minimal) {
    out.minimal = true;
  }
  return out;
}

}  // namespace

bool changes_judging(warning_kind kind) {
  switch (kind) {
    case warning_kind::unknown_name:
    case warning_kind::letters_as_names:
    case warning_kind::byte_order_mark:
    case warning_kind::blank_edge:
    case warning_kind::blank_in_name:
      return true;
    default:
      return false;
  }
}

bool is_cover_criterion(criterion c) {
  return c == criterion::cover || c == criterion::minimal_cover;
}

std::string_view criterion_name(criterion c) {
  switch (c) {
    case criterion::names:
      return "names";
    case criterion::lossless:
      return "lossless";
    case criterion::preserving:
      return "preserving";
    case criterion::fourth:
      return "4nf";
    case criterion::bcnf:
      return "bcnf";
    case criterion::third:
      return "3nf";
    case criterion::second:
      return "2nf";
    case criterion::cover:
      return "cover";
    case criterion::minimal_cover:
      break;
  }
  return "minimal-cover";
}

expectation expectation_named(std::string_view list) {
  std::vector<bool> asked(std::size(kAllCriteria), false);
  asked[0] = true;  // names, always
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view name = list.substr(start, end - start);
    bool known = false;
    for (std::size_t k = 0; k < std::size(kAllCriteria); ++k)
      if (criterion_name(kAllCriteria[k]) == name) {
        asked[k] = true;
        known = true;
      }
    if (!known) return {std::nullopt, std::string(name)};
    start = end + 1;
  }
  std::vector<criterion> criteria;
  for (std::size_t k = 0; k < std::size(kAllCriteria); ++k)
    if (asked[k]) criteria.push_back(kAllCriteria[k]);
  return {std::move(criteria), ""};
}

std::vector<criterion> default_expectation() {
  return {criterion::names, criterion::lossless, criterion::preserving,
          criterion::third};
}

graded_answer::graded_answer(const annotated_input& exercise,
                             const annotated_input& answer,
                             const std::vector<criterion>& expected,
                             const tuning& limits)
    : expected_(expected), judged_(judged_input(exercise, answer)) {
  // With multivalued dependencies, the answer's components are judged
  // under what F and M imply together, as the explainer judges them.
  run_analysis run = analyse(*judged_, {}, limits);
  implied_ = std::move(run.implied);
  judge_ = std::move(run.why);
  const relation r = schema_of(exercise.model);
  const relation theirs = names_of(answer.model.components);
  missing_ = difference(r, theirs);
  extra_ = difference(theirs, r);
  auto asked = [&](criterion c) {
    return std::find(expected_.begin(), expected_.end(), c) != expected_.end();
  };
  if (asked(criterion::fourth) || !exercise.multivalued.empty())
    both_ = std::make_unique<multivalued_analysis>(
        judged_->model.components, judged_->component_of,
        judged_->model.dependencies, judged_->multivalued, limits,
        judge_.get());
  if (asked(criterion::lossless)) {
    join_ = design_check(*judge_).join(proofs::omitted);
    join_lossless_ = join_.lossless;
    join_decided_ = join_.decided;
    if (!exercise.multivalued.empty()) {
      const multivalued_join_evidence j = both_->join();
      join_lossless_ = j.decided && j.lossless;
      join_decided_ = j.decided;
    }
  }
  // A form's criterion is undecided when no component is shown below it
  // but some component's form is not decided.
  bool some_open[3] = {false, false, false};
  bool some_below[3] = {false, false, false};
  bool fourth_open = false, fourth_below = false;
  if (asked(criterion::fourth))
    for (std::size_t c = 0; c < judge_->component_count(); ++c) {
      const fourth_normal_form_evidence f = both_->fourth_normal_form(c);
      if (!f.decided || !f.fourth) below_fourth_.push_back(c);
      fourth_open = fourth_open || !f.decided;
      fourth_below = fourth_below || (f.decided && !f.fourth);
    }
  fourth_decided_ = fourth_below || !fourth_open;
  if (asked(criterion::bcnf) || asked(criterion::third) ||
      asked(criterion::second))
    for (std::size_t c = 0; c < judge_->component_count(); ++c) {
      const std::optional<normal_form> form =
          design_check(*judge_).component(c).form;
      // Below a form, or not decided: the enum runs from BCNF down.
      if (!form || *form != normal_form::bcnf) below_bcnf_.push_back(c);
      if (!form || *form > normal_form::third) below_third_.push_back(c);
      if (!form || *form > normal_form::second) below_second_.push_back(c);
      const normal_form floors[3] = {normal_form::bcnf, normal_form::third,
                                     normal_form::second};
      for (int k = 0; k < 3; ++k) {
        some_open[k] = some_open[k] || !form;
        some_below[k] = some_below[k] || (form && *form > floors[k]);
      }
    }
  bcnf_decided_ = some_below[0] || !some_open[0];
  third_decided_ = some_below[1] || !some_open[1];
  second_decided_ = some_below[2] || !some_open[2];
  if (asked(criterion::cover) || asked(criterion::minimal_cover))
    cover_ = judge_cover(*judge_, exercise, answer,
                         asked(criterion::minimal_cover), limits);
}

graded_answer::~graded_answer() = default;

const std::vector<std::size_t>& graded_answer::below(criterion form) const {
  return form == criterion::fourth  ? below_fourth_
         : form == criterion::bcnf  ? below_bcnf_
         : form == criterion::third ? below_third_
                                    : below_second_;
}

bool graded_answer::passes(criterion c) const {
  // An answer of no components meets no criterion about components,
  // however vacuously true it would be of it; its dependencies are judged
  // as a cover all the same.
  if (no_components() && !is_cover_criterion(c)) return false;
  switch (c) {
    case criterion::names:
      return missing_.empty() && extra_.empty();
    case criterion::lossless:
      // The join gives back only the names the components hold: with one
      // of R's missing it cannot give R back.
      return join_lossless_ && missing_.empty();
    case criterion::preserving:
      return explainer(*judge_).preserving();
    case criterion::fourth:
    case criterion::bcnf:
    case criterion::third:
    case criterion::second:
      return below(c).empty();
    case criterion::cover:
      return !cover_.not_implied;
    case criterion::minimal_cover:
      break;
  }
  return !cover_.not_implied && cover_.minimal == true;
}

bool graded_answer::decided(criterion c) const {
  if (passes(c) || (no_components() && !is_cover_criterion(c))) return true;
  switch (c) {
    case criterion::names:
    case criterion::cover:
      return true;
    case criterion::lossless:
      return !missing_.empty() || join_decided_;
    case criterion::preserving: {
      const explainer why(*judge_);
      return why.lost() > 0 || why.undecided() == 0;
    }
    case criterion::fourth:
      return fourth_decided_;
    case criterion::bcnf:
      return bcnf_decided_;
    case criterion::third:
      return third_decided_;
    case criterion::second:
      return second_decided_;
    case criterion::minimal_cover:
      break;
  }
  return cover_.not_implied.has_value() || cover_.minimal.has_value();
}

bool graded_answer::pass() const {
  return std::all_of(expected_.begin(), expected_.end(),
                     [&](criterion c) { return passes(c); });
}

}  // namespace pc
