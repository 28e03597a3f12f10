#pragma once
// Fixed arrays shared by every stage: indices 0 to 711, data from index 1, so at most 711
// grid points, tabulated points or levels fit.
#include <array>
#include <cstdint>

namespace quorin {

inline constexpr int kMaxPoints = 711;           ///< largest index that holds data
inline constexpr int kArraySize = kMaxPoints + 1; ///< elements of every array (0..711)

using GridArray = std::array<double, kArraySize>;

/// Grid settings of a run: the range ends in angstrom and the point count N as the
/// points field gave it (a real; a whole, even number from 10 to 710 in every valid run).
struct GridSpec {
    double xmin = 0;
    double xmax = 0;
    double ngrid = 0;
};

/// A tabulated potential: ndata points (x in angstrom, V in cm-1), 1-based, sorted by x
/// after a read.
struct PointList {
    std::int16_t ndata = 0;
    GridArray xa{};
    GridArray ya{};
};

} // namespace quorin
