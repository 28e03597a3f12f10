#pragma once
// The Fit command: the lowest levels listed in the level table, as the table shows them
// (one decimal), fitted to the vibrational term expansion
//   E(v) = Te + w (v+1/2) + a3 (v+1/2)^2 + a4 (v+1/2)^3 + a5 (v+1/2)^4
// with as many terms as the x, y and z boxes ask for.
#include <optional>
#include <string>
#include <vector>

#include "engine/solve.h"
#include "gui/core/grid_control.h"
#include "gui/core/services.h"
#include "text/analysis_texts.h"
#include "text/messages.h"

namespace quorin {

/// Fields of the "Fitting" frame the command reads.
struct FitInputs {
    std::string maxN = "7"; ///< FitMaxN: highest v to include
    bool x = true;          ///< CheckX: (v+1/2)^2 term
    bool y = true;          ///< CheckY: (v+1/2)^3 term
    bool z = false;         ///< CheckZ: (v+1/2)^4 term
};

/// Texts of the "Fitting" frame after a fit (fitTexts), and what was fitted. maxN is the
/// FitMaxN text, rewritten when the table lists fewer levels than asked for; x, y, z are empty
/// when their box is unchecked.
struct FitOutputs : FitTexts {
    std::string maxN;
    std::vector<double> levels; ///< E(v), v = 0.., as read from the level table (cm-1)
    int terms = 0;              ///< coefficients fitted, 2..5
    bool operator==(const FitOutputs&) const = default;
};

/**
 * Fits the lowest levels of the level table of a run and writes the calculated levels and
 * their differences into columns 4 ("Calc E(v)") and 5 ("Diff") of the table.
 *
 * The levels are read as text from column 1 of levelTable, rows 1..M (row r holds v = r - 1,
 * in cm-1), with M = FitMaxN + 1 rounded half to even. Rows M+1 to the last lose their
 * columns 4 and 5.
 *
 * The listed levels are the rows 1..levelTable.rows()-1, but no more than the run put there:
 * listedLevels(N), as fitRequest decides. When FitMaxN asks for more, the untitled message
 * fitTooFewLevelsText(listed) is shown, FitMaxN becomes the highest listed v and those levels
 * are fitted.
 *
 * \returns the new texts of the fitting fields and the levels fitted, or nothing when the
 *          command is refused: a run that lists no level, a negative FitMaxN
 *          (kFitNegativeMaxText), a level cell that is not a number (fitBadLevelText) or a fit
 *          whose coefficients or chi-square are not finite (kFitOverflowText). A refusal shows
 *          one message titled kFitErrorTitle and leaves levelTable as it was.
 */
std::optional<FitOutputs> levelFit(const Result& run, const FitInputs& in, GridControl& levelTable,
                                   Services& services);

} // namespace quorin
