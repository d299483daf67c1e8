// Value types of the dependency core and the parser of comma-separated
// attribute lists. Everything here is a plain value: copied, compared and
// combined with ordinary set operations. No I/O.
//
// What a user of the library may include: this header, types.h,
// preservation.h, analysis.h and its three faces (explanation.h, design.h,
// toolbox.h), and tuning.h. Everything under core/internal/ is the
// library's own.
#ifndef PRESERVATION_RELATION_H_
#define PRESERVATION_RELATION_H_

#include <cstddef>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

// An attribute name: bytes taken verbatim from the input. The empty string is
// a valid name. std::string compares through char_traits<char>, which orders
// by unsigned byte value, and a proper prefix sorts first.
using attribute_name = std::string;

// A set of distinct attribute names in ascending name order. std::set's
// operator< is the lexicographic order over the ascending name sequences.
using relation = std::set<attribute_name>;

// A functional dependency X->Y: first is the left side X, second the right
// side Y. Ordered by X, then by Y.
using dependency = std::pair<relation, relation>;

// Returns a negative number, zero or a positive number as a sorts before,
// equal to or after b: the order of std::set's operator<, in one pass.
int compare_relations(const relation& a, const relation& b);

// The order of dependencies (by X, then by Y) with each side compared once,
// where std::pair's operator< may compare X twice.
struct dependency_order {
  bool operator()(const dependency& a, const dependency& b) const {
    const int by_lhs = compare_relations(a.first, b.first);
    return by_lhs != 0 ? by_lhs < 0 : compare_relations(a.second, b.second) < 0;
  }
};

// Distinct dependencies in ascending order; inserting an equal one is a no-op.
using dependency_set = std::set<dependency, dependency_order>;

// The core numbers names, dependencies and components with 32-bit ids, so an
// input may hold at most this many of each (distinct names, distinct
// dependencies, components).
constexpr std::size_t kMaxItems = 0xFFFFFFFE;

// Thrown by the functions of the core when an input holds more than
// kMaxItems of something; what() says which, for example
// "more than 4294967294 distinct names".
// What an input has more than kMaxItems of.
enum class counted_items { names, dependencies, components };

// An input past kMaxItems of `items`; what() says so in English ("more
// than 4294967294 distinct names"), and a caller that words it for a
// person reads items().
class input_too_large : public std::length_error {
 public:
  explicit input_too_large(counted_items items);
  counted_items items() const { return items_; }

 private:
  counted_items items_;
};

// Throws input_too_large of `items` when count exceeds kMaxItems.
void check_item_count(std::size_t count, counted_items items);

// The components of a decomposition in input order; equal components stay
// separate elements.
using decomposition = std::vector<relation>;

// Everything one input file describes.
struct input_model {
  decomposition components;
  dependency_set dependencies;
};

// The set of the given dependencies; for each of its elements, in the set's
// order, the position in the input of its first occurrence; and for each
// given dependency, the index in the set's order of the element it became.
// The set is what inserting the dependencies one by one would make.
// make_indexed_dependency_set throws input_too_large past kMaxItems
// dependencies; it sorts once by a byte key whose memcmp order is the
// dependency order, several times faster than tree insertion at scale.
struct indexed_dependency_set {
  dependency_set set;
  std::vector<std::size_t> first_index;
  std::vector<std::size_t> element_of;
};
indexed_dependency_set make_indexed_dependency_set(
    std::vector<dependency> dependencies);

// Parses a comma-separated list of names into a relation.
//   list := name ("," name)*      name := any bytes except ","
// Every byte other than a comma belongs to a name (blanks included), and the
// text before the first, between two and after the last comma each give one
// name, possibly the empty one. The result therefore never is empty.
relation get_relation(std::string text);

// The same parse on a view, for callers that hold the list inside a larger
// string and need no copy of it.
relation parse_names(std::string_view text);

}  // namespace pc

#endif  // PRESERVATION_RELATION_H_
