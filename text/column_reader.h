#pragma once
// Potential files as users have them: the program's own point-list layout, and text with two
// or three columns of numbers.
//
// Point-list layout: a line holding one whole number n (0..711, or the caller's limit), then n
// pairs x, V read
// exactly as the window's Read File reads them (fields separated by blanks, TABs, commas or
// line breaks; nothing after the n-th pair is read).
//
// Column layout: one point per line, two or three numbers separated by commas, TABs,
// semicolons or blanks; any number of header lines before the first point that hold no
// number pair ("R/bohr  E/hartree", "Scan of HCl"); numbers with "." as decimal point and
// E or Fortran D exponents (3.3376D+02).
//
// Both layouts: lines whose first non-blank character is "#" or "!" are comments, blank lines
// are skipped, a UTF-8 byte order mark is ignored, and line ends may be LF, CR LF or CR.
#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/point_list.h"
#include "text/units_conversion.h"

namespace quorin {

enum class PointFileLayout { PointList, Columns };

/// The numbers of a potential file as the file gives them, before any column or unit choice.
struct ColumnTable {
    PointFileLayout layout = PointFileLayout::Columns;
    int columns = 2;                         ///< numbers per point: 2 or 3 (2 for a point list)
    std::vector<std::array<double, 3>> rows; ///< in file order; a third column unused is 0
    std::vector<int> lines;                  ///< 1-based file line of each row (of its x)
    int headerLines = 0;                     ///< header lines before the points (comments not counted)
    std::string lastHeader;                  ///< the last of them, trimmed: often the column names
    std::vector<std::string> comments;       ///< comment lines before the first point, without their
                                             ///< "#" or "!", trimmed ("x in bohr")
};

/// Largest file the reader takes: far above any table of 711 points with comments, and room
/// for some 100,000 lines of two numbers.
inline constexpr std::size_t kMaxPotentialFileBytes = 8u << 20;

/**
 * Reads the text of a potential file.
 * \param[out] error : on failure one sentence naming the line and what was wrong, e.g.
 *                     "line 7: expected two numbers, found 'n/a'", "line 3: decimal comma in
 *                     '1,207': write the decimal point as '.'". A row of numbers one of which
 *                     is not finite ("nan", "inf", "1e400") is refused, also before the first
 *                     point (where it is no header). A point list is refused when more numbers
 *                     follow its pairs ("line 1: the count announces 3 points, but the file
 *                     holds 5") or a line holds more than one pair's ("line 2: expected two
 *                     numbers (x and V), found three"); words after the pairs are not read.
 * \param[in] maxPoints : most points taken: the window's 711 by default; the command line and
 *                        Python pass kMaxListPoints
 * \returns the table (rows not sorted, not converted), or nothing. A table has 0..maxPoints rows.
 */
std::optional<ColumnTable> parseColumnText(std::string_view text, std::string& error, int maxPoints = kMaxPoints);

/**
 * Reads the file at path as parseColumnText does. Never throws.
 * \param[out] error : on failure one sentence that starts with the path: "scan.csv: line 7:
 *                     ...", "scan.csv: no such file", "scan.csv: is a folder, not a file"
 */
std::optional<ColumnTable> readColumnFile(const std::string& path, std::string& error, int maxPoints = kMaxPoints);

/**
 * Reads a potential file from a stream (standard input) as parseColumnText does, taking at
 * most kMaxPotentialFileBytes: a longer input is refused as soon as the limit is passed, so
 * an endless one (/dev/zero) costs no more memory than that.
 * \param[out] error : on failure one sentence, "too large for a potential file (at most 8
 *                     MB)", "cannot be read" or parseColumnText's
 */
std::optional<ColumnTable> readColumnStream(std::istream& in, std::string& error, int maxPoints = kMaxPoints);

/// How a table becomes the program's point list.
struct ImportOptions {
    int xColumn = 1;                            ///< 1-based column of x (three-column tables)
    int vColumn = 2;                            ///< 1-based column of V (three-column tables)
    LengthUnit xUnit = LengthUnit::Angstrom;
    EnergyUnit vUnit = EnergyUnit::Wavenumber;
    bool shiftToMinimum = false;                ///< measure V from its lowest point
    /// How a run puts the points onto its grid (PointList::interpolation).
    Interpolation interpolation = Interpolation::CubicSpline;
};

/**
 * The table's points in angstrom (radians for an angle) and cm-1, V measured from its lowest
 * value when asked (V - Vmin after conversion), sorted by x.
 * \param[out] error : on failure one sentence: fewer than two points, a column the table does
 *                     not have, x and V the same column, a converted value out of the double
 *                     range ("line 5: V = 1e306 hartree is out of range in cm-1"), or two
 *                     points with the same x ("lines 4 and 9: bad data list: x = 1.2 is given
 *                     twice")
 * \returns the point list (1-based, sorted), or nothing
 */
std::optional<PointList> importPoints(const ColumnTable& table, const ImportOptions& options, std::string& error);

/// Units a header line names, as a first choice for the dialog: the first word (case aside)
/// that names a length unit ("bohr", "a0", "angstrom", "Å", "pm", "nm", "rad", "radians",
/// "deg", "degree(s)") and the first that names an energy unit ("hartree", "Eh", "eV", "kJ",
/// "kcal", "cm" as in cm-1). Words are runs of letters, digits and non-ASCII bytes.
struct UnitGuess {
    std::optional<LengthUnit> x;
    std::optional<EnergyUnit> v;
};
UnitGuess guessUnits(std::string_view header);

/// The points of a list in words: count, range of x and the lowest point, e.g. "42 points, x
/// from 0.8 to 3.2 Å; lowest point V = 0 cm-1 at x = 1.27 Å". Numbers as the fields show them.
std::string importSummary(const PointList& list, LengthUnit xUnit);

} // namespace quorin
