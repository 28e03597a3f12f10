#pragma once
// Problem -> Result: the potential on the grid, the Fourier grid Hamiltonian, its eigenvalues
// and eigenvectors, and the expectation values of x, as one call.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <variant>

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
    /// Takes over a workspace whose run completed (levels in cm-1, eigenvectors in hmat).
    Result(Problem problem, Workspace&& w, std::optional<double> errorPercent);

    const Problem& problem() const { return m_problem; }
    /// N, the number of grid points and of levels.
    int points() const { return m_w.points; }
    /// Grid abscissae x(i), angstrom.
    std::span<const double> x() const { return span(m_w.xgrid); }
    /// Potential V(x(i)), cm-1.
    std::span<const double> V() const { return span(m_w.vgrid); }
    /// Levels E(v), cm-1, ascending.
    std::span<const double> levels() const { return span(m_w.d); }
    /// Eigenvector of level v: component i at grid point i (unit length).
    std::span<const double> vector(int v) const
    {
        return {m_w.hmat.column(v + 1) + 1, static_cast<std::size_t>(m_w.points)};
    }
    /// <x> of each level, angstrom.
    std::span<const double> xMean() const { return {m_xMean.data(), m_xMean.size()}; }
    /// sqrt<x^2> of each level, angstrom.
    std::span<const double> xRms() const { return {m_xRms.data(), m_xRms.size()}; }
    /// Smallest potential value on the grid, cm-1 (1e8 when every value is at or above it).
    double vmin() const { return m_w.vmin; }
    /// The square well's discretisation error estimate, percent; nothing for other sources
    /// and when the estimate is not a finite number.
    std::optional<double> errorPercent() const { return m_errorPercent; }
    /// Distance in doubles between the starts of vector(v) and vector(v + 1): the vectors lie in
    /// one column-major block, vector(0).data() + v * vectorStride() is level v's.
    std::ptrdiff_t vectorStride() const { return m_w.hmat.ld(); }

private:
    static std::span<const double> span(const std::vector<double>& a)
    {
        return {a.data() + 1, a.size() - 1};
    }

    Problem m_problem;
    Workspace m_w;
    std::vector<double> m_xMean;
    std::vector<double> m_xRms;
    std::optional<double> m_errorPercent;
};

using SolveOutcome = std::variant<Result, RunError>;

/**
 * Solves a problem: validate (grid, mass; N up to kEngineMaxPoints), potential on the grid,
 * Hamiltonian, tridiagonal reduction, QL iterations, expectation values.
 * \param[in] p : the problem (angstrom, cm-1, amu)
 * \param[in] observer : optional; told of each stage and pumped as the run goes
 * \returns the Result, or the reason the run could not complete. Nothing is shown or printed.
 */
SolveOutcome solve(const Problem& p, RunObserver* observer = nullptr);

/**
 * The same run on a caller's workspace (resized to N), so that a caller can reach the
 * arrays while it runs; on success they are moved into the Result.
 * \param[in] maxPoints : largest N accepted
 */
SolveOutcome solve(const Problem& p, Workspace& w, RunObserver* observer, double maxPoints = kEngineMaxPoints);

/**
 * The levels alone (cm-1, ascending, 0-based): the same stages and the same bits as solve(),
 * without accumulating or rotating the eigenvectors, at about a third of the time. For
 * re-solves that compare energies only (the level check).
 */
std::variant<std::vector<double>, RunError> solveLevels(const Problem& p, RunObserver* observer = nullptr,
                                                        double maxPoints = kEngineMaxPoints);

} // namespace quorin
