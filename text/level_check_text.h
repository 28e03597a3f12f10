#pragma once
// The words for the level hints and the level check: the status-bar sentence after a run,
// the tooltips of rows that are not confined, the warnings of the fit and the thermodynamic
// functions, and the texts of the level-check table.
#include <string>
#include <vector>

#include "engine/level_check.h"

namespace quorin {

/// One plain sentence on the levels of a run, e.g. "Levels v = 0 to 11 are confined; v = 12
/// to 49 lie above the potential at the right end of the grid (1.8 Å) and are not bound on this
/// grid.", with a warning added when the minimum of the potential is at an end of the grid.
std::string levelSentence(const LevelHints& hints);

/// Why a row is drawn in grey; empty for a confined level.
std::string levelTooltip(const LevelHints& hints, int v);

/// Status-bar warning of the fit when it used levels 0..fitted-1 of which some are not
/// confined; empty when all were.
std::string fitWarning(const LevelHints& hints, int fitted);

/// Status-bar warning of the thermodynamic functions summed over levels 0..summed-1: some
/// not confined, or the last one still above 1e-3 of the population; empty when neither.
std::string thermoWarning(const LevelHints& hints, int summed, double lastInSum);

/// The status-bar sentence once the level check is done, e.g. "Level check: levels v = 0 to
/// 11 are converged; v = 12 to 15 are not converged (range); v = 16 to 49 are not bound on this
/// grid.", with a note when the wider range stopped short of x = 0.
std::string verdictSentence(const LevelVerdicts& verdicts);

/// Why a row is drawn in grey once the check is done; empty for a converged level.
std::string verdictTooltip(const LevelVerdicts& verdicts, int v);

/// Short name of a verdict: "converged", "not-converged", "edge", "unbound".
const char* verdictName(Verdict v);

/// Column headings of the level-check table.
std::vector<std::string> levelCheckHeadings();
/// The headings of a check's table: with "E other interpolation" and its change before the
/// verdict for a point list.
std::vector<std::string> levelCheckHeadings(const LevelCheck& check);
/// Why the check could not judge some levels: which re-solve failed and the engine's reason;
/// empty when none did.
std::string checkFailureText(const LevelCheck& check);
/// The one-line summary of a finished check, as the window's status bar gives it: the verdicts
/// (verdictSentence) and the remark on a minimum at the edge of the range.
std::string checkSentence(const LevelCheck& check);
/// Cells of one row of the level-check table (v, E(v), E at 2N, change, E wider, change,
/// exact, error, for a point list E other interpolation and change, verdict); empty where a
/// check does not apply.
std::vector<std::string> levelCheckCells(const LevelCheck& check, int v);
/// The whole table, tab-separated like the other exports (a TAB after every cell, CR LF
/// after every line).
std::string levelCheckText(const LevelCheck& check);
/// Lines under the table: what was re-solved, and what did not apply and why.
std::string levelCheckNote(const LevelCheck& check);

} // namespace quorin
