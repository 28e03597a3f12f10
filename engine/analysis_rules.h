#pragma once
// What the level fit and the thermodynamic sums accept from a run, decided once for the
// window, quorin-cli and the Python module: each rule returns the request it settled on
// (counts rounded, cut to the run) or the reason it refuses. Front ends turn a refusal into
// a message box, an exit code or an exception; they never repeat the checks.
#include <optional>
#include <span>
#include <variant>

#include "engine/level_fit.h"
#include "engine/solve.h"

namespace quorin {

/// Why a fit is refused.
enum class FitRefusal {
    NoLevels,    ///< the run lists no level
    NegativeMax, ///< the highest v asked for is below 0
};

/// The levels a fit takes: v = 0..levels-1 of the listed ones.
struct FitRequest {
    int levels = 0;   ///< levels fitted, 1..listed
    int listed = 0;   ///< levels the table lists
    bool cut = false; ///< more were asked for than listed (or past 16 bits): levels = listed
    FitTerms terms;
};

/**
 * The fit of the levels v = 0..vmax of a run: vmax + 1 rounded half to even; a count past
 * the listed levels, past 16 bits or not a number fits every listed level and sets cut.
 * \param[in] vmax : the highest v asked for
 * \param[in] shownRows : level rows the caller shows, when it shows fewer than it lists
 * \returns the request, or FitRefusal::NoLevels (no level listed), FitRefusal::NegativeMax
 */
std::variant<FitRequest, FitRefusal> fitRequest(const Result& run, double vmax, const FitTerms& terms,
                                                std::optional<int> shownRows = std::nullopt);

/// Why a thermodynamic sum is refused, in the order the checks run.
enum class ThermoRefusal {
    NoLevels,            ///< the run has no level to sum
    Temperature,         ///< T is not above 0 K
    TemperatureRange,    ///< T above 0 K whose kT leaves the double range
    LevelCount,          ///< the level count is not a number, or below 1 after rounding
    Symmetry,            ///< sigma below 1 or beyond 16 bits after rounding
};

/// The level count and symmetry number of a sum over a run's levels.
struct ThermoSum {
    int levels = 0;    ///< M, levels summed (v = 0..M-1), 1..available
    int available = 0; ///< N, the levels of the run
    int sigma = 1;     ///< symmetry number, 1..32767
    bool cut = false;  ///< more levels were asked for than the run has: levels = available
    bool defaulted = false; ///< no count was given: levels = N/3 rounded half to even
};

/// The temperature rule alone: nothing when T (K) is accepted.
std::optional<ThermoRefusal> temperatureRefusal(double temperature);

/**
 * The level count and symmetry number of a sum: M rounded half to even (at least 1; a count
 * above the run's N, or past 16 bits, is cut to N), by default N/3 rounded half to even;
 * sigma rounded half to even, 1..32767.
 * \param[in] maxLevel : M as given, nothing for the default
 */
std::variant<ThermoSum, ThermoRefusal> thermoSum(const Result& run, std::optional<double> maxLevel, double sigma);

/// The whole check of the single-temperature sum: temperature (K), then the level count and sigma.
std::variant<ThermoSum, ThermoRefusal> thermoRequest(const Result& run, double temperature,
                                                     std::optional<double> maxLevel, double sigma);

/// The thermo table: every temperature (K, 0-based) checked as thermoRequest checks one, then the
/// level count and sigma; a refused temperature is named by its index.
struct ThermoTableRefusal {
    ThermoRefusal reason;
    std::size_t row = 0; ///< the temperature refused (Temperature, TemperatureRange)
};
std::variant<ThermoSum, ThermoTableRefusal> thermoTableRequest(const Result& run, std::span<const double> temperatures,
                                                               std::optional<double> maxLevel, double sigma);

} // namespace quorin
