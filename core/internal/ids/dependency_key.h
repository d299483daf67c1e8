// Byte keys whose order is the order of dependencies, for sorting many
// dependencies at once. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_IDS_DEPENDENCY_KEY_H_
#define PRESERVATION_CORE_INTERNAL_IDS_DEPENDENCY_KEY_H_

#include <string>

#include "preservation/relation.h"

namespace pc::internal {

// Appends to key a byte string whose unsigned lexicographic order (memcmp,
// then length) equals the order of relations. Appending the keys of X and
// then Y gives a key whose order is the order of dependencies X->Y.
void append_key(const relation& r, std::string& key);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_IDS_DEPENDENCY_KEY_H_
