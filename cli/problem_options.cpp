/*
 * Turns the command line and an optional problem file into a problem the engine can run, checks it
 * and runs it. resolveProblem() lays the options over the file's entries, and refill() then adds
 * the defaults and builds the engine's problem. Along the way r.origin records where each value
 * came from, so that checkProblem() and runFailure() can name the option or file key behind a
 * refusal. solveChecked() joins the steps: check, solve with a progress line, and turn an engine
 * error into a CliFailure. Code that changes the entries later has to call refill() before it
 * checks or solves.
 */
#include "cli/problem_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>

#include <unistd.h>

#include "engine/tabulated.h"
#include "text/diatomic_text.h"
#include "text/error_sentences.h"
#include "text/formula_text.h"
#include "text/column_reader.h"
#include "text/json_writer.h"
#include "text/messages.h"
#include "cli/suggestion.h"
#include "text/number_text.h"
#include "text/point_readers.h"

namespace quorin::cli {

namespace {

// Returns the failure instead of throwing it, so the throw stays visible at the caller and
// runFailure() can hand the same object back as its result.
CliFailure badInput(std::string message) { return {kExitBadInput, std::move(message)}; }

std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\""; }

SourceKind sourceOption(const std::string& text)
{
    if (const auto source = sourceFromName(text))
        return *source;
    throw badInput("--source: unknown source '" + text + "'; did you mean '" + suggestedName(text, sourceNames()) +
                   "'? (morse, double-well, cos, square-well, points or formula)");
}

// The units, columns and shift of --points-file, checked.
ImportOptions importOptions(const ProblemOptions& o)
{
    // What no option sets keeps the default of ImportOptions. Names are checked here, before the
    // file is read, so a mistyped unit is reported without waiting for the input.
    ImportOptions io;
    if (o.xUnit) {
        // The list of names serves only the suggestion in the refusal; the lookup itself is done
        // by lengthUnitFromName().
        std::vector<std::string_view> names;
        for (const LengthUnit u : lengthUnits())
            names.push_back(unitName(u));
        const std::optional<LengthUnit> unit = lengthUnitFromName(*o.xUnit);
        if (!unit)
            throw badInput("--x-unit: unknown unit '" + *o.xUnit + "'; did you mean '" + suggestedName(*o.xUnit, names) +
                           "'? (angstrom, bohr, pm, nm, rad or degree)");
        io.xUnit = *unit;
    }
    if (o.energyUnit) {
        std::vector<std::string_view> names;
        for (const EnergyUnit u : energyUnits())
            names.push_back(unitName(u));
        const std::optional<EnergyUnit> unit = energyUnitFromName(*o.energyUnit);
        if (!unit)
            throw badInput("--energy-unit: unknown unit '" + *o.energyUnit + "'; did you mean '" +
                           suggestedName(*o.energyUnit, names) + "'? (cm-1, hartree, eV, kJ/mol or kcal/mol)");
        io.vUnit = *unit;
    }
    if (o.columns) {
        // Splits at the first comma: "2,3" gives x = 2 and v = 3. Without a comma both numbers
        // stay empty and the test below refuses the text; "2,3,1" fails because "3,1" is not a
        // number.
        const std::size_t comma = o.columns->find(',');
        const std::optional<double> x =
            comma == std::string::npos ? std::nullopt : strictNumber(std::string_view(*o.columns).substr(0, comma));
        const std::optional<double> v =
            comma == std::string::npos ? std::nullopt : strictNumber(std::string_view(*o.columns).substr(comma + 1));
        // Compares with the three allowed values instead of a range, so 1.5 is refused and the
        // later cast to int loses nothing.
        const auto column = [](const std::optional<double>& c) { return c && (*c == 1 || *c == 2 || *c == 3); };
        if (!column(x) || !column(v) || *x == *v)
            throw badInput("--columns: '" + *o.columns +
                           "' must be two different column numbers from 1 to 3, x first, for example 2,3");
        io.xColumn = static_cast<int>(*x);
        io.vColumn = static_cast<int>(*v);
    }
    io.shiftToMinimum = o.shiftToMinimum;
    return io;
}

// The points of --points-file in A and cm-1, sorted: a point list or two or three columns,
// read as the window's Open Potential reads them. plain tells whether the file is a point
// list as the problem file's "data_file" reads it (no unit, column or shift applied).
PointList pointsFileOption(const ProblemOptions& o, std::istream* in, bool& plain)
{
    const std::string& path = *o.pointsFile;
    const std::string label = "--points-file " + path;
    const ImportOptions io = importOptions(o);
    std::string error;
    std::optional<ColumnTable> table;
    // "-" means the stream handed in by the caller, which may be null; then the option is refused,
    // not read as a file of that name.
    if (path == "-") {
        if (!in)
            throw badInput(label + ": no standard input to read");
        table = readColumnStream(*in, error, kMaxListPoints);
        if (!table)
            throw badInput(label + ": " + error);
    } else {
        table = readColumnFile(path, error, kMaxListPoints);
        if (!table)
            throw badInput("--points-file " + error);
    }
    // How many columns there are is known only once the input has been read, so this test cannot
    // be made in importOptions().
    if (o.columns && table->columns != 3)
        throw badInput("--columns: " + label + " has two numbers on each line; --columns is for three-column files");
    std::optional<PointList> list = importPoints(*table, io, error);
    if (!list)
        throw badInput(label + ": " + error);
    // Tests the resulting units, not whether an option was given: a point list with an explicit
    // "--x-unit angstrom" still counts as plain. When the result is false, resolveProblem() keeps
    // the points inline without a file name.
    plain = table->layout == PointFileLayout::PointList && io.xUnit == LengthUnit::Angstrom &&
            io.vUnit == EnergyUnit::Wavenumber && !io.shiftToMinimum;
    return *list;
}

// A formula takes any name its expression uses; with an expression that cannot be parsed the
// names are not known yet, and the run refuses the expression itself.
void formulaParamOption(const std::string& name, const ProblemEntries& e)
{
    if (!e.expr)
        return;
    const auto parsed = formulaParameters(*e.expr);
    const auto* names = std::get_if<std::vector<std::string>>(&parsed);
    if (!names || std::find(names->begin(), names->end(), name) != names->end())
        return;
    // Reached only for a name that the formula does not use. An empty list has nothing to suggest,
    // so it gets its own sentence.
    if (names->empty())
        throw badInput("--param " + name + ": the formula uses no parameters");
    const std::vector<std::string_view> views(names->begin(), names->end());
    throw badInput("--param " + name + ": not a name the formula uses; did you mean " + suggestedName(name, views) + "?");
}

// Splits at the first '=', so "a=b=1" has the name "a" and the value "b=1", which is then refused
// as a number. For a formula the name is checked against e.expr, so the expression must be settled
// before this is called.
void paramOption(const std::string& item, SourceKind source, ProblemEntries& e)
{
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0)
        throw badInput("--param '" + item + "': must be NAME=VALUE, for example Re=1.2746");
    const std::string name = item.substr(0, eq);
    // A formula defines its own names, whereas the other sources have a fixed list, so the two are
    // checked in different ways.
    if (source == SourceKind::Formula) {
        formulaParamOption(name, e);
        e.params[name] = strictOption("--param " + name, item.substr(eq + 1));
        return;
    }
    const auto names = paramNames(source);
    if (names.empty())
        throw badInput("--param " + name + ": the points source has no parameters");
    if (std::find(names.begin(), names.end(), name) == names.end())
        throw badInput("--param " + name + ": not a parameter of " + std::string(sourceName(source)) +
                       "; did you mean " + suggestedName(name, names) + "?");
    // Replaces a value the problem file gave for the same name; the file's other parameters stay
    // as they are.
    e.params[name] = strictOption("--param " + name, item.substr(eq + 1));
}

