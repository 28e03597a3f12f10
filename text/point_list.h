#pragma once
// The point list as the window's readers fill it: fixed arrays, indices 0 to 711, data from
// index 1, so at most 711 points (the point-list file's count is at most 711 and the
// clipboard gives at most 250 pairs).
#include <array>
#include <cstdint>

#include "engine/problem.h"

namespace quorin {

inline constexpr int kMaxPoints = 711;            ///< largest index that holds data
inline constexpr int kArraySize = kMaxPoints + 1; ///< elements of every array (0..711)

using GridArray = std::array<double, kArraySize>;

/// A tabulated potential: ndata points (x in angstrom, V in cm-1), 1-based, sorted by x
/// after a read.
struct PointList {
    std::int16_t ndata = 0;
    GridArray xa{};
    GridArray ya{};
};

/// The list as the engine takes it: points 1..ndata (none when ndata is outside 0..711).
inline PointCurve toCurve(const PointList& list)
{
    PointCurve c;
    if (list.ndata < 1 || list.ndata > kMaxPoints)
        return c;
    c.x.assign(list.xa.begin() + 1, list.xa.begin() + 1 + list.ndata);
    c.V.assign(list.ya.begin() + 1, list.ya.begin() + 1 + list.ndata);
    return c;
}

} // namespace quorin
