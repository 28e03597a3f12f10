#include "gui/core/thermo_command.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <variant>

#include "text/number_text.h"

namespace quorin {

std::optional<ThermoSumSettings> thermoSumSettings(int n, const ThermoInputs& inputs, Services& services)
{
    auto refuse = [&](const char* text) -> std::optional<ThermoSumSettings> {
        services.message(kThermoErrorTitle, text);
        return std::nullopt;
    };

    ThermoSumSettings out;
    out.levelsText = inputs.levels;
    if (!inputs.levels.empty()) {
        const std::optional<double> asked = strictNumber(inputs.levels);
        if (!asked || std::isnan(*asked))
            return refuse(kThermoLevelCountText);
        const std::optional<std::int16_t> m16 = roundToInt16(*asked);
        if (m16 ? *m16 < 1 : *asked < 0)
            return refuse(kThermoLevelCountText);
        // A count too large for 16 bits is still just "more than there are".
        if (!m16 || *m16 > n) {
            out.m = n;
            out.cut = true;
            out.levelsText = numberText(out.m);
        } else {
            out.m = *m16;
        }
    } else {
        out.m = roundToInt16(n / 3.0).value_or(0);
        if (out.m < 1)
            return refuse(kThermoLevelCountText);
        out.levelsText = numberText(out.m);
    }

    const std::optional<std::int16_t> sigma = roundToInt16(leadingNumber(inputs.symmetry));
    if (!sigma || *sigma < 1)
        return refuse(kThermoSymmetryText);
    out.sigma = *sigma;
    return out;
}

std::optional<ThermoOutputs> thermoCalc(const SolverState& s, const ThermoInputs& inputs, Services& services)
{
    auto refuse = [&](const char* text) -> std::optional<ThermoOutputs> {
        services.message(kThermoErrorTitle, text);
        return std::nullopt;
    };

    // The sum reads only what the last completed run stored; d holds the diagonal, not
    // levels, while a run is under way.
    if (s.running)
        return refuse(kThermoRunningText);
    const int n = std::min(s.completedN, kMaxPoints);
    if (n < 1)
        return refuse(kThermoNoLevelsText);

    const double t = leadingNumber(inputs.temperature);
    if (!(t > 0))
        return refuse(kThermoTemperatureText);
    // kT in cm-1. A temperature above 0 K whose kT leaves the double range (a text beyond it,
    // 1e308 K, or a denormal that kT rounds to 0) is out of range, not below 0 K.
    const double theta = kTWavenumbers(t);
    if (!std::isfinite(t) || !(theta > 0) || !std::isfinite(theta))
        return refuse(kThermoOverflowText);

    const std::optional<ThermoSumSettings> sum = thermoSumSettings(n, inputs, services);
    if (!sum)
        return std::nullopt;

    const auto levels = std::span<const double>(s.d).subspan(1, static_cast<std::size_t>(sum->m));
    const auto values = thermoFunctions(levels, t, sum->sigma);
    if (!std::holds_alternative<ThermoValues>(values))
        return refuse(kThermoOverflowText);
    const ThermoValues& v = std::get<ThermoValues>(values);

    if (sum->cut)
        services.message("", thermoTooFewLevelsText(n));

    ThermoOutputs out;
    out.levels = sum->levelsText;
    out.H = format(v.H, "##0.000");
    out.C = format(v.C, "##0.000");
    out.S = format(v.S, "##0.000");
    out.Q = format(v.Q, "#0.00000");
    out.last = format(v.last, "#0.00000");
    return out;
}

} // namespace quorin
