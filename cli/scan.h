#pragma once
// A scan: one problem solved at every combination of the values given for some of its
// entries, on several threads, the results kept in the order of the combinations.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/outputs.h"
#include "cli/problem_options.h"

namespace quorin::cli {

/// Most combinations one scan runs.
inline constexpr std::size_t kMaxScanCombinations = 100000;

/// The combinations of a scan: the keys varied and their values, the first key varying
/// slowest (the order of nested loops in key order). A combination's problem is made when it
/// is needed, so a scan costs no memory per combination before it runs.
struct ScanPlan {
    std::vector<std::string> keys;
    std::vector<std::vector<double>> values;
    ResolvedProblem base;
    std::size_t count = 0;  ///< number of combinations
    std::vector<int> points; ///< N of each combination

    /// The values of combination p, in key order.
    std::vector<double> combination(std::size_t p) const;
    /// Makes r (a copy of base, or r as an earlier call left it) the problem of combination p.
    void apply(ResolvedProblem& r, std::size_t p) const;
};

/**
 * Builds the plan from the --vary options (KEY=V1,V2,...; keys mass, points, xmin, xmax and
 * the parameters of the source) and checks every combination as a run would.
 * \throws CliFailure (kExitBadInput) naming the --vary option or the refused combination, or
 *         for more than kMaxScanCombinations combinations
 */
ScanPlan planScan(const ResolvedProblem& base, const std::vector<std::string>& vary);

/// Levels each scan point keeps: nothing for the run's default (the window's floor(N/3) up to
/// its grids, the bound levels beyond), else the --levels request.
using LevelCount = std::optional<LevelRequest>;

/// The levels of every combination, in plan order, as numbers (no texts, so that a scan of many
/// combinations stays small); combination p holds energy[p], xMean[p] and xRms[p].
struct ScanResults {
    std::vector<std::vector<double>> energy; ///< cm-1
    std::vector<std::vector<double>> xMean;  ///< angstrom
    std::vector<std::vector<double>> xRms;   ///< angstrom
    std::vector<double> shift;               ///< Result::shift() of each combination, cm-1
    std::vector<std::vector<std::string>> warnings; ///< of each combination, each led by it

    /// Combination p as the output writes it, with the window's texts when asked for.
    ScanPoint point(const ScanPlan& plan, std::size_t p, bool withTexts) const;
};

/**
 * Solves every problem of the plan on `jobs` threads (at least one, at most one per problem)
 * and returns the results in plan order. While it works, `progress(done, total)` is called
 * from the calling thread every tenth of a second once a second has passed, and once more at
 * the end if it was called before; pass an empty function for none.
 * \throws CliFailure for the first combination, in plan order, whose run failed
 */
ScanResults runScan(const ScanPlan& plan, unsigned jobs, LevelCount levels,
                    const std::function<void(std::size_t, std::size_t)>& progress = {});

/// A progress bar on one terminal line, redrawn in place; done == total clears the line.
void drawProgress(std::ostream& err, std::size_t done, std::size_t total);

} // namespace quorin::cli
