#pragma once
// The files Save Results and Save Eigenvectors write: comma-separated (or TAB-separated)
// tables with every number in the shortest text that reads back to the same double, laid
// out the way spreadsheets and plotting programs read them (one row per level, or one row per
// grid point with a column per level).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/solve.h"
#include "engine/vector_normalization.h"

namespace quorin {

/// The separator of a table file by its name: TAB for a name ending in ".tsv" (any case),
/// else a comma.
char tableSeparator(std::string_view fileName);

/// Appends the shortest text that reads back to the same double (std::to_chars): "20", "0.9",
/// "1e+20", "-0". NaN and infinities are written "nan", "inf", "-inf".
void appendNumber(std::string& out, double value);

/// The calculated levels of the fit the level table shows, cm-1, 0-based (level v = index);
/// levels beyond the fitted ones have none. The file's "Diff" is calc - E(v) of its own E(v)
/// column, so that the file agrees with itself (the window's Diff is against the level as the
/// table shows it, to 0.1 cm-1).
struct FitColumns {
    std::vector<double> calc; ///< "Calc E(v)"
};

/// What the comment lines after the rows of a results or eigenvector file say.
struct ResultsFileHeader {
    std::string program; ///< "Quorin 1.01"
    std::string date;    ///< when written, ISO 8601 ("2024-05-01T12:00:00Z")
    std::string problem; ///< the run's problem as a problem file holds it (JSON, may span lines)
};

/**
 * The results file of a completed run: a heading line and one row per level
 * v = 0..levels-1 with the columns v, E(v), E(v)-E(0), E(v)-E(v-1) (empty for v = 0), <x>,
 * sqrt<x^2>, then "Calc E(v)" and "Diff" when fit is given (empty beyond the fitted levels),
 * and "status": the level's hint (confined, touches-edge, not-bound); then comment lines
 * ("# ...": program, date, the problem, units and the meaning of the status column). Energies
 * in cm-1, <x> and sqrt<x^2> in angstrom. Lines end in LF.
 * \param[in] levels : rows, cut to the run's levels
 * \param[in] separator : ',' or '\t'
 */
std::string resultsFileText(const Result& r, int levels, const std::optional<FitColumns>& fit,
                            const ResultsFileHeader& header, char separator);

/**
 * The eigenvector file of a completed run: a heading line "x (A)", "V (cm-1)", "psi_0",
 * "psi_1", ... and one row per grid point i: x(i) in angstrom, V(x(i)) in cm-1, then component
 * i of the eigenvector of each level v = 0..levels-1 scaled as normalization says. With a
 * header, comment lines follow the rows: program, date, problem, units and the normalisation
 * in words; without one the file is the table alone. Lines end in LF.
 */
std::string eigenvectorFileText(const Result& r, int levels, char separator,
                                VectorNormalization normalization = VectorNormalization::Sum,
                                const ResultsFileHeader* header = nullptr);

/// "sum" or "integral", the names of --normalize and of the files' comment.
const char* normalizationName(VectorNormalization normalization);

/// The normalisation named by text ("sum" or "integral", exactly); nothing for any other text.
std::optional<VectorNormalization> normalizationFromName(std::string_view text);

/// The comment line (without "# ") that states a normalisation in words, as the eigenvector
/// file and the help say it: "normalisation: sum over the grid points of psi^2 = 1" or
/// "normalisation: integral of psi^2 dx = 1 with x in angstrom (psi in angstrom^-1/2)".
std::string normalizationSentence(VectorNormalization normalization);

} // namespace quorin
