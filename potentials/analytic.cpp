/*
 * Samples closed-form potentials on an even grid. Each potential hands its formula to fillGrid,
 * which writes both arrays from index 1 up to gridCount and leaves later entries untouched.
 * DoubleWell then shifts its values, and sqwellpot also returns a number derived from the well
 * width and grid spacing.
 */
#include "potentials/analytic.h"

#include <cmath>

#include "ui/services/number_text.h"

namespace quorin {

int gridCount(double ngrid)
{
    // The negated test also sends NaN to 0 points.
    if (!(ngrid > 0))
        return 0;
    if (ngrid >= kMaxPoints)
        return kMaxPoints;
    return static_cast<int>(roundHalfEven(ngrid));
}

namespace {

// x(i) = xmin + (i - 1) * step, each point from xmin, so no error accumulates along the grid.
template <typename Potential>
void fillGrid(const GridSpec& grid, GridArray& xgrid, GridArray& vgrid, Potential&& potential)
{
    const int count = gridCount(grid.ngrid);
    for (int i = 1; i <= count; ++i) {
        const double step = (grid.xmax - grid.xmin) / (grid.ngrid - 1);
        xgrid[i] = grid.xmin + (i - 1) * step;
        vgrid[i] = potential(xgrid[i]);
    }
}

} // namespace

void Morse(const GridSpec& grid, double re, double beta, double de, GridArray& xgrid, GridArray& vgrid)
{
    fillGrid(grid, xgrid, vgrid, [&](double x) {
        const double t = 1 - std::exp(-(beta * (x - re)));
        return (de * t) * t;
    });
}

void DoubleWell(const GridSpec& grid, const std::array<double, 6>& c, GridArray& xgrid, GridArray& vgrid)
{
    // Updated by the lambda during sampling, so it is the lowest sampled value, and subtracting it
    // puts that point at 0.
    double lowest = 1e33;
    fillGrid(grid, xgrid, vgrid, [&](double x) {
        const double y = x * x;
        const double v = y * (c[0] + y * (c[1] + y * (c[2] + y * (c[3] + y * (c[4] + y * c[5])))));
        if (v < lowest)
            lowest = v;
        return v;
    });
    const int count = gridCount(grid.ngrid);
    for (int i = 1; i <= count; ++i)
        vgrid[i] = vgrid[i] - lowest;
}

void sinpot(const GridSpec& grid, const std::array<double, 7>& p, GridArray& xgrid, GridArray& vgrid)
{
    // Field order V1, V2, V3, V4, V6, V12, V0; the multiples of x that go with the first six.
    static constexpr double kMultiple[6] = {1, 2, 3, 4, 6, 12};
    fillGrid(grid, xgrid, vgrid, [&](double x) {
        double v = p[6];
        // A term adds nothing at x = 0 and its full p[k] where the cosine is -1.
        for (int k = 0; k < 6; ++k)
            v = v + (p[k] / 2) * (1 - std::cos(kMultiple[k] * x));
        return v;
    });
}

double sqwellpot(const GridSpec& grid, double x1, double x2, GridArray& xgrid, GridArray& vgrid)
{
    // The comparisons are strict, so a point exactly on x1 or x2 gets the wall value.
    fillGrid(grid, xgrid, vgrid, [&](double x) { return (x1 < x && x < x2) ? 0.0 : 1e7; });
    const double l = x2 - x1;
    // For a range of 0 to 10, ngrid 10 and a well from 4 to 6, l = 2, s = 3 and the result is 500.
    const double s = (grid.xmax - grid.xmin) / grid.ngrid + l;
    return 100 * (s * s - l * l);
}

} // namespace quorin
