#pragma once
// The Franck-Condon analysis as text: the sentence of each refusal, and the tables in three
// forms. JSON and CSV carry every number in the shortest text that reads back as the same
// double, so the command line, the window's Save and Python give the same digits; the aligned
// table is for reading in a terminal. Every table has rows v' (upper state) and columns v''
// (lower state), both 0-based.
#include <optional>
#include <string>
#include <string_view>

#include "engine/franck_condon.h"
#include "text/column_reader.h"
#include "text/json_writer.h"
#include "text/units_conversion.h"

namespace quorin {

/**
 * One sentence for a refusal, naming what differs or which entry is wrong, e.g. "The two
 * curves must be solved on the same grid: the lower state has 20 points, the upper state 40."
 */
std::string franckCondonErrorText(const FranckCondonError& e);

/**
 * Writes the analysis as members of the JSON object that is open in json:
 *   "fcf", "overlap", "r_centroid" (A), "wavenumber" (cm-1), "einstein_A" (s-1): arrays of rows
 *   v', each an array over v''; "lifetime": tau(v') in s; "spectrum": {"wavenumber" (cm-1),
 *   "intensity"}; then "Te" (cm-1), "transition_moment" (debye), "stick_intensity" and
 *   "populations"; "unbound_left_out": {"lower", "upper"}, the counts of levels that are not bound
 *   and were left out; "area_check": {"spectrum_area", "stick_sum", "ratio"} for a profile, null
 *   for sticks. No r-centroid and an infinite lifetime are written null.
 */
void writeFranckCondon(JsonWriter& json, const FranckCondon& fc);

/// The JSON text of the analysis alone: one object holding writeFranckCondon's members.
std::string franckCondonJson(const FranckCondon& fc);

/**
 * One line per band, rows in the order v' then v'': the header
 * "v_upper,v_lower,wavenumber_cm-1,overlap,fcf,r_centroid_A,transition_moment_D,einstein_A_s-1,
 * lifetime_upper_s,stick_intensity", an empty field where there is no r-centroid or the
 * lifetime is infinite. Lines end in LF.
 */
std::string franckCondonCsv(const FranckCondon& fc);

/// The spectrum as CSV: "wavenumber_cm-1,intensity", one line per point. Lines end in LF.
std::string spectrumCsv(const Spectrum& s);

/**
 * The aligned text for a terminal: Te, then the Franck-Condon factors (six significant digits),
 * the band wavenumbers (cm-1, two decimals), the r-centroids (A, four decimals, blank where
 * there is none), the Einstein A coefficients (s-1, four significant digits) and the lifetimes
 * (s), each a titled block with a heading row of v'' and a first column of v'.
 */
std::string franckCondonTable(const FranckCondon& fc);

/**
 * The note of the levels left out as not bound, e.g. "Left out as not bound on this grid: 390
 * lower and 426 upper levels."; empty when none was.
 */
std::string unboundLeftOutText(const FranckCondon& fc);

/// Name of a dipole unit on the command line and in files: "debye", "au".
std::string_view dipoleUnitName(DipoleUnit unit);
/// The dipole unit of a name (exact match); nothing for any other text.
std::optional<DipoleUnit> dipoleUnitFromName(std::string_view name);

/**
 * A transition dipole table from a potential-style file read by parseColumnText or
 * readColumnFile: x in column 1 (in xUnit, converted to angstrom) and mu in column 2, sorted
 * by x.
 * \param[out] error : on failure one sentence: fewer than two points, a converted x beyond
 *                     the double range, or an x given twice ("lines 4 and 9: x = 1.2 is given
 *                     twice in the transition dipole table")
 * \returns the table, or nothing
 */
std::optional<DipoleTable> dipoleTableFromColumns(const ColumnTable& table, LengthUnit xUnit, std::string& error);

/**
 * A transition dipole table from a file of columns x, mu (readColumnFile with the engine's
 * point limit): x in the length unit its last header line names ("R/bohr  mu/au"), else the one
 * the last comment before the points names ("# x in bohr"), else angstrom; mu as written (its unit is the caller's choice).
 * \param[out] error : on failure one sentence that starts with the path
 */
std::optional<DipoleTable> readDipoleFile(const std::string& path, std::string& error);

} // namespace quorin