// A missing value becomes "?" so that a refusal can still be put together.
std::string valueText(const std::optional<double>& v) { return v ? roundTripText(*v) : std::string("?"); }

} // namespace

// The option text is used only to open the message, so callers can pass more than the bare option,
// such as "--param Re".
double strictOption(const std::string& option, const std::string& text)
{
    if (const std::optional<double> v = strictNumber(text))
        return *v;
    throw badInput(option + ": '" + text + "' is not a number (digits with an optional sign, '.' and exponent)");
}

// The order of the steps matters: the file first, then the source, which decides what the file may
// keep, then the formula, parameters, points and numbers, and the defaults last. The first refusal
// throws a CliFailure, so one run reports one problem. The stream in is read only for
// "--points-file -".
ResolvedProblem resolveProblem(const ProblemOptions& o, std::istream* in)
{
    ResolvedProblem r;
    r.maxPoints = kEngineMaxPoints;
    // A reference into r, so each change made through e below is already in r.entries when
    // refill() reads them.
    ProblemEntries& e = r.entries;
    std::string listLabel;

    if (!o.file.empty()) {
        std::string error;
        std::optional<ProblemEntries> read = readProblemFile(o.file, error, kMaxListPoints);
        if (!read)
            throw badInput(error);
        e = std::move(*read);
        // Records an origin only for a value the file really holds. A missing entry later means
        // that the value is still open and may be claimed by an option, the list or a default.
        const auto fromFile = [&](Entry entry, const std::optional<double>& v, const char* key) {
            if (v)
                r.origin[entry] = o.file + " \"" + key + "\"";
        };
        fromFile(Entry::Xmin, e.xmin, "xmin");
        fromFile(Entry::Xmax, e.xmax, "xmax");
        fromFile(Entry::Points, e.points, "points");
        fromFile(Entry::Mass, e.mass, "mass");
        if (e.list)
            listLabel = o.file + (e.dataFile.empty() ? " \"data\"" : " \"data_file\" " + quotedName(e.dataFile));
    }

    // A source other than the file's takes none of the file's parameters or points.
    std::optional<SourceKind> source = o.source ? std::optional(sourceOption(*o.source)) : std::nullopt;
    // Applies only when neither --source nor the file names a source. The point list is tested
    // first, so --points-file together with --expr selects the points source, and --expr is then
    // refused below.
    if (!source && o.pointsFile && !e.source)
        source = SourceKind::Points; // a point list on its own asks for the points source
    if (!source && o.expr && !e.source)
        source = SourceKind::Formula; // and a formula on its own for the formula source
    if (source) {
        // A file without a source counts as Morse: "--source morse" keeps its parameters, while
        // "--source cos" drops them. Range, point count, mass and solver survive a change of
        // source, because they do not belong to the potential.
        if (*source != e.source.value_or(SourceKind::Morse)) {
            e.params.clear();
            e.list.reset();
            e.dataFile.clear();
            e.expr.reset();
            e.period.reset();
            e.interpolation.reset();
            listLabel.clear();
        }
        e.source = *source;
    }
    const SourceKind kind = e.source.value_or(SourceKind::Morse);

    // Comes after a change of source has cleared the entries, so a dropped formula leaves no
    // origin behind; --expr below replaces both the text and its origin.
    if (e.expr)
        r.origin[Entry::Expr] = o.file + " \"expr\"";
    if (o.expr) {
        if (kind != SourceKind::Formula)
            throw badInput("--expr: a formula is for the formula source, not " + std::string(sourceName(kind)));
        e.expr = *o.expr;
        r.origin[Entry::Expr] = "--expr";
    }
    if (kind == SourceKind::Formula && !e.expr)
        throw badInput("the formula source needs a formula: --expr 'EXPRESSION', or \"expr\" in the problem file");

    // e.params may already hold names from the file and so cannot show a repeated option. This
    // separate set lets one --param replace the file's value but refuses the same name given twice
    // on the command line.
    std::set<std::string, std::less<>> given;
    for (const std::string& item : o.params) {
        paramOption(item, kind, e);
        // paramOption() has refused any item without '=', so find() succeeds here.
        const std::string name = item.substr(0, item.find('='));
        if (!given.insert(name).second)
            throw badInput("--param " + name + ": given twice");
    }

    // Without --points-file these options would have no effect at all, so they are refused instead
    // of being ignored.
    if (!o.pointsFile) {
        const std::pair<bool, const char*> readingOptions[] = {{o.xUnit.has_value(), "--x-unit"},
                                                               {o.energyUnit.has_value(), "--energy-unit"},
                                                               {o.columns.has_value(), "--columns"},
                                                               {o.shiftToMinimum, "--shift-to-minimum"}};
        for (const auto& [given, option] : readingOptions)
            if (given)
                throw badInput(std::string(option) + ": says how to read --points-file, which is not given");
    }
    if (o.pointsFile) {
        if (kind != SourceKind::Points)
            throw badInput("--points-file: a point list is for the points source, not " + std::string(sourceName(kind)));
        bool plain = false;
        e.list = pointsFileOption(o, in, plain);
        // A file read with units, columns or a shift is not what "data_file" reads: its points
        // go inline.
        e.dataFile = *o.pointsFile == "-" || !plain ? std::string() : *o.pointsFile;
        // Replaces the label of the file's own list, since the points now come from the option and
        // messages have to name that.
        listLabel = "--points-file " + *o.pointsFile;
    }
    // Tested only now, after --points-file has had its chance to supply the list.
    if (kind == SourceKind::Points && !e.list)
        throw badInput("the points source needs a point list: --points-file FILE, or \"data\" or \"data_file\" in the "
                       "problem file");

    // Sets the value and its origin together, so a message cannot name the wrong place: with xmin
    // 0.5 in the file and "--xmin 0.7", a refusal speaks of "--xmin (0.7)". Only the form of the
    // number is tested here; ranges are left to checkProblem().
    const auto numberOption = [&](Entry entry, const std::optional<std::string>& text, const char* option,
                                  std::optional<double>& into) {
        if (text) {
            into = strictOption(option, *text);
            r.origin[entry] = option;
        }
    };
    numberOption(Entry::Xmin, o.xmin, "--xmin", e.xmin);
    numberOption(Entry::Xmax, o.xmax, "--xmax", e.xmax);
    numberOption(Entry::Points, o.points, "--points", e.points);
    // The mass may also be two atoms, "H-1,Cl-35": their reduced mass. A text with neither
    // a comma nor a leading letter is read as a number, with the number's message.
    if (o.mass && o.mass->find(',') == std::string::npos && (o.mass->empty() || !std::isalpha(static_cast<unsigned char>(o.mass->front())))) {
        numberOption(Entry::Mass, o.mass, "--mass", e.mass);
    } else if (o.mass) {
        // Reached by a text with a comma or a leading letter. A single atom such as "H-1"
        // therefore comes here too, while "0.98" takes the number branch above.
        const MassText m = massFromText(*o.mass);
        if (!m.mass)
            throw badInput("--mass '" + *o.mass + "': " + m.error);
        e.mass = *m.mass;
        r.origin[Entry::Mass] = "--mass";
    }
    if (o.solver) {
        static constexpr std::array<std::string_view, 3> kSolvers{"auto", "dense", "iterative"};
        e.solver = solverFromName(*o.solver);
        if (!e.solver)
            throw badInput("--solver: unknown solver '" + *o.solver + "'; did you mean '" +
                           nearestName(*o.solver, kSolvers) + "'? (auto, dense or iterative)");
    }
    if (o.period) {
        if (kind != SourceKind::Formula)
            throw badInput("--period: a period is for the formula source, not " + std::string(sourceName(kind)) +
                           (kind == SourceKind::Cos ? " (the cosine series is periodic already)" : ""));
        const double period = strictOption("--period", *o.period);
        // Written as a negation so that a NaN, for which every comparison is false, is refused as
        // well; infinity is caught by the second test.
        if (!(period > 0) || !std::isfinite(period))
            throw badInput("--period: '" + *o.period +
                           "' must be the period of x in radians, a number above 0 (2 pi = 6.283185307179586)");
        e.period = period;
    }
    if (o.interpolation) {
        static constexpr std::array<std::string_view, 2> kInterpolations{"cubic", "rational"};
        if (kind != SourceKind::Points)
            throw badInput("--interpolation: an interpolation is for the points source, not " + std::string(sourceName(kind)));
        e.interpolation = interpolationFromName(*o.interpolation);
        if (!e.interpolation)
            throw badInput("--interpolation: unknown interpolation '" + *o.interpolation + "'; did you mean '" +
                           nearestName(*o.interpolation, kInterpolations) + "'? (cubic or rational)");
    }
    if (o.J) {
        const std::optional<double> j = strictNumber(*o.J);
        // The comparison with floor() refuses fractions such as 2.5, while "1e3" passes as 1000.
        // The upper bound also keeps the cast to int within its range.
        if (!j || *j < 0 || *j != std::floor(*j) || *j > 1e6)
            throw badInput("--J: '" + *o.J + "' must be a whole number from 0 to 1000000");
        r.J = static_cast<int>(*j);
    }

    // Values the defaults fill take their origin from the list or from the start-up problem.
    if (e.list) {
        // try_emplace() keeps an origin that exists, so the order of these calls is the order of
        // precedence: options and file, then the list, then the defaults. With a list and "--xmax
        // 3", xmin is "the first x of" the list, xmax stays "--xmax" and the mass becomes "the
        // default mass".
        r.origin[Entry::List] = listLabel;
        r.origin.try_emplace(Entry::Xmin, "the first x of " + listLabel);
        r.origin.try_emplace(Entry::Xmax, "the last x of " + listLabel);
        r.origin.try_emplace(Entry::Points, "the point count of " + listLabel);
    }
    // After these four calls xmin, xmax, points and mass each have an origin, which checkProblem()
    // relies on when it uses at(). The list and the formula have one only when they are present.
    r.origin.try_emplace(Entry::Xmin, "the default xmin");
    r.origin.try_emplace(Entry::Xmax, "the default xmax");
    r.origin.try_emplace(Entry::Points, "the default points");
    r.origin.try_emplace(Entry::Mass, "the default mass");

    refill(r);
    return r;
}

