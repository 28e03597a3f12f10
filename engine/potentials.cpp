/*
 * Fills 1-based coordinate and potential arrays with closed-form curves. Each kernel hands its
 * expression to one shared grid loop, which alone sets the spacing and the number of points
 * written; the double well and the formula then make a second pass over the same points, to shift
 * them or to look for values that are not finite. The formula check reruns its kernel on scratch
 * arrays to recover the details of a refusal.
 */
#include "engine/potentials.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/grid_hamiltonian.h"
#include "engine/rounding.h"

namespace quorin {

int gridCount(double points)
{
    // Written as a negation so that NaN also gives 0.
    if (!(points > 0))
        return 0;
    // Converting a double beyond the range of int is undefined, so large counts are clamped before
    // the cast.
    if (points >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(roundHalfEven(points));
}

namespace {

// x(i) = xmin + (i - 1) * step, each point from xmin, so no error accumulates along the grid.
template <typename Potential>
void fillGrid(const Grid& grid, std::vector<double>& xgrid, std::vector<double>& vgrid, Potential&& potential)
{
    // Entry 0 is unused, so 21 entries hold 20 points; an empty array gives -1 and the loop does
    // not run.
    const auto room = static_cast<int>(std::min(xgrid.size(), vgrid.size())) - 1;
    const int count = std::min(gridCount(grid.points), room);
    for (int i = 1; i <= count; ++i) {
        // The divisor is the unrounded count: 0.9 to 1.8 with N = 20.4 gives 20 points, the last
        // near 1.781 rather than 1.8.
        const double step = (grid.xmax - grid.xmin) / (grid.points - 1);
        xgrid[i] = grid.xmin + (i - 1) * step;
        vgrid[i] = potential(xgrid[i]);
    }
}

} // namespace

namespace kernels {

void Morse(const Grid& grid, double re, double beta, double de, std::vector<double>& xgrid,
           std::vector<double>& vgrid)
{
    fillGrid(grid, xgrid, vgrid, [&](double x) {
        const double t = 1 - std::exp(-(beta * (x - re)));
        return (de * t) * t;
    });
}

double DoubleWell(const Grid& grid, const std::array<double, 6>& c, std::vector<double>& xgrid,
                  std::vector<double>& vgrid)
{
    double lowest = 1e33;
    fillGrid(grid, xgrid, vgrid, [&](double x) {
        const double y = x * x;
        const double v = y * (c[0] + y * (c[1] + y * (c[2] + y * (c[3] + y * (c[4] + y * c[5])))));
        // A NaN compares false and so never becomes the lowest value.
        if (v < lowest)
            lowest = v;
        return v;
    });
    // The same count as in the fill, so that entries beyond the grid are not shifted.
    const auto room = static_cast<int>(std::min(xgrid.size(), vgrid.size())) - 1;
    const int count = std::min(gridCount(grid.points), room);
    for (int i = 1; i <= count; ++i)
        vgrid[i] = vgrid[i] - lowest;
    return lowest;
}

void sinpot(const Grid& grid, const std::array<double, 7>& p, std::vector<double>& xgrid,
            std::vector<double>& vgrid)
{
    // Parameter order V1, V2, V3, V4, V6, V12, V0; the multiples of x that go with the first six.
    static constexpr double kMultiple[6] = {1, 2, 3, 4, 6, 12};
    fillGrid(grid, xgrid, vgrid, [&](double x) {
        double v = p[6];
        for (int k = 0; k < 6; ++k)
            v = v + (p[k] / 2) * (1 - std::cos(kMultiple[k] * x));
        return v;
    });
}

double sqwellpot(const Grid& grid, double x1, double x2, std::vector<double>& xgrid, std::vector<double>& vgrid)
{
    // A grid point exactly on a wall belongs to the wall.
    fillGrid(grid, xgrid, vgrid, [&](double x) { return (x1 < x && x < x2) ? 0.0 : 1e7; });
    return squareWellError(grid, x1, x2);
}

std::optional<FormulaError> formulapot(const Grid& grid, const Formula& formula, std::vector<double>& xgrid,
                                       std::vector<double>& vgrid, double pi)
{
    const FormulaEvaluator v(formula, pi);
    // Returns before either array is touched.
    if (v.error())
        return v.error();
    fillGrid(grid, xgrid, vgrid, [&](double x) { return v(x); });
    const auto room = static_cast<int>(std::min(xgrid.size(), vgrid.size())) - 1;
    const int count = std::min(gridCount(grid.points), room);
    for (int i = 1; i <= count; ++i) {
        if (!std::isfinite(vgrid[i])) {
            FormulaError e;
            e.kind = FormulaError::Kind::NotFinite;
            e.point = i;
            e.x = xgrid[i];
            e.value = vgrid[i];
            return e;
        }
    }
    return std::nullopt;
}

} // namespace kernels

double squareWellError(const Grid& grid, double x1, double x2)
{
    const double l = x2 - x1;
    // For a well from 1 to 2 on a grid from 0 to 4 with N = 400, s is 1.01 and the result 2.01.
    const double s = (grid.xmax - grid.xmin) / grid.points + l;
    return 100 * (s * s - l * l);
}


double formulaPi(const Problem& p)
{
    // Auto goes the same way as Dense here, so the point count decides.
    return p.solver == SolverChoice::Iterative ? kPiFull : hamiltonianPi(gridCount(p.grid.points));
}

std::optional<FormulaError> formulaError(const Problem& p)
{
    const auto* formula = std::get_if<Formula>(&p.potential);
    if (!formula)
        return std::nullopt;
    const int n = gridCount(p.grid.points);
    std::vector<double> xgrid(static_cast<std::size_t>(std::max(n, 0)) + 1);
    std::vector<double> vgrid(xgrid.size());
    return kernels::formulapot(p.grid, *formula, xgrid, vgrid, formulaPi(p));
}

} // namespace quorin
