/*
 * Solves one problem for each combination of the --vary values, spread over several threads.
 * planScan parses the values, numbers the combinations and checks them all; ScanPlan::apply turns
 * a number into a problem; runScan solves the problems and files each outcome under its number.
 * The workers share one atomic counter that hands out numbers and otherwise write to separate
 * places, so the results follow the plan's order. The plan must stay unchanged while runScan works
 * on it.
 */
#include "cli/scan.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "cli/problem_warnings_output.h"
#include "engine/potentials.h"
#include "text/json_writer.h"
#include "text/level_texts.h"
#include "cli/suggestion.h"

namespace quorin::cli {

namespace {

// These names must match the branches of setEntry; a key listed here without a branch there would
// be stored as a parameter of the potential.
constexpr std::string_view kGridKeys[] = {"mass", "points", "xmin", "xmax"};

// Sets one scanned entry of a problem; the origin names the --vary option in messages.
void setEntry(ResolvedProblem& r, const std::string& key, double value)
{
    const std::string origin = "--vary " + key;
    if (key == "mass") {
        r.entries.mass = value;
        r.origin[Entry::Mass] = origin;
    } else if (key == "points") {
        r.entries.points = value;
        r.origin[Entry::Points] = origin;
    } else if (key == "xmin") {
        r.entries.xmin = value;
        r.origin[Entry::Xmin] = origin;
    } else if (key == "xmax") {
        r.entries.xmax = value;
        r.origin[Entry::Xmax] = origin;
    } else {
        r.entries.params[key] = value;
    }
}

// Returns at least one value, which combination() needs for its modulo. Empty pieces are not
// skipped: "1,,2" and "1," each pass an empty text to strictOption.
std::vector<double> valueList(const std::string& key, const std::string& list)
{
    std::vector<double> values;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        values.push_back(strictOption("--vary " + key, list.substr(start, comma - start)));
        if (comma == list.size())
            break;
        start = comma + 1;
    }
    return values;
}

std::string combinationText(const ScanPlan& plan, const std::vector<double>& combination)
{
    std::string text = "--vary";
    for (std::size_t k = 0; k < plan.keys.size(); ++k)
        text += (k > 0 ? ", " : " ") + plan.keys[k] + "=" + roundTripText(combination[k]);
    return text;
}

// The number of combinations, or kMaxScanCombinations + 1 for any number above it.
std::size_t combinationCount(const std::vector<std::vector<double>>& values)
{
    std::size_t count = 1;
    // Capping after each factor keeps the product from growing until it wraps. With a limit of
    // 1000, three lists of 100 give 100, 1001 and 1001. No --vary at all leaves 1, the base
    // problem alone.
    for (const std::vector<double>& list : values)
        count = std::min(count * list.size(), kMaxScanCombinations + 1);
    return count;
}

} // namespace

// With two values for the first key and three for the second, p = 4 gives index 4 % 3 = 1 for the
// second, then 4 / 3 = 1 and index 1 for the first.
std::vector<double> ScanPlan::combination(std::size_t p) const
{
    // The last key varies fastest: p in mixed radix, its last digit the last key's index.
    std::vector<double> c(keys.size());
    for (std::size_t k = keys.size(); k-- > 0;) {
        c[k] = values[k][p % values[k].size()];
        p /= values[k].size();
    }
    return c;
}

// Sets each key of the plan on every call, so one problem can be reused for combination after
// combination. setEntry changes only the entries; refill must follow to carry them into the
// problem.
void ScanPlan::apply(ResolvedProblem& r, std::size_t p) const
{
    const std::vector<double> c = combination(p);
    for (std::size_t k = 0; k < keys.size(); ++k)
        setEntry(r, keys[k], c[k]);
    refill(r);
}

ScanPlan planScan(const ResolvedProblem& base, const std::vector<std::string>& vary)
{
    ScanPlan plan;
    std::vector<std::string_view> valid(std::begin(kGridKeys), std::end(kGridKeys));
    for (const std::string_view name : paramNames(*base.filled.source))
        valid.push_back(name);
    // A formula's parameters are the names its expression uses.
    const std::vector<std::string> formulaNames =
        base.filled.expr ? formulaParamNames(*base.filled.expr) : std::vector<std::string>{};
    // valid holds views of these strings, so formulaNames has to live until the last lookup below.
    for (const std::string& name : formulaNames)
        valid.push_back(name);

    for (const std::string& item : vary) {
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0)
            throw CliFailure{kExitBadInput, "--vary '" + item + "': must be KEY=V1,V2,..., for example mass=1,2"};
        const std::string key = item.substr(0, eq);
        if (std::find(valid.begin(), valid.end(), key) == valid.end())
            throw CliFailure{kExitBadInput, "--vary " + key + ": not a key of this problem; did you mean " +
                                                suggestedName(key, valid) + "?"};
        if (std::find(plan.keys.begin(), plan.keys.end(), key) != plan.keys.end())
            throw CliFailure{kExitBadInput, "--vary " + key + ": given twice"};
        plan.keys.push_back(key);
        plan.values.push_back(valueList(key, item.substr(eq + 1)));
    }

    plan.count = combinationCount(plan.values);
    if (plan.count > kMaxScanCombinations) {
        std::string sizes;
        for (std::size_t k = 0; k < plan.keys.size(); ++k)
            sizes += (k > 0 ? " x " : "") + std::to_string(plan.values[k].size());
        throw CliFailure{kExitBadInput, "--vary: " + sizes + " values make more than " +
                                            std::to_string(kMaxScanCombinations) +
                                            " combinations, the most one scan runs; split the scan"};
    }
    plan.base = base;

    // Every combination is checked before any is run, one problem at a time.
    ResolvedProblem r = base;
    for (std::size_t p = 0; p < plan.count; ++p) {
        plan.apply(r, p);
        plan.points.push_back(gridCount(r.problem.grid.points));
        try {
            checkProblem(r);
        } catch (const CliFailure& f) {
            // A refused scanned value names itself; a refusal of the base problem is told
            // with the combination it showed up in.
            if (f.message.starts_with("--vary"))
                throw;
            throw CliFailure{f.code, combinationText(plan, plan.combination(p)) + ": " + f.message};
        }
    }
    return plan;
}

