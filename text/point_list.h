#pragma once
// The point list: a tabulated potential as the readers give it, sized to what was read, data
// from index 1. The window's own limit (at most 711 points; the clipboard gives at most 250
// pairs) is a check the window's readers make; the command line and Python take the engine's.
#include <cstdint>
#include <vector>

#include "engine/problem.h"

namespace quorin {

inline constexpr int kMaxPoints = 711; ///< the window's limit: most points of a list or a run

/// Most points a list read for the engine may hold (a grid may have more: the list is
/// resampled onto it).
inline constexpr int kMaxListPoints = 20000;
static_assert(kMaxListPoints <= 32767, "ndata is a 16-bit count");

/// A tabulated potential: ndata points (x in angstrom, V in cm-1), 1-based (index 0 holds no
/// data), sorted by x after a read. xa and ya have ndata + 1 elements.
struct PointList {
    std::int16_t ndata = 0;
    std::vector<double> xa = std::vector<double>(1, 0.0);
    std::vector<double> ya = std::vector<double>(1, 0.0);
    /// How a run puts the list onto its grid (the import dialog's choice).
    Interpolation interpolation = Interpolation::CubicSpline;

    /// Sets the count to n (0..kMaxListPoints) and sizes both arrays for it; points kept up to
    /// n, new ones 0.
    void resize(int n)
    {
        ndata = static_cast<std::int16_t>(n);
        xa.resize(static_cast<std::size_t>(n) + 1, 0.0);
        ya.resize(static_cast<std::size_t>(n) + 1, 0.0);
    }

    /// Whether ndata points are there to read (ndata at least 1 and within both arrays).
    bool holdsPoints() const
    {
        return ndata >= 1 && static_cast<std::size_t>(ndata) < xa.size() && static_cast<std::size_t>(ndata) < ya.size();
    }
};

/// The list as the engine takes it: points 1..ndata (none when the list holds none).
inline PointCurve toCurve(const PointList& list)
{
    PointCurve c;
    if (!list.holdsPoints())
        return c;
    c.x.assign(list.xa.begin() + 1, list.xa.begin() + 1 + list.ndata);
    c.V.assign(list.ya.begin() + 1, list.ya.begin() + 1 + list.ndata);
    c.interpolation = list.interpolation;
    return c;
}

} // namespace quorin
