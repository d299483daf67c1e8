/*
 * Decides preservation, losslessness, keys and normal forms by brute force on sets of names.
 * Nearly everything rests on closure: reach applies it to one component at a time,
 * is_dependency_preserving calls reach for the left sides, and the key and form functions close
 * the subsets of a relation. is_lossless stands apart and works on its own table of symbols. run
 * parses a whole input and passes the result to is_dependency_preserving. No state is kept between
 * calls, so results are recomputed each time.
 */
#include "tests/support/reference.h"

#include <algorithm>
#include <vector>

namespace pc::reference {
namespace {

bool includes(const relation& big, const relation& small) {
  for (const attribute_name& name : small)
    if (big.count(name) == 0) return false;
  return true;
}

}  // namespace

relation closure(const relation& x, const dependency_set& f) {
  relation result = x;
  // The result only grows, so an unchanged size means an unchanged set. With A->C and B->A, {B}
  // gains A in the first pass, C in the second, and the third pass ends the loop.
  for (;;) {
    const std::size_t before = result.size();
    for (const dependency& d : f)
      if (includes(result, d.first))
        result.insert(d.second.begin(), d.second.end());
    if (result.size() == before) return result;
  }
}

bool is_lossless(const decomposition& d, const dependency_set& f) {
  relation names, r;
  for (const relation& c : d) {
    names.insert(c.begin(), c.end());
    r.insert(c.begin(), c.end());
  }
  for (const dependency& dep : f) {
    names.insert(dep.first.begin(), dep.first.end());
    names.insert(dep.second.begin(), dep.second.end());
  }
  // The set hands over its names sorted, as the binary search in column needs. Names from both d
  // and f are gathered first, so each later lookup finds an exact match.
  const std::vector<attribute_name> columns(names.begin(), names.end());
  auto column = [&](const attribute_name& name) {
    return static_cast<std::size_t>(
        std::lower_bound(columns.begin(), columns.end(), name) -
        columns.begin());
  };
  std::vector<std::vector<int>> t(d.size(),
                                  std::vector<int>(columns.size(), 0));
  // Adding 1 keeps a row's own symbols apart from 0, and i * columns + k makes them distinct: with
  // 3 columns, row 1 gets 6 in column 2.
  for (std::size_t i = 0; i < d.size(); ++i)
    for (std::size_t k = 0; k < columns.size(); ++k)
      if (d[i].count(columns[k]) == 0)
        t[i][k] = static_cast<int>(1 + i * columns.size() + k);
  for (bool changed = true; changed;) {
    changed = false;
    for (const dependency& dep : f)
      for (std::size_t i = 0; i < d.size(); ++i)
        for (std::size_t j = i + 1; j < d.size(); ++j) {
          bool agree = true;
          for (const attribute_name& a : dep.first)
            agree = agree && t[i][column(a)] == t[j][column(a)];
          if (!agree) continue;
          for (const attribute_name& a : dep.second) {
            const std::size_t k = column(a);
            // Keeping the smaller symbol lets 0 win over a row's own. Symbols therefore only
            // decrease, which is why the passes come to an end.
            const int keep = std::min(t[i][k], t[j][k]);
            const int drop = std::max(t[i][k], t[j][k]);
            if (keep == drop) continue;
            changed = true;
            // The dropped symbol is replaced in the whole column, not just in row j. Otherwise a
            // third row equal to it before would now seem to differ.
            for (auto& row : t)
              if (row[k] == drop) row[k] = keep;
          }
        }
  }
  // Only the components' names have to be 0, so a name found in f alone cannot spoil a row. With
  // no components there is no row, and the answer is false.
  for (const auto& row : t) {
    bool complete = true;
    for (const attribute_name& a : r)
      complete = complete && row[column(a)] == 0;
    if (complete) return true;
  }
  return false;
}

namespace {

// Every subset of r.
std::vector<relation> subsets(const relation& r) {
  const std::vector<attribute_name> names(r.begin(), r.end());
  std::vector<relation> out;
  // Bit k of the counter selects name k: for {A, B}, 0 gives the empty set, 2 gives {B} and 3
  // gives both. The number of names must stay below the width of unsigned long, and the work
  // doubles with each name.
  for (unsigned long bits = 0; bits < (1UL << names.size()); ++bits) {
    relation s;
    for (std::size_t k = 0; k < names.size(); ++k)
      if (bits & (1UL << k)) s.insert(names[k]);
    out.push_back(s);
  }
  return out;
}

}  // namespace

std::vector<relation> candidate_keys(const relation& r,
                                     const dependency_set& f) {
  std::vector<relation> superkeys, keys;
  for (const relation& s : subsets(r))
    if (includes(closure(s, f), r)) superkeys.push_back(s);
  // A superkey is a key if no other superkey lies inside it. The test t == s is needed because a
  // set includes itself.
  for (const relation& s : superkeys) {
    bool minimal = true;
    for (const relation& t : superkeys)
      minimal = minimal && (t == s || !includes(s, t));
    if (minimal) keys.push_back(s);
  }
  return keys;
}

int normal_form(const relation& r, const dependency_set& f) {
  relation prime;
  for (const relation& key : candidate_keys(r, f))
    prime.insert(key.begin(), key.end());
  int form = 0;
  for (const relation& s : subsets(r)) {
    const relation c = closure(s, f);
    // A superkey may determine anything, so only other left sides can violate a form. For {A, B,
    // C} with A,B->C and C->B, the keys are {A, B} and {A, C}; {C} determines B, which is in a
    // key, so the form is 1.
    if (includes(c, r)) continue;
    for (const attribute_name& a : r)
      if (c.count(a) != 0 && s.count(a) == 0)
        form = std::max(form, prime.count(a) != 0 ? 1 : 2);
  }
  return form;
}

int highest_normal_form(const relation& r, const dependency_set& f) {
  const int form = normal_form(r, f);
  // Only a relation below 3NF can also fail 2NF, so 0 and 1 are final. In {A, B, C} with A->C the
  // key is {A, B}, but {A} alone determines C, which gives 3.
  if (form < 2) return form;
  relation prime;
  const std::vector<relation> keys = candidate_keys(r, f);
  for (const relation& key : keys) prime.insert(key.begin(), key.end());
  for (const relation& key : keys)
    for (const relation& s : subsets(key)) {
      if (s == key) continue;
      const relation c = closure(s, f);
      for (const attribute_name& a : r)
        if (prime.count(a) == 0 && c.count(a) != 0) return 3;
    }
  return 2;
}

relation reach(const decomposition& d, const dependency_set& f,
               const relation& x) {
  relation z = x;
  for (;;) {
    const std::size_t before = z.size();
    // The closure uses all of f, yet only names inside the component enter z. With {A, B}, {B, C}
    // and A->B, B->C, C->A, starting from C adds B through the second component, and the next pass
    // adds A through the first.
    for (const relation& r : d) {
      relation t;
      for (const attribute_name& name : z)
        if (r.count(name) != 0) t.insert(name);
      const relation t_plus = closure(t, f);
      for (const attribute_name& name : r)
        if (t_plus.count(name) != 0) z.insert(name);
    }
    if (z.size() == before) return z;
  }
}

bool is_dependency_preserving(const decomposition& d, const dependency_set& f) {
  for (const dependency& xy : f)
    if (!includes(reach(d, f, xy.first), xy.second)) return false;
  return true;
}

relation parse_list(const std::string& text) {
  relation result;
  std::string name;
  for (char c : text) {
    if (c == ',') {
      result.insert(name);
      name.clear();
    } else {
      name += c;
    }
  }
  // The last name has no comma after it, so it is added here. Empty text therefore gives a
  // relation holding the empty name, not an empty relation, and "A," gives A and the empty name.
  result.insert(name);
  return result;
}

std::string run(const std::string& input, const std::string& line_end,
                bool ctrl_z_ends_input) {
  std::string text = input;
  // Without the byte, find returns npos and substr keeps the whole text.
  if (ctrl_z_ends_input) text = text.substr(0, text.find('\x1a'));

  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(current);
      current.clear();
    } else {
      current += text[i];
    }
  }
  // Text left after the last newline is still a line, while a final newline does not start another
  // one.
  if (!current.empty()) lines.push_back(current);

  std::string output;
  decomposition components;
  dependency_set dependencies;
  bool after_separator = false;
  for (const std::string& line : lines) {
    // The echo comes before the trimming below, so trailing blanks are kept in the output.
    output += line + line_end;
    // The first empty line switches from components to dependencies, and later ones are only
    // echoed. A line of blanks is not empty here.
    if (line.empty()) {
      after_separator = true;
      continue;
    }
    std::string trimmed = line;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (!after_separator) {
      components.push_back(parse_list(trimmed));
      continue;
    }
    // The left side ends at the first '-', and the character after it is skipped unchecked: "A->B"
    // splits at 1 and resumes at 3. Without a '-', the whole line is the left side and the right
    // side is the empty name.
    const std::size_t p = std::min(trimmed.find('-'), trimmed.size());
    const std::string left = trimmed.substr(0, p);
    const std::string right =
        p + 2 < trimmed.size() ? trimmed.substr(p + 2) : "";
    dependencies.insert({parse_list(left), parse_list(right)});
  }
  output += line_end;
  output += is_dependency_preserving(components, dependencies)
                ? "f\xFCgg\xF5s\xE9g\xF5rz\xF5"
                : "nem f\xFCgg\xF5s\xE9g\xF5rz\xF5";
  output += line_end;
  return output;
}

}  // namespace pc::reference
