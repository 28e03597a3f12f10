/*
 * Fits the parameters of a potential to observed levels or lines and reports values,
 * uncertainties, correlation and residuals. runFitpot resolves and checks the problem, may replace
 * its Morse curve by an extended model, reads the data, chooses the free parameters, and then
 * calls the engine's fit and, on request, its sequential rounding. The final fit is written by one
 * of three writers, which share two conventions: residual i belongs to datum i, and the
 * correlation matrix covers the free parameters only, stored row by row. Refusals are thrown as
 * CliFailure before any result is written.
 */
#include "cli/fitpot_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <CLI/CLI.hpp>

#include "cli/outputs.h"
#include "cli/problem_options.h"
#include "engine/potential_fit.h"
#include "text/json_writer.h"
#include "text/number_text.h"
#include "text/observations_reader.h"
#include "text/problem_file.h"

namespace quorin::cli {

namespace {

CliFailure badInput(std::string message) { return {kExitBadInput, std::move(message)}; }

bool given(const CLI::App* command, const std::string& name)
{
    const CLI::Option* option = command->get_option_no_throw(name);
    return option && option->count() > 0;
}

// Blanks around a name are dropped, so "De , re" gives "De" and "re". An empty name between commas
// is refused, but one trailing comma passes because getline yields no item after it, and an empty
// list gives no names. Whether a name exists is not checked here.
std::vector<std::string> names(const std::string& list)
{
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const std::size_t a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
        if (a == std::string::npos)
            throw badInput("--free: an empty name in '" + list + "'");
        out.push_back(item.substr(a, b - a + 1));
    }
    return out;
}

// Formats one piece of the table in printf style. Values go straight to snprintf, so a string must
// be passed as c_str() and each type must match its format. The buffer holds 255 characters and
// the terminator; anything longer is cut there.
std::string line(const char* format, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string tableText(const PotentialFit& fit, const std::vector<Observation>& data)
{
    std::string s = "Parameter           Value             1-sigma\n";
    // The uncertainty column is filled only for a free parameter; a fixed one is marked as such
    // instead.
    for (const FittedParameter& p : fit.parameters)
        s += p.free ? line("%-12s %18.10g %18.3g\n", p.name.c_str(), p.value, p.uncertainty)
                    : line("%-12s %18.10g   (fixed)\n", p.name.c_str(), p.value);
    s += "\n";
    // The standard error is optional: with as many data as free parameters no degrees of freedom
    // are left to divide by.
    if (fit.standardError)
        s += line("Dimensionless standard error %.4f (%zu data, %zu free parameters)\n", *fit.standardError,
                  data.size(), fit.free.size());
    else
        s += "Dimensionless standard error: none (as many data as free parameters)\n";
    s += line("%d iterations, %d solves%s\n\n", fit.iterations, fit.solves,
              fit.converged ? "" : ", stopped at the iteration cap before converging");
    s += "Correlation\n            ";
    for (const std::string& n : fit.free)
        s += line("%10s", n.c_str());
    s += "\n";
    const std::size_t m = fit.free.size();
    // Entry (a, b) lies at a * m + b: with three free parameters, row 1 and column 2 is element 5.
    // The row labels and the column heads both follow the order of fit.free.
    for (std::size_t a = 0; a < m; ++a) {
        s += line("%-12s", fit.free[a].c_str());
        for (std::size_t b = 0; b < m; ++b)
            s += line("%10.4f", fit.correlation[a * m + b]);
        s += "\n";
    }
    s += "\nResiduals (obs - calc, cm-1; in units of the uncertainty; * beyond 3)\n";
    s += " line  datum                              observed          calculated     obs-calc  (o-c)/unc\n";
    // data and fit.residuals are walked with one index, so data must be the very list that was
    // fitted, in the same order.
    for (std::size_t i = 0; i < data.size(); ++i) {
        const FitResidual& r = fit.residuals[i];
        s += line("%5d  %-28s %16.6f %19.6f %12.6f %9.2f%s\n", data[i].line, observationLabel(data[i]).c_str(),
                  r.observed, r.calculated, r.residual, r.normalized, r.outlier ? " *" : "");
    }
    return s;
}

std::string csvText(const PotentialFit& fit, const std::vector<Observation>& data)
{
    std::string s = "line,v_upper,J_upper,v_lower,J_lower,observed,uncertainty,calculated,residual,normalized,outlier\n";
    for (std::size_t i = 0; i < data.size(); ++i) {
        const Observation& o = data[i];
        const FitResidual& r = fit.residuals[i];
        // A datum without a lower level leaves v_lower and J_lower empty but keeps their commas,
        // so each row has the eleven fields of the header.
        s += std::to_string(o.line) + "," + std::to_string(o.upper.v) + "," + std::to_string(o.upper.J) + "," +
             (o.lower ? std::to_string(o.lower->v) + "," + std::to_string(o.lower->J) : std::string(",")) + "," +
             roundTripText(r.observed) + "," + roundTripText(o.uncertainty) + "," + roundTripText(r.calculated) + "," +
             roundTripText(r.residual) + "," + roundTripText(r.normalized) + "," + (r.outlier ? "1" : "0") + "\n";
    }
    // The parameters follow as # lines, so a reader that skips comments sees a plain table of
    // residuals.
    for (const FittedParameter& p : fit.parameters)
        s += "# " + p.name + " = " + roundTripText(p.value) +
             (p.free ? " +- " + roundTripText(p.uncertainty) : std::string(" (fixed)")) + "\n";
    s += "# standard_error = " + (fit.standardError ? roundTripText(*fit.standardError) : std::string("none")) + "\n";
    return s;
}

// Takes the problem entries with the fitted values already put in, so "problem" describes the
// fitted potential and not the starting one. Values that do not exist are written as null and keep
// their key: the uncertainty of a fixed parameter, the lower level of an observed level, and a
// missing standard error.
void writeJson(std::ostream& out, const ProblemEntries& fitted, const PotentialFit& fit,
               const std::vector<Observation>& data)
{
    JsonWriter json(out);
    json.beginObject();
    json.key("quorin");
    json.value(version());
    json.key("problem");
    writeProblem(json, fitted);
    json.key("parameters");
    json.beginObject();
    for (const FittedParameter& p : fit.parameters) {
        json.key(p.name);
        json.beginObject(true);
        json.key("value");
        json.value(p.value);
        json.key("uncertainty");
        if (p.free)
            json.value(p.uncertainty);
        else
            json.null();
        json.key("free");
        json.value(p.free);
        json.endObject();
    }
    json.endObject();
    json.key("correlation");
    json.beginObject();
    json.key("parameters");
    json.beginArray(true);
    // These names label both the rows and the columns of the matrix that follows; fixed parameters
    // do not appear here.
    for (const std::string& n : fit.free)
        json.value(n);
    json.endArray();
    json.key("matrix");
    json.beginArray();
    const std::size_t m = fit.free.size();
    for (std::size_t a = 0; a < m; ++a) {
        json.beginArray(true);
        for (std::size_t b = 0; b < m; ++b)
            json.value(fit.correlation[a * m + b]);
        json.endArray();
    }
    json.endArray();
    json.endObject();
    json.key("standard_error");
    if (fit.standardError)
        json.value(*fit.standardError);
    else
        json.null();
    json.key("chi2");
    json.value(fit.chi2);
    json.key("iterations");
    json.value(fit.iterations);
    json.key("solves");
    json.value(fit.solves);
    json.key("converged");
    json.value(fit.converged);
    json.key("residuals");
    json.beginArray();
    for (std::size_t i = 0; i < data.size(); ++i) {
        const Observation& o = data[i];
        const FitResidual& r = fit.residuals[i];
        json.beginObject(true);
        json.key("line");
        json.value(o.line);
        json.key("upper");
        json.beginArray(true);
        json.value(o.upper.v);
        json.value(o.upper.J);
        json.endArray();
        json.key("lower");
        // A line has a lower level and a level datum has none, which is how a reader of the json
        // tells the two apart.
        if (o.lower) {
            json.beginArray(true);
            json.value(o.lower->v);
            json.value(o.lower->J);
            json.endArray();
        } else {
            json.null();
        }
        json.key("observed");
        json.value(r.observed);
        json.key("uncertainty");
        json.value(o.uncertainty);
        json.key("calculated");
        json.value(r.calculated);
        json.key("residual");
        json.value(r.residual);
        json.key("normalized");
        json.value(r.normalized);
        json.key("outlier");
        json.value(r.outlier);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.finish();
}

} // namespace

// The options are bound by reference, so o, format and output must live until app has parsed its
// arguments. Numbers are kept as text and checked in runFitpot.
CLI::App* addFitpotCommand(CLI::App& app, FitpotOptions& o, std::string& format, std::string& output)
{
    CLI::App* c = app.add_subcommand(
        "fitpot", "Fit the parameters of a problem's potential (a formula or Morse) to observed levels or lines, "
                  "each model level solved on the problem's grid");
    c->add_option("PROBLEM.json", o.problem,
                  "Problem file: the potential with the starting values of its parameters, the grid and the mass")
        ->required();
    c->add_option("DATA", o.data,
                  "Observed levels (v J E uncertainty) or lines (v' J' v'' J'' wavenumber uncertainty), cm-1, "
                  "one per line; blanks or commas between columns, header lines and # comments allowed. A level is "
                  "compared with the solved level on the potential's own scale (V = 0 of the formula)")
        ->required();
    c->add_option("--free", o.free, "Free parameters, NAME,NAME,... (default: every parameter); the rest stay fixed");
    // Each --param takes exactly one value. A vector option would otherwise go on collecting
    // arguments and could swallow the file names that follow it.
    c->add_option("--param", o.params, "NAME=VALUE, repeatable: a starting value in place of the problem file's")
        ->allow_extra_args(false);
    c->add_option("--model", o.model,
                  "emo (extended Morse, p = 3, b0..b2) or mlr (Morse/long-range, p = 5, q = 3, C6, b0..b2) in place "
                  "of the problem's Morse curve, started from its Re, beta and De (EMO b0 = beta, MLR b0 = "
                  "2 (beta Re - 6)/5, C6 = 1e5 cm-1 A^6); --param sets any of De, re, b0, b1, b2, C6");
    c->add_flag("--round", o.round,
                "Round the free parameters sequentially (Le Roy): each at the place of its sensitivity, fixed, the "
                "others fitted again; the uncertainties stay those of the unrounded fit");
    c->add_option("--max-iterations", o.maxIterations, "Levenberg-Marquardt steps at most (default 60)");
    c->add_option("-j,--jobs", o.jobs, "Threads for the solves of different J (default: the number of cores)");
    c->add_option("--format", format,
                  "Output: table (default), csv (the residuals, then the parameters as # lines) or json "
                  "(parameters, correlation, standard_error, residuals)");
    c->add_option("-o,--output", output, "Write the output to FILE instead of standard output");
    return c;
}

void runFitpot(const CLI::App* command, const FitpotOptions& o, const CliContext& context, const std::string& format,
               std::ostream& result, std::ostream& err)
{
    const OutputFormat f = formatOption(format);
    ProblemOptions options;
    options.file = o.problem;
    const bool model = given(command, "--model");
    // Checked before the problem is resolved, so that the later choice between the two models can
    // treat anything but "emo" as "mlr".
    if (model && o.model != "emo" && o.model != "mlr")
        throw badInput("--model: unknown model '" + o.model + "' (emo or mlr)");
    // With --model the --param items name parameters of the new model, which the problem file does
    // not know, so they are held back here and applied once the model is built.
    if (!model)
        options.params = o.params;
    ResolvedProblem resolved = resolveProblem(options, context.in);
    checkProblem(resolved);
    if (model) {
        // The pointer looks into resolved.problem.potential, so its values must be used before
        // that potential is replaced below.
        const Morse* m = std::get_if<Morse>(&resolved.problem.potential);
        if (!m)
            throw badInput("--model: the problem's potential must be a Morse curve, whose Re, beta and De start the "
                           "model");
        // The Morse values seed the model. For MLR, beta = 2 and Re = 2 give b0 = 2 (2 * 2 - 6) /
        // 5 = -0.8, while EMO takes b0 = beta = 2 directly.
        Formula f = o.model == "emo" ? emoFormula(3, 2, m->de, m->re, {m->beta})
                                     : mlrFormula(5, 3, 2, m->de, m->re, 1e5, {2 * (m->beta * m->re - 6) / 5});
        for (const std::string& item : o.params) {
            const std::size_t eq = item.find('=');
            const std::string name = item.substr(0, eq);
            auto it = std::find_if(f.params.begin(), f.params.end(), [&](const auto& q) { return q.first == name; });
            // An item without "=" has eq equal to npos and must be refused before eq + 1 is used
            // below, where it would wrap to 0 and take the whole item as the value.
            if (eq == std::string::npos || it == f.params.end()) {
                std::string all;
                for (const auto& q : f.params)
                    all += (all.empty() ? "" : " ") + q.first;
                throw badInput("--param " + item + ": give NAME=VALUE with NAME one of " + all);
            }
            // Items are applied in the order given, so a name given twice keeps its last value.
            it->second = strictOption("--param " + name, item.substr(eq + 1));
        }
        // The filled entries are changed together with the potential, because the json output is
        // written from them. The parameter list is emptied here and gets its values from the fit
        // at the end.
        resolved.problem.potential = f;
        resolved.filled.source = SourceKind::Formula;
        resolved.filled.expr = f.expr;
        resolved.filled.params.clear();
    }
    std::string error;
    const std::optional<std::vector<Observation>> data = readObservationsFile(o.data, error);
    if (!data)
        throw badInput(error);
    std::vector<std::string> free;
    if (given(command, "--free")) {
        free = names(o.free);
    } else {
        // A problem that still holds a Morse curve has no parameter list of its own, so the names
        // are taken from the formula form of a default Morse; its values are ignored.
        for (const auto& [name, value] : std::get_if<Formula>(&resolved.problem.potential)
                                             ? std::get<Formula>(resolved.problem.potential).params
                                             : morseFormula(Morse{}).params)
            free.push_back(name);
    }
    PotentialFitSettings settings;
    const std::optional<double> cap = strictNumber(o.maxIterations);
    // The range test and the comparison with floor together leave whole numbers from 1 to 10000,
    // so the cast to int is exact; 0.5 and 60.5 are both refused.
    if (!cap || *cap < 1 || *cap > 10000 || *cap != std::floor(*cap))
        throw badInput("--max-iterations: '" + o.maxIterations + "' must be a whole number from 1 to 10000");
    settings.maxIterations = static_cast<int>(*cap);
    settings.threads = context.defaultJobs;
    // -j and --jobs are one option, so this test finds either spelling. Without it the context's
    // default stands, where 0 means the number of cores.
    if (given(command, "--jobs")) {
        const std::optional<double> j = strictNumber(o.jobs);
        if (!j || *j < 1 || *j > 4096 || *j != std::floor(*j))
            throw badInput("-j: '" + o.jobs + "' must be a whole number from 1 to 4096");
        settings.threads = static_cast<unsigned>(*j);
    }
    const PotentialFitOutcome outcome = fitPotential(resolved.problem, *data, free, nullptr, settings);
    if (const PotentialFitError* e = std::get_if<PotentialFitError>(&outcome)) {
        using Kind = PotentialFitError::Kind;
        // A failed run, a result that is not finite and a cancelled fit are failures of the
        // computation; every other kind is put down to the input. When the error carries a line
        // number, the data file's name is put in front, so the message points into that file.
        const bool input = e->kind != Kind::Run && e->kind != Kind::NotFinite && e->kind != Kind::Cancelled;
        throw CliFailure{input ? kExitBadInput : kExitFailed,
                         (e->line > 0 ? o.data + ": " : std::string()) + potentialFitErrorText(*e)};
    }
    // Starts as a copy of the plain fit, so the code below reads one variable whether or not
    // rounding was asked for. The rounding itself starts from the unrounded fit in outcome, which
    // is known to hold a fit at this point.
    PotentialFitOutcome roundedOutcome = outcome;
    if (o.round) {
        roundedOutcome = roundSequentially(resolved.problem, *data, std::get<PotentialFit>(outcome), nullptr, settings);
        if (const PotentialFitError* e = std::get_if<PotentialFitError>(&roundedOutcome))
            throw CliFailure{kExitFailed, "--round: " + potentialFitErrorText(*e)};
    }
    const PotentialFit& fit = std::get<PotentialFit>(roundedOutcome);
    // Stopping at the cap is a warning and not a failure: the unfinished fit is still written, and
    // the table and the json mark it as not converged.
    if (!fit.converged)
        err << "quorin-cli: the fit stopped after " << fit.iterations
            << " iterations before converging; --max-iterations allows more\n";
    int outliers = 0;
    for (const FitResidual& r : fit.residuals)
        outliers += r.outlier ? 1 : 0;
    if (outliers > 0)
        err << "quorin-cli: " << outliers << " of " << data->size()
            << " data lie more than 3 uncertainties from the model (marked as outliers)\n";
    // Works on a copy of the entries and sets every reported parameter, fixed ones too, so the
    // written problem holds the complete set.
    ProblemEntries fitted = resolved.filled;
    for (const FittedParameter& p : fit.parameters)
        fitted.params[p.name] = p.value;
    switch (f) {
    case OutputFormat::Table:
        result << tableText(fit, *data);
        break;
    case OutputFormat::Csv:
        result << csvText(fit, *data);
        break;
    case OutputFormat::Json:
        writeJson(result, fitted, fit, *data);
        break;
    }
}

} // namespace quorin::cli