ScanPoint ScanResults::point(const ScanPlan& plan, std::size_t p, bool withTexts) const
{
    ScanPoint point{plan.combination(p), {}, {}, shift[p]};
    LevelData& d = point.levels;
    d.energy = energy[p];
    d.xMean = xMean[p];
    d.xRms = xRms[p];
    if (withTexts)
        d.texts = levelRowTexts(d.energy, d.xMean, d.xRms);
    return point;
}

ScanResults runScan(const ScanPlan& plan, unsigned jobs, LevelCount levels,
                    const std::function<void(std::size_t, std::size_t)>& progress)
{
    const std::size_t total = plan.count;
    // Every combination has its place before any is run; its levels are known once it has.
    ScanResults results;
    // Sized before the threads start, so no outer vector reallocates while workers write their own
    // elements.
    results.energy.resize(total);
    results.xMean.resize(total);
    results.xRms.resize(total);
    results.shift.resize(total);
    results.warnings.resize(total);
    std::vector<std::optional<RunError>> errors(total);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    // Each worker takes the next combination not yet taken and makes its problem; every result
    // has its own place, so the output order is the plan's whatever order the runs end in.
    const auto work = [&] {
        Workspace w;
        ResolvedProblem r = plan.base;
        for (std::size_t p = next++; p < total; p = next++) {
            plan.apply(r, p);
            if (levels)
                r.problem.levels = *levels;
            SolveOutcome outcome = solve(r.problem, w, nullptr, r.maxPoints);
            if (const Result* result = std::get_if<Result>(&outcome)) {
                const int count = result->listed();
                const auto n = static_cast<std::ptrdiff_t>(count);
                results.energy[p].assign(result->levels().begin(), result->levels().begin() + n);
                results.xMean[p].assign(result->xMean().begin(), result->xMean().begin() + n);
                results.xRms[p].assign(result->xRms().begin(), result->xRms().begin() + n);
                results.shift[p] = result->shift();
                for (const std::string& line : problemWarningLines(*result, count))
                    results.warnings[p].push_back(combinationText(plan, plan.combination(p)) + ": " + line);
            } else {
                // Kept instead of thrown, because an exception leaving a thread's function would
                // end the program.
                errors[p] = std::get<RunError>(outcome);
            }
            // Only the worker finishing the last combination notifies. Taking the mutex keeps the
            // notice from falling between the waiting thread's test of done and its going to
            // sleep.
            if (++done == total) {
                const std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    };

    // At least one thread and no more than there are combinations: 0 jobs give 1, and 8 jobs for 3
    // combinations give 3.
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(std::max(jobs, 1u), total));
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(work);

    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done == total; })) {
            if (progress && std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
                progress(done, total);
                shown = true;
            }
        }
    }
    // Destroying the jthreads joins them, so no worker is still running when errors and results
    // are read.
    workers.clear();
    if (shown)
        progress(total, total);

    // Reports the first failure in plan order, so the message does not depend on which run ended
    // first.
    for (std::size_t p = 0; p < total; ++p) {
        if (errors[p]) {
            ResolvedProblem r = plan.base;
            plan.apply(r, p);
            const CliFailure f = runFailure(r, *errors[p]);
            throw CliFailure{f.code, combinationText(plan, plan.combination(p)) + ": " + f.message};
        }
    }
    return results;
}

void drawProgress(std::ostream& err, std::size_t done, std::size_t total)
{
    constexpr std::size_t kWidth = 40;
    if (done >= total) {
        err << "\r\x1b[K" << std::flush;
        return;
    }
    // Whole-number division: 3 of 8 gives 3 * 40 / 8 = 15 marks. As done is below total here,
    // filled stays under kWidth and the subtraction cannot wrap.
    const std::size_t filled = total ? done * kWidth / total : 0;
    err << "\rscan [" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done << "/" << total
        << std::flush;
}

} // namespace quorin::cli
