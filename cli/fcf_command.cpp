/*
 * Runs a Franck-Condon analysis of two electronic states from the command line. addFcfCommand
 * binds the options to the texts in FcfOptions; after parsing, runFcf turns them into engine
 * options, solves the lower and then the upper problem file, and hands both results to
 * franckCondon. Warnings and notes go to err, and the table, csv or json text is written last. A
 * refusal at any step is thrown as a CliFailure before the result stream is touched.
 */
#include "cli/fcf_command.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/outputs.h"
#include "cli/problem_options.h"
#include "cli/problem_warnings_output.h"
#include "engine/franck_condon.h"
#include "text/franck_condon_text.h"
#include "text/json_writer.h"
#include "text/nearest_name.h"
#include "text/number_text.h"
#include "text/problem_file.h"

namespace quorin::cli {

namespace {

CliFailure badInput(std::string message) { return {kExitBadInput, std::move(message)}; }

// Tells an option that was typed from one left at its default, which the text alone cannot show.
// An unknown name counts as not given, because get_option_no_throw returns null for it.
bool given(const CLI::App* command, const std::string& name)
{
    const CLI::Option* option = command->get_option_no_throw(name);
    return option && option->count() > 0;
}

/// A whole number of 0 or more (a level v).
int levelOption(const std::string& option, const std::string& text)
{
    const std::optional<double> v = strictNumber(text);
    // The comparison with floor refuses fractions such as 2.5 as well as NaN, and the cap of 1e9
    // refuses infinity and keeps the cast within the range of int.
    if (!v || *v < 0 || *v != std::floor(*v) || *v > 1e9)
        throw badInput(option + ": '" + text + "' must be a whole number of 0 or more");
    return static_cast<int>(*v);
}

/// --levels: bound, all or a count of 1 or more, for both states.
LevelRequest levelsOption(const std::string& text)
{
    if (text == "bound")
        return {LevelRequest::Kind::Bound, 0};
    if (text == "all")
        return {LevelRequest::Kind::All, 0};
    const std::optional<double> v = strictNumber(text);
    // Same test as for a level v, except that 0 is refused: this is a count, and a count of 0
    // would leave no level to use.
    if (!v || *v < 1 || *v != std::floor(*v) || *v > 1e9)
        throw badInput("--levels: '" + text + "' must be bound, all or a whole number of 1 or more");
    return {LevelRequest::Kind::Count, static_cast<int>(*v)};
}

/// True for a text that is a number in form whose value is beyond the double range ("1e400").
bool numberOutOfRange(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    // An empty or blank text is no number, and the view below needs at least one character.
    if (first == std::string::npos)
        return false;
    const std::string_view t(text.data() + first, last - first + 1);
    // from_chars does not accept a leading plus sign, so it is taken off first: "+1e400" is tested
    // as "1e400".
    const std::string_view digits = t.front() == '+' ? t.substr(1) : t;
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must have been consumed. In "1e400.txt" parsing stops at the second dot's
    // place before "txt", so a file name that merely begins like a number is not taken for one.
    return ec == std::errc::result_out_of_range && end == digits.data() + digits.size();
}

/// One of a few names; anything else is refused with the nearest one.
template <std::size_t N>
std::size_t choiceOption(const std::string& option, const std::string& text, const std::string_view (&names)[N])
{
    // Returns the position in names, which callers map to their own values, so the order of a
    // caller's array matters.
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i])
            return i;
    std::string all;
    // Joins the names for the message: two give "gaussian or lorentzian", three would give "a, b
    // or c".
    for (std::size_t i = 0; i < N; ++i)
        all += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(names[i]);
    throw badInput(option + ": unknown value '" + text + "'; did you mean '" +
                   nearestName(text, std::span<const std::string_view>(names, N)) + "'? (" + all + ")");
}

