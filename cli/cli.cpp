/*
 * Turns the words of a command line into one run of one command and an exit status. Parser binds
 * the options of the commands to a single Options value, mostly as text; runProgram then refuses
 * control characters, parses, picks the command and hands the Options to its run function. The run
 * functions shown here check their option combinations first, then resolve and solve the problem,
 * then write warnings to the error stream, and only after that the result. A refusal travels as a
 * CliFailure, thrown wherever it is found and turned into one error line and a status in
 * runProgram. runCli adds the last step, flushing the error stream, which can still change the
 * status of a run that succeeded.
 */
#include "cli/cli.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/fcf_command.h"
#include "cli/line_list_commands.h"
#include "cli/rkr_command.h"
#include "cli/fitpot_command.h"
#include "cli/output_streams.h"
#include "cli/outputs.h"
#include "cli/problem_options.h"
#include "cli/problem_warnings_output.h"
#include "cli/check_output.h"
#include "cli/rotation_output.h"
#include "cli/rotor_command.h"
#include "text/level_check_text.h"
#include "cli/scan.h"
#include "cli/thermo_table_output.h"
#include "engine/rounding.h"
#include "text/control_characters.h"
#include "text/level_texts.h"
#include "text/messages.h"
#include "cli/suggestion.h"
#include "text/number_text.h"
#include "text/result_files.h"

#ifndef QUORIN_VERSION
#error "QUORIN_VERSION is set by the build from the project's VERSION"
#endif

