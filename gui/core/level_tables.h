#pragma once
#include "engine/solve.h"
#include "gui/core/grid_control.h"

namespace quorin {

/// Fills the level table (6 columns) and the expectation-value table (3 columns) with the
/// lowest listedLevels(N) levels of a run, and empties the fit columns of those rows.
void fillLevelTables(const Result& r, GridControl& levelTable, GridControl& expectationTable);

} // namespace quorin
