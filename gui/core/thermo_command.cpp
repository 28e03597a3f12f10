/*
 * Turns the typed texts into a request, evaluates thermoFunctions over the levels it grants and
 * formats the values. A refusal or an overflow shows one message and returns nothing. The notice
 * about too few levels waits until the calculation has succeeded, so a call shows at most one
 * message.
 */
#include "gui/core/thermo_command.h"

#include <cmath>
#include <limits>
#include <variant>

#include "engine/analysis_rules.h"
#include "text/analysis_texts.h"
#include "text/number_text.h"

namespace quorin {

// Keeps "not given" apart from "not a number": empty text yields nullopt, while "abc" yields NaN
// for thermoRequest to judge.
std::optional<double> levelCountField(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return strictNumber(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

// The typed text stays as it was unless the count was cut or defaulted; then the number actually
// summed replaces it.
std::string levelsFieldText(const ThermoSum& sum, const ThermoInputs& inputs)
{
    return sum.cut || sum.defaulted ? numberText(sum.levels) : inputs.levels;
}

std::optional<ThermoOutputs> thermoCalc(const Result& run, const ThermoInputs& inputs, Services& services)
{
    auto refuse = [&](const char* text) -> std::optional<ThermoOutputs> {
        services.message(kThermoErrorTitle, text);
        return std::nullopt;
    };

    const double t = leadingNumber(inputs.temperature);
    const auto request = thermoRequest(run, t, levelCountField(inputs.levels), leadingNumber(inputs.symmetry));
    if (const ThermoRefusal* refused = std::get_if<ThermoRefusal>(&request))
        return refuse(thermoRefusalText(*refused));
    const ThermoSum& sum = std::get<ThermoSum>(request);

    // first() requires sum.levels to be no more than the run holds, so the count comes from
    // thermoRequest and not straight from the field.
    const auto levels = run.levels().first(static_cast<std::size_t>(sum.levels));
    const auto values = thermoFunctions(levels, t, sum.sigma);
    if (!std::holds_alternative<ThermoValues>(values))
        return refuse(kThermoOverflowText);
    const ThermoValues& v = std::get<ThermoValues>(values);

    if (sum.cut)
        services.message("", thermoTooFewLevelsText(sum.available));

    ThermoOutputs out;
    out.levels = levelsFieldText(sum, inputs);
    static_cast<ThermoTexts&>(out) = thermoTexts(v);
    out.summed = sum.levels;
    out.lastInSum = v.last;
    return out;
}

} // namespace quorin
