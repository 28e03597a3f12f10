#include "engine/solve.h"

#include <cmath>
#include <utility>

#include "engine/centrifugal.h"
#include "engine/eigensolver.h"
#include "engine/expectation.h"
#include "engine/grid_hamiltonian.h"
#include "engine/potentials.h"
#include "engine/tabulated.h"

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
    if (const auto* formula = std::get_if<Formula>(&p.potential)) {
        if (kernels::formulapot(p.grid, *formula, w.xgrid, w.vgrid))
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
            kernels::DoubleWell(grid, dw.c, w.xgrid, w.vgrid);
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

Result::Result(Problem problem, Workspace&& w, std::optional<double> errorPercent)
    : m_problem(std::move(problem)), m_w(std::move(w)), m_errorPercent(errorPercent)
{
    const int n = m_w.points;
    m_xMean.resize(static_cast<std::size_t>(n));
    m_xRms.resize(static_cast<std::size_t>(n));
    for (int v = 1; v <= n; ++v) {
        const double* z = m_w.hmat.column(v);
        m_xMean[static_cast<std::size_t>(v - 1)] = Expec1(m_w.xgrid.data(), z, n);
        m_xRms[static_cast<std::size_t>(v - 1)] = Expec2(m_w.xgrid.data(), z, n);
    }
}

SolveOutcome solve(const Problem& p, RunObserver* observer)
{
    Workspace w;
    return solve(p, w, observer);
}

namespace {

// The stages of a run on w; nothing when they completed. vectors = false computes the levels
// alone (the same bits), without the eigenvectors.
std::optional<RunError> runStages(const Problem& p, Workspace& w, RunObserver* observer, double maxPoints,
                                  bool vectors, std::optional<double>& error)
{
    if (const auto refused = validate(p, maxPoints))
        return *refused;
    if (observer)
        observer->accepted();
    const int n = static_cast<int>(p.grid.points);
    if (!w.resize(n, observer))
        return RunError::Cancelled;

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
    if (observer)
        observer->stageDone(Stage::Potential);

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
    if (observer)
        observer->stageDone(Stage::Eigenvalues);
    return std::nullopt;
}

} // namespace

SolveOutcome solve(const Problem& p, Workspace& w, RunObserver* observer, double maxPoints)
{
    std::optional<double> error;
    if (const auto failed = runStages(p, w, observer, maxPoints, true, error))
        return *failed;
    return Result(p, std::move(w), error);
}

std::variant<std::vector<double>, RunError> solveLevels(const Problem& p, RunObserver* observer, double maxPoints)
{
    Workspace w;
    std::optional<double> error;
    if (const auto failed = runStages(p, w, observer, maxPoints, false, error))
        return *failed;
    return std::vector<double>(w.d.begin() + 1, w.d.end());
}

} // namespace quorin