// Builds filled and problem anew from the entries, so earlier contents of either are lost and
// edits belong in the entries. It has to be called after each change of them.
void refill(ResolvedProblem& r)
{
    r.filled = withDefaults(r.entries);
    r.problem = toProblem(r.entries);
    // J is kept beside the entries and toProblem() is not given it, so it has to be set again
    // after each rebuild.
    r.problem.J = r.J;
    // An empty curve is passed over, because front() and back() below need at least one point.
    if (auto* curve = std::get_if<PointCurve>(&r.problem.potential); curve && !curve->x.empty()) {
        // A range given (by an option or the problem file) is the grid of the run: the spline
        // resamples the points onto it, even when they are an even grid of N points.
        if (r.entries.xmin || r.entries.xmax)
            resampleOntoRange(*curve, r.problem.grid);
        // Points taken as the grid span their own first and last x, which the problem states.
        if (curveIsGrid(r.problem.grid, *curve)) {
            // Only the filled values change, which messages and the JSON output show; the entries
            // still say that no range was given, so a later refill() decides in the same way.
            r.filled.xmin = curve->x.front();
            r.filled.xmax = curve->x.back();
        }
    }
}

// Returns normally for a problem that may run and throws a CliFailure otherwise. It expects a
// problem that resolveProblem() has prepared, with its origins in place.
void checkProblem(const ResolvedProblem& r)
{
    // Kept instead of thrown at once, because the narrower mass range has its place in the middle:
    // errors up to RunError::Mass in the enum go first, and an impossible mass goes before all
    // later ones. The order of the RunError enumerators therefore matters here.
    const std::optional<RunError> refused = validate(r.problem, r.maxPoints);
    const auto& f = r.filled;
    // Gives the origin with the value, such as "--xmin (0.7)". at() throws for an entry without an
    // origin, so it is used only for the four that always have one.
    const auto at = [&](Entry entry, const std::optional<double>& v) {
        return r.origin.at(entry) + " (" + valueText(v) + ")";
    };
    // A mass the engine would take (finite, above 0) but no particle has: its levels would be
    // numbers of no meaning (1e-300 amu gives E0 = -6e291 cm-1) or not finite at all.
    if ((!refused || *refused > RunError::Mass) && !(r.problem.mass >= kMinMass && r.problem.mass <= kMaxMass))
        throw badInput(at(Entry::Mass, f.mass) + ": " + kReducedMassRangeText);
    if (!refused)
        return;
    const std::string sentence = errorSentence(*refused, r.maxPoints);
    switch (*refused) {
    case RunError::OddCount:
    case RunError::TooFew:
    case RunError::Fraction:
        throw badInput(at(Entry::Points, f.points) + ": " + sentence);
    case RunError::TooMany:
        throw badInput(at(Entry::Points, f.points) + ": " + sentence);
    case RunError::Range:
        throw badInput(at(Entry::Xmin, f.xmin) + " and " + at(Entry::Xmax, f.xmax) + ": " + sentence);
    case RunError::Mass:
        throw badInput(at(Entry::Mass, f.mass) + ": " + sentence);
    // J has no origin entry, since --J is the only place it is taken from; the message names the
    // option directly.
    case RunError::RotationOfAngle:
        throw badInput("--J " + std::to_string(r.J) +
                       ": a rotating molecule needs x to be an internuclear distance; the cosine series takes x as an angle");
    case RunError::RotationNeedsPositiveX:
        throw badInput(at(Entry::Xmin, f.xmin) + " and " + at(Entry::Xmax, f.xmax) + ": a rotating molecule (--J " +
                       std::to_string(r.J) + ") needs the whole grid at x above 0 (A)");
    case RunError::BadFormula:
        throw runFailure(r, *refused);
    // Errors without a case of their own, a bad point list among them, get the same sentences as
    // when the solver reports them.
    default:
        throw runFailure(r, *refused);
    }
}

