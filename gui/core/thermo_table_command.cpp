#include "gui/core/thermo_table_command.h"

#include <algorithm>
#include <span>
#include <variant>

#include "text/messages.h"

namespace quorin {

std::optional<ThermoTableOutputs> thermoTableCommand(const SolverState& s, const ThermoInputs& inputs,
                                                     const ThermoRangeTexts& range, Services& services)
{
    auto refuse = [&](const std::string& text) -> std::optional<ThermoTableOutputs> {
        services.message(kThermoErrorTitle, text);
        return std::nullopt;
    };

    if (s.running)
        return refuse(kThermoRunningText);
    const int n = std::min(s.completedN, kMaxPoints);
    if (n < 1)
        return refuse(kThermoNoLevelsText);

    auto temperatures = readTemperatureRange(range);
    if (const auto* text = std::get_if<const char*>(&temperatures))
        return refuse(*text);
    const std::vector<double>& t = std::get<std::vector<double>>(temperatures);

    const std::optional<ThermoSumSettings> sum = thermoSumSettings(n, inputs, services);
    if (!sum)
        return std::nullopt;

    // The sum reads the window's levels, as Calc does; the models need the problem as well,
    // which the run's snapshot holds.
    const auto run = std::span<const double>(s.d).subspan(1, static_cast<std::size_t>(n));
    ThermoModels models;
    if (s.result)
        models = thermoModels(s.result->problem(), run);
    else
        models.spacing = n >= 2 ? run[1] - run[0] : 0;

    auto table = thermoTable(run.first(static_cast<std::size_t>(sum->m)), models, t, sum->sigma);
    if (const auto* e = std::get_if<ThermoTableError>(&table))
        return refuse(thermoTableOverflowText(t[e->row]));

    if (sum->cut)
        services.message("", thermoTooFewLevelsText(n));

    ThermoTableOutputs out;
    out.levels = sum->levelsText;
    out.summed = sum->m;
    out.available = n;
    out.sigma = sum->sigma;
    out.models = models;
    out.rows = std::get<std::vector<ThermoRow>>(std::move(table));
    return out;
}

} // namespace quorin
