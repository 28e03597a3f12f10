#pragma once
// The problem file: one problem as JSON, read and written here for every front end.
//
//   {"source": "morse", "params": {"Re": 1.207, "beta": 2.3931, "De": 51707},
//    "xmin": 0.9, "xmax": 1.8, "points": 20, "mass": 1.00787}
//
// Lengths in angstrom, energies in cm-1, the mass in amu, or two atoms whose reduced mass it
// is ("mass": "H-1,Cl-35"; written back as the number). A "points" source takes its curve
// from "data": [[x1, V1], [x2, V2], ...] or from "data_file": the name of a point-list file
// (the format the window's Read File takes), relative to the folder of the problem file.
// A "formula" source takes V (cm-1) as an expression of x in "expr" and the values of the
// names it uses in "params": {"source": "formula", "expr": "De*(1-exp(-a*(x-re)))^2",
// "params": {"De": 37244, "a": 1.8677, "re": 1.2746}}.
// "solver" chooses the eigensolver: "auto" (the default), "dense" or "iterative". A formula of an
// angle gives its "period" in radians (6.283185307179586 for a torsion); a point list may choose
// its "interpolation": "cubic" (natural cubic spline, the default) or "rational".
// "levels" chooses the levels listed: "listed" (the default), "bound", "all" or a count.
// Every entry may be left out; the defaults are those of the window's start-up problem.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/problem.h"
#include "text/json_writer.h"
#include "text/point_list.h"

namespace quorin {

/// The potential sources of a problem file.
enum class SourceKind { Morse, DoubleWell, Cos, SquareWell, Points, Formula };

/// Name of a source in a file and on the command line: "morse", "double-well", "cos",
/// "square-well", "points", "formula".
std::string_view sourceName(SourceKind source);
/// The source of a name; nothing for any other text (names are matched exactly).
std::optional<SourceKind> sourceFromName(std::string_view name);
/// Every source name, in the order of SourceKind.
std::span<const std::string_view> sourceNames();
/// The source a potential comes from.
SourceKind sourceOf(const Potential& potential);

/// Names of a source's parameters, as the window captions its rows, in row order: Morse
/// "Re" (A), "beta" (1/A), "De" (cm-1); double well "C2" .. "C12" (cm-1 A^-k); cos "V1",
/// "V2", "V3", "V4", "V6", "V12", "V0" (cm-1); square well "x1", "x2" (A); none for points
/// and for a formula, whose names are those its expression uses (formulaParamNames).
std::span<const std::string_view> paramNames(SourceKind source);

/// The parameter names of a formula, in the order of their first appearance in it; empty
/// when the expression cannot be parsed (its refusal comes with the run).
std::vector<std::string> formulaParamNames(std::string_view expr);

/// A problem as a file gives it: each entry is there or not, so that a file and later
/// changes to it (options on the command line) can be merged before the defaults are filled.
struct ProblemEntries {
    std::optional<SourceKind> source;
    std::map<std::string, double, std::less<>> params; ///< by parameter name
    std::optional<double> xmin;                        ///< angstrom
    std::optional<double> xmax;                        ///< angstrom
    std::optional<double> points;                      ///< N
    std::optional<double> mass;                        ///< amu
    /// The point list of a points source, sorted by x as the window's readers leave it.
    std::optional<PointList> list;
    /// The "data_file" name as the file gives it; empty when the list came inline ("data").
    std::string dataFile;
    /// The expression of a formula source.
    std::optional<std::string> expr;
    /// "solver": "auto", "dense" or "iterative" (the eigensolver; auto when left out).
    std::optional<SolverChoice> solver;
    /// "levels": "listed" (the default), "bound", "all" or a count: the levels a run computes
    /// and lists, and those a Franck-Condon analysis uses of this state.
    std::optional<LevelRequest> levels;
    /// "period" of a formula source: x is an angle (radians) and V repeats after this; the grid
    /// without a range is one period, 0 to period (N - 1) / N.
    std::optional<double> period;
    /// "interpolation" of a points source: "cubic" (the natural cubic spline, the default) or
    /// "rational" (Floater-Hormann, order 5).
    std::optional<Interpolation> interpolation;
};

/// Where a parse starts from: the name of the file for messages, and the folder that
/// "data_file" names are taken relative to.
struct ProblemFileOrigin {
    std::string label;
    std::filesystem::path folder;
    /// Most points a list ("data" or "data_file") may hold: the window's 711 by default; the
    /// command line and Python pass kMaxListPoints.
    int maxPoints = kMaxPoints;
};

/**
 * Reads the text of a problem file. JSON numbers are read as they are written; a number
 * given as a string, one beyond the double range, an unknown or repeated key, a parameter
 * that is not one of the source's, "data" or "data_file" for a source other than "points"
 * (or both of them), or a point list that cannot be read are errors.
 * \param[out] error : on failure one sentence that starts with the origin's label, names the
 *                     entry and says what it must be ("problem.json: line 3, column 7: not
 *                     valid JSON (...)", "problem.json: unknown key \"pionts\"; did you mean
 *                     \"points\"?")
 * \returns the entries, or nothing on any error
 */
std::optional<ProblemEntries> parseProblemFile(std::string_view text, const ProblemFileOrigin& origin,
                                               std::string& error);

/// Largest problem file read: far above any problem with a list of points written inline.
inline constexpr std::size_t kMaxProblemFileBytes = 8u << 20;

/// Reads the problem file at path as parseProblemFile does ("data_file" relative to its folder);
/// a file that does not exist, cannot be read or is larger than kMaxProblemFileBytes ("p.json:
/// too large for a problem file (at most 8 MB)") is an error that names it. Never throws.
std::optional<ProblemEntries> readProblemFile(const std::string& path, std::string& error, int maxPoints = kMaxPoints);

/**
 * Reads a point list the way the window's Read File does (count, then count pairs x, V) and
 * checks it as a problem file's list: at most maxPoints points (711 by default).
 * \param[in] label : name of the list for messages
 */
std::optional<PointList> readPointListFile(const std::filesystem::path& path, std::string_view label,
                                           std::string& error, int maxPoints = kMaxPoints);

/**
 * The entries with every default filled: source Morse; a formula's parameters are not filled
 * (one without a value is refused by the run, naming it); Morse parameters not given take the
 * start-up values (1.207, 2.3931, 51707), the other sources' parameters 0; range, points and
 * mass those of the start-up problem (0.9 to 1.8 A, 20 points, 1.00787 amu). For a points
 * source with a list, a range end or point count not given is what the window's read of the
 * list writes into its fields: the first and last x and the count, each through its field
 * text (listFieldTexts), so that the numbers are the window's to the bit. A cosine series
 * without a range runs on one period, 0 to onePeriodXmax(N) rad (the window's Force 2 pi);
 * xmin not given is 0, and xmax not given is one period after xmin; so does a formula with a
 * "period", on one of its own periods.
 */
ProblemEntries withDefaults(const ProblemEntries& entries);

/// The problem the entries describe, defaults filled. A points source without a list gets an
/// empty curve, which the engine refuses as a bad list.
Problem toProblem(const ProblemEntries& entries);

/// Writes the entries that are there as one JSON object (parameters in row order, then
/// range, points, mass, and "data_file" or "data").
void writeProblem(JsonWriter& json, const ProblemEntries& entries);

/// The text of a problem file holding the entries; parseProblemFile reads it back to the
/// same entries, every number the same double.
std::string problemFileText(const ProblemEntries& entries);

} // namespace quorin