// Returns the failure for the caller to throw. Errors for which a closer cause can be named are
// tried first; when the details for that cannot be had, the general sentence at the end is used.
CliFailure runFailure(const ResolvedProblem& r, RunError error)
{
    if (error == RunError::BadList) {
        // Looked up with find() because a list has an origin only when there is one; the fallback
        // label keeps the sentence whole.
        const auto it = r.origin.find(Entry::List);
        const std::string label = it == r.origin.end() ? "the point list" : it->second;
        return badInput(label + ": " + kBadDataText + " (at least two points, every x different)");
    }
    if (error == RunError::BadFormula) {
        const auto it = r.origin.find(Entry::Expr);
        const std::string label = it == r.origin.end() ? "the formula" : it->second;
        const std::optional<std::string> sentence = problemFormulaSentence(r.problem);
        return badInput(label + ": " + sentence.value_or(errorSentence(error)));
    }
    if (error == RunError::NotEnoughMemory) {
        // The plan again, for the sizes: what the solver needs and what there is now.
        const auto plan = runPlan(r.problem, r.maxPoints);
        // Memory is measured again now, so the figure can differ from the one at the moment of
        // failure. If it cannot be had, or the plan itself yields an error, the general sentence
        // is used.
        const std::optional<double> available = availableMemoryBytes();
        if (const RunPlan* p = std::get_if<RunPlan>(&plan); p && available)
            return {kExitFailed, r.origin.at(Entry::Points) + " (" + valueText(r.filled.points) +
                                     "): " + memorySentence(*p, *available)};
    }
    // A failed eigensolver on a wall the grid cannot resolve: name the wall and the range that would do.
    if (error == RunError::NoConvergence || error == RunError::MatrixNotFinite || error == RunError::LevelsNotFinite)
        if (const std::optional<SteepWall> wall = steepWall(r.problem)) {
            // Unlike its namesake in checkProblem(), this one falls back to the plain words "xmin"
            // and "xmax" when no origin is known, so reporting one failure cannot cause another.
            const auto at = [&](Entry entry, const std::optional<double>& v) {
                const auto it = r.origin.find(entry);
                return (it == r.origin.end() ? std::string(entry == Entry::Xmin ? "xmin" : "xmax") : it->second) +
                       " (" + valueText(v) + ")";
            };
            // The cosine series takes x as an angle, so its range is given in radians; the other
            // potentials get angstrom.
            const bool angle = std::holds_alternative<CosSeries>(r.problem.potential);
            return {kExitFailed, at(Entry::Xmin, r.filled.xmin) + " and " + at(Entry::Xmax, r.filled.xmax) + ": " +
                                     steepWallSentence(*wall, r.problem.grid.xmax > r.problem.grid.xmin,
                                                       angle ? "rad" : "A")};
        }
    // The exit code separates input the user can correct from a run that failed on accepted input.
    const int code = isInputError(error) ? kExitBadInput : kExitFailed;
    return {code, "the run failed (" + std::string(errorName(error)) + "): " + oneLine(runErrorMessage(error).text)};
}

