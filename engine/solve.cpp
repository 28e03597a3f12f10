#include "engine/solve.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include "engine/centrifugal.h"
#include "engine/eigensolver.h"
#include "engine/expectation.h"
#include "engine/grid_hamiltonian.h"
#include "engine/iterative_solver.h"
#include "engine/potentials.h"
#include "engine/tabulated.h"
#include "engine/units.h"

namespace quorin {

namespace {

bool allFinite(const std::vector<double>& a, int n)
{
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(a[i]))
            return false;
    return true;
}

bool matrixFinite(const Matrix& h, int n)
{
    for (int j = 1; j <= n; ++j) {
        const double* col = h.column(j);
        for (int i = j; i <= n; ++i)
            if (!std::isfinite(col[i]))
                return false;
    }
    return true;
}

// Puts the potential on the grid; BadList for an unusable point list, BadFormula for a formula
// that is not finite on the grid. The square well's error estimate goes to error.
std::optional<RunError> fillPotential(const Problem& p, Workspace& w, std::optional<double>& error)
{
    w.shift = 0;
    if (const auto* formula = std::get_if<Formula>(&p.potential)) {
        if (kernels::formulapot(p.grid, *formula, w.xgrid, w.vgrid, formulaPi(p)))
            return RunError::BadFormula;
        return std::nullopt;
    }
    struct Visitor {
        const Grid& grid;
        Workspace& w;
        std::optional<double>& error;
        bool operator()(const Morse& m) const
        {
            kernels::Morse(grid, m.re, m.beta, m.de, w.xgrid, w.vgrid);
            return true;
        }
        bool operator()(const DoubleWell& dw) const
        {
            w.shift = kernels::DoubleWell(grid, dw.c, w.xgrid, w.vgrid);
            return true;
        }
        bool operator()(const CosSeries& c) const
        {
            kernels::sinpot(grid, c.v, w.xgrid, w.vgrid);
            return true;
        }
        bool operator()(const SquareWell& sw) const
        {
            const double e = kernels::sqwellpot(grid, sw.x1, sw.x2, w.xgrid, w.vgrid);
            // A well edge beyond the double range, or a width whose square is, leaves no
            // finite estimate.
            if (std::isfinite(e))
                error = e;
            return true;
        }
        bool operator()(const PointCurve& c) const { return Setpot(grid, c, w.y2, w.xgrid, w.vgrid); }
        bool operator()(const Formula&) const { return true; } // filled above
    };
    if (!std::visit(Visitor{p.grid, w, error}, p.potential))
        return RunError::BadList;
    return std::nullopt;
}

bool pumpAndCheck(RunObserver* observer)
{
    if (!observer)
        return true;
    observer->pump();
    return !observer->stopRequested();
}

} // namespace

Result::Result(Problem problem, Workspace&& w, std::optional<double> errorPercent, bool fellBack)
    : m_problem(std::move(problem)), m_w(std::move(w)), m_fellBack(fellBack), m_errorPercent(errorPercent)
{
    m_xMean.resize(static_cast<std::size_t>(m_w.points));
    finish();
}

Result::Result(Problem problem, Workspace&& w, std::vector<double> vectors, std::optional<double> errorPercent)
    : m_problem(std::move(problem)), m_w(std::move(w)), m_vectors(std::move(vectors)), m_solver(SolverChoice::Iterative),
      m_errorPercent(errorPercent)
{
    m_xMean.resize(m_w.d.size() - 1);
    finish();
}