/// --tdm: a number (mu constant), numbers separated by commas (a polynomial in x - x0), or a
/// file of columns x, mu.
TransitionDipole dipoleOption(const FcfOptions& o)
{
    // The forms are tried in a fixed order: a plain number, a number out of range, a list with
    // commas, and last a file name. A text with a comma is therefore read as coefficients and
    // never reaches the file reader.
    TransitionDipole d;
    static constexpr std::string_view kUnits[] = {"debye", "au"};
    // choiceOption has already refused any text but the two names, so the unit lookup is given
    // only one of these.
    d.unit = *dipoleUnitFromName(kUnits[choiceOption("--tdm-unit", o.tdmUnit, kUnits)]);
    if (const std::optional<double> value = strictNumber(o.tdm)) {
        d.function = DipoleConstant{*value};
        return d;
    }
    // A number beyond the double range is no file name, unless a file of that name exists.
    if (numberOutOfRange(o.tdm) && !std::filesystem::exists(o.tdm))
        throw badInput("--tdm: '" + o.tdm + "' is beyond the range of numbers (about 1.8e308 at most)");
    if (o.tdm.find(',') != std::string::npos) {
        DipolePolynomial p;
        std::istringstream in(o.tdm);
        // Coefficients come in rising powers: "1,0.5,-0.2" gives mu = 1 + 0.5 (x - x0) - 0.2 (x -
        // x0)^2. getline yields no item after a final comma, so "1,0.5," has two coefficients.
        for (std::string item; std::getline(in, item, ',');) {
            const std::optional<double> c = strictNumber(item);
            if (!c && numberOutOfRange(item))
                throw badInput("--tdm: '" + item + "' in '" + o.tdm + "' is beyond the range of numbers (about "
                               "1.8e308 at most)");
            if (!c)
                throw badInput("--tdm: '" + item + "' in '" + o.tdm + "' is not a number; give mu as a number, "
                               "polynomial coefficients c0,c1,... or a file of columns x, mu");
            p.c.push_back(*c);
        }
        // x0 is read only for a polynomial; a constant or a table does not use it.
        p.x0 = strictOption("--tdm-x0", o.tdmX0);
        d.function = std::move(p);
        return d;
    }
    std::string error;
    std::optional<DipoleTable> table = readDipoleFile(o.tdm, error);
    if (!table)
        throw badInput("--tdm: " + error);
    d.function = std::move(*table);
    return d;
}

// Options without a default text are read only when given, which leaves the engine's own default
// in place otherwise. The rest carry a default in FcfOptions and are parsed every time, so a typed
// value and a default pass the same checks.
FranckCondonOptions analysisOptions(const CLI::App* command, const FcfOptions& o)
{
    FranckCondonOptions a;
    if (given(command, "--Te"))
        a.Te = strictOption("--Te", o.Te);
    if (given(command, "--vmax-lower"))
        a.vmaxLower = levelOption("--vmax-lower", o.vmaxLower);
    if (given(command, "--vmax-upper"))
        a.vmaxUpper = levelOption("--vmax-upper", o.vmaxUpper);
    // Fills both states at once; runFcf later takes a filled field as a sign that the problem
    // file's own choice must give way.
    if (given(command, "--levels"))
        a.levelsLower = a.levelsUpper = levelsOption(o.levels);
    a.dipole = dipoleOption(o);
    a.temperature = strictOption("--T", o.temperature);
    static constexpr std::string_view kKinds[] = {"absorption", "emission"};
    // Index 0 is the first name in kKinds, so reordering that array would swap the two spectra;
    // kShapes below works the same way.
    a.spectrum = choiceOption("--spectrum", o.spectrum, kKinds) == 0 ? SpectrumKind::Absorption : SpectrumKind::Emission;
    static constexpr std::string_view kShapes[] = {"gaussian", "lorentzian"};
    a.shape = choiceOption("--shape", o.shape, kShapes) == 0 ? LineShape::Gaussian : LineShape::Lorentzian;
    a.fwhm = strictOption("--fwhm", o.fwhm);
    return a;
}

