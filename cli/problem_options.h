#pragma once
// The problem of a command: the problem file, then the options that override it, checked
// strictly and merged, with the origin of every value kept for the messages.
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "engine/problem.h"
#include "engine/solve.h"
#include "text/fields.h"
#include "text/problem_file.h"

#include "text/error_sentences.h"

namespace quorin::cli {

/// The reduced masses a run takes, amu: from well below an electron's (0.000549) to far above
/// any molecule's.
inline constexpr double kMinMass = kMinReducedMass;
inline constexpr double kMaxMass = kMaxReducedMass;

/// The problem options of solve, fit, thermo and scan, as texts; an empty optional is an
/// option not given.
struct ProblemOptions {
    std::string file; ///< PROBLEM.json (empty: none)
    std::optional<std::string> source;
    std::vector<std::string> params; ///< NAME=VALUE, in the order given
    std::optional<std::string> expr; ///< --expr: the formula of a formula source
    std::optional<std::string> pointsFile;
    /// How --points-file is read: the units of x and V, the x and V columns of a three-column
    /// file ("2,3"), and V measured from its lowest point.
    std::optional<std::string> xUnit, energyUnit, columns;
    bool shiftToMinimum = false;
    std::optional<std::string> xmin, xmax, points, mass;
    std::optional<std::string> J; ///< rotational quantum number
    std::optional<std::string> solver; ///< --solver: auto, dense or iterative
    std::optional<std::string> period; ///< --period: a formula's period in x, radians
    std::optional<std::string> interpolation; ///< --interpolation: cubic or rational (a point list)
    /// --allow-large-grid: accepted for scripts written when grids beyond the window's 710
    /// points needed it; it changes nothing now (the limit beyond the window is memory).
    bool allowLargeGrid = false;
};

/// Names of the entries a value can come from, for the messages.
enum class Entry { Xmin, Xmax, Points, Mass, List, Expr };

/// A problem ready to solve.
struct ResolvedProblem {
    ProblemEntries entries;                  ///< every entry given (file, then options), defaults not filled
    ProblemEntries filled;                   ///< with the defaults filled: what the run uses
    Problem problem;
    std::map<Entry, std::string> origin;     ///< where each value came from ("--points", "p.json \"points\"")
    double maxPoints = kEngineMaxPoints;
    int J = 0;                               ///< rotational quantum number (--J), kept by refill
};

/// Parses a number option strictly ("1,207" and "1.2abc" are refused).
/// \throws CliFailure (kExitBadInput) naming the option
double strictOption(const std::string& option, const std::string& text);

/// Reads the problem file, applies the options and fills the defaults.
/// \param[in] in : standard input for "--points-file -", or nullptr
/// \throws CliFailure (kExitBadInput) for any refused file, option or value
ResolvedProblem resolveProblem(const ProblemOptions& options, std::istream* in);

/// Fills the defaults again after entries changed (a scan's values) and rebuilds the problem.
void refill(ResolvedProblem& r);

/// Checks the grid and the mass as the window does, with the limit of the options, and the
/// mass from kMinMass to kMaxMass.
/// \throws CliFailure (kExitBadInput) naming the entry that holds the refused value
void checkProblem(const ResolvedProblem& r);

/// The one-line message of a run that failed: kExitBadInput for a bad point list and the
/// engine's other refusals of the input, kExitFailed for a failed computation.
CliFailure runFailure(const ResolvedProblem& r, RunError error);

/// Checks the problem (checkProblem) and solves it.
/// \throws CliFailure for a refused problem or a failed run (runFailure)
Result solveChecked(const ResolvedProblem& r);

} // namespace quorin::cli
