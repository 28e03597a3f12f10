#pragma once
#include "engine/solve.h"
#include "gui/core/grid_control.h"

namespace quorin {

/// Fills the level table grid1 (6 columns) and the expectation-value table grid2 (3 columns)
/// with the lowest floor(N/3) levels of a run, and empties the fit columns of those rows.
void fillLevelTables(const Result& r, GridControl& grid1, GridControl& grid2);

} // namespace quorin