// Keeps the resolved problem beside its result, because the file's level choice and the json
// output are taken from the problem after solving. The result is optional only so that it can be
// filled once the problem exists.
struct SolvedState {
    ResolvedProblem problem;
    std::optional<Result> result;
};

SolvedState solveFile(const std::string& path, const CliContext& context)
{
    ProblemOptions options;
    options.file = path;
    SolvedState s{resolveProblem(options, context.in), std::nullopt};
    // Solves the problem already stored in s, so the entries reported later belong to this very
    // run.
    s.result.emplace(solveChecked(s.problem));
    return s;
}

// Both problems are written as resolved, with defaults filled in, so the output records what was
// run. The units and settings follow the same options that the analysis used.
void writeJson(std::ostream& out, const SolvedState& lower, const SolvedState& upper, const FranckCondonOptions& a,
               const FranckCondon& fc)
{
    JsonWriter json(out);
    json.beginObject();
    json.key("quorin");
    json.value(version());
    json.key("lower");
    writeProblem(json, lower.problem.filled);
    json.key("upper");
    writeProblem(json, upper.problem.filled);
    const bool absorption = a.spectrum == SpectrumKind::Absorption;
    json.key("units");
    json.beginObject(true);
    json.key("wavenumber");
    json.value("cm-1");
    json.key("r_centroid");
    json.value("angstrom");
    json.key("transition_moment");
    json.value("debye");
    json.key("einstein_A");
    json.value("s-1");
    json.key("lifetime");
    json.value("s");
    json.key("stick_intensity");
    json.value(absorption ? "cm/molecule" : "s-1 per molecule");
    json.key("spectrum_intensity");
    // With a line width the spectrum is a profile, so its unit is the stick unit divided by cm-1:
    // cm/molecule becomes cm2/molecule. With fwhm 0 the spectrum is the sticks themselves and
    // keeps their unit.
    json.value(a.fwhm > 0 ? (absorption ? "cm2/molecule" : "s-1 per molecule per cm-1")
                          : (absorption ? "cm/molecule" : "s-1 per molecule"));
    json.endObject();
    json.key("settings");
    json.beginObject(true);
    json.key("T");
    json.value(a.temperature);
    json.key("spectrum");
    json.value(absorption ? "absorption" : "emission");
    json.key("shape");
    json.value(a.shape == LineShape::Gaussian ? "gaussian" : "lorentzian");
    json.key("fwhm");
    json.value(a.fwhm);
    json.endObject();
    // Adds its keys to the object still open here, so it must come before endObject.
    writeFranckCondon(json, fc);
    json.endObject();
    json.finish();
}

} // namespace

