/*
 * Decides dependency preservation by plain fixpoint loops over sets, and builds the full expected
 * output for an input text. run splits the text into lines, echoes them, parses components and
 * then dependencies, and appends the verdict. The verdict tests each dependency with reach, which
 * calls closure once per component and pass.
 */
#include "tests/reference.h"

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

// Repeats passes because a dependency may become usable only after a later one has fired. With
// {A}->{C}, {B}->{D}, {C}->{B} and x = {A}, pass 1 adds C and B, pass 2 adds D, and pass 3 changes
// nothing.
relation closure(const relation& x, const dependency_set& f) {
  relation result = x;
  for (;;) {
    const std::size_t before = result.size();
    for (const dependency& d : f)
      if (includes(result, d.first))
        result.insert(d.second.begin(), d.second.end());
    if (result.size() == before) return result;
  }
}

// Grows x using only what single components can see: z is cut to r, closed under all of f, and cut
// to r again. With components {A,B}, {B,C} and A->B, B->C, C->A, starting from {C}, the second
// component adds B and the next pass adds A, so C->A is preserved.
relation reach(const decomposition& d, const dependency_set& f,
               const relation& x) {
  relation z = x;
  for (;;) {
    const std::size_t before = z.size();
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
  // The last name has no comma after it. Empty text therefore gives a set holding the empty name,
  // not an empty set.
  result.insert(name);
  return result;
}

std::string run(const std::string& input, const std::string& line_end,
                bool ctrl_z_ends_input) {
  std::string text = input;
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
  if (!current.empty()) lines.push_back(current);

  std::string output;
  decomposition components;
  dependency_set dependencies;
  bool after_separator = false;
  for (const std::string& line : lines) {
    output += line + line_end;
    // Only the first empty line switches to dependencies; later ones are echoed and skipped. A
    // line of blanks is not empty here and is parsed as a list.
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
    // Without a hyphen, find gives npos and p becomes the full length, so the whole line is the
    // left side.
    const std::size_t p = std::min(trimmed.find('-'), trimmed.size());
    const std::string left = trimmed.substr(0, p);
    // Skips the hyphen and the byte after it, whatever that is: "A->B" gives "B", while "A-B"
    // gives "". The length test also keeps substr from throwing.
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
