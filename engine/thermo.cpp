#include "engine/thermo.h"

#include <cmath>

namespace quorin {

double kTWavenumbers(double temperature)
{
    return (temperature * kBoltzmann) / (kPlanck * static_cast<double>(kLightSpeed)) / 100;
}

std::variant<ThermoValues, ThermoError> thermoFunctions(std::span<const double> levels, double temperature, int sigma)
{
    const double t = temperature;
    if (!(t > 0))
        return ThermoError::Temperature;
    // A temperature above 0 K whose kT leaves the double range (1e308 K, or a denormal that kT
    // rounds to 0) is out of range, not below 0 K.
    const double theta = kTWavenumbers(t);
    if (!std::isfinite(t) || !(theta > 0) || !std::isfinite(theta))
        return ThermoError::OutOfRange;
    if (levels.empty())
        return ThermoError::NoLevels;
    if (sigma < 1)
        return ThermoError::Symmetry;

    // Q and its temperature derivatives: a = dQ/dT, b - 2a/T = d2Q/dT2.
    double q = 0, a = 0, b = 0, tLast = 0;
    for (const double level : levels) {
        const double eps = level - levels[0];
        const double boltz = std::exp(-eps / theta);
        tLast = boltz;
        q = q + boltz;
        a = a + ((eps / theta) * boltz) / t;
        b = b + ((eps * eps) / (theta * theta) * boltz) / (t * t);
    }
    b = b - (2 * a) / t;

    const double r = kGasConstant;
    const double h = (r * t) * ((t / q) * a);
    const double entropy = r * ((std::log(q) + (t / q) * a) - std::log(static_cast<double>(sigma)));
    const double c = (r * t) * ((2 / q) * a + (t / q) * b - ((t / (q * q)) * a) * a);

    const double hk = h / 1000;
    if (!std::isfinite(hk) || !std::isfinite(entropy) || !std::isfinite(c) || !std::isfinite(q) || !std::isfinite(tLast))
        return ThermoError::OutOfRange;
    return ThermoValues{q, entropy, c, hk, tLast};
}

} // namespace quorin