namespace {

// Progress of a run on standard error, when that is a terminal and the run has taken more than
// a second: one line, rewritten in place at most five times a second and cleared at the end.
// No signal is caught, so Ctrl+C ends the program as always.
class TerminalProgress final : public RunObserver {
public:
    // The first line is due one second after the start, so a shorter run shows nothing.
    explicit TerminalProgress(int points) : m_points(points), m_start(Clock::now()), m_next(m_start + std::chrono::seconds(1))
    {
        // Asked once and kept; when standard error goes to a file or a pipe, show() returns at
        // once and no control characters end up there.
        m_enabled = isatty(STDERR_FILENO) != 0;
    }
    ~TerminalProgress() override
    {
        // Returns to the start of the line, covers the widest text shown with blanks and returns
        // again, so the next message starts on a clean line. Nothing is written if no progress was
        // ever shown.
        if (m_shown)
            std::fprintf(stderr, "\r%*s\r", static_cast<int>(m_width), "");
    }
    // The argument is the stage that has just ended, so the text names the work that follows it:
    // after Stage::Potential the line says "solving". m_stage points only to string literals, so
    // nothing has to be freed.
    void stageDone(Stage stage) override
    {
        switch (stage) {
        case Stage::Potential:
            m_stage = "solving";
            break;
        case Stage::Hamiltonian:
            m_stage = "reducing the matrix";
            break;
        case Stage::Tridiagonal:
        case Stage::Eigenvalues:
            m_stage = "finding the levels";
            break;
        }
        show();
    }
    // Only stores the fraction; the next stageDone(), pump() or stopRequested() displays it.
    void progress(double fraction) override
    {
        m_stage = "finding the levels";
        m_fraction = fraction;
    }
    void pump() override { show(); }
    // Never asks the solver to stop; the call is used as one more occasion to refresh the line.
    bool stopRequested() override
    {
        show();
        return false;
    }

private:
    using Clock = std::chrono::steady_clock;
    // Can be called as often as the solver likes, since it returns early until the next line is
    // due.
    void show()
    {
        if (!m_enabled)
            return;
        const Clock::time_point now = Clock::now();
        if (now < m_next)
            return;
        // Counted from now and not from the previous due time, so a long gap between calls is not
        // followed by a burst of lines.
        m_next = now + std::chrono::milliseconds(200);
        char line[160];
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        // The percentage appears only after progress() has been called; 0.25 then gives
        // "quorin-cli: 4000 points, finding the levels: 25 % (3 s)".
        const int length = m_fraction >= 0
                               ? std::snprintf(line, sizeof line, "quorin-cli: %d points, %s: %.0f %% (%.0f s)", m_points,
                                               m_stage, 100 * m_fraction, seconds)
                               : std::snprintf(line, sizeof line, "quorin-cli: %d points, %s (%.0f s)", m_points, m_stage,
                                               seconds);
        // Blanks after the text cover what is left of a longer line: with 50 characters before and
        // 42 now, 8 blanks follow. No line end is written, hence the explicit flush.
        std::fprintf(stderr, "\r%s%*s", line, static_cast<int>(m_width > std::size_t(length) ? m_width - length : 0), "");
        std::fflush(stderr);
        // Keeps the widest line so far, not the last one, because the destructor has to clear all
        // of it.
        m_width = std::max(m_width, static_cast<std::size_t>(std::max(length, 0)));
        m_shown = true;
    }

    int m_points = 0;
    bool m_enabled = false;
    bool m_shown = false;
    std::size_t m_width = 0;
    const char* m_stage = "putting the potential on the grid";
    // Negative until the first progress() call, which show() reads as "no fraction known".
    double m_fraction = -1;
    // m_start has to be declared before m_next: members are initialised in the order of
    // declaration, and the constructor computes m_next from m_start.
    Clock::time_point m_start, m_next;
};

} // namespace

// Checks first, so that a bad value is refused under the name of its option before any work
// starts. Both a refusal and a failed run leave as a CliFailure.
Result solveChecked(const ResolvedProblem& r)
{
    checkProblem(r);
    // Created after the check, so the point count it casts to int has been accepted. It is
    // destroyed on return and also when an exception passes through, so the progress line is gone
    // before a caller can print the error.
    TerminalProgress progress(static_cast<int>(r.problem.grid.points));
    SolveOutcome outcome = solve(r.problem, &progress);
    if (const RunError* error = std::get_if<RunError>(&outcome))
        throw runFailure(r, *error);
    // The error case has already thrown, so the outcome holds a Result; moving it out avoids
    // copying its arrays.
    return std::move(std::get<Result>(outcome));
}

} // namespace quorin::cli
