// A decomposition and a dependency set interned as the core's internals
// take them, for the tests of those internals.
#ifndef PRESERVATION_TESTS_INTERNED_H_
#define PRESERVATION_TESTS_INTERNED_H_

#include <vector>

#include "core/internal/closure/model_index.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"
#include "core/internal/ids/interner.h"
#include "preservation/relation.h"

namespace pc::testing {

struct interned {
  internal::interner names;
  internal::interned_model m;
  internal::model_index f{m};  // F's index, built on first use
  interned(const decomposition& d, const dependency_set& f) {
    add_dependencies(f, names, m);
    add_components(d, names, m);
  }
  // The names of ids.
  relation text(internal::id_range ids) const {
    relation r;
    for (internal::attribute_id a : ids) r.emplace(names.names()[a]);
    return r;
  }
  relation text(const std::vector<internal::attribute_id>& ids) const {
    return text(internal::whole(ids));
  }
};

}  // namespace pc::testing

#endif  // PRESERVATION_TESTS_INTERNED_H_
