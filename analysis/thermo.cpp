#include "analysis/thermo.h"

#include <algorithm>
#include <cmath>

#include "ui/services/number_text.h"

namespace quorin {

std::string thermoTooFewLevelsText(int available)
{
    return "Only " + numberText(available) + " energy levels available";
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
    const double theta = (t * kBoltzmann) / (kPlanck * static_cast<double>(kLightSpeed)) / 100;
    if (!std::isfinite(t) || !(theta > 0) || !std::isfinite(theta))
        return refuse(kThermoOverflowText);

    ThermoOutputs out;
    out.levels = inputs.levels;
    int m = 0;
    bool cut = false;
    if (!inputs.levels.empty()) {
        const std::optional<double> asked = strictNumber(inputs.levels);
        if (!asked || std::isnan(*asked))
            return refuse(kThermoLevelCountText);
        const std::optional<std::int16_t> m16 = roundToInt16(*asked);
        if (m16 ? *m16 < 1 : *asked < 0)
            return refuse(kThermoLevelCountText);
        // A count too large for 16 bits is still just "more than there are".
        if (!m16 || *m16 > n) {
            m = n;
            cut = true;
            out.levels = numberText(m);
        } else {
            m = *m16;
        }
    } else {
        m = roundToInt16(n / 3.0).value_or(0);
        if (m < 1)
            return refuse(kThermoLevelCountText);
        out.levels = numberText(m);
    }

    const std::optional<std::int16_t> sigma = roundToInt16(leadingNumber(inputs.symmetry));
    if (!sigma || *sigma < 1)
        return refuse(kThermoSymmetryText);

    // Q and its temperature derivatives: a = dQ/dT, b - 2a/T = d2Q/dT2.
    double q = 0, a = 0, b = 0, tLast = 0;
    for (int i = 1; i <= m; ++i) {
        const double eps = s.d[static_cast<size_t>(i)] - s.d[1];
        const double boltz = std::exp(-eps / theta);
        tLast = boltz;
        q = q + boltz;
        a = a + ((eps / theta) * boltz) / t;
        b = b + ((eps * eps) / (theta * theta) * boltz) / (t * t);
    }
    b = b - (2 * a) / t;

    const double r = kGasConstant;
    const double h = (r * t) * ((t / q) * a);
    const double entropy = r * ((std::log(q) + (t / q) * a) - std::log(static_cast<double>(*sigma)));
    const double c = (r * t) * ((2 / q) * a + (t / q) * b - ((t / (q * q)) * a) * a);

    const double hk = h / 1000;
    if (!std::isfinite(hk) || !std::isfinite(entropy) || !std::isfinite(c) || !std::isfinite(q)
        || !std::isfinite(tLast))
        return refuse(kThermoOverflowText);

    if (cut)
        services.message("", thermoTooFewLevelsText(n));

    out.H = format(hk, "##0.000");
    out.C = format(c, "##0.000");
    out.S = format(entropy, "##0.000");
    out.Q = format(q, "#0.00000");
    out.last = format(tLast, "#0.00000");
    return out;
}

} // namespace quorin
