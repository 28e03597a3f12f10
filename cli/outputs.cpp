/*
 * Renders the results of the solve, fit, thermo and scan commands as an aligned table, CSV or JSON
 * on a stream that the caller owns. Each writer switches once on the format: tables are built
 * mainly from texts prepared elsewhere, while CSV and JSON print the doubles themselves.
 * levelData() copies the per-level numbers out of a Result, so solve and scan share the same row
 * and member helpers. In JSON the shared opening leaves the root object open, and each writer has
 * to close it and then finish the JsonWriter.
 */
#include "cli/outputs.h"

#include "cli/check_output.h"

#include <algorithm>
#include <array>

#include "cli/exit_codes.h"
#include "cli/rotation_output.h"
#include "text/analysis_texts.h"
#include "text/json_writer.h"
#include "cli/suggestion.h"
#include "text/number_text.h"
#include "text/problem_file.h"
#include "text/result_files.h"

namespace quorin::cli {

// Six columns in the order in which levelCsvRow() writes its cells, so a change here needs the
// same change there. There is no comma at either end: writeSolve() and writeScan() join their own
// columns to it.
const char* const kLevelCsvHeader = "v,E_cm-1,E_minus_E0_cm-1,spacing_cm-1,x_mean_A,x_rms_A";

// Leaves the root object open for the caller's members, so each call must be matched by
// endObject() and then finish(). The problem written is the filled one, so values taken from
// defaults are stated as well as those given.
void beginJson(JsonWriter& json, const ResolvedProblem& problem, bool thermoUnits)
{
    json.beginObject();
    json.key("quorin");
    json.value(version());
    json.key("problem");
    writeProblem(json, problem.filled);
    json.key("units");
    json.beginObject(true);
    json.key("energy");
    json.value("cm-1");
    json.key("length");
    json.value("angstrom");
    json.key("mass");
    json.value("amu");
    // Only writeThermo() passes true; the other writers leave these four units out.
    if (thermoUnits) {
        json.key("temperature");
        json.value("K");
        json.key("entropy");
        json.value("J/(mol K)");
        json.key("heat_capacity");
        json.value("J/(mol K)");
        json.key("enthalpy");
        json.value("kJ/mol");
    }
    json.endObject();
}

namespace {

// The caller has already written the key, or stands inside an outer array as with the
// eigenvectors. Values keep the order of the span, and an empty span gives an empty array.
void numberArray(JsonWriter& json, std::span<const double> values)
{
    json.beginArray(true);
    for (const double v : values)
        json.value(v);
    json.endArray();
}

// Adds members to an object that the caller has opened and will close, so that the rotational
// constants or a scan's shift can follow in the same object. v must be a level that data holds.
void levelMembers(JsonWriter& json, const LevelData& data, std::size_t v)
{
    json.key("v");
    json.value(static_cast<int>(v));
    json.key("energy");
    json.value(data.energy[v]);
    json.key("x_mean");
    json.value(data.xMean[v]);
    json.key("x_rms");
    json.value(data.xRms[v]);
}

// The one conversion for the doubles of the CSV rows and their comment lines. The tables use it
// too for the shift, which then keeps its full value beside the rounded level texts.
std::string csvNumber(double v) { return roundTripText(v); }

// Eigenvector block of the table output: one row per grid point, with the texts of the
// window's eigenvector export for x and the components and the level pattern for V; written
// line by line (at 4000 points and every level the table is 160 MB).
void writeVectorTable(std::ostream& out, const Result& r, int count, VectorNormalization normalization)
{
    // Both patterns are built once here, because the cell function below uses them again for row
    // after row.
    const FormatPattern xText("###.#####");
    const FormatPattern zText("##.######");
    // Each component scaled alone, as normalizedVector() does, without a copy of the vectors.
    const double scale = vectorScale(r, normalization);
    // Makes the text of one cell on demand, so the table never exists as a whole in memory. It
    // captures r, the patterns and scale by reference and is used only during this call. Column 0
    // is x, column 1 is V and the eigenvectors start at column 2, so column 5 is headed psi3.
    const auto cell = [&](std::size_t row, std::size_t column) -> std::string {
        if (row == 0)
            return column == 0 ? "x (A)" : column == 1 ? "V (cm-1)" : "psi" + std::to_string(column - 2);
        // Row 0 holds the headings, so grid index k is one less than the row: row 1 shows x()[0].
        const std::size_t k = row - 1;
        if (column == 0)
            return xText(r.x()[k]);
        if (column == 1)
            return format(r.V()[k], "0.0");
        return zText(r.vector(static_cast<int>(column - 2))[k] * scale);
    };
    // One row more than the grid points for the headings and two columns more than the
    // eigenvectors for x and V: 200 points with 5 vectors give 201 rows of 7 cells.
    writeAlignedTable(out, static_cast<std::size_t>(r.points()) + 1, static_cast<std::size_t>(count) + 2, cell);
    out << normalizationSentence(normalization) << "\n";
}

} // namespace

// The index of the matching name is cast to OutputFormat, so kNames must keep the order of the
// enumerators: "csv" is at index 1 and gives OutputFormat::Csv. The comparison is exact, so "JSON"
// in capitals is refused with a suggestion.
OutputFormat formatOption(const std::string& text)
{
    static constexpr std::array<std::string_view, 3> kNames{"table", "csv", "json"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (text == kNames[i])
            return static_cast<OutputFormat>(i);
    throw CliFailure{kExitBadInput, "--format: unknown format '" + text + "'; did you mean '" +
                                        suggestedName(text, kNames) + "'? (table, csv or json)"};
}

// Copies the numbers instead of referring to them, so the returned data stays valid after the
// Result has gone; a scan can therefore drop each result once its ScanPoint is made.
LevelData levelData(const Result& r, int count, bool withTexts)
{
    // Brings any request into what the result holds: with 12 levels, a count of 50 gives 12 and -1
    // gives 0. Callers learn the number they really got from energy.size().
    count = std::clamp(count, 0, r.levelCount());
    const auto n = static_cast<std::size_t>(count);
    LevelData d;
    d.energy.assign(r.levels().begin(), r.levels().begin() + static_cast<std::ptrdiff_t>(n));
    d.xMean.assign(r.xMean().begin(), r.xMean().begin() + static_cast<std::ptrdiff_t>(n));
    d.xRms.assign(r.xRms().begin(), r.xRms().begin() + static_cast<std::ptrdiff_t>(n));
    // Only the table format reads the texts; without them d.texts stays empty.
    if (withTexts)
        d.texts = levelRowTexts(r, count);
    return d;
}

// The headings go in as the first row, so the columns are aligned over headings and values
// together; with no levels the result is the headings alone.
std::string levelTable(const std::vector<LevelRowTexts>& rows)
{
    std::vector<std::vector<std::string>> cells{
        {"v", "E(v) (cm-1)", "E(v)-E(0) (cm-1)", "E(v)-E(v-1) (cm-1)", "<x> (A)", "sqrt<x^2> (A)"}};
    for (const LevelRowTexts& r : rows)
        cells.push_back({r.v, r.energy, r.fromZero, r.spacing, r.xMean, r.xRms});
    return alignedTable(cells);
}

// Returns the row without a line end, so that callers can append rotational, check or shift cells.
// With energies 10, 30 and 45, the row of v = 2 has 35 as its distance from the lowest level and
// 15 as its spacing.
std::string levelCsvRow(const LevelData& d, std::size_t v)
{
    std::string row = std::to_string(v) + "," + csvNumber(d.energy[v]) + ",";
    // The same differences the window's table shows, from the same doubles.
    if (v > 0)
        row += csvNumber(d.energy[v] - d.energy[0]) + "," + csvNumber(d.energy[v] - d.energy[v - 1]);
    else
        row += ",";
    // For v = 0 the single comma added just above leaves both difference cells empty, so an energy
    // of 12.5 gives "0,12.5,,," before the mean. The column count is thus the same in each row.
    row += "," + csvNumber(d.xMean[v]) + "," + csvNumber(d.xRms[v]);
    return row;
}

// Returns two complete lines, each with its line end. writeSolve() prints them after the levels
// and again after the eigenvectors, whose V column is on the same shifted scale. For example, a
// double well whose lowest grid value is -50 has a shift of -50, and a level at 20 lies at -30 on
// the potential's own scale.
std::string zeroCsvComments(const Result& r)
{
    return "# vmin_cm-1 = " + csvNumber(r.vmin()) +
           " (the lowest grid value of V; the levels are not measured from it)\n"
           "# shift_cm-1 = " +
           csvNumber(r.shift()) +
           " (subtracted from the potential as given: the double well's lowest grid value, 0 for every other "
           "source; E_cm-1 + shift_cm-1, and V + shift_cm-1, are on the potential's own scale)\n";
}

// Collects the level data first and then writes it in one format. rotational, check and vectorsOut
// are borrowed pointers: a null rotational or check leaves its part out, in the headings as well
// as in the rows.
void writeSolve(std::ostream& out, OutputFormat format, const ResolvedProblem& problem, const Result& r, int count,
                bool vectors, const RotationalConstants* rotational, const LevelCheck* check,
                VectorNormalization normalization, std::ostream* vectorsOut)
{
    // Scaled copies are made for CSV and JSON only, since writeVectorTable() scales each component
    // as it prints. CSV writes one line across all the vectors, so they have to be in memory
    // together: 4000 vectors of 4000 points take 128 MB.
    std::vector<std::vector<double>> psi;
    if (vectors && format != OutputFormat::Table)
        for (int v = 0; v < std::clamp(count, 0, r.points()); ++v)
            psi.push_back(normalizedVector(r, v, normalization));
    const LevelData data = levelData(r, count, format == OutputFormat::Table);
    // From here on count is the number of levels really held, not the number requested, so the
    // vector columns written below match the level rows.
    count = static_cast<int>(data.energy.size());
    // The error of a square well is printed in the table and in JSON; the CSV output has no line
    // for it.
    const bool squareWell = std::holds_alternative<SquareWell>(r.problem().potential);
    switch (format) {
    case OutputFormat::Table:
        out << levelTable(data.texts);
        if (rotational)
            out << "\n" << rotationTable(*rotational);
        if (check)
            out << "\n" << checkTable(*check);
        // The table mentions the shift only when there is one, while CSV and JSON state it in any
        // case, 0 included.
        if (r.shift() != 0)
            out << "\nshift = " << csvNumber(r.shift())
                << " cm-1: the double well's lowest grid value, subtracted from it; E(v) + shift is on the "
                   "polynomial's own scale\n";
        if (squareWell) {
            // The window's "Error" row of the square well, in percent.
            const auto e = r.errorPercent();
            // Without a known error the line still appears, with nothing between the label and the
            // percent sign.
            out << "\nError  " << (e ? quorin::format(*e, "0.0") : std::string()) << " %\n";
        }
        if (vectors) {
            out << "\n";
            writeVectorTable(out, r, count, normalization);
        }
        break;
    case OutputFormat::Csv:
        // The optional headings come in the same order as the cells of each row: levels,
        // rotational constants, check. No comma is written between the parts, so each optional
        // part has to bring its own.
        out << kLevelCsvHeader << (rotational ? kRotationCsvColumns : "") << (check ? kCheckCsvColumns : "") << "\n";
        for (std::size_t v = 0; v < data.energy.size(); ++v)
            out << levelCsvRow(data, v) << (rotational ? rotationCsvCells(*rotational, v) : std::string())
                << (check ? checkCsvCells(*check, v) : std::string()) << "\n";
        // What the run holds beside the table, as comments after the rows, so that a csv
        // reader told of '#' comments reads the one table unaided.
        out << zeroCsvComments(r);
        if (rotational)
            out << rotationCsvFit(*rotational);
        out << "# solver = " << solverName(r.solver()) << "\n";
        // The eigenvectors are a table of their own (one row per grid point): their own file.
        if (vectors) {
            // With no separate stream the eigenvector table follows the comment lines in out. A
            // reader then meets a second heading row with different columns.
            std::ostream& table = vectorsOut ? *vectorsOut : out;
            table << "x_A,V_cm-1";
            for (int v = 0; v < count; ++v)
                table << ",psi_" << v;
            table << "\n";
            // Each line is one grid point, so the inner loop takes the same index k from every
            // vector.
            for (int i = 0; i < r.points(); ++i) {
                const auto k = static_cast<std::size_t>(i);
                table << csvNumber(r.x()[k]) << "," << csvNumber(r.V()[k]);
                for (const std::vector<double>& column : psi)
                    table << "," << csvNumber(column[k]);
                table << "\n";
            }
            table << "# " << normalizationSentence(normalization) << "\n";
            table << zeroCsvComments(r);
        }
        break;
    case OutputFormat::Json: {
        JsonWriter json(out);
        beginJson(json, problem);
        json.key("levels");
        json.beginArray();
        for (std::size_t v = 0; v < data.energy.size(); ++v) {
            json.beginObject(true);
            levelMembers(json, data, v);
            if (rotational)
                rotationJsonMembers(json, *rotational, v);
            json.endObject();
        }
        json.endArray();
        if (rotational)
            rotationJsonFit(json, *rotational);
        // The check goes into the root object after the level array, unlike in CSV, where it adds
        // cells to the level rows.
        if (check)
            checkJson(json, *check);
        json.key("vmin");
        json.value(r.vmin());
        json.key("shift");
        json.value(r.shift());
        json.key("solver");
        json.value(solverName(r.solver()));
        if (squareWell) {
            json.key("error_percent");
            // The key is present for every square well, with null when there is no error to state,
            // so a reader can tell that case from the other sources, which have no such key.
            if (const auto e = r.errorPercent())
                json.value(*e);
            else
                json.null();
        }
        // x, V and each vector run over the same grid, so vectors[v][k] belongs to x[k] and V[k];
        // the position in the outer array is the level number.
        if (vectors) {
            json.key("x");
            numberArray(json, r.x());
            json.key("V");
            numberArray(json, r.V());
            json.key("normalization");
            json.value(normalizationName(normalization));
            json.key("vectors");
            json.beginArray();
            for (const std::vector<double>& column : psi)
                numberArray(json, column);
            json.endArray();
        }
        json.endObject();
        json.finish();
        break;
    }
    }
}

void writeFit(std::ostream& out, OutputFormat format, const ResolvedProblem& problem, const FitRun& run)
{
    // The coefficients are read from index 1: a[1] is Te, a[2] omega, and a[3] to a[5] belong to
    // the x, y and z terms. Index 0 is not used here.
    const auto& a = run.fit.a;
    const FitTerms& t = run.terms;
    switch (format) {
    case OutputFormat::Table: {
        // The "Fitting" frame's boxes, then the level table's E(v), "Calc E(v)" and "Diff".
        const FitTexts texts = fitTexts(run.fit, t);
        // A term that was not fitted stays empty, without a unit, as its box in the window.
        const auto constant = [](const char* name, const std::string& text, const char* unit) {
            return std::vector<std::string>{name, text, text.empty() ? "" : unit};
        };
        const std::vector<std::vector<std::string>> constants{
            constant("Te", texts.te, "cm-1"), constant("omega", texts.omega, "cm-1"), constant("x", texts.x, "cm-1"),
            constant("y", texts.y, "cm-1"),   constant("z", texts.z, "cm-1"),         constant("chi2", texts.chi2, "cm-2"),
        };
        out << alignedTable(constants, {true, false, true}) << "\n";
        std::vector<std::vector<std::string>> rows{{"v", "E(v) (cm-1)", "Calc E(v) (cm-1)", "Diff (cm-1)"}};
        for (std::size_t v = 0; v < run.levels.size(); ++v)
            rows.push_back({numberText(static_cast<double>(v)), quorin::format(run.levels[v], "0.0"),
                            fitCalcText(run.fit, v), fitDiffText(run.fit, v)});
        out << alignedTable(rows);
        break;
    }
    case OutputFormat::Csv: {
        // One table, the levels with the fit's values; the constants as comment lines after it.
        out << "v,E_cm-1,calc_cm-1,diff_cm-1\n";
        // calc and diff are read with the index of run.levels, so the fit must hold a value for
        // each listed level.
        for (std::size_t v = 0; v < run.levels.size(); ++v)
            out << v << "," << csvNumber(run.levels[v]) << "," << csvNumber(run.fit.calc[v]) << ","
                << csvNumber(run.fit.diff[v]) << "\n";
        out << "# Te_cm-1 = " << csvNumber(a[1]) << "\n# omega_cm-1 = " << csvNumber(a[2]) << "\n";
        // The usual expansion subtracts the omega_x term, while a[3] carries its sign itself, so
        // the sign is turned: a[3] = -52.8 is written as 52.8. The y and z terms are added and
        // keep theirs. A term that was not fitted has no line, so it cannot be taken for a fitted
        // 0.
        if (t.x)
            out << "# omega_x_cm-1 = " << csvNumber(-a[3]) << "\n";
        if (t.y)
            out << "# omega_y_cm-1 = " << csvNumber(a[4]) << "\n";
        if (t.z)
            out << "# omega_z_cm-1 = " << csvNumber(a[5]) << "\n";
        out << "# chi2_cm-2 = " << csvNumber(run.fit.chi2) << "\n# levels = " << run.nfit
            << ", coefficients = " << run.fit.terms << "; E " << (run.asShown ? "as the table shows it, to 0.1 cm-1" : "as computed")
            << "; diff = calc - E\n";
        break;
    }
    case OutputFormat::Json: {
        JsonWriter json(out);
        beginJson(json, problem);
        json.key("fit");
        json.beginObject();
        // Inside "fit" this key holds a number, the count run.nfit; the "levels" key of the root
        // object further down holds the array of levels. They can share a name only because the
        // fit object is closed before the second is written.
        json.key("levels");
        json.value(run.nfit);
        json.key("levels_as");
        json.value(run.asShown ? "shown" : "computed");
        json.key("terms");
        json.beginArray(true);
        // Lists the terms that are switched on, always in the order x, y, z; x and z alone give
        // ["x","z"], and no term at all gives an empty array.
        for (const auto& [on, name] : {std::pair{t.x, "x"}, std::pair{t.y, "y"}, std::pair{t.z, "z"}})
            if (on)
                json.value(name);
        json.endArray();
        json.key("coefficients");
        json.value(run.fit.terms);
        json.key("Te");
        json.value(a[1]);
        json.key("omega");
        json.value(a[2]);
        if (t.x) {
            json.key("omega_x");
            json.value(-a[3]);
        }
        if (t.y) {
            json.key("omega_y");
            json.value(a[4]);
        }
        if (t.z) {
            json.key("omega_z");
            json.value(a[5]);
        }
        json.key("chi2");
        json.value(run.fit.chi2);
        json.endObject();
        json.key("levels");
        json.beginArray();
        for (std::size_t v = 0; v < run.levels.size(); ++v) {
            json.beginObject(true);
            json.key("v");
            json.value(static_cast<int>(v));
            json.key("energy");
            json.value(run.levels[v]);
            json.key("calc");
            json.value(run.fit.calc[v]);
            json.key("diff");
            json.value(run.fit.diff[v]);
            json.endObject();
        }
        json.endArray();
        json.endObject();
        json.finish();
        break;
    }
    }
}

// The table shows the prepared texts of the thermodynamic values, while CSV and JSON take the
// doubles from run.values. A run has one temperature, so the CSV is a heading and a single row.
void writeThermo(std::ostream& out, OutputFormat format, const ResolvedProblem& problem, const ThermoRun& run)
{
    const ThermoValues& v = run.values;
    switch (format) {
    case OutputFormat::Table: {
        // The captions, texts and units of the "Quorin thermo" window.
        const ThermoTexts texts = thermoTexts(v);
        const std::vector<std::vector<std::string>> rows{
            {"Temperature (K)", numberText(run.temperature), ""},
            {"Max level used", numberText(run.levels), ""},
            {"Symmetry number", numberText(run.sigma), ""},
            {"Entropy  S", texts.S, "J/mol K"},
            {"Heat Capacity  C", texts.C, "J/mol K"},
            {"Integrated Heat Capacity H", texts.H, "kJ/mol"},
            {"Partition Function Q", texts.Q, ""},
            {"Last in sum", texts.last, ""},
        };
        out << alignedTable(rows, {true, false, true});
        break;
    }
    case OutputFormat::Csv:
        out << "T_K,levels,sigma,Q,S_J_mol-1_K-1,C_J_mol-1_K-1,H_kJ_mol-1,last_in_sum\n";
        out << csvNumber(run.temperature) << "," << run.levels << "," << run.sigma << "," << csvNumber(v.Q) << ","
            << csvNumber(v.S) << "," << csvNumber(v.C) << "," << csvNumber(v.H) << "," << csvNumber(v.last) << "\n";
        break;
    case OutputFormat::Json: {
        JsonWriter json(out);
        beginJson(json, problem, true);
        json.key("thermo");
        json.beginObject();
        json.key("T");
        json.value(run.temperature);
        json.key("levels");
        json.value(run.levels);
        json.key("sigma");
        json.value(run.sigma);
        json.key("Q");
        json.value(v.Q);
        json.key("S");
        json.value(v.S);
        json.key("C");
        json.value(v.C);
        json.key("H");
        json.value(v.H);
        json.key("last_in_sum");
        json.value(v.last);
        json.endObject();
        json.endObject();
        json.finish();
        break;
    }
    }
}

// Calls point(p) once for each p in rising order and drops the returned ScanPoint before asking
// for the next, so the levels of only one combination are held here at a time. If point() throws
// in the table or CSV format, the earlier combinations have already been written to out.
void writeScan(std::ostream& out, OutputFormat format, const ResolvedProblem& base, const std::vector<std::string>& keys,
               const std::vector<std::vector<double>>& values, std::size_t count,
               const std::function<ScanPoint(std::size_t)>& point)
{
    switch (format) {
    case OutputFormat::Table:
        for (std::size_t p = 0; p < count; ++p) {
            const ScanPoint scanPoint = point(p);
            if (p > 0)
                out << "\n";
            for (std::size_t k = 0; k < keys.size(); ++k)
                out << (k > 0 ? ", " : "") << keys[k] << " = " << tableNumber(numberText(scanPoint.values[k]));
            // The double well's zero moves with the grid: E + shift compares combinations.
            if (scanPoint.shift != 0)
                out << " (shift = " << csvNumber(scanPoint.shift) << " cm-1)";
            // levelTable() reads nothing but the texts, so point() has to make its levels with
            // texts for this format; otherwise only the headings would appear.
            out << "\n" << levelTable(scanPoint.levels.texts);
        }
        break;
    case OutputFormat::Csv:
        // The varied keys lead the heading row and the shift ends it; the rows below follow the
        // same order.
        for (const std::string& key : keys)
            out << key << ",";
        out << kLevelCsvHeader << ",shift_cm-1\n";
        for (std::size_t p = 0; p < count; ++p) {
            const ScanPoint scanPoint = point(p);
            // The values of the varied keys are the same for each level of a point, so their text
            // is made once. Every value brings its comma, so 1.2 and 5 give "1.2,5," and the level
            // row can follow directly.
            std::string prefix;
            for (const double value : scanPoint.values)
                prefix += csvNumber(value) + ",";
            for (std::size_t v = 0; v < scanPoint.levels.energy.size(); ++v)
                out << prefix << levelCsvRow(scanPoint.levels, v) << "," << csvNumber(scanPoint.shift) << "\n";
        }
        break;
    case OutputFormat::Json: {
        JsonWriter json(out);
        beginJson(json, base);
        json.key("vary");
        json.beginObject();
        // States the values of each key once, apart from the levels, so values must hold a list
        // for each entry of keys, in the same order.
        for (std::size_t k = 0; k < keys.size(); ++k) {
            json.key(keys[k]);
            numberArray(json, values[k]);
        }
        json.endObject();
        json.key("levels");
        json.beginArray();
        // The level array is flat: 9 points with 10 levels each give 90 objects. Each object
        // repeats the values of the varied keys and the shift, so it can be read or filtered
        // without its neighbours.
        for (std::size_t p = 0; p < count; ++p) {
            const ScanPoint scanPoint = point(p);
            for (std::size_t v = 0; v < scanPoint.levels.energy.size(); ++v) {
                json.beginObject(true);
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    json.key(keys[k]);
                    json.value(scanPoint.values[k]);
                }
                levelMembers(json, scanPoint.levels, v);
                json.key("shift");
                json.value(scanPoint.shift);
                json.endObject();
            }
        }
        json.endArray();
        json.endObject();
        json.finish();
        break;
    }
    }
}

} // namespace quorin::cli
