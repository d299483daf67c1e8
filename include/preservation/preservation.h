// The attribute closure and the dependency-preservation test.
//
// A decomposition D preserves a dependency set F when the dependencies that
// can be enforced inside single components, G = the union over R in D of the
// projections of F onto R, imply every dependency of F. For X->Y this is
// decided without projecting: Z grows from X by adding, for each component R,
// R ∩ closure(Z ∩ R, F), until Z stops growing; X->Y is preserved when Y ⊆ Z.
// Z is then the closure of X under G, which does not depend on the order in
// which components or dependencies are visited.
#ifndef PRESERVATION_PRESERVATION_H_
#define PRESERVATION_PRESERVATION_H_

#include "preservation/relation.h"

namespace pc {

// Returns the closure of x under f: every name that the dependencies of f
// determine from the names of x, x itself included. A dependency whose left
// side is empty applies to every x. Neither argument is changed.
relation closure(relation x, const dependency_set& f);

// Returns true when decomposition d preserves every dependency of f, that is,
// when the components' enforceable dependencies imply all of f. An empty f is
// always preserved; with an empty d, X->Y is preserved only when Y ⊆ X.
// Runs in time close to linear in the size of d and f for the usual shapes
// (see the engine's notes in core/internal/preservation/engine.h). Neither
// argument is changed.
bool is_dependency_preserving(const decomposition& d, const dependency_set& f);

}  // namespace pc

#endif  // PRESERVATION_PRESERVATION_H_
