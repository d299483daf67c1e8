#include "core/relation.h"

namespace pc {

relation get_relation(std::string text) {
  relation result;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type comma = text.find(',', start);
    if (comma == std::string::npos) {
      result.insert(text.substr(start));
      return result;
    }
    result.insert(text.substr(start, comma - start));
    start = comma + 1;
  }
}

}  // namespace pc
