/*
 * Reads the range of a rotational fit, gets the rotational constants of a result and formats them
 * as CSV, JSON or an aligned table. Parsing and computing turn refusals into bad-input failures,
 * so the formatters receive constants that were accepted. The CSV and JSON level functions write
 * one level per call and are meant to extend a row or object the caller has begun, while the fit
 * is written separately.
 */
#include "cli/rotation_output.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/aligned_table.h"
#include "cli/problem_options.h"
#include "text/diatomic_text.h"
#include "text/number_text.h"

namespace quorin::cli {

// The leading comma lets this follow an existing header; the order must match rotationCsvCells.
const char* const kRotationCsvColumns = ",B_v,B_v_MHz,D_v";

// Splits at the first colon: "0:5" gives 0 and 5. Text without a colon leaves both ends empty and
// is refused, as is "3:3", because a fit needs at least two levels.
LevelRange rotationalFitOption(const std::string& text)
{
    const std::size_t colon = text.find(':');
    // The upper limit of 1e6 also keeps the cast to int in range.
    const auto whole = [](const std::string& part) -> std::optional<int> {
        const std::optional<double> v = strictNumber(part);
        if (!v || *v < 0 || *v != std::floor(*v) || *v > 1e6)
            return std::nullopt;
        return static_cast<int>(*v);
    };
    const std::optional<int> first = colon == std::string::npos ? std::nullopt : whole(text.substr(0, colon));
    const std::optional<int> last = colon == std::string::npos ? std::nullopt : whole(text.substr(colon + 1));
    if (!first || !last || *last <= *first)
        throw CliFailure{kExitBadInput, "--rotational-fit: '" + text +
                                            "' must be FROM:TO, two whole numbers v with FROM below TO (such as 0:5)"};
    return {*first, *last};
}

RotationalConstants rotationalOption(const Result& result, int count, std::optional<LevelRange> fitRange)
{
    auto outcome = rotationalConstants(result, count, fitRange);
    if (const RotationRefusal* refusal = std::get_if<RotationRefusal>(&outcome)) {
        if (*refusal == RotationRefusal::FitRange)
            throw CliFailure{kExitBadInput, "--rotational-fit: v = " + std::to_string(fitRange->first) + " to " +
                                                std::to_string(fitRange->last) + " is not among the levels listed, v = 0 to " +
                                                std::to_string(std::min(count, result.levelCount()) - 1) +
                                                " (--levels lists more)"};
        throw CliFailure{kExitBadInput, "--rotational: " + rotationRefusalText(*refusal)};
    }
    return std::move(std::get<RotationalConstants>(outcome));
}

// A level without D ends in an empty cell, so the row keeps its three columns. An index past the
// last level throws.
std::string rotationCsvCells(const RotationalConstants& c, std::size_t v)
{
    const RotationalLevel& l = c.levels.at(v);
    return "," + roundTripText(l.B) + "," + roundTripText(l.BMHz) + "," + (l.D ? roundTripText(*l.D) : std::string());
}

// Each line starts with "#", which sets it apart from the data rows. Without a fit, only the basis
// text is written.
std::string rotationCsvFit(const RotationalConstants& c)
{
    if (!c.fit)
        return "# rotational fit: " + rotationFitTexts(c).basis + "\n";
    const RotationalFit& f = *c.fit;
    return "# Be_cm-1 = " + roundTripText(f.Be) + "\n# alpha_e_cm-1 = " + roundTripText(f.alphaE) +
           "\n# gamma_e_cm-1 = " + (f.gammaE ? roundTripText(*f.gammaE) : std::string("none (a line through two levels)")) +
           "\n# rotational fit: B_v = Be - alpha_e (v + 1/2) + gamma_e (v + 1/2)^2; " + rotationFitTexts(c).basis + "\n";
}

// Adds members to an object the caller has opened and must close.
void rotationJsonMembers(JsonWriter& json, const RotationalConstants& c, std::size_t v)
{
    const RotationalLevel& l = c.levels.at(v);
    json.key("B_v");
    json.value(l.B);
    json.key("B_v_MHz");
    json.value(l.BMHz);
    json.key("D_v");
    if (l.D)
        json.value(*l.D);
    else
        json.null();
}

// The key is written in every case, with null for no fit. Inside a fit, a null gamma_e means a
// line through two levels.
void rotationJsonFit(JsonWriter& json, const RotationalConstants& c)
{
    json.key("rotational_fit");
    if (!c.fit) {
        json.null();
        return;
    }
    json.beginObject(true);
    json.key("Be");
    json.value(c.fit->Be);
    json.key("alpha_e");
    json.value(c.fit->alphaE);
    json.key("gamma_e");
    if (c.fit->gammaE)
        json.value(*c.fit->gammaE);
    else
        json.null();
    json.key("levels");
    json.value(c.fit->levels);
    json.key("v_first");
    json.value(c.fit->range.first);
    json.key("v_last");
    json.value(c.fit->range.last);
    json.key("range");
    json.value(c.fit->chosen ? "chosen" : "default");
    json.endObject();
}

std::string rotationTable(const RotationalConstants& c)
{
    std::vector<std::vector<std::string>> cells{std::vector<std::string>(std::begin(kRotationColumns), std::end(kRotationColumns))};
    // Only this copy of the headings is changed; the shared column names stay as they are.
    cells[0][1] = "E(v) (cm-1)";
    for (const RotationRowTexts& r : rotationRowTexts(c))
        cells.push_back({r.v, r.energy, r.B, r.BMHz, r.D});
    std::string text = alignedTable(cells);
    const RotationFitTexts fit = rotationFitTexts(c);
    text += "\n";
    if (c.fit) {
        // Each row holds name, value and unit, and gamma_e gets a row only when it has a text.
        std::vector<std::vector<std::string>> constants{{"Be", fit.be, "cm-1"}, {"alpha_e", fit.alpha, "cm-1"}};
        if (!fit.gamma.empty())
            constants.push_back({"gamma_e", fit.gamma, "cm-1"});
        text += alignedTable(constants, {true, false, true});
    }
    // The basis text closes the table with or without a fit.
    return text + fit.basis + "\n";
}

} // namespace quorin::cli
