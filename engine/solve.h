#pragma once
// Problem -> Result: the potential on the grid, the Fourier grid Hamiltonian, its eigenvalues
// and eigenvectors, and the expectation values of x, as one call.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include "engine/iterative_solver.h"
#include "engine/observer.h"
#include "engine/problem.h"
#include "engine/workspace.h"

namespace quorin {

/**
 * The outcome of a completed run: an immutable snapshot that holds the problem that made it,
 * so that every later step (tables, fits, checks, plots, files) needs nothing else.
 * Every array is 0-based: index i is grid point i + 1, index v is level v.
 */
class Result {
public:
    /// Takes over a workspace whose dense run completed (all N levels in cm-1, eigenvectors in
    /// hmat); `fellBack` when it ran because the iterative solver did not converge.
    Result(Problem problem, Workspace&& w, std::optional<double> errorPercent, bool fellBack = false);
    /// Takes over the grid and potential of a workspace whose iterative run completed: w.d(1..K)
    /// holds the K lowest levels (cm-1), `vectors` their eigenvectors, column v (0-based) at
    /// v (N + 1) + 1 .. v (N + 1) + N (element 0 of each column unused, as in hmat).
    Result(Problem problem, Workspace&& w, std::vector<double> vectors, std::optional<double> errorPercent);

    const Problem& problem() const { return m_problem; }
    /// N, the number of grid points.
    int points() const { return m_w.points; }
    /// The eigensolver that ran: Dense (every level, levelCount() == N) or Iterative (the
    /// lowest levelCount() levels).
    SolverChoice solver() const { return m_solver; }
    /// True when the iterative solver was chosen but did not converge, and the dense solver
    /// ran on the same grid instead (solver() is then Dense).
    bool fellBack() const { return m_fellBack; }
    /// Number of levels the run holds: N after a dense run, K after an iterative one. levels(),
    /// vector(v), xMean() and xRms() cover v = 0 .. levelCount() - 1.
    int levelCount() const { return static_cast<int>(m_xMean.size()); }
    /// Number of levels below the lower of the two grid-end potentials (the cosine series: below
    /// its largest grid value) among those held, at least one.
    int boundCount() const { return m_boundCount; }
    /// Number of levels a front end lists by default, from the problem's LevelRequest: the
    /// window's N / 3 for a Listed request up to kTenDigitPiMaxPoints points, the bound levels
    /// for a Listed request beyond and for Bound, all held for All, the count asked for
    /// Count (at most levelCount()).
    int listed() const { return m_listed; }
    /// Grid abscissae x(i), angstrom.
    std::span<const double> x() const { return span(m_w.xgrid); }
    /// Potential V(x(i)), cm-1.
    std::span<const double> V() const { return span(m_w.vgrid); }
    /// Levels E(v), cm-1, ascending.
    std::span<const double> levels() const { return span(m_w.d); }
    /// Eigenvector of level v: component i at grid point i (unit length).
    std::span<const double> vector(int v) const
    {
        return {column(v) + 1, static_cast<std::size_t>(m_w.points)};
    }
    /// <x> of each level, angstrom.
    std::span<const double> xMean() const { return {m_xMean.data(), m_xMean.size()}; }
    /// sqrt<x^2> of each level, angstrom.
    std::span<const double> xRms() const { return {m_xRms.data(), m_xRms.size()}; }
    /// Smallest potential value on the grid, cm-1 (1e8 when every value is at or above it).
    double vmin() const { return m_w.vmin; }
    /// What the source subtracted from the potential it was given, cm-1: the double well's
    /// lowest grid value (it moves with the grid, by C2 (dx/2)^2 for a harmonic well); 0 for
    /// every other source, whose levels are on the potential's own scale. E(v) + shift() and
    /// V(i) + shift() are on the curve's scale as the user gave it.
    double shift() const { return m_w.shift; }
    /// The square well's discretisation error estimate, percent; nothing for other sources
    /// and when the estimate is not a finite number.
    std::optional<double> errorPercent() const { return m_errorPercent; }
    /// Distance in doubles between the starts of vector(v) and vector(v + 1): the vectors lie in
    /// one column-major block, vector(0).data() + v * vectorStride() is level v's.
    std::ptrdiff_t vectorStride() const { return m_vectors.empty() ? m_w.hmat.ld() : m_w.points + 1; }

private:
    static std::span<const double> span(const std::vector<double>& a)
    {
        return {a.data() + 1, a.size() - 1};
    }
    // Element 0 of level v's column (1-based components follow).
    const double* column(int v) const
    {
        return m_vectors.empty() ? m_w.hmat.column(v + 1)
                                 : m_vectors.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(m_w.points + 1);
    }
    void finish();

