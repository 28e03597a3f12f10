#include "engine/analysis_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/rounding.h"
#include "engine/thermo.h"
#include "engine/units.h"

namespace quorin {

std::variant<FitRequest, FitRefusal> fitRequest(const Result& run, double vmax, const FitTerms& terms,
                                                std::optional<int> shownRows)
{
    FitRequest request;
    request.terms = terms;
    request.listed = run.listed();
    if (shownRows)
        request.listed = std::min(request.listed, *shownRows);
    if (request.listed < 1)
        return FitRefusal::NoLevels;
    if (vmax < 0)
        return FitRefusal::NegativeMax;
    // A count past the table (or past 16 bits) is cut down to the levels listed.
    const std::optional<std::int16_t> asked = std::isnan(vmax) ? std::nullopt : roundToInt16(vmax + 1);
    if (asked && *asked <= request.listed) {
        request.levels = *asked;
    } else {
        request.levels = request.listed;
        request.cut = true;
    }
    return request;
}

std::optional<ThermoRefusal> temperatureRefusal(double temperature)
{
    if (!(temperature > 0))
        return ThermoRefusal::Temperature;
    // kT in cm-1. A temperature above 0 K whose kT leaves the double range (1e308 K, or a
    // denormal that kT rounds to 0) is out of range, not below 0 K.
    const double theta = kTWavenumbers(temperature);
    if (!std::isfinite(temperature) || !(theta > 0) || !std::isfinite(theta))
        return ThermoRefusal::TemperatureRange;
    return std::nullopt;
}

std::variant<ThermoSum, ThermoRefusal> thermoSum(const Result& run, std::optional<double> maxLevel, double sigma)
{
    ThermoSum sum;
    sum.available = run.levelCount();
    if (sum.available < 1)
        return ThermoRefusal::NoLevels;
    if (maxLevel) {
        if (std::isnan(*maxLevel))
            return ThermoRefusal::LevelCount;
        const std::optional<std::int16_t> m16 = roundToInt16(*maxLevel);
        if (m16 ? *m16 < 1 : *maxLevel < 0)
            return ThermoRefusal::LevelCount;
        // A count too large for 16 bits is still just "more than there are".
        if (!m16 || *m16 > sum.available) {
            sum.levels = sum.available;
            sum.cut = true;
        } else {
            sum.levels = *m16;
        }
    } else {
        // The window's third of N; beyond the window's grids the levels the run lists (the
        // bound ones by default).
        sum.levels = run.points() <= kTenDigitPiMaxPoints ? roundToInt16(sum.available / 3.0).value_or(0)
                                                          : std::min(run.listed(), sum.available);
        sum.defaulted = true;
        if (sum.levels < 1)
            return ThermoRefusal::LevelCount;
    }
    const std::optional<std::int16_t> s16 = roundToInt16(sigma);
    if (!s16 || *s16 < 1)
        return ThermoRefusal::Symmetry;
    sum.sigma = *s16;
    return sum;
}

std::variant<ThermoSum, ThermoRefusal> thermoRequest(const Result& run, double temperature,
                                                     std::optional<double> maxLevel, double sigma)
{
    if (run.points() < 1)
        return ThermoRefusal::NoLevels;
    if (const std::optional<ThermoRefusal> refused = temperatureRefusal(temperature))
        return *refused;
    return thermoSum(run, maxLevel, sigma);
}

std::variant<ThermoSum, ThermoTableRefusal> thermoTableRequest(const Result& run, std::span<const double> temperatures,
                                                               std::optional<double> maxLevel, double sigma)
{
    if (run.points() < 1)
        return ThermoTableRefusal{ThermoRefusal::NoLevels};
    for (std::size_t i = 0; i < temperatures.size(); ++i)
        if (const std::optional<ThermoRefusal> refused = temperatureRefusal(temperatures[i]))
            return ThermoTableRefusal{*refused, i};
    auto sum = thermoSum(run, maxLevel, sigma);
    if (const ThermoRefusal* refused = std::get_if<ThermoRefusal>(&sum))
        return ThermoTableRefusal{*refused};
    return std::get<ThermoSum>(sum);
}

} // namespace quorin
