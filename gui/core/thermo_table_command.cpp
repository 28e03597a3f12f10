/*
 * Turns the texts of the range and level-sum fields into a table of thermodynamic rows. The
 * temperatures are read first because the request check needs them all; the sum it accepts then
 * fixes one level count and one sigma for the whole table. A stage that fails returns through
 * refuse, so later stages do not run.
 */
#include "gui/core/thermo_table_command.h"

#include <variant>

#include "engine/analysis_rules.h"
#include "text/messages.h"
#include "text/number_text.h"

namespace quorin {

std::optional<ThermoTableOutputs> thermoTableCommand(const Result& run, const ThermoInputs& inputs,
                                                     const ThermoRangeTexts& range, Services& services)
{
    auto refuse = [&](const std::string& text) -> std::optional<ThermoTableOutputs> {
        services.message(kThermoErrorTitle, text);
        return std::nullopt;
    };

    auto temperatures = readTemperatureRange(range);
    if (const auto* text = std::get_if<const char*>(&temperatures))
        return refuse(*text);
    // Refers into temperatures, which must stay alive and unchanged while t is used.
    const std::vector<double>& t = std::get<std::vector<double>>(temperatures);

    const auto request =
        thermoTableRequest(run, t, levelCountField(inputs.levels), leadingNumber(inputs.symmetry));
    if (const ThermoTableRefusal* refused = std::get_if<ThermoTableRefusal>(&request)) {
        // A temperature of the range whose kT leaves the double range is named, as a sum that
        // leaves it there would be.
        if (refused->reason == ThermoRefusal::TemperatureRange)
            return refuse(thermoTableOverflowText(t[refused->row]));
        return refuse(thermoRefusalText(refused->reason));
    }
    const ThermoSum& sum = std::get<ThermoSum>(request);

    const ThermoModels models = thermoModels(run.problem(), run.levels());
    // Levels ascend, so the first M are the lowest: with M = 10 of 30, levels 0 to 9 are summed,
    // while the models above take the full list.
    auto table = thermoTable(run.levels().first(static_cast<std::size_t>(sum.levels)), models, t, sum.sigma);
    if (const auto* e = std::get_if<ThermoTableError>(&table))
        return refuse(thermoTableOverflowText(t[e->row]));

    // Told after the table has succeeded, so a refusal is never accompanied by this notice.
    if (sum.cut)
        services.message("", thermoTooFewLevelsText(sum.available));

    ThermoTableOutputs out;
    out.levels = levelsFieldText(sum, inputs);
    out.summed = sum.levels;
    out.available = sum.available;
    out.sigma = sum.sigma;
    out.models = models;
    out.rows = std::get<std::vector<ThermoRow>>(std::move(table));
    return out;
}

} // namespace quorin