namespace quorin::cli {

namespace {

/// Every option of every command as text, read strictly after parsing.
struct Options {
    // The parser writes file, params and the two flags straight into this member; the other
    // entries stay unset until takeProblemOptions copies them from the strings below, which keeps
    // "not given" apart from "given".
    ProblemOptions problem;
    // Several commands bind their options to these same strings. They cannot collide, because at
    // most one command is accepted per run.
    std::string source, pointsFile, xmin, xmax, points, mass, expr, solver, period, interpolation;
    std::string xUnit, energyUnit, columns; // how --points-file is read
    // format and output are also handed by reference to the commands declared in other headers, so
    // a default changed here changes theirs too. levels serves both solve and scan and has no
    // default text.
    std::string levels, format = "table", output;
    bool vectors = false;
    // Holds a valid name from the start, so an empty string cannot tell whether the option was
    // typed; runSolve asks given() instead.
    std::string normalize = "sum"; // solve --normalize, the eigenvectors of --vectors
    bool rotational = false;
    std::string rotationalFit; // solve --rotational-fit FROM:TO
    bool check = false;
    std::string J;
    std::string vmax = "7", terms = "x,y";
    bool asShown = false; // fit --as-shown
    // T stays text because a comma in it turns the single temperature into a table. maxLevel has
    // no default text: when it is not given, an empty optional goes on to the computation.
    std::string temperature = "298.15", sigma = "1", maxLevel;
    std::string temperatureRange; // thermo --T-range FROM:TO:STEP
    std::vector<std::string> vary;
    std::string jobs;
    std::string helpTopic;
    FcfOptions fcf;
    RotorCommandOptions rotor;
    LevelsOptions rovibLevels;
    LinesOptions lines;
    RkrOptions rkr;
    FitpotOptions fitpot;
};

// Returns the failure instead of throwing it, so that call sites read "throw badInput(...)" and
// the compiler sees that control ends there.
CliFailure badInput(std::string message) { return {kExitBadInput, std::move(message)}; }

// Counts occurrences on the command line, so a default value does not count as given. A name the
// command does not declare yields a null option and therefore false, which lets callers ask about
// an option without knowing whether this command has it.
bool given(const CLI::App* command, const std::string& name)
{
    const CLI::Option* option = command->get_option_no_throw(name);
    return option && option->count() > 0;
}

// Decides by occurrence, not by content: a value that was typed is passed on even if it is empty,
// and a default is not passed on.
std::optional<std::string> ifGiven(const CLI::App* command, const std::string& name, const std::string& value)
{
    return given(command, name) ? std::optional(value) : std::nullopt;
}

// Declares the options that describe one potential and its grid, shared by solve, fit, thermo and
// scan. They are bound to o by reference and filled during parsing, so o must outlive the parser.
// The values are not checked here; most are read as text and judged when the problem is resolved.
void addProblemOptions(CLI::App* c, Options& o, bool fileRequired)
{
    // A name without a leading dash makes this a positional argument, so the file may stand
    // anywhere a free word is accepted.
    auto* file = c->add_option("PROBLEM.json", o.problem.file, "Problem file (JSON); options override its entries");
    if (fileRequired)
        file->required();
    c->add_option("--source", o.source,
                  "Potential: morse, double-well, cos, square-well, points or formula. Levels are on V's own scale; "
                  "a double-well is shifted to its lowest grid value, stated as shift (E + shift on the polynomial's "
                  "scale)");
    // The target is a vector, and such an option would by default take every following free word.
    // Allowing one value per occurrence keeps "--param De=37244 problem.json" from swallowing the
    // file name.
    c->add_option("--param", o.problem.params,
                  "NAME=VALUE, repeatable: Re beta De | C2 C4 C6 C8 C10 C12 | V1 V2 V3 V4 V6 V12 V0 | x1 x2 | "
                  "any name the formula uses")
        ->allow_extra_args(false);
    c->add_option("--expr", o.expr,
                  "Formula source: V (cm-1) as an expression of x (A), for example 'De*(1-exp(-a*(x-re)))^2' with "
                  "--param De=... --param a=... --param re=...; + - * / ^, pi and exp log sqrt sin cos tanh abs pow "
                  "min max. pi is 3.141592654 (as in the kinetic energy) up to 710 points with the dense solver, "
                  "full precision on larger grids and with --solver iterative");
    c->add_option("--points-file", o.pointsFile,
                  "Potential file: a point list (count, then pairs x, V) or two or three columns; - reads standard "
                  "input");
    c->add_option("--x-unit", o.xUnit,
                  "Unit of x in --points-file: angstrom, bohr, pm, nm, rad or degree (default angstrom)");
    c->add_option("--energy-unit", o.energyUnit,
                  "Unit of V in --points-file: cm-1, hartree, eV, kJ/mol or kcal/mol (default cm-1)");
    c->add_option("--columns", o.columns,
                  "x and V columns of a three-column --points-file, x first (default 1,2)");
    c->add_flag("--shift-to-minimum", o.problem.shiftToMinimum, "Measure V of --points-file from its lowest point");
    c->add_option("--interpolation", o.interpolation,
                  "How a point list is put onto the grid: cubic (natural cubic spline, the window's; default) or "
                  "rational (Floater-Hormann of order 5, for sparse points)");
    c->add_option("--period", o.period,
                  "Formula source: x is an angle and V repeats after this many radians (6.283185307179586 for a "
                  "torsion); the grid is one period (default xmin 0, xmax period (N-1)/N) with no ends");
    c->add_option("--xmin", o.xmin, "Start of the grid, A (default 0.9; a cosine series: 0 rad)");
    c->add_option("--xmax", o.xmax, "End of the grid, A (default 1.8; a cosine series: one period, 2 pi (N-1)/N rad "
                                          "after xmin, as the window's Force 2 pi)");
    c->add_option("--points", o.points,
                  "Grid points N, even, 10 or more (default 20; the window takes up to 710, beyond it the limit is "
                  "the memory the solver needs)");
    c->add_option("--mass", o.mass, "Reduced mass, amu, or two atoms such as H-1,Cl-35, D,Cl-37 (default 1.00787)");
    c->add_option("--J", o.J, "Rotational quantum number: adds J(J+1) hbar^2/(2 mu x^2) to V, x > 0 (default 0)");
    c->add_option("--solver", o.solver,
                  "Eigensolver: auto, dense (every level and vector of the N x N matrix) or iterative (the lowest "
                  "levels with H applied by FFTs, no matrix); default auto: dense up to 710 points, beyond it "
                  "iterative when the levels wanted are at most N/8");
    // It has to stay declared: an undeclared word starting with a dash ends in refuseLeftovers as
    // an unknown option, and the older scripts would stop working.
    c->add_flag("--allow-large-grid", o.problem.allowLargeGrid,
                "Accepted for older scripts and ignored: grids beyond 710 points need no flag");
    c->add_option("--format", o.format, "Output: table, csv or json (default table)");
    // The long name is the one given() is asked for; the parser counts -o and --output as the same
    // option.
    c->add_option("-o,--output", o.output, "Write the output to FILE instead of standard output (- is standard output)");
}

// Must run after parsing and with the chosen command, since occurrences are counted per command.
// For a command that declares none of these options each lookup gives an empty optional, so
// runProgram can call it without looking at which command was chosen.
void takeProblemOptions(const CLI::App* c, Options& o)
{
    o.problem.source = ifGiven(c, "--source", o.source);
    o.problem.expr = ifGiven(c, "--expr", o.expr);
    o.problem.period = ifGiven(c, "--period", o.period);
    o.problem.interpolation = ifGiven(c, "--interpolation", o.interpolation);
    o.problem.pointsFile = ifGiven(c, "--points-file", o.pointsFile);
    o.problem.xUnit = ifGiven(c, "--x-unit", o.xUnit);
    o.problem.energyUnit = ifGiven(c, "--energy-unit", o.energyUnit);
    o.problem.columns = ifGiven(c, "--columns", o.columns);
    o.problem.xmin = ifGiven(c, "--xmin", o.xmin);
    o.problem.xmax = ifGiven(c, "--xmax", o.xmax);
    o.problem.points = ifGiven(c, "--points", o.points);
    o.problem.mass = ifGiven(c, "--mass", o.mass);
    o.problem.J = ifGiven(c, "--J", o.J);
    o.problem.solver = ifGiven(c, "--solver", o.solver);
}

/// A whole number of at least 1 from an option; `all` (when allowed) is INT_MAX.
int countOption(const std::string& option, const std::string& text, bool allowAll)
{
    if (allowAll && text == "all")
        return INT_MAX;
    // Checked as a double before any conversion: 2.5 fails because its floor is 2, and a NaN fails
    // too because it is unequal to everything, itself included.
    const std::optional<double> v = strictNumber(text);
    if (!v || *v < 1 || *v != std::floor(*v))
        throw badInput(option + ": '" + text + "' must be a whole number of 1 or more" + (allowAll ? ", or all" : ""));
    // The clamp comes before the cast, because converting a double outside the range of int is
    // undefined behaviour. For example 3000000000 becomes 2147483647.
    return *v > INT_MAX ? INT_MAX : static_cast<int>(*v);
}

/// A number option that must be whole (a count or an index, which the window would round): a
/// value with a fraction that the window would take (taken(v)) is refused, saying what it must
/// be; any other is left to the window's own refusal and sentence.
double wholeOption(const std::string& option, const std::string& text, bool (*taken)(double), const std::string& mustBe)
{
    const double v = strictOption(option, text);
    // With --vmax, 7.5 is taken (it is at least 0) and differs from its floor 7, so it is refused
    // here; -1.5 is not taken and is returned unchanged for the later check to refuse in its own
    // words.
    if (taken(v) && v != std::floor(v))
        throw badInput(option + ": '" + text + "' must be " + mustBe);
    return v;
}

/// --levels: a count, all or bound.
LevelRequest levelsOption(const std::string& text)
{
    if (text == "bound")
        return {LevelRequest::Kind::Bound, 0};
    if (text == "all")
        return {LevelRequest::Kind::All, 0};
    // countOption is called without allowAll, since all was handled above. Its failure is caught
    // and replaced because its sentence would name only the whole number and not the words all and
    // bound.
    try {
        return {LevelRequest::Kind::Count, countOption("--levels", text, false)};
    } catch (const CliFailure&) {
        throw badInput("--levels: '" + text + "' must be a whole number of 1 or more, all or bound");
    }
}

/// The eigenvector file of a csv run written to `levels`: levels.csv -> levels.vectors.csv
/// (any other name gains ".vectors.csv").
std::string vectorsFileName(const std::string& levels)
{
    const std::string csv = ".csv";
    const std::size_t dir = levels.find_last_of('/');
    // Index of the first character after the last slash, or 0 without one, so that the length test
    // below measures the file name and not the directories.
    const std::size_t name = dir == std::string::npos ? 0 : dir + 1;
    // Needs at least one character before the extension. "out/levels.csv" has 14 characters, more
    // than 4 + 4, and gives "out/levels.vectors.csv"; "out/.csv" has 8, not more than 8, and
    // becomes "out/.csv.vectors.csv". The comparison is case-sensitive, so "a.CSV" also gains the
    // full ending.
    if (levels.size() > name + csv.size() && levels.compare(levels.size() - csv.size(), csv.size(), csv) == 0)
        return levels.substr(0, levels.size() - csv.size()) + ".vectors" + csv;
    return levels + ".vectors.csv";
}

/// A problem from the options, checked and solved.
struct Solved {
    ResolvedProblem problem;
    // Optional only because the level request may be replaced between resolving and solving. Once
    // solveOptions has returned it holds a value, and the callers dereference it without a test.
    std::optional<Result> result;
};

// The common path of solve, fit and thermo: resolve, override the levels, solve. The order
// matters, since the solver reads the level request from the resolved problem. Failures pass
// through to runProgram as exceptions.
Solved solveOptions(const Options& o, const CliContext& context, std::optional<LevelRequest> levels = {})
{
    Solved s{resolveProblem(o.problem, context.in), std::nullopt};
    // --levels, else the problem file's "levels", else the listed ones.
    if (levels)
        s.problem.problem.levels = *levels;
    s.result.emplace(solveChecked(s.problem));
    return s;
}

// The --option names of a command, for suggestions.
std::vector<std::string> optionNames(const CLI::App* c)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : c->get_options()) {
        // The parser stores names without their dashes, so they are put back to match what the
        // user types. Positional arguments have neither a long nor a short name and are not
        // suggested.
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

std::string suggestion(const std::string& word, const std::vector<std::string>& names)
{
    // The views point into the strings of names, which therefore must stay alive and unchanged
    // until the call below returns.
    const std::vector<std::string_view> views(names.begin(), names.end());
    return suggestedName(word, views);
}

// Arguments the parser did not take: an unknown option, or one argument too many.
void refuseLeftovers(const CLI::App* c)
{
    // Words land here because the commands allow extras; otherwise the parser would throw its own
    // error with no suggestion in it.
    const std::vector<std::string> left = c->remaining();
    if (left.empty())
        return;
    // Only the first leftover is reported, which keeps a refusal to one line.
    const std::string& first = left.front();
    // A subcommand has a parent, so the message begins with its name, as in "solve: unknown
    // option".
    const std::string prefix = c->get_parent() ? c->get_name() + ": " : std::string();
    // A lone "-" and a negative number such as -5 also start with a dash but are values, so they
    // are reported as unexpected arguments below.
    if (first.size() > 1 && first[0] == '-' && !strictNumber(first)) {
        // Cuts a value attached with an equals sign: "--mas=1.5" is looked up as "--mas". Without
        // the sign, find returns npos and the whole word is kept.
        const std::string name = first.substr(0, first.find('='));
        throw badInput(prefix + "unknown option " + name + "; did you mean " + suggestion(name, optionNames(c)) + "?");
    }
    throw badInput(prefix + "unexpected argument '" + first + "'");
}

// The returned pointer is owned by app. Combinations of options, such as --normalize without
// --vectors, are not expressed to the parser but checked in runSolve, where the message can say
// what to add.
CLI::App* addSolveCommand(CLI::App& app, Options& o)
{
    CLI::App* solveCmd = app.add_subcommand("solve", "Solve one problem and list its levels");
    addProblemOptions(solveCmd, o, false);
    solveCmd->add_option("--levels", o.levels,
                         "Levels to compute and list: a count, all, or bound (those below the lower grid-end "
                         "potential; a cosine series: below its maximum); default N/3 up to 710 points, as the "
                         "window, bound beyond");
    solveCmd->add_flag("--vectors", o.vectors,
                       "Add the grid x, the potential V and the eigenvectors (csv: a table of its own, written to "
                       "FILE.vectors.csv beside -o FILE.csv)");
    solveCmd->add_option("--normalize", o.normalize,
                         "How --vectors scales the eigenvectors: sum (sum of psi^2 over the grid points = 1, as the "
                         "window's clipboard; the default) or integral (integral of psi^2 dx = 1 with x in angstrom)");
    solveCmd->add_flag("--check", o.check,
                       "Check each level: bound on the grid, and converged when solved again at twice the points and on a "
                       "range widened by up to a quarter at each end (above x = 0 for a distance, where V is finite; "
                       "changes below 0.05 cm-1), a point list also with its other --interpolation (else 'limited by the "
                       "data'), with the exact value where the potential has one (none with --J above 0); a re-solve that "
                       "fails leaves its levels 'not checked' with the reason; the verdicts go to the output, their "
                       "one-sentence summary to standard error");
    solveCmd->add_flag("--rotational", o.rotational,
                       "Add B_v (cm-1), B_v_MHz and D_v (cm-1) to each level, and Be, alpha_e (gamma_e from three "
                       "levels on) fitted to B_v = Be - alpha_e (v+1/2) + gamma_e (v+1/2)^2 over the lowest levels "
                       "that one straight line describes (each B_v within 1 % of alpha_e of it; csv: as comment lines "
                       "after the rows)");
    solveCmd->add_option("--rotational-fit", o.rotationalFit,
                         "FROM:TO: fit Be, alpha_e, gamma_e to B_v of v = FROM..TO instead (among the levels listed)");
    return solveCmd;
}

// Has no --levels of its own, so the levels come from the problem file or the default; --vmax then
// limits which of them are fitted.
CLI::App* addFitCommand(CLI::App& app, Options& o)
{
    CLI::App* fitCmd = app.add_subcommand("fit", "Fit the listed levels, as computed, to Te, omega, x, y, z");
    addProblemOptions(fitCmd, o, false);
    fitCmd->add_option("--vmax", o.vmax, "Highest v fitted (the window's Max EigenValue; default 7)");
    fitCmd->add_option("--terms", o.terms, "Higher terms: a list of x, y, z (default x,y)");
    fitCmd->add_flag("--as-shown", o.asShown,
                     "Fit the levels as the window's table shows them, to 0.1 cm-1, for the window's Fit constants "
                     "(default: every digit of the levels as computed)");
    return fitCmd;
}

// --T and --T-range exclude each other, which runThermo checks by occurrence, because the default
// text of --T is present in either case.
CLI::App* addThermoCommand(CLI::App& app, Options& o)
{
    CLI::App* thermoCmd = app.add_subcommand("thermo", "Vibrational Q, S, C and H as the window's Thermo");
    addProblemOptions(thermoCmd, o, false);
    thermoCmd->add_option("--T", o.temperature,
                          "Temperature, K (default 298.15), or a list such as 298.15,500,1000 for a table as --T-range");
    thermoCmd->add_option("--T-range", o.temperatureRange,
                          "FROM:TO:STEP in K: a table over T of Q, S and Cp (J/mol K), H-H(0) (kJ/mol), -(G-H(0))/T "
                          "(J/mol K) and the last factor of the level sum, then Q, S, Cp, H-H(0) of the harmonic "
                          "oscillator of the curvature of V at its lowest minimum and, for --source cos, of the free "
                          "rotor of I = mass amu A^2; csv columns T_K,Q,S,Cp,H_minus_H0,minus_G_minus_H0_over_T,"
                          "last_in_sum,ho_Q,ho_S,ho_Cp,ho_H_minus_H0[,fr_Q,fr_S,fr_Cp,fr_H_minus_H0], at most 10000 "
                          "rows, then the comment line '# ho_frequency = ...' (cm-1)");
    thermoCmd->add_option("--sigma", o.sigma, "Symmetry number (default 1)");
    thermoCmd->add_option("--max-level", o.maxLevel, "Levels summed (default N/3)");
    return thermoCmd;
}

// Unlike the other commands that share the problem options, scan insists on a problem file: it is
// the base whose values --vary replaces.
CLI::App* addScanCommand(CLI::App& app, Options& o)
{
    CLI::App* scanCmd = app.add_subcommand("scan", "Solve a problem for every combination of values");
    addProblemOptions(scanCmd, o, true);
    // One list per occurrence, for the same reason as --param: a problem file written after it
    // must not be taken as another list. Being required, its absence is reported by the parser
    // itself.
    scanCmd->add_option("--vary", o.vary, "KEY=V1,V2,..., repeatable; KEY: mass, points, xmin, xmax or a parameter")
        ->allow_extra_args(false)
        ->required();
    scanCmd->add_option("-j,--jobs", o.jobs, "Threads (default: the number of cores)");
    scanCmd->add_option("--levels", o.levels,
                        "Levels per combination: a count, all or bound (default N/3 up to 710 points, bound beyond)");
    return scanCmd;
}

// The program's parser: the options of every command, read into one Options.
struct Parser {
    // Keeps references to the members of o through the declared options, so o must be constructed
    // first and destroyed last.
    explicit Parser(Options& o);

    CLI::App app{"Bound vibrational levels of a 1-D potential by the Fourier grid Hamiltonian method, "
                 "with the numbers and texts of the Quorin window.",
                 "quorin-cli"};
    // These pointers are set in the constructor and refer to objects owned by app. runProgram
    // compares them with the chosen command by address to decide what to run.
    CLI::App* solveCmd = nullptr;
    CLI::App* fitCmd = nullptr;
    CLI::App* thermoCmd = nullptr;
    CLI::App* scanCmd = nullptr;
    CLI::App* fcfCmd = nullptr;
    CLI::App* rotorCmd = nullptr;
    CLI::App* levelsCmd = nullptr;
    CLI::App* linesCmd = nullptr;
    CLI::App* rkrCmd = nullptr;
    CLI::App* fitpotCmd = nullptr;
    CLI::App* helpCmd = nullptr;
};

Parser::Parser(Options& o)
{
    // The parser answers --version and --help by throwing a CLI::Success, which runProgram catches
    // and prints.
    app.set_version_flag("--version", std::string("quorin-cli ") + version(), "Print the version and exit");
    // Collects unknown words instead of failing on them, so that chosenCommand can answer with the
    // nearest command name.
    app.allow_extras();
    // The minimum is 0 so that a command line without a command reaches chosenCommand and gets its
    // list of commands; the maximum of 1 is what lets that function take the first entry as the
    // only one.
    app.require_subcommand(0, 1);
    app.footer("Examples:\n"
               "  quorin-cli solve --source morse --param Re=1.2746 --param beta=1.8677 --param De=37244 \\\n"
               "                   --xmin 0.8 --xmax 3.0 --points 400 --mass 0.979593\n"
               "  quorin-cli solve problem.json --format json > levels.json\n"
               "  quorin-cli scan problem.json --vary mass=0.979593,0.981077 --vary points=200,400 --format csv -j 2\n"
               "  quorin-cli fcf examples/iodine_x_morse.json examples/iodine_b_morse.json --Te 15770 --format json\n"
               "Exit status: 0 done, 2 bad input (or the -o file could not be written; the old one is kept), 3 a "
               "computation failed, 4 standard output or error could not be written.");

    solveCmd = addSolveCommand(app, o);
    fitCmd = addFitCommand(app, o);
    thermoCmd = addThermoCommand(app, o);
    scanCmd = addScanCommand(app, o);
    // The commands from other headers keep their own option structs but share format and output
    // where these are passed. rkr is given output only, so o.format keeps its default "table" for
    // it.
    fcfCmd = addFcfCommand(app, o.fcf, o.format, o.output);
    rotorCmd = addRotorCommand(app, o.rotor, o.format, o.output);
    levelsCmd = addLevelsCommand(app, o.rovibLevels, o.format, o.output);
    linesCmd = addLinesCommand(app, o.lines);
    rkrCmd = addRkrCommand(app, o.rkr, o.output);
    fitpotCmd = addFitpotCommand(app, o.fitpot, o.format, o.output);
    helpCmd = app.add_subcommand("help", "Show the help of the program or of a command");
    helpCmd->add_option("COMMAND", o.helpTopic, "solve, fit, thermo, scan, fcf, rotor, levels, lines, rkr or fitpot");

    // Leftover words of a command are collected for refuseLeftovers. A new command also needs its
    // name in the lists of chosenCommand and runHelp, and a branch in runProgram.
    for (CLI::App* c : {solveCmd, fitCmd, thermoCmd, scanCmd, fcfCmd, rotorCmd, levelsCmd, linesCmd, rkrCmd, fitpotCmd,
                        helpCmd})
        c->allow_extras();
}

// The chosen command, after the parser refused every word it did not take.
CLI::App* chosenCommand(const CLI::App& app)
{
    // Without an argument this returns the commands found on the command line, not those declared.
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
        if (!app.remaining().empty()) {
            const std::string word = app.remaining().front();
            // The emptiness test guards the access to the first character, since an argument may
            // be an empty string.
            if (!word.empty() && word[0] == '-')
                throw badInput("unknown option " + word + "; did you mean --help?");
            throw badInput("unknown command '" + word + "'; did you mean " +
                           suggestion(word, {"solve", "fit", "thermo", "scan", "fcf", "rotor", "levels", "lines", "rkr",
                                             "fitpot", "help"}) +
                           "?");
        }
        throw badInput("a command is required: solve, fit, thermo, scan, fcf, rotor, levels, lines, rkr, fitpot or "
                       "help (see quorin-cli --help)");
    }
    CLI::App* command = chosen.front();
    refuseLeftovers(command);
    return command;
}

// help [COMMAND]: the program's help, or one command's.
void runHelp(const Parser& p, const Options& o, std::ostream& out)
{
    // Empty when no topic was typed, which selects the help of the whole program.
    if (o.helpTopic.empty()) {
        out << p.app.help();
        return;
    }
    for (CLI::App* c : {p.solveCmd, p.fitCmd, p.thermoCmd, p.scanCmd, p.fcfCmd, p.rotorCmd, p.levelsCmd, p.linesCmd,
                        p.rkrCmd, p.fitpotCmd})
        if (c->get_name() == o.helpTopic) {
            out << c->help();
            return;
        }
    // Reached only when no name matched. The suggestion list is spelled out separately from the
    // pointers above, so the two must be kept in step.
    throw badInput("help: unknown command '" + o.helpTopic + "'; did you mean " +
                   suggestion(o.helpTopic, {"solve", "fit", "thermo", "scan", "fcf", "rotor", "levels", "lines", "rkr",
                                            "fitpot"}) +
                   "?");
}

// Works in four stages: refuse contradictory options, solve, derive the optional parts (rotational
// constants, check), then write. The refusals come first so that a mistyped option costs no
// computation, and the derived parts come before the warnings because they can still fail.
void runSolve(const CLI::App* command, const Options& o, const CliContext& context, OutputFormat format,
              ResultOutput& result, std::ostream& err)
{
    // Checked even when --normalize was not typed; the default "sum" passes, and writeSolve needs
    // the value in any case.
    const std::optional<VectorNormalization> normalization = normalizationFromName(o.normalize);
    if (!normalization)
        throw badInput("--normalize: unknown normalisation '" + o.normalize + "'; did you mean '" +
                       suggestion(o.normalize, {"sum", "integral"}) + "'? (sum or integral)");
    if (given(command, "--normalize") && !o.vectors)
        throw badInput("--normalize: scales the eigenvectors of --vectors; add --vectors");
    // Left empty, it leaves the choice of the fitted levels to rotationalOption.
    std::optional<LevelRange> fitRange;
    if (given(command, "--rotational-fit")) {
        if (!o.rotational)
            throw badInput("--rotational-fit: chooses the levels of the --rotational fit; add --rotational");
        fitRange = rotationalFitOption(o.rotationalFit);
    }
    // One table per csv file: the eigenvectors go to a file of their own beside -o.
    const bool vectorsApart = o.vectors && format == OutputFormat::Csv;
    // The name of the vector file is derived from the -o name, so a csv run with vectors needs a
    // real file; "-" means standard output and gives no name to build on.
    if (vectorsApart && (!given(command, "--output") || o.output == "-"))
        throw badInput("--vectors: csv holds one table per file, and the eigenvectors are a second table; give "
                       "-o FILE.csv (they go to FILE.vectors.csv) or --format json");
    const std::optional<LevelRequest> levels =
        given(command, "--levels") ? std::optional(levelsOption(o.levels)) : std::nullopt;
    const Solved s = solveOptions(o, context, levels);
    // The same count goes to the rotational constants, the check, the warnings and the output, so
    // that they speak of the same levels.
    const int count = s.result->listed();
    std::optional<RotationalConstants> rotational;
    if (o.rotational)
        rotational = rotationalOption(*s.result, count, fitRange);
    std::optional<LevelCheck> check;
    if (o.check)
        check = checkOption(*s.result, count);
    // Only a command that succeeds warns: a refusal stays the one line it is.
    writeWarnings(err, problemWarningLines(*s.result, count));
    // After a check its verdicts are the summary, not the run's hint that came before them.
    if (check)
        err << checkSentence(*check) << "\n";
    // Created only now, after the solve and the derived parts, so that a run refused earlier does
    // not get as far as a second output.
    std::optional<ResultOutput> vectorsFile;
    if (vectorsApart)
        vectorsFile.emplace(result.stream(), vectorsFileName(o.output), context.outErrno);
    // A null pointer stands for a part that was not asked for: no rotational constants, no check,
    // no separate vector stream.
    writeSolve(result.stream(), format, s.problem, *s.result, count, o.vectors, rotational ? &*rotational : nullptr,
               check ? &*check : nullptr, *normalization, vectorsFile ? &vectorsFile->stream() : nullptr);
    // Finished before the main result, which runProgram finishes after this function returns. If
    // this step throws, the level file is not finished either, so the pair is not reported as
    // done.
    if (vectorsFile)
        vectorsFile->finish();
}

void runFit(const Options& o, const CliContext& context, OutputFormat format, ResultOutput& result, std::ostream& err)
{
    // Only a fraction is refused here; a negative value goes on to fitCommand. Both this and the
    // terms are read before the solve, so a typing error is found at once.
    const double vmax = wholeOption(
        "--vmax", o.vmax, [](double v) { return v >= 0; }, "a whole number of 0 or more (the highest v fitted)");
    const FitTerms terms = termsOption(o.terms);
    const Solved s = solveOptions(o, context);
    // May refuse by throwing, which is why the warnings are written after it and not directly
    // after the solve.
    const FitRun run = fitCommand(*s.result, vmax, terms, o.asShown);
    writeWarnings(err, problemWarningLines(*s.result, s.result->listed()));
    if (!run.note.empty())
        err << "quorin-cli: " << run.note << "\n";
    writeFit(result.stream(), format, s.problem, run);
}

// Several temperatures (--T-range, or a list --T) make a table; one is the window's Calc.
void runThermo(const CLI::App* command, const Options& o, const CliContext& context, OutputFormat format,
               ResultOutput& result, std::ostream& err)
{
    const bool range = given(command, "--T-range");
    if (range && given(command, "--T"))
        throw badInput("--T-range and --T: give one of them");
    // Stays empty for a single temperature, and that emptiness selects the branch further down:
    // "298.15" leaves it empty, "298.15,500" fills it.
    std::vector<double> temperatures;
    if (range)
        temperatures = temperatureRangeOption(o.temperatureRange);
    else if (o.temperature.find(',') != std::string::npos)
        temperatures = temperatureListOption(o.temperature);
    // Used only in the single-temperature branch. For a table the text of --T may be a list or an
    // untouched default, so it is not parsed as one number; the first entry merely gives the
    // constant a value.
    const double temperature = temperatures.empty() ? strictOption("--T", o.temperature) : temperatures.front();
    // A value that does not fit into 16 bits gives an empty optional, which value_or turns into 0;
    // it then counts as not taken, and the thermo computation judges it instead of this check.
    const double sigma = wholeOption(
        "--sigma", o.sigma, [](double v) { return roundToInt16(v).value_or(0) >= 1; }, "a whole number from 1 to 32767");
    std::optional<double> maxLevel;
    if (given(command, "--max-level")) {
        // Text that is no number and a number with a fraction get the same sentence. The range is
        // not tested here.
        maxLevel = strictNumber(o.maxLevel);
        if (!maxLevel || *maxLevel != std::floor(*maxLevel))
            throw badInput(std::string("--max-level: ") + thermoRefusalText(ThermoRefusal::LevelCount));
    }
    const Solved s = solveOptions(o, context);
    if (!temperatures.empty()) {
        const ThermoTableRun table = thermoTableRun(*s.result, temperatures, maxLevel, sigma);
        // Warns about the levels that enter the sum, not about all that are listed, since only
        // those affect the numbers printed.
        writeWarnings(err, problemWarningLines(*s.result, table.settings.levels));
        if (!table.settings.note.empty())
            err << "quorin-cli: " << table.settings.note << "\n";
        writeThermoTable(result.stream(), format, s.problem, table);
    } else {
        const ThermoRun run = thermoCommand(*s.result, temperature, maxLevel, sigma);
        writeWarnings(err, problemWarningLines(*s.result, run.levels));
        if (!run.note.empty())
            err << "quorin-cli: " << run.note << "\n";
        writeThermo(result.stream(), format, s.problem, run);
    }
}

void runScanCommand(const CLI::App* command, const Options& o, const CliContext& context, OutputFormat format,
                    ResultOutput& result, std::ostream& err)
{
    const LevelCount levels = given(command, "--levels") ? std::optional(levelsOption(o.levels)) : std::nullopt;
    // A defaultJobs of 0 means no preset. hardware_concurrency may return 0 when the number of
    // cores is unknown, so at least one thread is ensured.
    unsigned jobs = context.defaultJobs ? context.defaultJobs : std::max(1u, std::thread::hardware_concurrency());
    // The count is at least 1 after countOption and at most 4096 after the minimum, so the cast to
    // unsigned keeps its value; "-j 10000" runs with 4096.
    if (given(command, "--jobs"))
        jobs = static_cast<unsigned>(std::min(countOption("-j", o.jobs, false), 4096));
    // Resolved once; the plan combines this base with the values of --vary.
    const ResolvedProblem base = resolveProblem(o.problem, context.in);
    const ScanPlan plan = planScan(base, o.vary);
    // An empty function means no progress display. It is set only when the error stream is a
    // terminal, so that a log file does not collect redrawn lines.
    std::function<void(std::size_t, std::size_t)> progress;
    if (context.errIsTerminal)
        progress = [&err](std::size_t done, std::size_t total) { drawProgress(err, done, total); };
    const ScanResults results = runScan(plan, jobs, levels, progress);
    // Written after the whole scan has ended, so the warnings do not mix with the progress line
    // and their order does not depend on which thread finished first.
    for (const std::vector<std::string>& lines : results.warnings)
        writeWarnings(err, lines);
    // The writer gets the points through a callback by index instead of a finished list. The
    // lambda refers to local variables and must not be kept beyond this call.
    writeScan(result.stream(), format, base, plan.keys, plan.values, plan.count,
              [&](std::size_t p) { return results.point(plan, p, format == OutputFormat::Table); });
}

// Reports a failure and hands back its status. An empty message prints nothing, but the status
// still counts.
int failed(const CliFailure& f, std::ostream& err)
{
    // A path or a text echoed in the message may hold a line break: it stays one line.
    if (!f.message.empty())
        err << "quorin-cli: " << escapedControls(f.message) << "\n";
    return f.code;
}

// Every argument is text an entry takes as it is (a formula, a file name, a parameter name),
// where a control character has no place: the operating system cuts a name at a NUL, and a
// line break or an escape would be read as part of a formula or a name. Refused before the
// options are read, naming the option the text belongs to.
void refuseControlCharacters(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!firstControlByte(arg))
            continue;
        std::string label;
        std::string_view value = arg;
        // For "--expr=..." the option name is the label and only the part after the first equals
        // sign is the value. The name itself must be free of control characters, or it could not
        // be printed as a label.
        if (arg.starts_with("-") && arg.find('=') != std::string::npos && !firstControlByte(arg.substr(0, arg.find('=')))) {
            label = arg.substr(0, arg.find('='));
            // Takes the view of arg first and cuts it afterwards; arg.substr would create a
            // temporary string and leave the view dangling.
            value = std::string_view(arg).substr(arg.find('=') + 1);
        } else if (i > 0 && args[i - 1].size() > 1 && args[i - 1][0] == '-' && !std::isdigit(static_cast<unsigned char>(args[i - 1][1]))) {
            // The text follows a word that looks like an option, so it is taken as that option's
            // value. A previous word such as -5 is a number and gives no label. The cast above is
            // needed because isdigit is undefined for negative char values.
            label = args[i - 1];
        } else {
            // Counted from 1: in the words "solve" and a file name holding a line break, the file
            // name is "argument 2".
            label = "argument " + std::to_string(i + 1);
        }
        throw badInput(label + ": the text holds " + controlCharacterPlace(value));
    }
}

