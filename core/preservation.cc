#include "preservation/preservation.h"

#include <string_view>
#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/closure/model_index.h"
#include "core/internal/ids/interned_model.h"
#include "core/internal/ids/interner.h"
#include "core/internal/preservation/engine.h"

namespace pc {

using internal::attribute_id;

relation closure(relation x, const dependency_set& f) {
  internal::interner names;
  internal::interned_model m;
  add_dependencies(f, names, m);
  std::vector<attribute_id> seed;
  names.append(x, seed);
  m.attribute_count = names.size();

  const internal::model_index index(m);
  internal::closure_workspace ws(m.attribute_count, m.dependency_count());
  run_closure(m, index.closures(), internal::whole(seed), ws, nullptr);

  // Map every id back; the views point into f and into x's own nodes, which
  // std::set never moves while names are inserted.
  const std::vector<std::string_view>& name_of = names.names();
  for (attribute_id a : ws.members) x.emplace(name_of[a]);
  return x;
}

bool is_dependency_preserving(const decomposition& d, const dependency_set& f) {
  if (f.empty()) return true;
  internal::interner names;
  internal::interned_model m;
  add_dependencies(f, names, m);
  add_components(d, names, m);
  const internal::model_index index(m);
  internal::preservation_engine engine(index);
  // The first lost dependency decides the verdict; the rest need no test.
  return engine.decide_all([](internal::dependency_id, settlement how) {
    return how != settlement::lost;
  });
}

}  // namespace pc