// The expectation values of the levels held, the bound count and the count listed.
void Result::finish()
{
    const int n = m_w.points;
    const int k = levelCount();
    m_xRms.resize(static_cast<std::size_t>(k));
    for (int v = 0; v < k; ++v) {
        const double* z = column(v);
        m_xMean[static_cast<std::size_t>(v)] = Expec1(m_w.xgrid.data(), z, n);
        m_xRms[static_cast<std::size_t>(v)] = Expec2(m_w.xgrid.data(), z, n);
    }
    const bool periodic = isPeriodic(m_problem.potential);
    // A result with no grid points (a hand-made one) has no levels to count.
    m_boundCount = V().empty() ? 0 : boundLevelCount(levels(), boundThreshold(V(), periodic));
    const LevelRequest& asked = m_problem.levels;
    switch (asked.kind) {
    case LevelRequest::Kind::Listed:
        m_listed = n <= kTenDigitPiMaxPoints ? listedLevels(n) : m_boundCount;
        break;
    case LevelRequest::Kind::Bound:
        m_listed = m_boundCount;
        break;
    case LevelRequest::Kind::All:
        m_listed = k;
        break;
    case LevelRequest::Kind::Count:
        m_listed = asked.count;
        break;
    }
    m_listed = std::clamp(m_listed, 0, k);
}

SolveOutcome solve(const Problem& p, RunObserver* observer)
{
    Workspace w;
    return solve(p, w, observer);
}

