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

/// The combinations of a scan: the keys varied, their values, and one checked problem per
/// combination, the first key varying slowest (the order of nested loops in key order).
struct ScanPlan {
    std::vector<std::string> keys;
    std::vector<std::vector<double>> values;
    std::vector<ResolvedProblem> problems;
    std::vector<std::vector<double>> combination; ///< the values of each problem, in key order
};

/**
 * Builds the plan from the --vary options (KEY=V1,V2,...; keys mass, points, xmin, xmax and
 * the parameters of the source) and checks every combination as a run would.
 * \throws CliFailure (kExitBadInput) naming the --vary option or the refused combination
 */
ScanPlan planScan(const ResolvedProblem& base, const std::vector<std::string>& vary);

/// Levels each scan point keeps: nothing for the window's floor(N/3), else a count (cut to N).
using LevelCount = std::optional<LevelRequest>;

/**
 * Solves every problem of the plan on `jobs` threads (at least one, at most one per problem)
 * and returns the points in plan order. While it works, `progress(done, total)` is called
 * from the calling thread every tenth of a second once a second has passed, and once more at
 * the end if it was called before; pass an empty function for none.
 * \throws CliFailure for the first combination, in plan order, whose run failed
 */
std::vector<ScanPoint> runScan(const ScanPlan& plan, unsigned jobs, LevelCount levels, bool withTexts,
                               const std::function<void(std::size_t, std::size_t)>& progress = {});

/// A progress bar on one terminal line, redrawn in place; done == total clears the line.
void drawProgress(std::ostream& err, std::size_t done, std::size_t total);

} // namespace quorin::cli
