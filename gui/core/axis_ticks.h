#pragma once
// Tick marks of a plot axis at round values, with their labels. No toolkit: the figure of the
// plot window lays them out, the tests read them as a table.
#include <string>
#include <vector>

namespace quorin {

/// One tick: where it sits on the axis (in the axis' own unit, e.g. angstrom or cm-1) and the
/// text written beside it.
struct AxisTick {
    double value = 0;
    std::string label;
};

/// Ticks at every multiple of a round step s = m * 10^p (m = 1, 2 or 5) that lies in [lo, hi].
/// The step is the smallest such value that cuts the range into at most maxIntervals parts,
/// so a longer axis (more intervals allowed) gets a finer step.
///
/// Labels are exact decimals of k * m * 10^p, computed in integers, so 0.3 shows as "0.3"
/// and never as a binary neighbour of it. All labels of an axis carry the same number of
/// decimals (max(0, -p)); negative values start with the minus sign U+2212. When the largest
/// magnitude reaches 1e7, or stays below 1e-4, every non-zero label is written as a mantissa
/// times a power of ten, "2.5×10⁶" (UTF-8, superscript exponent).
///
/// @param[in] lo, hi ends of the axis, in either order
/// @param[in] maxIntervals at most this many steps between lo and hi (at least 1)
/// @returns the ticks in ascending order; none when the range is empty or not finite, when
///          maxIntervals is below 1, or when the range is too narrow for its magnitude to be
///          cut into round steps in double precision (|value|/step beyond 2^52)
std::vector<AxisTick> axisTicks(double lo, double hi, int maxIntervals);

} // namespace quorin