namespace {

// The levels a request wants before the run, and whether they are an estimate of the bound
// ones (which an iterative run confirms on its levels).
struct Wanted {
    int levels = 0;
    bool bound = false;
};

Wanted wantedLevels(const Problem& p, const Workspace& w, int n)
{
    switch (p.levels.kind) {
    case LevelRequest::Kind::Listed:
        if (n <= kTenDigitPiMaxPoints)
            return {std::max(1, listedLevels(n)), false};
        break;
    case LevelRequest::Kind::Bound:
        break;
    case LevelRequest::Kind::All:
        return {n, false};
    case LevelRequest::Kind::Count:
        return {std::clamp(p.levels.count, 1, n), false};
    }
    const std::span<const double> x(w.xgrid.data() + 1, static_cast<std::size_t>(n));
    const std::span<const double> v(w.vgrid.data() + 1, static_cast<std::size_t>(n));
    const double threshold = boundThreshold(v, isPeriodic(p.potential));
    return {std::min(n, semiclassicalLevelCount(x, v, p.mass, threshold)), true};
}

// Levels an iterative run computes for an estimate of the bound count: a margin above it, so
// that the first level above the threshold is among them and confirms the count.
int withMargin(int estimate, int n) { return std::min(n, estimate + std::max(4, estimate / 8)); }

RunPlan planFor(const Problem& p, const Wanted& wanted, int n, bool vectors)
{
    RunPlan plan;
    plan.points = n;
    plan.solver = p.solver;
    if (plan.solver == SolverChoice::Auto)
        plan.solver = n <= kTenDigitPiMaxPoints || wanted.levels > n / 8 ? SolverChoice::Dense : SolverChoice::Iterative;
    if (plan.solver == SolverChoice::Dense) {
        plan.levels = n;
        plan.bytes = denseMemoryBytes(n, vectors);
    } else {
        plan.levels = wanted.bound ? withMargin(wanted.levels, n) : wanted.levels;
        plan.bytes = iterativeMemoryBytes(n, plan.levels);
    }
    return plan;
}

RunPlan planOf(const Problem& p, const Workspace& w, int n, bool vectors = true)
{
    return planFor(p, wantedLevels(p, w, n), n, vectors);
}

// Validation, the potential on the grid (with the centrifugal term) and its check: what every
// solver needs first. Sizes the grid arrays of w only.
std::optional<RunError> potentialStage(const Problem& p, Workspace& w, double maxPoints, std::optional<double>& error,
                                       RunObserver* observer)
{
    if (const auto refused = validate(p, maxPoints))
        return *refused;
    if (observer)
        observer->accepted();
    const int n = static_cast<int>(p.grid.points);
    w.resizeGrid(n);

    if (const auto refused = fillPotential(p, w, error))
        return *refused;
    // A rotating molecule: the centrifugal term on the grid (validate kept x above 0). J = 0
    // leaves the potential untouched, bit for bit.
    if (p.J > 0) {
        const double jj = static_cast<double>(p.J) * (static_cast<double>(p.J) + 1);
        for (int i = 1; i <= n; ++i)
            w.vgrid[i] += jj * rotationalFunction(w.xgrid[i], p.mass);
    }
    if (!allFinite(w.xgrid, n) || !allFinite(w.vgrid, n))
        return RunError::PotentialNotFinite;
    return std::nullopt;
}

// The dense stages on w (potential already on the grid): Hamiltonian, reduction, QL.
std::optional<RunError> denseStages(const Problem& p, Workspace& w, RunObserver* observer, bool vectors)
{
    const int n = w.points;
    // The matrix and the level arrays, sized now that the grid is known to be usable.
    const auto size = static_cast<std::size_t>(n) + 1;
    w.d.assign(size, 0.0);
    w.e.assign(size, 0.0);
    // The zeros of a large matrix take seconds: written in pieces that hear a stop.
    if (!w.hmat.assign(n + 1, observer))
        return RunError::Cancelled;

    if (!Hamiltonian(w, n, p.mass, observer))
        return RunError::Cancelled;
    if (!matrixFinite(w.hmat, n))
        return RunError::MatrixNotFinite;
    if (observer)
        observer->stageDone(Stage::Hamiltonian);
    if (!pumpAndCheck(observer))
        return RunError::Cancelled;

    if (tridiag(w, n, SolverPath::Automatic, vectors, observer) == EigenStatus::Cancelled)
        return RunError::Cancelled;
    if (observer)
        observer->stageDone(Stage::Tridiagonal);
    if (!pumpAndCheck(observer))
        return RunError::Cancelled;

    switch (eigen(w, n, observer, SolverPath::Automatic, vectors)) {
    case EigenStatus::Success:
        break;
    case EigenStatus::NoConvergence:
        return RunError::NoConvergence;
    case EigenStatus::Cancelled:
        return RunError::Cancelled;
    }
    if (!allFinite(w.d, n))
        return RunError::LevelsNotFinite;
    // Beyond the window's grids the vectors follow the sign rule, as the iterative ones do; the
    // window's keep the signs it draws and exports.
    if (vectors && n > kTenDigitPiMaxPoints)
        for (int j = 1; j <= n; ++j)
            fixSign({w.hmat.column(j) + 1, static_cast<std::size_t>(n)});
    if (observer)
        observer->stageDone(Stage::Eigenvalues);
    return std::nullopt;
}

// The iterative stage on w (potential already on the grid): the plan's lowest levels into
// w.d(1..K) and, when asked, their vectors into `vectors` (columns of N + 1, element 0 unused).
// A grid that runs downwards is solved on its reversed copy and turned back.
std::optional<RunError> iterativeStage(const Problem& p, Workspace& w, const RunPlan& plan, RunObserver* observer,
                                       std::vector<double>* vectors, int iterationCap)
{
    const int n = w.points;
    const bool reversed = n > 1 && w.xgrid[n] < w.xgrid[1];
    std::vector<double> x(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
    w.vmin = kVminStart;
    for (int i = 1; i <= n; ++i) {
        const int j = reversed ? n - i : i - 1;
        x[static_cast<std::size_t>(j)] = w.xgrid[i];
        v[static_cast<std::size_t>(j)] = w.vgrid[i];
        if (w.vmin > w.vgrid[i])
            w.vmin = w.vgrid[i];
    }
    const bool periodic = isPeriodic(p.potential);
    const bool bound = p.levels.kind == LevelRequest::Kind::Bound ||
                       (p.levels.kind == LevelRequest::Kind::Listed && n > kTenDigitPiMaxPoints);
    const double threshold = boundThreshold(v, periodic);
    int k = plan.levels;
    for (;;) {
        auto run = solveLowest(x, v, p.mass, k, observer, vectors == nullptr, iterationCap);
        if (const RunError* e = std::get_if<RunError>(&run))
            return *e;
        IterativeLevels& found = std::get<IterativeLevels>(run);
        // Every level found below the threshold: the estimate fell short, and there may be
        // more bound levels above the last one found.
        const auto below = std::count_if(found.levels.begin(), found.levels.end(), [&](double e) { return e < threshold; });
        if (bound && below == k && k < n) {
            k = std::min(n, 2 * k);
            continue;
        }
        w.d.assign(static_cast<std::size_t>(k) + 1, 0.0);
        std::copy(found.levels.begin(), found.levels.end(), w.d.begin() + 1);
        if (vectors) {
            const auto ld = static_cast<std::size_t>(n) + 1;
            vectors->assign(ld * static_cast<std::size_t>(k), 0.0);
            for (int lv = 0; lv < k; ++lv) {
                const double* from = found.vectors.data() + static_cast<std::size_t>(lv) * static_cast<std::size_t>(n);
                double* to = vectors->data() + static_cast<std::size_t>(lv) * ld + 1;
                if (reversed) {
                    std::reverse_copy(from, from + n, to);
                    fixSign({to, static_cast<std::size_t>(n)});
                } else {
                    std::copy(from, from + n, to);
                }
            }
        }
        break;
    }
    if (observer)
        observer->stageDone(Stage::Eigenvalues);
    return std::nullopt;
}

// The checks and the choice before the eigensolver: the plan, and beyond the window's grids
// the memory it needs.
std::variant<RunPlan, RunError> checkedPlan(const Problem& p, const Workspace& w, bool vectors)
{
    const RunPlan plan = planOf(p, w, w.points, vectors);
    if (plan.points > kTenDigitPiMaxPoints) {
        const std::optional<double> available = availableMemoryBytes();
        if (available && plan.bytes > *available)
            return RunError::NotEnoughMemory;
    }
    return plan;
}

// Grids up to this size are planned on themselves; larger ones first on a sample of this many
// points over the same range, which costs no memory worth the name.
constexpr int kPlanSamplePoints = 100000;

// The plan of a grid larger than kPlanSamplePoints from its potential on kPlanSamplePoints
// points over the same range: the semiclassical count is an integral over x, which the sample
// gives to a level or so; the margin of withMargin() covers the rest, and the exact plan is
// checked again once the potential is on the whole grid. Nothing for smaller grids, and for a
// sample that cannot be solved (the whole grid will give the reason).
std::optional<RunPlan> samplePlan(const Problem& p, bool vectors)
{
    const double n = p.grid.points;
    if (!(n > kPlanSamplePoints) || !(n <= kEngineMaxPoints))
        return std::nullopt;
    const int points = static_cast<int>(n);
    const auto needsPotential = [&] {
        switch (p.levels.kind) {
        case LevelRequest::Kind::Listed:
        case LevelRequest::Kind::Bound:
            return p.solver != SolverChoice::Dense;
        default:
            return false;
        }
    }();
    if (!needsPotential) {
        Workspace none; // All and Count need no potential; the dense solver computes every level
        const Wanted wanted = p.solver == SolverChoice::Dense ? Wanted{points, false} : wantedLevels(p, none, points);
        return planFor(p, wanted, points, vectors);
    }
    Problem sample = p;
    sample.grid.points = kPlanSamplePoints;
    Workspace w;
    std::optional<double> error;
    if (potentialStage(sample, w, kEngineMaxPoints, error, nullptr))
        return std::nullopt;
    Wanted wanted = wantedLevels(sample, w, kPlanSamplePoints);
    wanted.levels = std::min(wanted.levels, points);
    return planFor(p, wanted, points, vectors);
}

// Refuses a large grid whose sampled plan already needs more memory than there is, before
// the grid's own arrays are allocated.
std::optional<RunError> refusedBySample(const Problem& p, bool vectors)
{
    const std::optional<RunPlan> plan = samplePlan(p, vectors);
    if (!plan)
        return std::nullopt;
    const std::optional<double> available = availableMemoryBytes();
    if (available && plan->bytes > *available)
        return RunError::NotEnoughMemory;
    return std::nullopt;
}

// After an iterative run that did not converge: the dense solver on the same grid when its
// whole working set fits in memory.
bool denseFits(int n, bool vectors)
{
    const std::optional<double> available = availableMemoryBytes();
    return !available || denseMemoryBytes(n, vectors) <= *available;
}

} // namespace

std::variant<RunPlan, RunError> runPlan(const Problem& p, double maxPoints)
{
    if (const auto refused = validate(p, maxPoints))
        return *refused;
    // A grid whose sample already needs more than there is: that plan, without the grid.
    if (const std::optional<RunPlan> sampled = samplePlan(p, true)) {
        const std::optional<double> available = availableMemoryBytes();
        if (available && sampled->bytes > *available)
            return *sampled;
    }
    Workspace w;
    std::optional<double> error;
    if (const auto failed = potentialStage(p, w, maxPoints, error, nullptr))
        return *failed;
    return planOf(p, w, w.points);
}

std::optional<double> availableMemoryBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(13));
        double kib = 0;
        if (fields >> kib)
            return kib * 1024;
    }
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0)
        return static_cast<double>(pages) * static_cast<double>(size);
