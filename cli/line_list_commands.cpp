/*
 * Turns the option texts of the two commands into checked values, solves the curves and writes
 * levels, lines and spectra. The add functions only bind texts to the option structs; the run
 * functions parse those texts later and need the command object that the matching add function
 * returned. In runLines the data go from the options to solveLevels, once per curve, then to
 * lineList, to the spectrum if a profile was asked for, and last to the writers. Option texts are
 * parsed before the first curve is solved, so a mistyped value costs no computation. Refusals
 * leave as CliFailure, which carries the exit code and the message.
 */
#include "cli/line_list_commands.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/exit_codes.h"
#include "cli/outputs.h"
#include "cli/problem_options.h"
#include "engine/line_list.h"
#include "engine/rovib_levels.h"
#include "text/atomic_file.h"
#include "text/franck_condon_text.h"
#include "text/json_writer.h"
#include "text/line_list_files.h"
#include "text/number_text.h"

namespace quorin::cli {

namespace {

// Returns the failure instead of throwing it, so that each caller writes the throw itself and the
// end of that path stays visible there.
CliFailure badInput(std::string message) { return {kExitBadInput, std::move(message)}; }

// Tells an option typed by the user from one left at its default, which the text alone cannot:
// --spin-weights 1,1 and no option at all both leave "1,1".
bool given(const CLI::App* command, const std::string& name)
{
    // The lookup gives null for a name the command does not have, and that counts as not given.
    const CLI::Option* option = command->get_option_no_throw(name);
    return option && option->count() > 0;
}

// Parses a whole number from 0 to most, both included; most must itself fit an int.
int wholeOption(const std::string& option, const std::string& text, int most)
{
    // NaN is refused by the floor comparison, being unequal to itself, and infinity by the upper
    // limit. 12.5 fails because its floor is 12.
    const std::optional<double> v = strictNumber(text);
    if (!v || *v < 0 || *v != std::floor(*v) || *v > most)
        throw badInput(option + ": '" + text + "' must be a whole number from 0 to " + std::to_string(most));
    // The range check above is what keeps this cast defined: a double outside the range of int
    // must not reach it.
    return static_cast<int>(*v);
}

// Splits text at the commas and parses each piece. A count of 0 accepts any length; any other
// count must match exactly, so callers may index the result without a further check.
std::vector<double> numberList(const std::string& option, const std::string& text, std::size_t count)
{
    std::vector<double> values;
    std::istringstream in(text);
    // An empty piece between two commas is still passed to the parser, but a trailing comma adds
    // none: "1,2," gives two pieces.
    for (std::string item; std::getline(in, item, ',');) {
        const std::optional<double> v = strictNumber(item);
        if (!v)
            throw badInput(option + ": '" + item + "' in '" + text + "' is not a number");
        values.push_back(*v);
    }
    if (count && values.size() != count)
        throw badInput(option + ": '" + text + "' must be " + std::to_string(count) + " numbers separated by commas");
    return values;
}

// Reads one problem file and solves it for J up to Jmax; an empty vmax sets no limit on v. The
// text in which goes before a solver error, to tell the two curves of a band apart.
RovibLevels solveLevels(const std::string& path, int Jmax, std::optional<int> vmax, const CliContext& context,
                        const std::string& which)
{
    ProblemOptions options;
    options.file = path;
    const ResolvedProblem problem = resolveProblem(options, context.in);
    RovibOutcome out = rovibLevels(problem.problem, Jmax, vmax);
    if (const auto* e = std::get_if<RovibError>(&out)) {
        // Only a run that broke down for a reason other than its input counts as failed; every
        // other error here is put down to what the user supplied.
        const int code = e->kind == RovibError::Kind::Run && !isInputError(e->run) ? kExitFailed : kExitBadInput;
        throw CliFailure{code, which + rovibErrorText(*e)};
    }
    // Moves the levels out of the local variant, which saves copying them.
    return std::move(std::get<RovibLevels>(out));
}

// Accepts three forms of --dipole, tried in a fixed order: a single number, a comma-separated
// polynomial, a file. The order decides the ambiguous cases, so "1.5" is a constant even if a file
// of that name exists.
TransitionDipole dipoleOption(const LinesOptions& o)
{
    TransitionDipole d;
    const std::optional<DipoleUnit> unit = dipoleUnitFromName(o.dipoleUnit);
    if (!unit)
        throw badInput("--dipole-unit: unknown value '" + o.dipoleUnit + "' (debye or au)");
    d.unit = *unit;
    if (const std::optional<double> value = strictNumber(o.dipole)) {
        d.function = DipoleConstant{*value};
        return d;
    }
    // A comma suggests coefficients, but an existing file whose name holds a comma is read as a
    // table. With x0 = 1.2, "0.1,0.5" means mu = 0.1 + 0.5 (x - 1.2).
    if (o.dipole.find(',') != std::string::npos && !std::filesystem::exists(o.dipole)) {
        DipolePolynomial p;
        p.c = numberList("--dipole", o.dipole, 0);
        // x0 is parsed only for a polynomial, as the constant and the table do not use it.
        const std::optional<double> x0 = strictNumber(o.dipoleX0);
        if (!x0)
            throw badInput("--dipole-x0: '" + o.dipoleX0 + "' is not a number");
        p.x0 = *x0;
        d.function = std::move(p);
        return d;
    }
    // What remains is taken as a file name, so a mistyped number ends here and is reported with
    // the reader's own message.
    std::string error;
    std::optional<DipoleTable> table = readDipoleFile(o.dipole, error);
    if (!table)
        throw badInput("--dipole: " + error);
    d.function = std::move(*table);
    return d;
}

SpinWeights weightsOption(const std::string& option, const std::string& text)
{
    const std::vector<double> w = numberList(option, text, 2);
    // The negated comparisons also refuse NaN, for which w >= 0 is false; infinity needs the
    // separate finite test. A weight of 0 is allowed and stands for a parity of J that is absent.
    if (!(w[0] >= 0) || !(w[1] >= 0) || !std::isfinite(w[0]) || !std::isfinite(w[1]))
        throw badInput(option + ": '" + text + "' must be two weights of 0 or more, even J then odd J");
    return {w[0], w[1]};
}

// --homonuclear I,SYMMETRY: the weights of a homonuclear molecule in a 1Sigma state.
SpinWeights homonuclearOption(const std::string& text)
{
    // Without a comma both parts stay empty and the text is refused below. "1,g+" splits into I =
    // 1 and "g+"; the symmetry is compared exactly, so a space after the comma is refused.
    const std::size_t comma = text.find(',');
    const std::optional<double> I = comma == std::string::npos ? std::nullopt : strictNumber(text.substr(0, comma));
    const std::string s = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    std::optional<SigmaSymmetry> symmetry;
    if (s == "g+")
        symmetry = SigmaSymmetry::GPlus;
    else if (s == "g-")
        symmetry = SigmaSymmetry::GMinus;
    else if (s == "u+")
        symmetry = SigmaSymmetry::UPlus;
    else if (s == "u-")
        symmetry = SigmaSymmetry::UMinus;
    // Three failures share one message: an unreadable spin, an unknown symmetry, and a spin that
    // homonuclearSpinWeights does not accept.
    const std::optional<SpinWeights> w = I && symmetry ? homonuclearSpinWeights(*I, *symmetry) : std::nullopt;
    if (!w)
        throw badInput("--homonuclear: '" + text + "' must be the nuclear spin I (0, 1/2 as 0.5, 1, ...) and the "
                       "state's symmetry g+, g-, u+ or u-, for example 1,g+ for 14N2");
    return *w;
}

// Passes fill to the atomic writer and turns its error text into an exception; an empty text means
// success. A file that cannot be written ends with the same exit code as a refused option.
void writeFile(const std::string& path, const std::function<void(std::ostream&)>& fill)
{
    const std::string failure = writeFileAtomically(path, fill);
    if (!failure.empty())
        throw badInput(failure);
}

} // namespace

// CLI11 keeps references to the bound strings and fills them while parsing, so o, format and
// output must outlive the parse. Numbers are bound as text too, which leaves their checks and
// messages to runLevels.
CLI::App* addLevelsCommand(CLI::App& app, LevelsOptions& o, std::string& format, std::string& output)
{
    CLI::App* c = app.add_subcommand("levels", "Rovibrational levels E(v, J) of a diatomic curve for every J up to "
                                               "--J-max, each J solved on the problem's grid, with B_v and D_v");
    c->add_option("PROBLEM.json", o.problem, "Problem file of the curve (x the internuclear distance)")->required();
    c->add_option("--J-max", o.Jmax, "Highest J (0 to 2000)")->required();
    c->add_option("--v-max", o.vmax, "Highest v (default: every level bound on the grid at each J)");
    c->add_option("--format", format, "Output: table, csv or json (default table)");
    c->add_option("-o,--output", output, "Write the output to FILE instead of standard output");
    return c;
}

// The defaults named in these help texts are set in LinesOptions, not here, so a changed default
// has to be changed in both places. The bound struct must outlive the parse.
CLI::App* addLinesCommand(CLI::App& app, LinesOptions& o)
{
    CLI::App* c = app.add_subcommand(
        "lines", "Rovibrational line list of one curve (P and R branches of every band) or of an electronic band "
                 "between two curves (1Sigma-1Sigma): levels, Einstein A, intensities at T (HITRAN convention), Q(T)");
    c->add_option("PROBLEM.json", o.lower, "Problem file of the curve, or of the lower state of a band")->required();
    c->add_option("UPPER.json", o.upper, "Problem file of the upper state of an electronic band: the same grid and mass");
    c->add_option("--dipole", o.dipole,
                  "Dipole moment function (transition moment for two curves): a number, coefficients c0,c1,... of "
                  "mu = c0 + c1 (x - x0) + ..., or a file of two columns x (A unless its header names a unit), mu "
                  "(default 1)");
    c->add_option("--dipole-unit", o.dipoleUnit, "Unit of the dipole: debye or au (default debye)");
    c->add_option("--dipole-x0", o.dipoleX0, "x0 of a polynomial --dipole, A (default 0)");
    c->add_option("--J-max", o.Jmax, "Highest J of the levels (0 to 2000)")->required();
    c->add_option("--v-max", o.vmax, "Highest v of each curve (default: every bound level)");
    c->add_option("--T", o.temperature, "Temperature of the intensities, K (default 296)");
    c->add_option("--Te", o.Te, "Energy between the two curves' minima, cm-1 (default: the difference of the minima)");
    c->add_option("--spin-weights", o.spinWeights,
                  "Nuclear-spin weights of even and odd J, EVEN,ODD (default 1,1; HITRAN and ExoMol count the full "
                  "(2I1+1)(2I2+1), 8 for H-35Cl)");
    c->add_option("--upper-spin-weights", o.upperSpinWeights, "Those of the upper curve (default: as --spin-weights)");
    c->add_option("--homonuclear", o.homonuclear,
                  "Weights of a homonuclear molecule, I,SYMMETRY with SYMMETRY g+, g-, u+ or u- of the lower state "
                  "(1,g+ for 14N2: even J 6, odd J 3); the upper state of a band takes the other parity (g<->u)");
    c->add_option("--pf-range", o.pfRange, "Temperatures of the .pf file, TMIN,TMAX,STEP in K (default 1,5000,1)");
    c->add_option("--profile", o.profile,
                  "Spectrum written beside the lines: sticks (default, none written), gaussian, lorentzian or voigt");
    c->add_option("--fwhm", o.fwhm, "Gaussian full width at half maximum, cm-1 (gaussian and voigt)");
    c->add_option("--lorentz-fwhm", o.lorentzFwhm, "Lorentzian full width at half maximum, cm-1 (lorentzian and voigt)");
    c->add_option("--name", o.name, "Name of the molecule in the .def.json (default: the prefix's file name)");
    c->add_option("--format", o.format, "Files: exomol (.states, .trans, .pf, .def.json), csv or json (default csv)");
    c->add_option("-o,--prefix", o.prefix,
                  "Write PREFIX.states/.trans/.pf/.def.json, PREFIX.csv or PREFIX.json (exomol needs it; csv and json "
                  "go to standard output without it)");
    return c;
}

void runLevels(const CLI::App* command, const LevelsOptions& o, const CliContext& context, const std::string& format,
               std::ostream& result, std::ostream& /*err*/)
{
    // The format is checked first, so that an unknown one is refused before the levels are solved.
    const OutputFormat f = formatOption(format);
    const int Jmax = wholeOption("--J-max", o.Jmax, kMaxRotationalJ);
    // Stays empty unless --v-max was typed, since no number could stand for "every bound level".
    std::optional<int> vmax;
    if (given(command, "--v-max"))
        vmax = wholeOption("--v-max", o.vmax, 1000000);
    const RovibLevels r = solveLevels(o.problem, Jmax, vmax, context, "");
    switch (f) {
    case OutputFormat::Table:
        result << levelsTable(r);
        break;
    case OutputFormat::Csv:
        result << levelsCsv(r);
        break;
    case OutputFormat::Json:
        writeLevelsJson(result, r, version());
        break;
    }
}

void runLines(const CLI::App* command, const LinesOptions& o, const CliContext& context, std::ostream& result,
              std::ostream& err)
{
    if (o.format != "exomol" && o.format != "csv" && o.format != "json")
        throw badInput("--format: unknown value '" + o.format + "' (exomol, csv or json)");
    // Exomol output is a set of files and cannot share one stream, so it has no fallback to
    // standard output as csv and json have.
    if (o.format == "exomol" && o.prefix.empty())
        throw badInput("--format exomol writes four files: give their prefix with -o PREFIX");
    const int Jmax = wholeOption("--J-max", o.Jmax, kMaxRotationalJ);
    std::optional<int> vmax;
    if (given(command, "--v-max"))
        vmax = wholeOption("--v-max", o.vmax, 1000000);
    LineListOptions a;
    a.dipole = dipoleOption(o);
    {
        const std::optional<double> T = strictNumber(o.temperature);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // values.
        if (!T || !(*T > 0) || !std::isfinite(*T))
            throw badInput("--T: '" + o.temperature + "' must be a temperature above 0 K");
        a.temperature = *T;
    }
    // Set only when typed, so that the default, the difference of the two minima, stays distinct
    // from an explicit 0.
    if (given(command, "--Te")) {
        const std::optional<double> Te = strictNumber(o.Te);
        if (!Te || !std::isfinite(*Te))
            throw badInput("--Te: '" + o.Te + "' is not a number");
        a.Te = *Te;
    }
    if (given(command, "--homonuclear")) {
        // Asks whether the option was typed, because the text of --spin-weights is never empty:
        // its default is "1,1".
        if (given(command, "--spin-weights"))
            throw badInput("--homonuclear and --spin-weights both give the weights: give one of them");
        a.lowerWeights = homonuclearOption(o.homonuclear);
        // An allowed electronic band of a homonuclear molecule joins g and u: the upper state's
        // exchange symmetry of even J is the other.
        if (!o.upper.empty())
            a.upperWeights = SpinWeights{a.lowerWeights.odd, a.lowerWeights.even};
    } else {
        a.lowerWeights = weightsOption("--spin-weights", o.spinWeights);
    }
    // Comes after the homonuclear branch so that weights typed for the upper curve replace the
    // swapped ones.
    if (given(command, "--upper-spin-weights"))
        a.upperWeights = weightsOption("--upper-spin-weights", o.upperSpinWeights);
    // The count of 3 makes the indices below valid. The range is checked whatever the format,
    // though only the exomol branch uses it.
    const std::vector<double> pf = numberList("--pf-range", o.pfRange, 3);
    // The last test bounds the number of steps before any loop runs. The default 1,5000,1 gives
    // 4999 steps and so 5000 temperatures.
    if (!(pf[0] > 0) || !(pf[1] >= pf[0]) || !(pf[2] > 0) || (pf[1] - pf[0]) / pf[2] > 1e6)
        throw badInput("--pf-range: '" + o.pfRange + "' must be TMIN,TMAX,STEP with 0 < TMIN <= TMAX, STEP above 0, "
                       "at most a million temperatures");
    LineSpectrumOptions so;
    if (o.profile == "sticks")
        so.profile = LineProfile::Sticks;
    else if (o.profile == "gaussian")
        so.profile = LineProfile::Gaussian;
    else if (o.profile == "lorentzian")
        so.profile = LineProfile::Lorentzian;
    else if (o.profile == "voigt")
        so.profile = LineProfile::Voigt;
    else
        throw badInput("--profile: unknown value '" + o.profile + "' (sticks, gaussian, lorentzian or voigt)");
    {
        // Both widths must parse for every profile; the default "0" does. Whether a width is large
        // enough is tested below, and only for the profiles that use it.
        const std::optional<double> g = strictNumber(o.fwhm), l = strictNumber(o.lorentzFwhm);
        if (!g || !l)
            throw badInput("--fwhm and --lorentz-fwhm must be numbers of cm-1");
        so.gaussianFwhm = *g;
        so.lorentzianFwhm = *l;
    }

    {
        const auto width = [](double w) { return std::isfinite(w) && w > 0 && w <= kMaxFwhm; };
        // Voigt sets both flags, being the convolution of the two shapes, so it needs both widths.
        const bool needG = so.profile == LineProfile::Gaussian || so.profile == LineProfile::Voigt;
        const bool needL = so.profile == LineProfile::Lorentzian || so.profile == LineProfile::Voigt;
        if ((needG && !width(so.gaussianFwhm)) || (needL && !width(so.lorentzianFwhm)))
            throw badInput("--profile " + o.profile + " needs " +
                           (needG && needL ? "--fwhm and --lorentz-fwhm" : needG ? "--fwhm" : "--lorentz-fwhm") +
                           " above 0 cm-1 and at most 1e5");
    }
    // Checked for csv and json as well: the spectrum has a file of its own and is not mixed into a
    // list sent to standard output.
    if (so.profile != LineProfile::Sticks && o.prefix.empty())
        throw badInput("--profile: the spectrum is written to PREFIX.spectrum.csv: give -o PREFIX");

    // Both curves get the same Jmax and vmax. The label is left out for a single curve, where
    // there is nothing to tell apart.
    const RovibLevels lower = solveLevels(o.lower, Jmax, vmax, context, o.upper.empty() ? "" : "lower state: ");
    std::optional<RovibLevels> upper;
    if (!o.upper.empty())
        upper = solveLevels(o.upper, Jmax, vmax, context, "upper state: ");
    // A null pointer in place of the upper levels asks for the lines within one curve.
    const LineListOutcome outcome = lineList(lower, upper ? &*upper : nullptr, a);
    // Values that are not finite count as a failed run; the other kinds are put down to the input.
    if (const auto* e = std::get_if<LineListError>(&outcome))
        throw CliFailure{e->kind == LineListError::Kind::NotFinite ? kExitFailed : kExitBadInput, lineListErrorText(*e)};
    const LineList& list = std::get<LineList>(outcome);
    // Only a warning: the list is still written. It goes to err, so csv or json on standard output
    // stays readable by a program.
    if (list.edgeShare > kPartitionEdgeShare)
        err << "quorin-cli: warning: at " << numberText(a.temperature) << " K the highest levels computed hold "
            << scientificText(list.edgeShare, 2) << " of Q(T) (more than 1e-6): raise --J-max or --v-max.\n";

    // Computed before the first file is opened, so a refused spectrum leaves no files behind.
    std::optional<LineSpectrum> spectrum;
    if (so.profile != LineProfile::Sticks) {
        auto s = lineSpectrum(list, so);
        if (const auto* e = std::get_if<LineSpectrumError>(&s))
            throw badInput(*e == LineSpectrumError::Width
                               ? "--fwhm, --lorentz-fwhm: the profile needs its widths above 0 (voigt: both)"
                               : "the spectrum would need more than 2000001 points: widen the lines");
        spectrum = std::move(std::get<LineSpectrum>(s));
    }
    // Dereferences spectrum without a test, so it may be called only where spectrum holds a value;
    // both uses below check that first.
    const auto writeSpectrumCsv = [&spectrum](std::ostream& out) {
        out << "# Cross section sigma(nu) = Sum S g(nu - nu0), cm2/molecule, unit-area profiles.\n";
        out << "wavenumber,sigma\n";
        for (std::size_t i = 0; i < spectrum->wavenumber.size(); ++i)
            out << fixedText(spectrum->wavenumber[i], 6) << ',' << scientificText(spectrum->value[i], 6) << '\n';
    };

    if (o.format == "exomol") {
        std::vector<double> T, Q;
        // The marks of the edge levels do not depend on temperature, so they are made once and
        // reused for each step of the loop. For a single curve the lower Jmax serves for both.
        const std::vector<char> edge = edgeLevels(list, lower.Jmax, upper ? upper->Jmax : lower.Jmax);
        std::optional<double> firstUnconverged;
        // The small addition keeps TMAX when the division rounds down. For 1,1.7,0.1 the quotient
        // comes out just under 7, and floor alone would give 6 steps and lose 1.7 K.
        const auto steps = static_cast<long>(std::floor((pf[1] - pf[0]) / pf[2] + 1e-9));
        for (long k = 0; k <= steps; ++k) {
            // Computed from k instead of by repeated addition, so that rounding errors do not
            // build up over a long range.
            const double t = pf[0] + static_cast<double>(k) * pf[2];
            const PartitionValue q = partitionFunction(list.levels, edge, t);
            T.push_back(t);
            Q.push_back(q.Q);
            // Keeps only the first temperature over the limit, so one warning covers the range
            // instead of one per temperature.
            if (!firstUnconverged && q.edgeShare > kPartitionEdgeShare)
                firstUnconverged = t;
        }
        if (firstUnconverged)
            err << "quorin-cli: warning: from " << numberText(*firstUnconverged)
                << " K on, the highest levels computed hold more than 1e-6 of the .pf's Q(T).\n";
        // A prefix such as out/HCl gives the name HCl, without its directory.
        const std::string name = o.name.empty() ? std::filesystem::path(o.prefix).filename().string() : o.name;
        writeFile(o.prefix + ".states", [&](std::ostream& out) { writeExomolStates(out, list); });
        writeFile(o.prefix + ".trans", [&](std::ostream& out) { writeExomolTrans(out, list); });
        writeFile(o.prefix + ".pf", [&](std::ostream& out) { writeExomolPf(out, T, Q); });
        writeFile(o.prefix + ".def.json", [&](std::ostream& out) { writeExomolDef(out, list, name, pf[1], version()); });
        if (spectrum)
            writeFile(o.prefix + ".spectrum.csv", writeSpectrumCsv);
        return;
    }
    // One writer serves both standard output and the file, so the two have the same content. The
    // format can only be csv or json here, as exomol has returned.
    const auto writeList = [&](std::ostream& out) {
        if (o.format == "csv") {
            writeLineCsv(out, list);
            return;
        }
        writeLineJson(out, list, version());
    };
    // No spectrum can be pending in this branch: a broadened profile without a prefix was refused
    // earlier.
    if (o.prefix.empty()) {
        writeList(result);
    } else {
        writeFile(o.prefix + (o.format == "csv" ? ".csv" : ".json"), writeList);
        if (spectrum)
            writeFile(o.prefix + ".spectrum.csv", writeSpectrumCsv);
    }
}

} // namespace quorin::cli
