#include "tool/grade/exercise.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "tool/input/input_file.h"

namespace pc {
namespace {

// splitmix64: the same numbers from the same seed everywhere.
class random_numbers {
 public:
  explicit random_numbers(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // A number in [0, n), n > 0; the bias of the modulo is below 2^-40 for
  // the small n used here.
  std::size_t below(std::size_t n) {
    return static_cast<std::size_t>(next() % n);
  }

 private:
  std::uint64_t state_;
};

std::string name_of(std::size_t k) { return std::string(1, char('A' + k)); }

// A list of names as a component line or a side writes it: A,B,C.
std::string list_text(const std::vector<std::size_t>& names) {
  std::string out;
  for (std::size_t k : names) {
    if (!out.empty()) out += ',';
    out += name_of(k);
  }
  return out;
}

// k distinct names of n, ascending.
std::vector<std::size_t> some_names(random_numbers& random, std::size_t n,
                                    std::size_t k) {
  std::vector<std::size_t> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = i;
  for (std::size_t i = 0; i < k; ++i)
    std::swap(all[i], all[i + random.below(n - i)]);
  all.resize(k);
  std::sort(all.begin(), all.end());
  return all;
}

std::string dependency_lines(random_numbers& random, std::size_t n,
                             std::size_t m) {
  std::vector<std::string> lines;
  for (std::size_t tries = 0; lines.size() < m && tries < 100 * m; ++tries) {
    const std::vector<std::size_t> lhs =
        some_names(random, n, n > 2 && random.below(3) == 0 ? 2 : 1);
    std::size_t rhs = random.below(n);
    if (std::find(lhs.begin(), lhs.end(), rhs) != lhs.end()) continue;
    const std::string line = list_text(lhs) + "->" + name_of(rhs);
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) continue;
    lines.push_back(line);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Two to four components, each of two names or more and fewer than n, that
// together hold every name.
std::string component_lines(random_numbers& random, std::size_t n) {
  const std::size_t count = 2 + random.below(3);
  std::vector<std::vector<std::size_t>> parts;
  std::vector<bool> held(n, false);
  for (std::size_t c = 0; c < count; ++c) {
    parts.push_back(some_names(random, n, 2 + random.below(n - 2)));
    for (std::size_t k : parts.back()) held[k] = true;
  }
  // Each name no part holds goes into a random part that stays proper, or
  // with the next name into a part of its own when none has room.
  for (std::size_t k = 0; k < n; ++k) {
    if (held[k]) continue;
    std::vector<std::size_t> roomy;
    for (std::size_t c = 0; c < parts.size(); ++c)
      if (parts[c].size() + 1 < n) roomy.push_back(c);
    if (roomy.empty()) {
      parts.push_back({k, (k + 1) % n});
      std::sort(parts.back().begin(), parts.back().end());
      continue;
    }
    std::vector<std::size_t>& part = parts[roomy[random.below(roomy.size())]];
    part.insert(std::upper_bound(part.begin(), part.end(), k), k);
  }
  std::string out;
  for (const auto& part : parts) out += list_text(part) + "\n";
  return out;
}

// Whether a component lies inside another (or equals it), which enforces
// nothing more: the draw is made again.
bool nested(const std::string& components) {
  std::vector<std::string> lines;
  std::istringstream in(components);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t a = 0; a < lines.size(); ++a)
    for (std::size_t b = 0; b < lines.size(); ++b) {
      if (a == b) continue;
      bool inside = true;
      for (char name : lines[a])
        if (name != ',' && lines[b].find(name) == std::string::npos)
          inside = false;
      if (inside) return true;
    }
  return false;
}

// Whether the decomposition has the property planted, and only it: each
// plant breaks what it names and keeps the rest of a good design, the
// join lossless and the dependencies preserved (a lost plant is lossless,
// a lossy one preserving, a form plant both); not-bcnf has every
// component in 3NF and one below BCNF. Undecided counts as not.
bool has(const std::string& decomposition, planted plant) {
  std::istringstream in(decomposition);
  const annotated_input input =
      read_annotated_input(in, text_mode{"\n", false});
  analysis why(input.model.components, input.component_of,
               input.model.dependencies);
  const join_evidence join = design_check(why).join(proofs::omitted);
  if (!join.decided) return false;
  const bool lossless = join.lossless;
  const bool preserving = explainer(why).preserving();
  switch (plant) {
    case planted::lost:
      return !preserving && lossless;
    case planted::lossy:
      return !lossless && preserving;
    case planted::not_3nf:
    case planted::not_bcnf:
      break;
  }
  if (!lossless || !preserving) return false;
  bool below = false;
  for (std::size_t c = 0; c < why.component_count(); ++c) {
    const std::optional<normal_form> form = design_check(why).component(c).form;
    if (!form) return false;
    if (plant == planted::not_bcnf) {
      if (*form > normal_form::third) return false;  // below 3NF: not this
      below = below || *form != normal_form::bcnf;
    } else {
      below = below || *form > normal_form::third;
    }
  }
  return below;
}

}  // namespace

std::optional<planted> planted_named(std::string_view name) {
  if (name == "lost") return planted::lost;
  if (name == "lossy") return planted::lossy;
  if (name == "not-3nf") return planted::not_3nf;
  if (name == "not-bcnf") return planted::not_bcnf;
  return std::nullopt;
}

std::optional<exercise_files> make_exercise(const exercise_request& request) {
  random_numbers random(request.seed);
  const std::size_t n = request.attributes;
  std::vector<std::size_t> all(n);
  for (std::size_t k = 0; k < n; ++k) all[k] = k;
  for (std::size_t draw = 0; draw < request.max_draws; ++draw) {
    const std::string f = dependency_lines(random, n, request.dependencies);
    const std::string components = component_lines(random, n);
    if (nested(components)) continue;
    exercise_files files{list_text(all) + "\n\n" + f, components + "\n" + f};
    if (!request.plant || has(files.decomposition, *request.plant))
      return files;
  }
  return std::nullopt;
}

}  // namespace pc
