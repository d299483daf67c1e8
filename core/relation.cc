#include "preservation/relation.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string_view>

#include "core/internal/ids/dependency_key.h"

namespace pc {

int compare_relations(const relation& a, const relation& b) {
  auto i = a.begin();
  auto j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j) {
    const int c = i->compare(*j);
    if (c != 0) return c;
  }
  // A relation whose names are a proper prefix of the other's sorts first.
  return (i != a.end()) - (j != b.end());
}

namespace internal {

// Each name ends with 00 01 and the relation with 00 00; a zero byte inside
// a name becomes 00 FF. So the end of a name sorts before any further byte
// of a longer name, and the end of a relation before any further name,
// exactly as a proper prefix sorts first; and the encoding of a relation is
// never a proper prefix of another's, so keys of X followed by Y order by X,
// then by Y.
void append_key(const relation& r, std::string& key) {
  for (const attribute_name& name : r) {
    if (name.find('\0') == std::string::npos) {
      key += name;
    } else {
      for (char c : name) {
        key += c;
        if (c == '\0') key += '\xff';
      }
    }
    key.append("\0\x01", 2);
  }
  key.append("\0\0", 2);
}

}  // namespace internal

indexed_dependency_set make_indexed_dependency_set(
    std::vector<dependency> dependencies) {
  // All keys live in one buffer. Entries carry the key's first sixteen
  // bytes as two big-endian numbers, which decide most comparisons without
  // touching the buffer (machine-made names often share eight bytes).
  struct entry {
    std::uint64_t high;
    std::uint64_t low;
    std::size_t begin;
    std::size_t size;
    std::uint32_t index;
  };
  auto big_endian = [](const std::string& bytes, std::size_t from) {
    std::uint64_t value = 0;
    for (std::size_t b = from; b < from + 8; ++b)
      value = value << 8 |
              (b < bytes.size() ? static_cast<unsigned char>(bytes[b]) : 0u);
    return value;
  };
  check_item_count(dependencies.size(), counted_items::dependencies);
  std::string keys;
  std::vector<entry> order(dependencies.size());
  for (std::size_t i = 0; i < dependencies.size(); ++i) {
    const std::size_t begin = keys.size();
    internal::append_key(dependencies[i].first, keys);
    internal::append_key(dependencies[i].second, keys);
    order[i] = {big_endian(keys, begin), big_endian(keys, begin + 8), begin,
                keys.size() - begin, static_cast<std::uint32_t>(i)};
  }
  const std::string_view all(keys);
  auto key = [&](const entry& e) { return all.substr(e.begin, e.size); };
  std::sort(order.begin(), order.end(), [&](const entry& a, const entry& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    const int by_key = key(a).compare(key(b));
    // Equal dependencies in input order, so that the first one is kept.
    return by_key != 0 ? by_key < 0 : a.index < b.index;
  });
  indexed_dependency_set result;
  result.element_of.resize(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && key(order[k]) == key(order[k - 1])) {
      result.element_of[order[k].index] = result.first_index.size() - 1;
      continue;
    }
    result.element_of[order[k].index] = result.first_index.size();
    // Ascending order: each element goes at the end, without a search.
    result.set.emplace_hint(result.set.end(),
                            std::move(dependencies[order[k].index]));
    result.first_index.push_back(order[k].index);
  }
  return result;
}

namespace {

const char* items_text(counted_items items) {
  switch (items) {
    case counted_items::names:
      return "distinct names";
    case counted_items::dependencies:
      return "dependencies";
    case counted_items::components:
      break;
  }
  return "components";
}

}  // namespace

input_too_large::input_too_large(counted_items items)
    : std::length_error("more than " + std::to_string(kMaxItems) + " " +
                        items_text(items)),
      items_(items) {}

void check_item_count(std::size_t count, counted_items items) {
  if (count > kMaxItems) throw input_too_large(items);
}

relation get_relation(std::string text) { return parse_names(text); }

relation parse_names(std::string_view all) {
  relation result;
  std::string_view::size_type start = 0;
  for (;;) {
    const std::string_view::size_type comma = all.find(',', start);
    const std::string_view name = all.substr(
        start, comma == std::string_view::npos ? std::string_view::npos
                                               : comma - start);
    // Names usually come in ascending order; the hint makes that case cheap
    // and is merely ignored otherwise.
    result.emplace_hint(result.end(), name);
    if (comma == std::string_view::npos) return result;
    start = comma + 1;
  }
}

}  // namespace pc
