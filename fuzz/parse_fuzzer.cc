// Checks the properties of the list parser and the dependency-line splitter
// on arbitrary bytes: no name holds a comma; the names of a relation joined
// with commas in order parse back to the same relation; a dependency's left
// side holds no hyphen; and a dependency written back as X->Y parses to
// itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "preservation/relation.h"
#include "tool/input/input_file.h"

namespace {

std::string join(const pc::relation& r) {
  std::string text;
  for (const pc::attribute_name& name : r) {
    if (!text.empty() || name != *r.begin()) text += ',';
    text += name;
  }
  return text;
}

void check(bool ok, const char* property) {
  if (!ok) {
    std::cerr << "property failed: " << property << '\n';
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const pc::relation r = pc::get_relation(text);
  check(!r.empty(), "a parsed relation is never empty");
  for (const pc::attribute_name& name : r)
    check(name.find(',') == std::string::npos, "no name holds a comma");
  check(pc::get_relation(join(r)) == r, "joined names parse back");

  const pc::dependency d = pc::parse_dependency_line(text);
  for (const pc::attribute_name& name : d.first)
    check(name.find('-') == std::string::npos, "no left name holds a hyphen");
  check(pc::parse_dependency_line(join(d.first) + "->" + join(d.second)) == d,
        "a dependency written as X->Y parses to itself");
  return 0;
}