// The program, its streams not yet flushed.
int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliContext& context)
{
    // Declared before the parser, which writes into it, so it is also destroyed after it.
    Options o;
    Parser p(o);
    // Serves the texts that come without a result, help and version; a command's result gets an
    // output of its own below.
    ResultOutput standardOutput(out, std::nullopt, context.outErrno);
    try {
        // Stands inside the try block so that its refusal is printed like the others, and before
        // parsing so that no option has yet taken the text.
        refuseControlCharacters(args);
        // The parser's vector overload takes words from the back, so it expects them reversed:
        // "solve --mass 1" is passed as "1", "--mass", "solve". The program name is not part of
        // args.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        p.app.parse(reversed);
        const CLI::App* command = chosenCommand(p.app);
        // Handled before the format and the output are looked at, since help uses neither.
        if (command == p.helpCmd) {
            runHelp(p, o, out);
            standardOutput.finish();
            return kExitOk;
        }

        takeProblemOptions(command, o);
        // rotor takes a format of its own (arkane) and reads --format itself.
        const OutputFormat format = command == p.rotorCmd || command == p.linesCmd ? OutputFormat::Table : formatOption(o.format);
        // The result is written once the command has succeeded, straight to its file or to
        // out, never gathered whole in memory.
        // "-o -" is standard output, as for every Unix tool that takes a file name.
        const bool toFile = given(command, "--output") && o.output != "-";
        // Constructed before the command runs, so that the run functions can write to its stream;
        // without a file name it writes to out.
        ResultOutput result(out, toFile ? std::optional(o.output) : std::nullopt, context.outErrno);
        if (command == p.solveCmd)
            runSolve(command, o, context, format, result, err);
        else if (command == p.fitCmd)
            runFit(o, context, format, result, err);
        else if (command == p.thermoCmd)
            runThermo(command, o, context, format, result, err);
        else if (command == p.scanCmd)
            runScanCommand(command, o, context, format, result, err);
        else if (command == p.fcfCmd)
            runFcf(command, o.fcf, context, o.format, result.stream(), err);
        else if (command == p.rotorCmd)
            runRotor(command, o.rotor, o.format, result.stream(), err);
        else if (command == p.levelsCmd)
            runLevels(command, o.rovibLevels, context, o.format, result.stream(), err);
        else if (command == p.linesCmd)
            runLines(command, o.lines, context, result.stream(), err);
        else if (command == p.rkrCmd)
            runRkr(command, o.rkr, result.stream(), err);
        else if (command == p.fitpotCmd)
            runFitpot(command, o.fitpot, context, o.format, result.stream(), err);
        // Reached only if the command returned normally. An exception skips it, which is how an
        // existing -o file is kept when the run fails.
        result.finish();
        return kExitOk;
    } catch (const CLI::Success& e) {
        // --help and --version: their text goes to out.
        std::ostringstream text;
        std::ostringstream ignored;
        // Writes the help or version text to the first stream. It goes through a string so that
        // out receives it in one step and the parser's own exit code can be disregarded.
        p.app.exit(e, text, ignored);
        out << text.str();
        // Needs its own handler: an exception thrown inside a catch block is not caught by the
        // other handlers of the same try.
        try {
            standardOutput.finish();
        } catch (const CliFailure& f) {
            return failed(f, err);
        }
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        // CLI::Success derives from ParseError, so its handler has to stand before this one;
        // otherwise --help would be reported as bad input.
        std::string what = e.what();
        // Line breaks are dropped rather than escaped, so that the parser's message stays readable
        // on one line.
        what.erase(std::remove(what.begin(), what.end(), '\n'), what.end());
        err << "quorin-cli: " << escapedControls(what) << "\n";
        return kExitBadInput;
    } catch (const CliFailure& f) {
        return failed(f, err);
    } catch (const std::bad_alloc&) {
        // The dense solver needs an N x N matrix, so a large grid can run out of memory; this
        // gives it a plain message and the status of a failed computation.
        err << "quorin-cli: not enough memory for this problem\n";
        return kExitFailed;
    }
}

} // namespace

// Works on the streams it is handed and returns the status instead of ending the process, so a
// caller can run it on string streams.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliContext& context)
{
    const int code = runProgram(args, out, err, context);
    // A warning or a note that could not be written is a failed run too; a refusal keeps its
    // own status.
    if (!err.flush() && code == kExitOk)
        return kExitOutput;
    return code;
}

} // namespace quorin::cli
