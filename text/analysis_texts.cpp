/*
 * Turns the numbers of a level fit and of a thermodynamic sum into display strings, giving each
 * value its own fixed picture for format; nothing is computed here beyond one change of sign.
 */
#include "text/analysis_texts.h"

#include "text/number_text.h"

namespace quorin {

FitTexts fitTexts(const LevelFit& fit, const FitTerms& terms)
{
    const auto& a = fit.a;
    FitTexts out;
    out.chi2 = format(fit.chi2, "#.###");
    out.te = format(a[1], "#.###");
    out.omega = format(a[2], "#.#");
    // The sign is turned before formatting, so a[3] = -12.5 is shown as 12.5.
    out.x = terms.x ? format(-a[3], "#.##") : std::string();
    out.y = terms.y ? format(a[4], "#.###") : std::string();
    out.z = terms.z ? format(a[5], "#.######") : std::string();
    return out;
}

std::string fitCalcText(const LevelFit& fit, std::size_t v) { return format(fit.calc[v], "##.0"); }

std::string fitDiffText(const LevelFit& fit, std::size_t v) { return format(fit.diff[v], "0.0"); }

ThermoTexts thermoTexts(const ThermoValues& v)
{
    return {format(v.S, "##0.000"), format(v.C, "##0.000"), format(v.H, "##0.000"), format(v.Q, "#0.00000"),
            format(v.last, "#0.00000")};
}

} // namespace quorin
