/*
 * Turns the texts of the rotor options into one analysis of a dihedral scan and writes it as a
 * table, CSV, JSON or an Arkane block. runRotor drives it: options are checked, the scan is
 * analysed, the resulting problem is solved and the thermo rows are built, with each step adding
 * to one RotorRun. The writers take that record as const and need it complete. Output starts only
 * after the last calculation has succeeded, so a refused option or failed run leaves the result
 * stream empty. Refused input and failed calculations both leave as CliFailure, told apart by the
 * exit code.
 */
#include "cli/rotor_command.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/aligned_table.h"
#include "cli/exit_codes.h"
#include "cli/problem_options.h"
#include "cli/problem_warnings_output.h"
#include "cli/thermo_table_output.h"
#include "engine/solve.h"
#include "engine/thermo_table.h"
#include "text/error_sentences.h"
#include "text/json_writer.h"
#include "text/messages.h"
#include "text/number_text.h"
#include "text/rotor_analysis.h"
#include "text/thermo_table_text.h"

namespace quorin::cli {

namespace {

CliFailure badInput(std::string message) { return {kExitBadInput, std::move(message)}; }

// Counts occurrences instead of looking at the text, so an option given with an empty value still
// reaches its checks. The no-throw lookup makes a name the command does not define count as not
// given.
bool given(const CLI::App* command, const std::string& name)
{
    const CLI::Option* option = command->get_option_no_throw(name);
    return option && option->count() > 0;
}

// Splits the text at commas and keeps the order and any duplicates: "3,5" gives {3, 5}. Whether
// the atoms exist in the scan is not tested here.
std::vector<int> atomsOption(const std::string& option, const std::string& text)
{
    std::vector<int> atoms;
    std::istringstream in(text);
    // A trailing comma adds no item, so "3,5," reads as two atoms, while "3,,5" hands an empty
    // item to strictNumber.
    for (std::string item; std::getline(in, item, ',');) {
        const std::optional<double> v = strictNumber(item);
        // The upper limit is tested before the cast, so the conversion to int cannot overflow.
        // Comparing with floor refuses fractions such as 2.5, and NaN as well, since NaN differs
        // from itself.
        if (!v || *v < 1 || *v != std::floor(*v) || *v > 1e6)
            throw badInput(option + ": '" + item + "' in '" + text + "' is not an atom number (1, 2, ... as in the file)");
        atoms.push_back(static_cast<int>(*v));
    }
    // Reached with an empty list only for an empty text, because a lone comma already yields one
    // empty item in the loop.
    if (atoms.empty())
        throw badInput(option + ": no atom given");
    return atoms;
}

// Pivots, top, symmetry and moment are set only when given and otherwise keep the defaults of
// RotorOptions. Inertia and fit are read every time, because their defaults are ordinary texts
// ("23", "auto") in RotorCommandOptions.
RotorOptions rotorOptions(const CLI::App* command, const RotorCommandOptions& o, double maxTemperature)
{
    RotorOptions r;
    if (given(command, "--pivots")) {
        const std::vector<int> p = atomsOption("--pivots", o.pivots);
        if (p.size() != 2 || p[0] == p[1])
            throw badInput("--pivots: '" + o.pivots + "' must be two different atoms I,J (the rotating bond)");
        r.pivots = std::array<int, 2>{p[0], p[1]};
    }
    if (given(command, "--top"))
        r.top = atomsOption("--top", o.top);
    if (given(command, "--symmetry")) {
        const std::optional<double> v = strictNumber(o.symmetry);
        // As with atom numbers, the range is tested before the cast to int, and the floor
        // comparison also stops NaN, which passes both range tests.
        if (!v || *v < 1 || *v > 32767 || *v != std::floor(*v))
            throw badInput("--symmetry: '" + o.symmetry + "' must be a whole number from 1 to 32767");
        r.symmetry = static_cast<int>(*v);
    }
    if (o.inertia == "23")
        r.inertia = InertiaMethod::I23;
    else if (o.inertia == "21")
        r.inertia = InertiaMethod::I21;
    else
        throw badInput("--inertia: unknown value '" + o.inertia + "' (23 for I(2,3), 21 for I(2,1))");
    if (given(command, "--moment")) {
        const std::optional<double> v = strictNumber(o.moment);
        // Written as a negated "above 0" so that NaN is refused too; a plain "<= 0" would be false
        // for it.
        if (!v || !(*v > 0) || *v > 1e6)
            throw badInput("--moment: '" + o.moment + "' must be a moment of inertia above 0, in amu A^2");
        r.moment = *v;
    }
    if (o.fit == "auto")
        r.fit = FitChoice::Auto;
    else if (o.fit == "fourier")
        r.fit = FitChoice::Fourier;
    else if (o.fit == "spline")
        r.fit = FitChoice::Spline;
    else
        throw badInput("--fit: unknown value '" + o.fit + "' (auto, fourier or spline)");
    // Not an option of its own: runRotor passes the last temperature of --T-range, so that range
    // has to be read before this function is called.
    r.maxTemperature = maxTemperature;
    return r;
}

// Filled step by step in runRotor. The writers dereference result and models.rotorConstant without
// a test, so they may be called only after solve and rotorThermoModels have done their part.
struct RotorRun {
    RotorAnalysis rotor;
    std::optional<Result> result;
    // Bounds the loops over result->levels(); levels past this count are neither printed nor
    // passed to the thermo table.
    int listed = 0;
    ThermoModels models;
    std::vector<ThermoRow> rows;
};

// Serves both the chosen and the other fit, so the two objects share their outer members. Only the
// content of "coefficients" depends on the kind of fit.
void writeFitJson(JsonWriter& json, const PeriodicFit& fit)
{
    json.beginObject();
    json.key("kind");
    json.value(fit.kind == PeriodicFit::Kind::Fourier ? "fourier" : "spline");
    json.key("origin_deg");
    // The origin is held in radians and written in degrees, so pi becomes 180.
    json.value(fit.origin * 180 / 3.141592653589793);
    json.key("coefficients");
    json.beginObject();
    if (fit.kind == PeriodicFit::Kind::Fourier) {
        json.key("constant");
        json.value(fit.constant);
        // Position k of the cos and sin arrays belongs to the multiple k + 1 of theta, as
        // writeTable prints it. Terms not marked as used are written too, since leaving one out
        // would shift those after it.
        json.key("cos");
        json.beginArray(true);
        for (const double c : fit.cosine)
            json.value(c);
        json.endArray();
        json.key("sin");
        json.beginArray(true);
        for (const double c : fit.sine)
            json.value(c);
        json.endArray();
    } else {
        // The three spline arrays are parallel: element i of each belongs to the same node. The
        // nodes stay in radians, unlike origin_deg.
        json.key("theta_rad");
        json.beginArray(true);
        for (const double c : fit.x)
            json.value(c);
        json.endArray();
        json.key("V");
        json.beginArray(true);
        for (const double c : fit.y)
            json.value(c);
        json.endArray();
        json.key("second_derivatives");
        json.beginArray(true);
        for (const double c : fit.y2)
            json.value(c);
        json.endArray();
    }
    json.endObject();
    json.key("residuals_cm-1");
    json.beginArray(true);
    for (const double c : fit.residuals)
        json.value(c);
    json.endArray();
    json.key("rms_cm-1");
    json.value(fit.rms);
    json.key("max_residual_cm-1");
    json.value(fit.maxResidual);
    json.key("loo_rms_cm-1");
    // JSON has no notation for infinity or NaN, so a leave-one-out error that is not finite
    // becomes null.
    if (std::isfinite(fit.looRms))
        json.value(fit.looRms);
    else
        json.null();
    json.endObject();
}

// Top-level values that can be absent are written as null instead of being left out, so a reader
// finds the same keys in each run. The exception is "params", present only when the run used a
// cosine series.
void writeJson(std::ostream& out, const RotorRun& run)
{
    const RotorAnalysis& r = run.rotor;
    JsonWriter json(out);
    json.beginObject();
    json.key("quorin");
    json.value(version());
    json.key("format");
    json.value(scanFormatName(r.scan.format));
    json.key("program");
    json.value(r.scan.program);
    json.key("dihedral");
    if (r.dihedral) {
        json.beginArray(true);
        for (const int a : *r.dihedral)
            json.value(a);
        json.endArray();
    } else {
        json.null();
    }
    // The arrays points, angles_deg and energies_cm-1 run in parallel over the points used, not
    // over all points read.
    json.key("points");
    json.beginArray(true);
    for (const int p : r.pointNumbers)
        json.value(p);
    json.endArray();
    json.key("angles_deg");
    json.beginArray(true);
    for (const double a : r.angles)
        json.value(a);
    json.endArray();
    json.key("energies_cm-1");
    json.beginArray(true);
    for (const double e : r.energies)
        json.value(e);
    json.endArray();
    json.key("pivots");
    if (r.pivots) {
        json.beginArray(true);
        json.value((*r.pivots)[0]);
        json.value((*r.pivots)[1]);
        json.endArray();
    } else {
        json.null();
    }
    json.key("top");
    json.beginArray(true);
    for (const int a : r.top)
        json.value(a);
    json.endArray();
    json.key("inertia_amu_A2");
    json.value(r.inertia);
    json.key("inertia_method");
    json.value(r.inertiaMethod);
    // Both moments are written whenever they are known, whichever one the run used; inertia_amu_A2
    // holds the value used.
    json.key("inertia_I21_amu_A2");
    if (r.moments)
        json.value(r.moments->i21);
    else
        json.null();
    json.key("inertia_I23_amu_A2");
    if (r.moments)
        json.value(r.moments->i23);
    else
        json.null();
    json.key("symmetry");
    json.value(r.symmetry);
    json.key("symmetry_from_scan");
    json.value(r.symmetryFromScan);
    json.key("symmetry_from_geometry");
    if (r.symmetryFromGeometry)
        json.value(*r.symmetryFromGeometry);
    else
        json.null();
    json.key("fit");
    writeFitJson(json, r.fit);
    json.key("other_fit");
    if (r.otherFit)
        writeFitJson(json, *r.otherFit);
    else
        json.null();
    json.key("barrier_cm-1");
    json.value(r.barrier);
    json.key("ho_frequency");
    if (r.frequency)
        json.value(*r.frequency);
    else
        json.null();
    json.key("rotational_constant");
    json.value(*run.models.rotorConstant);
    json.key("grid_start_deg");
    json.value(r.gridStartDegrees);
    json.key("grid_points");
    json.value(static_cast<int>(r.problem.grid.points));
    json.key("source");
    json.value(std::holds_alternative<CosSeries>(r.problem.potential) ? "cos" : "points");
    if (const CosSeries* c = std::get_if<CosSeries>(&r.problem.potential)) {
        // The names follow the order of CosSeries::v, in which the constant V0 comes last, at
        // index 6. writeTable relies on the same positions, so a change of order has to reach
        // both.
        static constexpr const char* kNames[] = {"V1", "V2", "V3", "V4", "V6", "V12", "V0"};
        json.key("params");
        json.beginObject(true);
        for (std::size_t i = 0; i < 7; ++i) {
            json.key(kNames[i]);
            json.value(c->v[i]);
        }
        json.endObject();
    }
    // Levels are written without vmin, which follows as its own member, while the text table
    // prints their sum. With vmin 20, a level of 100 is 100 here and 120.00 there.
    json.key("levels");
    json.beginArray(true);
    for (int v = 0; v < run.listed; ++v)
        json.value(run.result->levels()[static_cast<std::size_t>(v)]);
    json.endArray();
    json.key("vmin");
    json.value(run.result->vmin());
    // Names and row values are matched by index, so both calls must be given the same flag.
    const std::vector<std::string> names = thermoColumnNames(true);
    json.key("thermo");
    json.beginArray();
    for (const ThermoRow& row : run.rows) {
        const std::vector<std::optional<double>> values = thermoRowValues(row, true);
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
    json.key("potential");
    json.beginObject();
    json.key("theta_deg");
    json.beginArray(true);
    // 72 steps of 5 degrees run from 0 to 355; 360 is left out because it repeats 0 on a periodic
    // curve.
    for (int i = 0; i < 72; ++i)
        json.value(5.0 * i);
    json.endArray();
    json.key("V_cm-1");
    json.beginArray(true);
    // Evaluates the fit at the angles of theta_deg, converted to radians: i = 36 is 180 degrees,
    // or pi. The two loops must keep the same count and step for the arrays to match.
    for (int i = 0; i < 72; ++i)
        json.value(periodicValue(r.fit, 5.0 * i * 3.141592653589793 / 180));
    json.endArray();
    json.endObject();
    json.key("arkane");
    json.value(arkaneBlock(r));
    json.key("warnings");
    json.beginArray();
    for (const std::string& w : r.warnings)
        json.value(w);
    json.endArray();
    json.endObject();
    json.finish();
}

// One to three digits choose their own pattern and any other number falls to four decimals, so
// fixed(v, 0) would not give a whole number.
std::string fixed(double v, int digits)
{
    return format(v, digits == 1 ? "0.0" : digits == 2 ? "0.00" : digits == 3 ? "0.000" : "0.0000");
}

void writeTable(std::ostream& out, const RotorRun& run, const std::string& path)
{
    const RotorAnalysis& r = run.rotor;
    out << "Scan: " << path << " (" << scanFormatName(r.scan.format) << ", " << r.scan.program << ")";
    if (r.dihedral)
        out << ", dihedral " << (*r.dihedral)[0] << "-" << (*r.dihedral)[1] << "-" << (*r.dihedral)[2] << "-"
            << (*r.dihedral)[3];
    out << ", " << r.scan.points.size() << " points read, " << r.angles.size() << " used\n\n";
    std::vector<std::vector<std::string>> cells{{"point", "angle (deg)", "E (cm-1)", "fit (cm-1)", "residual (cm-1)"}};
    // The fit column is recovered as energy minus residual instead of evaluating the curve again:
    // an energy of 250.00 with a residual of -1.50 shows a fit of 251.50.
    for (std::size_t i = 0; i < r.angles.size(); ++i)
        cells.push_back({std::to_string(r.pointNumbers[i]), fixed(r.angles[i], 2), fixed(r.energies[i], 2),
                         fixed(r.energies[i] - r.fit.residuals[i], 2), fixed(r.fit.residuals[i], 2)});
    out << alignedTable(cells) << "\n";
    if (r.pivots) {
        out << "Pivots " << (*r.pivots)[0] << "-" << (*r.pivots)[1] << "; top atoms";
        for (std::size_t i = 0; i < r.top.size(); ++i)
            out << (i ? "," : " ") << r.top[i];
        out << "\n";
    }
    if (r.moments)
        out << "Reduced moment: I(2,1) = " << fixed(r.moments->i21, 4) << ", I(2,3) = " << fixed(r.moments->i23, 4)
            << " amu A^2\n";
    out << "I used: " << fixed(r.inertia, 4) << " amu A^2 (" << r.inertiaMethod << "); B = "
        << fixed(*run.models.rotorConstant, 4) << " cm-1\n";
    out << "Symmetry number: " << r.symmetry << " (scan " << r.symmetryFromScan << ", geometry "
        << (r.symmetryFromGeometry ? std::to_string(*r.symmetryFromGeometry) : std::string("none")) << ")\n";
    auto fitLine = [&](const PeriodicFit& f) {
        out << fitDescription(f) << ": rms " << fixed(f.rms, 2) << " cm-1, largest residual " << fixed(f.maxResidual, 2)
            << " cm-1, leave-one-out rms " << (std::isfinite(f.looRms) ? fixed(f.looRms, 2) : std::string("none"))
            << " cm-1\n";
    };
    out << "Fit used: ";
    fitLine(r.fit);
    if (r.otherFit) {
        out << "Other:    ";
        fitLine(*r.otherFit);
    }
    if (r.fit.kind == PeriodicFit::Kind::Fourier) {
        out << "V(theta) = " << fixed(r.fit.constant, 3);
        // Only terms marked as used are printed. The sign is written apart from the absolute
        // value, so -12.5 at k = 2 in the cosine list reads " - 12.500 cos 3theta". The loop runs
        // over the cosine terms, so the sine and both "used" lists must be at least as long.
        for (std::size_t k = 0; k < r.fit.cosine.size(); ++k) {
            if (r.fit.cosineUsed[k])
                out << (r.fit.cosine[k] < 0 ? " - " : " + ") << fixed(std::abs(r.fit.cosine[k]), 3) << " cos " << k + 1
                    << "theta";
            if (r.fit.sineUsed[k])
                out << (r.fit.sine[k] < 0 ? " - " : " + ") << fixed(std::abs(r.fit.sine[k]), 3) << " sin " << k + 1
                    << "theta";
        }
        // The series is in theta, not in the scanned dihedral: with an origin of 60 deg, a
        // dihedral of 180 deg is theta = 120 deg.
        out << " cm-1, theta = dihedral - " << fixed(r.fit.origin * 180 / 3.141592653589793, 2) << " deg\n";
    }
    out << "Barrier: " << fixed(r.barrier, 2) << " cm-1; torsional frequency: "
        << (r.frequency ? fixed(*r.frequency, 2) + " cm-1" : std::string("none")) << "\n";
    // Asks the problem itself which potential was solved, since that is stored apart from the fit
    // and its kind.
    if (const CosSeries* c = std::get_if<CosSeries>(&r.problem.potential))
        out << "Run: cosine series V1 " << fixed(c->v[0], 3) << ", V2 " << fixed(c->v[1], 3) << ", V3 " << fixed(c->v[2], 3)
            << ", V4 " << fixed(c->v[3], 3) << ", V6 " << fixed(c->v[4], 3) << ", V12 " << fixed(c->v[5], 3) << ", V0 "
            << fixed(c->v[6], 3) << " cm-1";
    else
        out << "Run: point list of the fit";
    out << ", " << static_cast<int>(r.problem.grid.points) << " points on one period from x = 0 at dihedral "
        << fixed(r.gridStartDegrees, 2) << " deg, mass " << fixed(r.inertia, 4) << " amu A^2\n\n";

    std::vector<std::vector<std::string>> levels{{"v", "E(v) (cm-1)", "E(v)-E(0) (cm-1)"}};
    const auto e = run.result->levels();
    int aboveBarrier = 0;
    // Stops after the third level above the barrier. With a barrier of 320 and levels at 100, 300,
    // 350, 400, 500 and 600, the row for 500 is the last one printed.
    for (int v = 0; v < run.listed && aboveBarrier < 3; ++v) {
        // Adding vmin puts the level on the scale of the barrier, which the comparison below
        // needs. The difference to E(0) takes the plain values, as vmin would cancel.
        const double above = e[static_cast<std::size_t>(v)] + run.result->vmin();
        levels.push_back({std::to_string(v), fixed(above, 2), fixed(e[static_cast<std::size_t>(v)] - e[0], 2)});
        if (above > r.barrier)
            ++aboveBarrier;
    }
    out << alignedTable(levels) << "(E(v) above the lowest point of the scan, V = 0; up to the third level above the barrier; json lists all "
        << run.listed << ")\n\n";

    std::vector<std::vector<std::string>> thermo{thermoTableHeadings(true)};
    bool flagged = false;
    for (const ThermoRow& row : run.rows) {
        thermo.push_back(thermoRowTexts(row, true));
        if (row.sum.last > kLastInSumFlag) {
            // Index 6 must stay the cell of the last-in-sum column, so a column inserted before it
            // would move the mark. The star is appended before alignedTable gets the cells, so it
            // is aligned as part of the text.
            thermo.back()[6] += "*";
            flagged = true;
        }
    }
    out << alignedTable(thermo) << thermoTableSummary(run.listed, run.listed, r.symmetry, run.models) << "\n";
    if (flagged)
        out << "* Last in sum above 0.001: the sum has not converged at that temperature; the grid's levels end "
               "too low for it (a lower --T-range, or a lighter top).\n";
    // Gives only the number of warnings; runRotor has already written their texts to the error
    // stream.
    if (!r.warnings.empty())
        out << "\n" << r.warnings.size() << " warning" << (r.warnings.size() == 1 ? "" : "s") << " (on standard error)\n";
}

} // namespace

// CLI11 keeps references to the bound strings and fills them while parsing, so o, format and
// output must outlive the parse. Binding texts instead of numbers leaves the checks and their
// messages to rotorOptions.
CLI::App* addRotorCommand(CLI::App& app, RotorCommandOptions& o, std::string& format, std::string& output)
{
    CLI::App* c = app.add_subcommand("rotor", "A hindered rotor from a dihedral scan: reduced moment, symmetry "
                                              "number, fit, levels and thermochemistry");
    // A name without dashes makes this a positional argument, and required() lets the parser
    // refuse a command line that lacks it.
    c->add_option("SCAN", o.scan,
                  "Scan file: Gaussian or ORCA output, ORCA .relaxscanact.dat, multi-frame XYZ with energies, or two "
                  "columns angle, energy")
        ->required();
    c->add_option("--pivots", o.pivots, "The rotating bond I,J (1-based atoms; default the dihedral's middle atoms)");
    c->add_option("--top", o.top, "Atoms of the top A,B,... (1-based, one pivot among them; default the smaller side)");
    c->add_option("--symmetry", o.symmetry, "Symmetry number (default the top's geometry's, else the scan's)");
    // The defaults named in these help texts are plain words, not read from RotorCommandOptions,
    // so a changed default must be edited in both places.
    c->add_option("--inertia", o.inertia, "Reduced moment: 23 for I(2,3) of East and Radom (default), 21 for I(2,1)");
    c->add_option("--moment", o.moment, "The moment of inertia I in amu A^2, instead of the geometry's");
    c->add_option("--fit", o.fit, "auto (the smaller leave-one-out error, default), fourier or spline");
    c->add_option("--T-range", o.temperatureRange, "Temperatures FROM:TO:STEP in K (default 100:1000:100)");
    c->add_option("--format", format, "Output: table, csv, json or arkane (default table)");
    c->add_option("-o,--output", output, "Write the output to FILE instead of standard output");
    return c;
}

void runRotor(const CLI::App* command, const RotorCommandOptions& o, const std::string& format, std::ostream& result,
              std::ostream& err)
{
    static const std::vector<std::string> kFormats{"table", "csv", "json", "arkane"};
    // Tested before the scan is read, so a mistyped format costs no calculation. The last branch
    // below depends on it, as it takes whatever is left to be "table".
    if (std::find(kFormats.begin(), kFormats.end(), format) == kFormats.end())
        throw badInput("--format: unknown format '" + format + "' (table, csv, json or arkane)");
    const std::vector<double> temperatures = temperatureRangeOption(o.temperatureRange);
    const RotorOptions options = rotorOptions(command, o, temperatures.back());
    auto analysed = rotorFromScan(o.scan, options);
    if (const std::string* e = std::get_if<std::string>(&analysed))
        throw badInput(*e);
    // The analysis is moved out of the variant, so from here on only run.rotor may be read.
    RotorRun run{std::get<RotorAnalysis>(std::move(analysed)), std::nullopt, 0, {}, {}};
    SolveOutcome solved = solve(run.rotor.problem);
    // The input was accepted by now, so a failure from here on is reported as a failed run and not
    // as bad input.
    if (const RunError* e = std::get_if<RunError>(&solved))
        throw CliFailure{kExitFailed, oneLine(errorSentence(*e))};
    run.result.emplace(std::get<Result>(std::move(solved)));
    run.listed = run.result->listed();
    const auto levels = run.result->levels().first(static_cast<std::size_t>(run.listed));
    run.models = rotorThermoModels(run.rotor, levels);
    auto table = thermoTable(levels, run.models, temperatures, run.rotor.symmetry);
    // The error carries the index of the failing row, which is also the index into temperatures,
    // so the message can name the temperature.
    if (const auto* e = std::get_if<ThermoTableError>(&table))
        throw CliFailure{kExitFailed, "rotor: " + oneLine(thermoTableOverflowText(temperatures[e->row]))};
    run.rows = std::get<std::vector<ThermoRow>>(std::move(table));

    // Warnings go to the error stream in every format, which keeps redirected JSON or CSV free of
    // them.
    writeWarnings(err, run.rotor.warnings);
    if (format == "json") {
        writeJson(result, run);
    } else if (format == "csv") {
        result << thermoTableCsv(run.rows, true);
        // The details follow the rows as "#" lines, so the CSV stays one table. Numbers use
        // roundTripText instead of fixed decimals, so no digits are lost to rounding.
        result << "# inertia_amu_A2 = " << roundTripText(run.rotor.inertia) << " (" << run.rotor.inertiaMethod << ")\n"
               << "# symmetry = " << run.rotor.symmetry << "\n"
               << "# barrier_cm-1 = " << roundTripText(run.rotor.barrier) << "\n"
               << "# ho_frequency = " << (run.rotor.frequency ? roundTripText(*run.rotor.frequency) : std::string("none"))
               << " (cm-1, the harmonic oscillator of the curvature of V at its lowest minimum: the ho_ columns)\n"
               << "# fit = " << fitDescription(run.rotor.fit) << ", rms_cm-1 = " << roundTripText(run.rotor.fit.rms) << "\n";
    } else if (format == "arkane") {
        result << "# Quorin " << version() << ": hindered rotor from " << o.scan << "\n"
               << "# " << run.rotor.inertiaMethod << " = " << roundTripText(run.rotor.inertia)
               << " amu*angstrom^2, symmetry " << run.rotor.symmetry << ", barrier "
               << roundTripText(wavenumberToKjPerMol(run.rotor.barrier)) << " kJ/mol; angle measured from "
               << roundTripText(run.rotor.fit.origin * 180 / 3.141592653589793) << " deg of the scanned dihedral\n"
               << arkaneBlock(run.rotor) << "\n"
               << "# V(theta) of the fit on one period:\n";
        // The table has several lines, and each needs its own "# "; one prefix in front of the
        // whole text would comment out only the first.
        std::istringstream table(potentialTable(run.rotor));
        for (std::string line; std::getline(table, line);)
            result << "# " << line << "\n";
    } else {
        writeTable(result, run, o.scan);
    }
}

} // namespace quorin::cli