// The parser stores into o, format and output by reference, so all three must outlive the parsing
// of app. Options are bound as plain text and checked later by this program's strict readers,
// which word the refusals.
CLI::App* addFcfCommand(CLI::App& app, FcfOptions& o, std::string& format, std::string& output)
{
    CLI::App* c = app.add_subcommand(
        "fcf", "Franck-Condon factors, r-centroids, band wavenumbers, Einstein A coefficients, lifetimes and a "
               "spectrum of two curves (rows v' of the upper state, columns v'' of the lower)");
    c->add_option("LOWER.json", o.lower, "Problem file of the lower electronic state")->required();
    c->add_option("UPPER.json", o.upper, "Problem file of the upper state: the same grid and mass")->required();
    c->add_option("--Te", o.Te,
                  "Energy between the two curves' minima, cm-1 (default: the difference of the minima, right for "
                  "point lists on one absolute energy scale; 0 for two Morse curves)");
    c->add_option("--levels", o.levels,
                  "Levels used of each state: bound (default: those below the potential at both grid ends), "
                  "all, or a count K (the lowest K); a problem file's \"levels\" chooses for its own state");
    c->add_option("--vmax-lower", o.vmaxLower,
                  "Highest level v'' of the lower state shown (default: every level used); the lifetimes still "
                  "sum over every bound lower level");
    c->add_option("--vmax-upper", o.vmaxUpper, "Highest level v' of the upper state shown (default: every level used)");
    c->add_option("--tdm", o.tdm,
                  "Transition dipole moment: a number (default 1), polynomial coefficients c0,c1,... of "
                  "mu = c0 + c1 (x - x0) + ..., or a file of two columns x, mu (x in the unit its header names, "
                  "else in the unit a comment before the points names, else angstrom)");
    c->add_option("--tdm-unit", o.tdmUnit, "Unit of the transition dipole moment: debye or au (default debye)");
    c->add_option("--tdm-x0", o.tdmX0, "x0 of a polynomial --tdm, A (default 0)");
    c->add_option("--T", o.temperature, "Temperature of the initial state's populations, K (default 298.15)");
    c->add_option("--spectrum", o.spectrum,
                  "absorption (from the lower state's levels, cm/molecule) or emission (from the upper state's, "
                  "photons s-1 per molecule); default absorption");
    c->add_option("--shape", o.shape, "Line shape of the profile: gaussian or lorentzian (default gaussian)");
    c->add_option("--fwhm", o.fwhm,
                  "Full width at half maximum of the lines, cm-1; 0 (default) gives the sticks as the spectrum");
    c->add_option("--format", format,
                  "Output: table, csv (one line per band) or json (every array and the spectrum; default table)");
    c->add_option("-o,--output", output, "Write the output to FILE instead of standard output");
    return c;
}

void runFcf(const CLI::App* command, const FcfOptions& o, const CliContext& context, const std::string& format,
            std::ostream& result, std::ostream& err)
{
    // The format and all options are read before either file is solved, so a mistyped option is
    // refused without waiting for two solves.
    const OutputFormat f = formatOption(format);
    FranckCondonOptions a = analysisOptions(command, o);
    const SolvedState lower = solveFile(o.lower, context);
    const SolvedState upper = solveFile(o.upper, context);
    // A problem file's "levels" chooses that state's levels, unless --levels chooses for both.
    if (!a.levelsLower && lower.problem.entries.levels)
        a.levelsLower = *lower.problem.entries.levels;
    if (!a.levelsUpper && upper.problem.entries.levels)
        a.levelsUpper = *upper.problem.entries.levels;
    const FranckCondonOutcome outcome = franckCondon(*lower.result, *upper.result, a);
    if (const auto* refusal = std::get_if<FranckCondonError>(&outcome)) {
        // Only a result that is not finite counts as a failed computation; other refusals of the
        // analysis are blamed on the input.
        const int code = refusal->kind == FranckCondonError::Kind::NotFinite ? kExitFailed : kExitBadInput;
        throw CliFailure{code, franckCondonErrorText(*refusal)};
    }
    const FranckCondon& fc = std::get<FranckCondon>(outcome);
    // The factor matrix has a column for each lower level and a row for each upper level, so cols
    // belongs to the lower state and rows to the upper. The warnings need these counts and
    // therefore wait for the analysis.
    writeWarnings(err, problemWarningLines(*lower.result, fc.fcf.cols), "lower state");
    writeWarnings(err, problemWarningLines(*upper.result, fc.fcf.rows), "upper state");
    // The note's last character is dropped so that the hint about --levels all can continue the
    // sentence; the test for an empty note keeps size() - 1 from wrapping round.
    if (const std::string note = unboundLeftOutText(fc); !note.empty())
        err << "quorin-cli: " << note.substr(0, note.size() - 1) << "; --levels all uses them.\n";
    switch (f) {
    case OutputFormat::Table:
        result << franckCondonTable(fc);
        break;
    case OutputFormat::Csv:
        result << franckCondonCsv(fc);
        break;
    case OutputFormat::Json:
        writeJson(result, lower, upper, a, fc);
        break;
    }
}

} // namespace quorin::cli