    Problem m_problem;
    Workspace m_w;
    std::vector<double> m_vectors; // the iterative run's eigenvectors; empty after a dense run
    SolverChoice m_solver = SolverChoice::Dense;
    bool m_fellBack = false;
    int m_boundCount = 1;
    int m_listed = 0;
    std::vector<double> m_xMean;
    std::vector<double> m_xRms;
    std::optional<double> m_errorPercent;
};

using SolveOutcome = std::variant<Result, RunError>;

/// What a run of a problem does: the solver that runs, the levels it computes and the memory
/// it needs.
struct RunPlan {
    SolverChoice solver = SolverChoice::Dense; ///< Dense or Iterative, never Auto
    int points = 0;                            ///< N
    int levels = 0;                            ///< levels computed: N for dense, K for iterative
    double bytes = 0;                          ///< memory the solver needs, bytes
};

/**
 * The plan of a run: the problem's solver choice resolved (Auto: dense up to
 * kTenDigitPiMaxPoints points; beyond, iterative when the levels wanted are at most N / 8,
 * else dense) and the levels computed. The bound levels wanted beyond the window are
 * estimated semiclassically on the grid's potential (semiclassicalLevelCount) with a margin;
 * an iterative run that finds them all bound asks for more.
 * 
eturns the plan, or the refusal solve() would give before its eigensolver
 */
std::variant<RunPlan, RunError> runPlan(const Problem& p, double maxPoints = kEngineMaxPoints);

/// Memory available to a new run, bytes (MemAvailable of /proc/meminfo, else the free physical
/// pages); nothing where neither can be read.
std::optional<double> availableMemoryBytes();

/**
 * Solves a problem: validate (grid, mass; N up to kEngineMaxPoints), potential on the grid,
 * then the plan (runPlan) and, beyond the window's grids, the memory it needs checked against
 * availableMemoryBytes() (RunError::NotEnoughMemory). Dense: Hamiltonian, tridiagonal
 * reduction, QL iterations; iterative: solveLowest() on the grid's potential. Then the
 * expectation values.
 *
 * Eigenvector signs: up to kTenDigitPiMaxPoints points the dense vectors keep the signs the
 * rotations give them, which the window draws and exports; beyond it, and on every iterative
 * run, each vector follows fixSign() (its first component above 1e-6 of its largest is
 * positive), so that runs of either solver on one grid show the same signs.
 * \param[in] p : the problem (angstrom, cm-1, amu)
 * \param[in] observer : optional; told of each stage and pumped as the run goes
 * \returns the Result, or the reason the run could not complete. Nothing is shown or printed.
 */
SolveOutcome solve(const Problem& p, RunObserver* observer = nullptr);

/**
 * The same run on a caller's workspace (resized to N), so that a caller can reach the
 * arrays while it runs; on success they are moved into the Result.
 * \param[in] maxPoints : largest N accepted
 * \param[in] iterationCap : block iterations the iterative solver may take before the run falls
 *            back to the dense solver (when that fits in memory) or fails with NoConvergence
 */
SolveOutcome solve(const Problem& p, Workspace& w, RunObserver* observer, double maxPoints = kEngineMaxPoints,
                   int iterationCap = kIterativeMaxIterations);

/**
 * The wall of the problem's potential on its grid that the grid cannot resolve (see
 * steepWall() in iterative_solver.h), for the sentence of a run that failed; nothing when there
 * is none, or when the problem is refused before its potential is on the grid. Fills the
 * potential on the whole grid.
 */
std::optional<SteepWall> steepWall(const Problem& p);

/**
 * The levels alone (cm-1, ascending, 0-based): the same stages as solve(), without
 * accumulating or rotating the eigenvectors, at about a third of the time. A dense run gives
 * all N levels, the same bits as solve(); an iterative one the levels of the plan, each within
 * 1e-9 cm-1 of solve()'s (it stops once each level's error bound is met, see solveLowest()).
 * For re-solves that compare energies only (the level check).
 */
std::variant<std::vector<double>, RunError> solveLevels(const Problem& p, RunObserver* observer = nullptr,
                                                        double maxPoints = kEngineMaxPoints);

} // namespace quorin
