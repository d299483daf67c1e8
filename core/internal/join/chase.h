// The chase of a decomposition's tableau with the dependencies, which
// decides whether the components join losslessly. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_JOIN_CHASE_H_
#define PRESERVATION_CORE_INTERNAL_JOIN_CHASE_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "core/internal/closure/closure_index.h"
#include "core/internal/ids/id_lists.h"
#include "core/internal/ids/interned_model.h"
#include "core/internal/ids/work_budget.h"
#include "preservation/types.h"

namespace pc::internal {

// Rows first and second agreed on dependency's left side, so the chase
// made them agree on follows, names of its right side.
struct chase_step {
  dependency_id dependency = 0;
  component_id first = 0;
  component_id second = 0;
  std::vector<attribute_id> follows;
};

// One application of the chase, for display: rows first and second agreed
// on the dependency's left side, and their symbols on each name of
// `equated` were made one: (name, the symbol both hold now: kCommonSymbol,
// or the first row that holds it).
struct chase_application {
  dependency_id dependency = 0;
  component_id first = 0;
  component_id second = 0;
  std::vector<std::pair<attribute_id, std::uint32_t>> equated;
};

// What a traced chase keeps: the first `cap` applications that made a
// symbol equal, and how many there were in all.
struct chase_trace_log {
  std::size_t cap = 0;
  std::vector<chase_application> applications;
  std::size_t count = 0;
};

struct chase_result {
  // False when the budget ran out before the chase ended; nothing else is
  // set then.
  bool finished = true;
  bool lossless = false;
  // When lossless: the row (component) that holds the common symbol on
  // every name of a component; with a proof, the steps that made it so,
  // only those needed, in the order the chase took them.
  component_id complete_row = 0;
  std::vector<chase_step> proof;
  // When lossy, the final tableau, a row per component, sparsely: the cells
  // (name, symbol) where the row holds the common symbol, or a symbol it
  // shares with a row before it (kCommonSymbol for the common one), named by
  // the first row that holds it. Every cell not listed holds a symbol of the
  // row's own, named by the row itself. Sorted by name.
  std::vector<std::vector<std::pair<attribute_id, std::uint32_t>>> tableau;
};

// Chases the tableau of components (m's own, or others over m's names)
// with m's dependencies, which index holds: a row per component, the common
// symbol on its names and a symbol of its own on every other name of m (those
// only dependencies mention too). While two rows agree on the left side of a
// dependency, their symbols on its right side are made equal (the common one
// wins). The join is lossless exactly when some row ends with the common symbol
// on every name of the components; the chase stops at the first such row.
//
// The tableau is kept sparse: a cell is stored only once its symbol is
// shared, so memory and time follow the equalities the chase makes, not
// rows times names. Each symbol is a class of rows; merging two classes
// relabels the smaller, and each dependency keeps a table from the symbols
// of a row's left side to a row that holds them, so a row whose symbols
// change finds the rows it now agrees with by one lookup.
//
// With a budget, each dependency looked up and each cell relabelled spends
// from it, and the chase stops unfinished when it runs out.
// REQUIRES: index holds every dependency of m; components' ids are m's.
// With a log, each application that makes a symbol equal is counted there,
// and the first log->cap of them kept.
chase_result run_chase(const interned_model& m, const closure_index& index,
                       const id_lists& components, bool with_proof,
                       work_budget* budget = nullptr,
                       chase_trace_log* log = nullptr);

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_JOIN_CHASE_H_
