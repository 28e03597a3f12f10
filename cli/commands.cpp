#include "cli/commands.h"

#include <cmath>
#include <span>
#include <variant>

#include "engine/rounding.h"
#include "text/level_texts.h"
#include "text/messages.h"
#include "text/nearest_name.h"
#include "text/number_text.h"

namespace quorin::cli {

namespace {

// The window's messages are written for a message box; on one line their breaks become blanks.
std::string oneLine(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, " ");
    return text;
}

} // namespace

FitTerms termsOption(const std::string& text)
{
    static constexpr std::string_view kTerms[] = {"x", "y", "z"};
    FitTerms terms{false, false, false};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string term = text.substr(start, comma - start);
        if (term == "x")
            terms.x = true;
        else if (term == "y")
            terms.y = true;
        else if (term == "z")
            terms.z = true;
        else
            throw CliFailure{kExitBadInput, "--terms: unknown term '" + term + "'; did you mean '" +
                                                nearestName(term, kTerms) + "'? (a list of x, y and z)"};
        start = comma + 1;
    }
    return terms;
}

FitRun fitCommand(const Result& result, double vmax, const FitTerms& terms)
{
    if (vmax < 0)
        throw CliFailure{kExitBadInput, "--vmax: " + oneLine(kFitNegativeMaxText)};
    FitRun run;
    run.terms = terms;
    const int listed = listedLevels(result.points());
    // A count past the table (or past 16 bits) is cut down to the levels listed.
    const std::optional<std::int16_t> asked = roundToInt16(vmax + 1);
    if (asked && *asked <= listed) {
        run.nfit = *asked;
    } else {
        run.nfit = listed;
        run.note = "--vmax " + numberText(vmax) + ": " + fitTooFewLevelsText(listed) + "; fitting v = 0 to " +
                   numberText(listed - 1);
    }
    // The window fits what its table shows: each level with one decimal, read back.
    for (const LevelRowTexts& row : levelRowTexts(result, run.nfit))
        run.levels.push_back(*strictNumber(row.energy));
    std::optional<LevelFit> fit = fitLevels(run.levels, terms);
    if (!fit)
        throw CliFailure{kExitFailed, "fit: " + oneLine(kFitOverflowText)};
    run.fit = std::move(*fit);
    return run;
}

ThermoRun thermoCommand(const Result& result, double temperature, std::optional<double> maxLevel, double sigma)
{
    const auto refuse = [](const char* option, const char* text) {
        return CliFailure{kExitBadInput, std::string(option) + ": " + oneLine(text)};
    };
    ThermoRun run;
    run.temperature = temperature;
    if (!(temperature > 0))
        throw refuse("--T", kThermoTemperatureText);
    // A temperature whose kT leaves the double range is out of range, not below 0 K.
    const double theta = kTWavenumbers(temperature);
    if (!(theta > 0) || !std::isfinite(theta))
        throw refuse("--T", kThermoOverflowText);

    const int n = result.points();
    if (maxLevel) {
        const std::optional<std::int16_t> m16 = roundToInt16(*maxLevel);
        if (m16 ? *m16 < 1 : *maxLevel < 0)
            throw refuse("--max-level", kThermoLevelCountText);
        // A count too large for 16 bits is still just "more than there are".
        if (!m16 || *m16 > n) {
            run.levels = n;
            run.note = "--max-level " + numberText(*maxLevel) + ": " + thermoTooFewLevelsText(n);
        } else {
            run.levels = *m16;
        }
    } else {
        run.levels = roundToInt16(n / 3.0).value_or(0);
    }

    const std::optional<std::int16_t> s16 = roundToInt16(sigma);
    if (!s16 || *s16 < 1)
        throw refuse("--sigma", kThermoSymmetryText);
    run.sigma = *s16;

    const auto levels = result.levels().subspan(0, static_cast<std::size_t>(run.levels));
    const auto values = thermoFunctions(levels, temperature, run.sigma);
    if (!std::holds_alternative<ThermoValues>(values))
        throw CliFailure{kExitFailed, "thermo: " + oneLine(kThermoOverflowText)};
    run.values = std::get<ThermoValues>(values);
    return run;
}

} // namespace quorin::cli
