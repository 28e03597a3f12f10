/*
 * Turns the temperature options of the command line into a list in K, sums the levels of a solved
 * run at each of them, and prints the rows as text, CSV or JSON. The two parsers yield the same
 * kind of list, which thermoTableRun takes together with the run. It settles the level count and
 * sigma first and computes the rows from them, and writeThermoTable only formats what that call
 * stored. Refusals travel as CliFailure, with the option's name leading the message and the exit
 * code telling bad input from a failed sum.
 */
#include "cli/thermo_table_output.h"

#include <cmath>
#include <variant>

#include "text/error_sentences.h"
#include "text/json_writer.h"
#include "text/messages.h"
#include "text/number_text.h"
#include "text/thermo_table_text.h"

namespace quorin::cli {

namespace {

// Empty parts are kept, so n separators give n + 1 parts: "100::50" gives "100", "" and "50", and
// an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Every temperature must have a kT in the double range (1e-310 K has none), by the sums' rule.
void checkKT(const char* option, const std::vector<double>& temperatures)
{
    // Only the TemperatureRange refusal is reported here; a value not above 0 K passes, so callers
    // test for that first.
    for (const double t : temperatures)
        if (temperatureRefusal(t) == ThermoRefusal::TemperatureRange)
            throw CliFailure{kExitBadInput, std::string(option) + ": " + oneLine(thermoTableOverflowText(t))};
}

} // namespace

std::vector<double> temperatureRangeOption(const std::string& text)
{
    const std::vector<std::string> parts = split(text, ':');
    std::vector<double> numbers;
    // Parts that are not numbers are dropped here, which is why both counts are tested below:
    // "100:x:50" has three parts but two numbers, "100:x:900:50" three numbers but four parts.
    for (const std::string& part : parts)
        if (const std::optional<double> v = strictNumber(part))
            numbers.push_back(*v);
    if (parts.size() != 3 || numbers.size() != 3)
        throw CliFailure{kExitBadInput, "--T-range: '" + text + "' must be FROM:TO:STEP, three numbers in K, such as 100:1000:100"};
    auto range = temperatureRange(numbers[0], numbers[1], numbers[2]);
    if (const auto* e = std::get_if<TemperatureRangeError>(&range))
        throw CliFailure{kExitBadInput, "--T-range: " + oneLine(temperatureRangeText(*e))};
    checkKT("--T-range", std::get<std::vector<double>>(range));
    return std::get<std::vector<double>>(std::move(range));
}

std::vector<double> temperatureListOption(const std::string& text)
{
    std::vector<double> temperatures;
    for (const std::string& part : split(text, ',')) {
        const std::optional<double> v = strictNumber(part);
        if (!v)
            throw CliFailure{kExitBadInput, "--T: '" + part + "' is not a number (a list is 298.15,500,1000, in K)"};
        temperatures.push_back(*v);
    }
    // An index equal to the list's size means the list is too long, not that an entry is bad; it
    // must be ruled out before temperatures[*bad] is read.
    if (const std::optional<std::size_t> bad = badTemperature(temperatures)) {
        if (*bad == temperatures.size())
            throw CliFailure{kExitBadInput, "--T: a list holds at most " + numberText(static_cast<double>(kMaxThermoRows)) +
                                                " temperatures"};
        throw CliFailure{kExitBadInput, "--T: " + numberText(temperatures[*bad]) + ": " + oneLine(kThermoTemperatureText)};
    }
    checkKT("--T", temperatures);
    return temperatures;
}

ThermoTableRun thermoTableRun(const Result& result, const std::vector<double>& temperatures,
                              std::optional<double> maxLevel, double sigma)
{
    // Once this request is accepted, levels lies in 1..available, which the first(...) call below
    // relies on.
    const auto request = thermoTableRequest(result, temperatures, maxLevel, sigma);
    if (const ThermoTableRefusal* refused = std::get_if<ThermoTableRefusal>(&request))
        throw CliFailure{kExitBadInput, std::string(thermoOption(refused->reason)) + ": " +
                                            oneLine(thermoRefusalText(refused->reason))};
    const ThermoSum& sum = std::get<ThermoSum>(request);
    ThermoTableRun run;
    // The settings hold one temperature, the first; at(0) throws std::out_of_range on an empty
    // list.
    run.settings.temperature = temperatures.at(0);
    run.settings.levels = sum.levels;
    run.settings.sigma = sum.sigma;
    // cut is set only when a count was given, so maxLevel holds a value here. With 20 levels and
    // --max-level 50, levels becomes 20 and the note says so.
    if (sum.cut)
        run.settings.note = "--max-level " + numberText(*maxLevel) + ": " + thermoTooFewLevelsText(sum.available);
    run.available = sum.available;
    run.models = thermoModels(result.problem(), result.levels());
    // The models above come from all the levels, the sum from the lowest M alone, v = 0..M-1.
    const auto levels = result.levels().first(static_cast<std::size_t>(sum.levels));
    auto table = thermoTable(levels, run.models, temperatures, run.settings.sigma);
    // The options were accepted by now, so this is a failed run, not bad input; row indexes
    // temperatures.
    if (const auto* e = std::get_if<ThermoTableError>(&table))
        throw CliFailure{kExitFailed, "thermo: " + oneLine(thermoTableOverflowText(temperatures[e->row]))};
    run.rows = std::get<std::vector<ThermoRow>>(std::move(table));
    return run;
}

void writeThermoTable(std::ostream& out, OutputFormat format, const ResolvedProblem& problem, const ThermoTableRun& run)
{
    // One flag picks the columns for headings, rows and names alike, so that they stay aligned in
    // all three formats.
    const bool rotor = run.models.rotorConstant.has_value();
    switch (format) {
    case OutputFormat::Table: {
        std::vector<std::vector<std::string>> cells{thermoTableHeadings(rotor)};
        bool flagged = false;
        for (const ThermoRow& row : run.rows) {
            cells.push_back(thermoRowTexts(row, rotor));
            if (row.sum.last > kLastInSumFlag) {
                // Column 6 must be the "Last in sum" text with and without the rotor columns; a
                // column put before it in thermoRowTexts shifts this index.
                cells.back()[6] += "*";
                flagged = true;
            }
        }
        out << alignedTable(cells) << "\n"
            << thermoTableSummary(run.settings.levels, run.available, run.settings.sigma, run.models) << "\n";
        if (flagged)
            out << "* Last in sum above 0.001: the sum has not converged at that temperature; raise --max-level, or "
                   "--points for more levels.\n";
        break;
    }
    case OutputFormat::Csv:
        out << thermoTableCsv(run.rows, rotor);
        // The harmonic reference after the rows, as a comment that a csv reader told of '#' skips.
        out << "# ho_frequency = "
            << (run.models.hoFrequency ? roundTripText(*run.models.hoFrequency) : std::string("none"))
            << " (cm-1, the harmonic oscillator of the curvature of V at its lowest minimum: the ho_ columns)\n";
        break;
    case OutputFormat::Json: {
        const std::vector<std::string> names = thermoColumnNames(rotor);
        JsonWriter json(out);
        beginJson(json, problem, true);
        json.key("levels");
        json.value(run.settings.levels);
        json.key("sigma");
        json.value(run.settings.sigma);
        json.key("harmonic_spacing");
        json.value(run.models.spacing);
        json.key("ho_frequency");
        // A missing value is written as null instead of leaving the key out, so a reader finds the
        // same keys for every problem.
        if (run.models.hoFrequency)
            json.value(*run.models.hoFrequency);
        else
            json.null();
        json.key("rotational_constant");
        if (rotor)
            json.value(*run.models.rotorConstant);
        else
            json.null();
        json.key("thermo");
        json.beginArray();
        for (const ThermoRow& row : run.rows) {
            // Values and names are paired by position, so thermoRowValues and thermoColumnNames
            // must keep the same order and length for a given rotor.
            const std::vector<std::optional<double>> values = thermoRowValues(row, rotor);
            json.beginObject(true);
            for (std::size_t c = 0; c < names.size(); ++c) {
                json.key(names[c]);
                if (values[c])
                    json.value(*values[c]);
                else
                    json.null();
            }
            json.endObject();
        }
        json.endArray();
        // Closes the object that beginJson opened.
        json.endObject();
        json.finish();
        break;
    }
    }
}

} // namespace quorin::cli