#endif
    return std::nullopt;
}

SolveOutcome solve(const Problem& p, Workspace& w, RunObserver* observer, double maxPoints, int iterationCap)
{
    if (const auto refused = validate(p, maxPoints))
        return *refused;
    if (const auto refused = refusedBySample(p, true))
        return *refused;
    std::optional<double> error;
    if (const auto failed = potentialStage(p, w, maxPoints, error, observer))
        return *failed;
    if (observer)
        observer->stageDone(Stage::Potential);
    const auto plan = checkedPlan(p, w, true);
    if (const RunError* e = std::get_if<RunError>(&plan))
        return *e;
    bool fellBack = false;
    if (std::get<RunPlan>(plan).solver == SolverChoice::Iterative) {
        std::vector<double> vectors;
        const auto failed = iterativeStage(p, w, std::get<RunPlan>(plan), observer, &vectors, iterationCap);
        if (!failed)
            return Result(p, std::move(w), std::move(vectors), error);
        if (*failed != RunError::NoConvergence || !denseFits(w.points, true))
            return *failed;
        fellBack = true;
    }
    if (const auto failed = denseStages(p, w, observer, true))
        return *failed;
    return Result(p, std::move(w), error, fellBack);
}

std::variant<std::vector<double>, RunError> solveLevels(const Problem& p, RunObserver* observer, double maxPoints)
{
    if (const auto refused = validate(p, maxPoints))
        return *refused;
    if (const auto refused = refusedBySample(p, false))
        return *refused;
    Workspace w;
    std::optional<double> error;
    if (const auto failed = potentialStage(p, w, maxPoints, error, observer))
        return *failed;
    if (observer)
        observer->stageDone(Stage::Potential);
    const auto plan = checkedPlan(p, w, false);
    if (const RunError* e = std::get_if<RunError>(&plan))
        return *e;
    bool dense = std::get<RunPlan>(plan).solver == SolverChoice::Dense;
    if (!dense) {
        const auto failed = iterativeStage(p, w, std::get<RunPlan>(plan), observer, nullptr, kIterativeMaxIterations);
        if (failed && (*failed != RunError::NoConvergence || !denseFits(w.points, false)))
            return *failed;
        dense = failed.has_value();
    }
    if (dense)
        if (const auto failed = denseStages(p, w, observer, false))
            return *failed;
    return std::vector<double>(w.d.begin() + 1, w.d.end());
}

std::optional<SteepWall> steepWall(const Problem& p)
{
    if (validate(p))
        return std::nullopt;
    Workspace w;
    std::optional<double> error;
    if (potentialStage(p, w, kEngineMaxPoints, error, nullptr))
        return std::nullopt;
    const auto n = static_cast<std::size_t>(w.points);
    return steepWall({w.xgrid.data() + 1, n}, {w.vgrid.data() + 1, n}, p.mass);
}

} // namespace quorin
