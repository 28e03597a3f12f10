#pragma once
// The constants file of an RKR curve (JSON, cm-1 and amu) and the texts of an RKR run:
//   {"mass": 6.8562, "dunham": {"Y10": 2169.8, "Y20": -13.29, "Y01": 1.9313, "Y11": -0.0175}}
//   {"mass": 6.8562, "terms": {"we": 2169.8, "wexe": 13.29, "Be": 1.9313, "alphae": 0.0175}}
// with "Te" (cm-1) and "vmax" (the highest v of the curve) optional.
#include <optional>
#include <string>
#include <string_view>

#include "engine/rkr.h"

namespace quorin {

/**
 * Reads a constants file's text. "dunham" takes Y_kl as "Ykl" (k, l single digits): Y_k0 make
 * G(v) and Y_k1 make B(v); Y00 and Y_kl with l >= 2 are accepted and not used (the curve's
 * bottom is G = 0, and the centrifugal distortion follows from the curve). "terms" takes we,
 * wexe, weye, weze, Be, alphae and gammae: G = we u - wexe u^2 + weye u^3 + weze u^4 and
 * B = Be - alphae u + gammae u^2, u = v + 1/2.
 * \param[out] error : one sentence naming the key or the place that is wrong
 * \returns the constants, or nothing with error set
 */
std::optional<RkrConstants> parseConstantsFile(std::string_view text, std::string& error);

/// The same from a file (at most 1 MB); error names the file when it cannot be read.
std::optional<RkrConstants> readConstantsFile(const std::string& path, std::string& error);

/// One sentence for a refusal of rkr(), naming the constant or the v concerned.
std::string rkrErrorText(const RkrError& e);

/// The point list of a curve in the program's point-list format: the count, then one pair
/// "x, V" per line (A, cm-1), every number in the shortest text that reads back to it.
std::string rkrPointListText(const RkrCurve& curve);

/// The turning points and the check as an aligned table, with the extrapolation's forms and
/// where the levels stop reproducing G(v) within the check's tolerance.
std::string rkrReportText(const RkrCurve& curve, const RkrCheck* check);

} // namespace quorin
