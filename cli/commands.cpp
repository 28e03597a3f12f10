/*
 * Turns a solved problem into a level fit or into thermodynamic sums. Both paths run alike: an
 * engine request function checks the inputs and settles how many levels are used, a refusal
 * becomes a CliFailure with kExitBadInput, and only then are the numbers computed, an overflow
 * becoming kExitFailed. Nothing is printed here; the caller gets a run struct whose note is set
 * when fewer levels were available than asked for.
 */
#include "cli/commands.h"

#include <cmath>
#include <span>
#include <variant>

#include "engine/analysis_rules.h"
#include "text/error_sentences.h"
#include "text/level_texts.h"
#include "text/messages.h"
#include "cli/suggestion.h"
#include "text/number_text.h"

namespace quorin::cli {

// Order and repetition do not matter, since each term only sets its flag. Blanks are not trimmed,
// so "x, y" is refused for its term " y", and so is the empty term in "x,,y".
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
                                                suggestedName(term, kTerms) + "'? (a list of x, y and z)"};
        // After the last term comma equals text.size(), so start passes the end and the loop
        // stops. For "x," start becomes 2, the size itself, so one trailing comma adds no empty
        // term.
        start = comma + 1;
    }
    return terms;
}

FitRun fitCommand(const Result& result, double vmax, const FitTerms& terms, bool asShown)
{
    const auto request = fitRequest(result, vmax, terms);
    if (const FitRefusal* refused = std::get_if<FitRefusal>(&request))
        throw CliFailure{kExitBadInput, "--vmax: " + oneLine(fitRefusalText(*refused))};
    const FitRequest& asked = std::get<FitRequest>(request);
    FitRun run;
    run.terms = terms;
    run.nfit = asked.levels;
    run.asShown = asShown;
    if (asked.cut)
        run.note = "--vmax " + numberText(vmax) + ": " + fitTooFewLevelsText(asked.listed) + "; fitting v = 0 to " +
                   numberText(asked.listed - 1);
    if (asShown) {
        // The window fits what its table shows: each level with one decimal, read back.
        for (const LevelRowTexts& row : levelRowTexts(result, run.nfit))
            run.levels.push_back(*strictNumber(row.energy));
    } else {
        // first() needs a count no larger than the number of levels, so the count comes from the
        // checked request and not from vmax.
        const auto levels = result.levels().first(static_cast<std::size_t>(run.nfit));
        run.levels.assign(levels.begin(), levels.end());
    }
    std::optional<LevelFit> fit = fitLevels(run.levels, terms);
    if (!fit)
        throw CliFailure{kExitFailed, "fit: " + oneLine(kFitOverflowText)};
    run.fit = std::move(*fit);
    // Replaces the chi2 that fitLevels returned; a fit of the shown levels keeps that value.
    if (!asShown)
        run.fit.chi2 = residualChi2(run.levels, run.fit);
    return run;
}

const char* thermoOption(ThermoRefusal refusal)
{
    switch (refusal) {
    case ThermoRefusal::Temperature:
    case ThermoRefusal::TemperatureRange:
        return "--T";
    case ThermoRefusal::LevelCount:
        return "--max-level";
    case ThermoRefusal::Symmetry:
        return "--sigma";
    case ThermoRefusal::NoLevels:
        // No single option causes this refusal, so the command's own name leads the line.
        break;
    }
    return "thermo";
}

ThermoRun thermoCommand(const Result& result, double temperature, std::optional<double> maxLevel, double sigma)
{
    const auto request = thermoRequest(result, temperature, maxLevel, sigma);
    if (const ThermoRefusal* refused = std::get_if<ThermoRefusal>(&request))
        throw CliFailure{kExitBadInput, std::string(thermoOption(*refused)) + ": " + oneLine(thermoRefusalText(*refused))};
    const ThermoSum& sum = std::get<ThermoSum>(request);
    ThermoRun run;
    run.temperature = temperature;
    run.levels = sum.levels;
    run.sigma = sum.sigma;
    if (sum.cut)
        run.note = "--max-level " + numberText(*maxLevel) + ": " + thermoTooFewLevelsText(sum.available);

    const auto levels = result.levels().subspan(0, static_cast<std::size_t>(run.levels));
    // Takes the sigma settled by the request, not the raw argument, so the sum and the reported
    // sigma agree.
    const auto values = thermoFunctions(levels, temperature, run.sigma);
    if (!std::holds_alternative<ThermoValues>(values))
        throw CliFailure{kExitFailed, "thermo: " + oneLine(kThermoOverflowText)};
    run.values = std::get<ThermoValues>(values);
    return run;
}

} // namespace quorin::cli
