// From spectra to curves: rkr() builds an RKR curve from constants; the same rules and numbers
// as quorin-cli rkr.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/potential_fit.h"
#include "engine/rkr.h"
#include "python/bindings.h"
#include "python/interrupt.h"
#include "text/constants_file.h"
#include "text/observations_reader.h"
#include "text/problem_file.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

// Copies v into an array that owns its memory. The vectors passed in are locals of the calling
// functions or parts of their local outcomes, so a view would point at freed memory once the call
// returns.
py::array copyArray(const std::vector<double>& v)
{
    py::array_t<double> a(static_cast<py::ssize_t>(v.size()));
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

// Takes the constants as a file name or a dict. A dict is written out as JSON and read back by the
// text parser, so the parser's rules for keys and values decide about it and none are repeated
// here.
RkrConstants constantsArgument(const py::object& constants)
{
    std::string error;
    std::optional<RkrConstants> c;
    // Text is taken as a file name, never as JSON itself: a string that holds {"mass": 1} is
    // looked up as a path.
    if (py::isinstance<py::str>(constants) || py::hasattr(constants, "__fspath__")) {
        const std::string path = py::str(py::module_::import("os").attr("fspath")(constants));
        c = readConstantsFile(path, error);
    } else if (py::isinstance<py::dict>(constants)) {
        std::string text;
        try {
            // allow_nan=False makes dumps raise for NaN and infinities, which it would otherwise
            // write as words that JSON does not have. A value json cannot write, such as a numpy
            // integer, raises too, and both end in the refusal below.
            text = py::str(py::module_::import("json").attr("dumps")(constants, "allow_nan"_a = false));
        } catch (const py::error_already_set&) {
            raiseInput("constants (" + argumentText(constants) + "): must hold numbers and names only, as JSON does",
                       "bad-constants");
        }
        c = parseConstantsFile(text, error);
    } else {
        raiseInput("constants (" + argumentText(constants) + "): must be a dict such as {'mass': 6.856, 'terms': "
                   "{'we': 2169.8, 'wexe': 13.29, 'Be': 1.931, 'alphae': 0.0175}} or the name of a JSON file",
                   "bad-constants");
    }
    // Both branches that reach this line report failure in the same way, an empty c with the
    // reason in error.
    if (!c)
        raiseInput("constants: " + error, "bad-constants");
    return *c;
}

// Checks the arguments, computes the curve and, if asked, its check without the interpreter lock,
// then copies the numbers into nested namespaces. An error in the arguments or constants gives an
// InputError, a failed check a ComputationError.
py::object rkrCurve(const py::object& constants, const py::object& vmax, const py::object& steps,
                    const py::object& check)
{
    RkrConstants c = constantsArgument(constants);
    if (std::optional<double> v = optionalNumber(vmax, "vmax", "bad-vmax")) {
        // The negated comparison refuses NaN along with negative numbers; *v < 0 would let NaN
        // through. Fractions are accepted, since the value is read as a real number.
        if (!(*v >= 0))
            raiseInput("vmax (" + argumentText(vmax) + "): must be 0 or more", "bad-vmax");
        // An explicit vmax replaces the one the constants brought; with None c.vmax stays as the
        // parser left it.
        c.vmax = *v;
    }
    const int n = static_cast<int>(wholeArgument(steps, "steps", "bad-steps", "a whole number from 2 to 10000"));
    if (n < 2 || n > 10000)
        raiseInput("steps (" + argumentText(steps) + "): must be a whole number from 2 to 10000", "bad-steps");
    std::optional<int> checkPoints;
    // None and False both switch the check off. False is recognised by its type, so check=0 does
    // not count as False: it goes on to the range test and is refused as less than 10.
    if (!check.is_none() && !(py::isinstance<py::bool_>(check) && !check.cast<bool>())) {
        // True stands for 600 grid points. It has to be picked out before wholeArgument, whose
        // number conversion does not take a bool.
        const double p = py::isinstance<py::bool_>(check)
                             ? 600
                             : wholeArgument(check, "check", "bad-check", "True, False or an even grid size");
        // The range is tested on the double first, so the cast to int is evaluated only for values
        // from 10 to 20000. 600 passes; 601 leaves a remainder of 1 and is refused.
        if (p < 10 || p > 20000 || static_cast<int>(p) % 2 != 0)
            raiseInput("check (" + argumentText(check) + "): must be True, False or an even grid size from 10 to 20000",
                       "bad-check");
        checkPoints = static_cast<int>(p);
    }
    RkrOutcome outcome;
    // Stays empty when no check was asked for or there is no curve to check; once filled it holds
    // either the comparison or the solver's error.
    std::optional<std::variant<RkrCheck, RunError>> checked;
    {
        // c, n and checkPoints are plain C++ values by now, so the block can run without the lock
        // while other Python threads go on.
        py::gil_scoped_release release;
        outcome = rkr(c, n);
        if (const RkrCurve* curve = std::get_if<RkrCurve>(&outcome); curve && checkPoints)
            checked = rkrCheck(*curve, c, *checkPoints);
    }
    // Must come before the std::get below, which throws when the outcome holds an error instead of
    // a curve.
    if (const RkrError* e = std::get_if<RkrError>(&outcome))
        raiseInput("constants: " + rkrErrorText(*e), "no-curve");
    const RkrCurve& curve = std::get<RkrCurve>(outcome);

    const py::object ns = py::module_::import("types").attr("SimpleNamespace");
    std::vector<double> v, energy, inner, outer;
    // Turns the list of points into four columns. The same index in v, energy, inner and outer
    // belongs to the same turning point.
    for (const RkrTurningPoint& t : curve.turning) {
        v.push_back(t.v);
        energy.push_back(t.energy);
        inner.push_back(t.inner);
        outer.push_back(t.outer);
    }
    py::object checkObject = py::none();
    if (checked) {
        // A failed check raises and so discards the curve as well. A caller who wants the curve in
        // spite of it has to pass check=False.
        if (const RunError* e = std::get_if<RunError>(&*checked))
            raiseComputation("the check of the curve's levels failed: " + std::string(errorName(*e)), errorName(*e));
        const RkrCheck& k = std::get<RkrCheck>(*checked);
        std::vector<double> G, E, B, Bcalc;
        std::vector<int> vs;
        for (const RkrCheckRow& r : k.rows) {
            vs.push_back(r.v);
            G.push_back(r.G);
            E.push_back(r.E);
            B.push_back(r.B);
            Bcalc.push_back(r.Bcalc);
        }
        // An array_t built from a pointer without an owner copies the data, so vs may go out of
        // scope at the end of this block.
        checkObject = ns("v"_a = py::array_t<int>(static_cast<py::ssize_t>(vs.size()), vs.data()), "G"_a = copyArray(G),
                         "E"_a = copyArray(E), "B"_a = copyArray(B), "B_calc"_a = copyArray(Bcalc),
                         "points"_a = k.points, "held_to"_a = k.heldTo, "tolerance"_a = k.tolerance);
    }
    const py::module_ m = py::module_::import("quorin");
    // x, V and the arguments of Points are separate copies, so a caller who writes into x does not
    // alter the arrays the potential was made from. The inner wall's r1 is read from the last
    // turning point, so the list must not be empty.
    return ns("x"_a = copyArray(curve.points.x), "V"_a = copyArray(curve.points.V),
              "points"_a = m.attr("Points")(copyArray(curve.points.x), copyArray(curve.points.V)),
              "re"_a = curve.re, "vmax"_a = curve.vmax,
              "v_dissociation"_a = curve.vDissociation ? py::object(py::float_(*curve.vDissociation)) : py::none(),
              "turning_points"_a = ns("v"_a = copyArray(v), "energy"_a = copyArray(energy),
                                      "inner"_a = copyArray(inner), "outer"_a = copyArray(outer)),
              "inner_wall"_a = ns("r1"_a = curve.turning.back().inner, "S"_a = curve.innerSlope, "b"_a = curve.innerB),
              "outer_limb"_a = ns("D"_a = curve.outerD, "C6"_a = curve.outerC6), "check"_a = checkObject,
              "report"_a = rkrReportText(curve, checked ? std::get_if<RkrCheck>(&*checked) : nullptr));
}

// Ctrl+C during a fit: the interpreter is asked on the calling thread only; the solves on other
// threads see the flag it leaves.
class FitInterrupt final : public PotentialFitObserver {
public:
    // The thread test comes first because m_inner has plain fields without any locking and may ask
    // for the interpreter lock. A solver thread therefore skips it and only reads m_stop, which
    // the calling thread sets.
    bool stopRequested() override
    {
        if (std::this_thread::get_id() == m_caller && m_inner.stopRequested())
            m_stop = true;
        // Nothing sets the flag back to false: once a stop is seen, each later call on any thread
        // reports it, so an observer serves one run.
        return m_stop;
    }
    // Asks the inner observer and not m_stop, because its flag is the one that says an exception
    // is set in Python, waiting to be raised.
    bool interrupted() const { return m_inner.interrupted(); }

private:
    InterruptObserver m_inner;
    // Taken when the object is made, so it must be constructed on the thread that will call the
    // fit.
    std::thread::id m_caller = std::this_thread::get_id();
    // Written by the calling thread while solver threads read it, hence atomic.
    std::atomic<bool> m_stop{false};
};

// Gives the fit its own Problem by value, so the work that follows does not depend on the Result
// or file it was taken from.
Problem problemArgument(const py::object& problem)
{
    if (py::isinstance<ResultHolder>(problem))
        return problem.cast<const ResultHolder&>().result->problem();
    if (py::isinstance<py::str>(problem) || py::hasattr(problem, "__fspath__")) {
        const std::string path = py::str(py::module_::import("os").attr("fspath")(problem));
        std::string error;
        const std::optional<ProblemEntries> entries = readProblemFile(path, error);
        if (!entries)
            raiseInput("problem: " + error, "bad-problem");
        return toProblem(withDefaults(*entries));
    }
    raiseInput("problem (" + argumentText(problem) + "): must be a quorin.Result (its potential, grid and mass) or "
               "the name of a problem file", "bad-problem");
}

// Reads observations from a file or an array. The array is checked for its shape only; its rows
// are then written as text and handed to the observations parser, which judges the values.
std::vector<Observation> dataArgument(const py::object& data)
{
    std::string error;
    if (py::isinstance<py::str>(data) || py::hasattr(data, "__fspath__")) {
        const std::string path = py::str(py::module_::import("os").attr("fspath")(data));
        std::optional<std::vector<Observation>> d = readObservationsFile(path, error);
        if (!d)
            raiseInput("data: " + error, "bad-data");
        return *d;
    }
    py::array_t<double> a;
    try {
        a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(data);
    } catch (const py::error_already_set&) {
    }
    // A conversion can fail in two ways: ensure gives a null array, or it throws and a keeps the
    // empty one-dimensional array of its declaration. Both are refused here. The null test must
    // stay first, since ndim() reads through the pointer.
    if (!a || a.ndim() != 2 || (a.shape(1) != 4 && a.shape(1) != 6))
        raiseInput("data (" + argumentText(data) + "): must be an array of rows v, J, E, uncertainty (levels) or v', "
                   "J', v'', J'', wavenumber, uncertainty (lines), or the name of such a file", "bad-data");
    // The rows as text lines, so that the file's rules and sentences apply ("row N" for "line N").
    std::string text;
    for (py::ssize_t i = 0; i < a.shape(0); ++i) {
        // Each array row becomes one line with single spaces between the columns. valueText writes
        // text that reads back to the same double, so the detour through text loses no digits.
        for (py::ssize_t j = 0; j < a.shape(1); ++j)
            text += (j ? " " : "") + valueText(a.at(i, j));
        text += "\n";
    }
    std::optional<std::vector<Observation>> d = parseObservations(text, error);
    if (!d) {
        if (error.starts_with("line "))
            error.replace(0, 4, "row");
        raiseInput("data: " + error, "bad-data");
    }
    return *d;
}

// Converts the arguments with the lock held, fits and optionally rounds without it, then copies
// the outcome into Python objects. Nothing in the returned namespace points into the C++ fit,
// which ends with this call.
py::object fitPotentialResults(const py::object& problem, const py::object& data, const py::object& free,
                               const py::object& maxIterations, const py::object& threads, bool round)
{
    const Problem p = problemArgument(problem);
    const std::vector<Observation> observations = dataArgument(data);
    std::vector<std::string> names;
    // By default a Formula frees its parameters in the order of its own list. Any other potential
    // gets the three Morse names, spelled as they are looked up in values further down.
    if (free.is_none()) {
        if (const Formula* f = std::get_if<Formula>(&p.potential))
            for (const auto& [name, value] : f->params)
                names.push_back(name);
        else
            names = {"Re", "beta", "De"};
    } else if (py::isinstance<py::str>(free)) {
        // A string is iterable in Python: without this branch "De" would go through the loop below
        // as the two names "D" and "e".
        names.push_back(free.cast<std::string>());
    } else {
        // An item that is not text fails the cast, and the list as a whole is refused. Whether a
        // name belongs to the potential is not tested here.
        try {
            for (const py::handle& h : free)
                names.push_back(py::cast<std::string>(h));
        } catch (const py::cast_error&) {
            raiseInput("free (" + argumentText(free) + "): must be a list of parameter names", "bad-free");
        }
    }
    PotentialFitSettings settings;
    const double cap = wholeArgument(maxIterations, "max_iterations", "bad-max-iterations", "a whole number from 1 to 10000");
    // The range is tested while the value is still a double, so a number such as 1e12 is refused
    // before the narrowing to int below.
    if (cap < 1 || cap > 10000)
        raiseInput("max_iterations (" + argumentText(maxIterations) + "): must be a whole number from 1 to 10000",
                   "bad-max-iterations");
    settings.maxIterations = static_cast<int>(cap);
    if (!threads.is_none()) {
        const double t = wholeArgument(threads, "threads", "bad-threads", "a whole number from 1 to 4096");
        if (t < 1 || t > 4096)
            raiseInput("threads (" + argumentText(threads) + "): must be a whole number from 1 to 4096", "bad-threads");
        settings.threads = static_cast<unsigned>(t);
    } else {
        // 0 cannot come from the caller, whose range starts at 1, so it is free to mean that no
        // number of threads was given.
        settings.threads = 0;
    }
    std::optional<PotentialFitOutcome> outcome;
    // Made while the lock is held and on the thread that runs the fit; the inner observer needs
    // the first, the comparison of thread ids the second.
    FitInterrupt observer;
    {
        py::gil_scoped_release release;
        outcome = fitPotential(p, observations, names, &observer, settings);
        // Rounding needs a finished fit to start from, and its result replaces that fit in
        // outcome. The same observer is passed on, so a Ctrl+C during either stage is seen by the
        // test after the block.
        if (round && std::holds_alternative<PotentialFit>(*outcome))
            outcome = roundSequentially(p, observations, std::get<PotentialFit>(*outcome), &observer, settings);
    }
    // Tested before the outcome: a stopped fit may also come back as Cancelled, and the
    // ComputationError for that must not take the place of the KeyboardInterrupt already set.
    if (observer.interrupted())
        throw py::error_already_set();
    if (const PotentialFitError* e = std::get_if<PotentialFitError>(&*outcome)) {
        using Kind = PotentialFitError::Kind;
        // These kinds mean that the fit could not be carried through and give an ArithmeticError.
        // The other kinds give a ValueError.
        if (e->kind == Kind::Run || e->kind == Kind::NotFinite || e->kind == Kind::Cancelled)
            raiseComputation(potentialFitErrorText(*e), "fit-failed");
        raiseInput(potentialFitErrorText(*e), "bad-fit");
    }
    const PotentialFit& fit = std::get<PotentialFit>(*outcome);
    const py::object ns = py::module_::import("types").attr("SimpleNamespace");
    py::dict parameters;
    // Fixed parameters are listed too, with None as their uncertainty because they were not
    // fitted; q.uncertainty is read for free ones only.
    for (const FittedParameter& q : fit.parameters)
        parameters[py::str(q.name)] = py::dict("value"_a = q.value,
                                               "uncertainty"_a = q.free ? py::object(py::float_(q.uncertainty)) : py::none(),
                                               "free"_a = q.free);
    const auto m = static_cast<py::ssize_t>(fit.free.size());
    py::array_t<double> correlation({m, m});
    // The copy writes as many numbers as fit.correlation holds, with no test against the array's
    // size, so the list must have exactly m * m entries: 9 for three free parameters.
    std::copy(fit.correlation.begin(), fit.correlation.end(), correlation.mutable_data());
    std::vector<double> observed, calculated, residual, normalized;
    py::array_t<bool> outlier(static_cast<py::ssize_t>(fit.residuals.size()));
    // Splits the residuals into columns; index i means the same observation in all five arrays.
    // outlier is allocated at full length and filled by index, the others grow from empty.
    for (std::size_t i = 0; i < fit.residuals.size(); ++i) {
        observed.push_back(fit.residuals[i].observed);
        calculated.push_back(fit.residuals[i].calculated);
        residual.push_back(fit.residuals[i].residual);
        normalized.push_back(fit.residuals[i].normalized);
        outlier.mutable_at(static_cast<py::ssize_t>(i)) = fit.residuals[i].outlier;
    }
    // Collects the fitted formula's parameters under their names, to be used as keyword arguments
    // for the potential built next.
    py::dict values;
    for (const auto& [name, value] : fit.formula.params)
        values[py::str(name)] = value;
    const py::module_ mod = py::module_::import("quorin");
    // The starting potential decides the class of the result. A Morse start gives a Morse again,
    // with Re, beta and De passed under that class's keywords re, beta and de; any other start
    // gives a Formula made from the fitted expression.
    py::object potential = std::holds_alternative<Morse>(p.potential)
                               ? mod.attr("Morse")("re"_a = values["Re"], "beta"_a = values["beta"], "de"_a = values["De"])
                               : mod.attr("Formula")(fit.formula.expr, **values);
    return ns("parameters"_a = parameters, "free"_a = py::cast(fit.free), "correlation"_a = correlation,
              "standard_error"_a = fit.standardError ? py::object(py::float_(*fit.standardError)) : py::none(),
              "chi2"_a = fit.chi2, "iterations"_a = fit.iterations, "solves"_a = fit.solves,
              "converged"_a = fit.converged, "potential"_a = potential,
              "residuals"_a = ns("observed"_a = copyArray(observed), "calculated"_a = copyArray(calculated),
                                 "residual"_a = copyArray(residual), "normalized"_a = copyArray(normalized),
                                 "outlier"_a = outlier));
}

} // namespace

// emo() and mlr() solve nothing: they return a Formula made of an expression and named parameters.
// rkr() and fit_potential() do the computing, in the functions above.
void defineInverse(py::module_& m)
{
    m.def(
        "emo",
        [](const py::object& de, const py::object& re, const std::vector<double>& b, const py::object& p) {
            const double pp = wholeArgument(p, "p", "bad-p", "a whole number from 1 to 12");
            if (pp < 1 || pp > 12)
                raiseInput("p (" + argumentText(p) + "): must be a whole number from 1 to 12", "bad-p");
            // b arrives as a C++ vector, so pybind11 has already turned away anything that is not
            // a sequence of numbers. Only the length is left to test, and an empty list would give
            // a highest index of -1 below.
            if (b.empty() || b.size() > 8)
                raiseInput("b: give 1 to 8 coefficients b0, b1, ...", "bad-b");
            // The second argument is the index of the last coefficient: b0, b1, b2 give 2. C++
            // leaves the order in which arguments are evaluated open, so when both de and re are
            // bad either may be the one reported.
            const Formula f = emoFormula(static_cast<int>(pp), static_cast<int>(b.size()) - 1,
                                         numberArgument(de, "de", "bad-de"), numberArgument(re, "re", "bad-re"), b);
            py::dict params;
            for (const auto& [name, value] : f.params)
                params[py::str(name)] = value;
            // The parameters are passed as keywords under the names of the formula's list, so a
            // caller can later name them in the free argument of fit_potential().
            return py::module_::import("quorin").attr("Formula")(f.expr, **params);
        },
        "de"_a, "re"_a, "b"_a, py::kw_only(), "p"_a = 3,
        R"(The extended Morse oscillator as a quorin.Formula: V = De (1 - exp(-beta(x) (x - re)))^2,
beta(x) = b0 + b1 y + b2 y^2 + ..., y = (x^p - re^p)/(x^p + re^p). Parameters De, re, b0, b1, ...
(cm-1, angstrom), for solve() and fit_potential().)");
    m.def(
        "mlr",
        [](const py::object& de, const py::object& re, const py::object& c6, const std::vector<double>& b,
           const py::object& p, const py::object& q) {
            const double pp = wholeArgument(p, "p", "bad-p", "a whole number from 1 to 12");
            const double qq = wholeArgument(q, "q", "bad-q", "a whole number from 1 to 12");
            if (pp < 1 || pp > 12 || qq < 1 || qq > 12)
                raiseInput("p and q must be whole numbers from 1 to 12", "bad-p");
            if (b.empty() || b.size() > 8)
                raiseInput("b: give 1 to 8 coefficients b0, b1, ...", "bad-b");
            // p, q and the index of the last coefficient are all int, so arguments in the wrong
            // order would compile and describe a different curve.
            const Formula f = mlrFormula(static_cast<int>(pp), static_cast<int>(qq), static_cast<int>(b.size()) - 1,
                                         numberArgument(de, "de", "bad-de"), numberArgument(re, "re", "bad-re"),
                                         numberArgument(c6, "c6", "bad-c6"), b);
            py::dict params;
            for (const auto& [name, value] : f.params)
                params[py::str(name)] = value;
            return py::module_::import("quorin").attr("Formula")(f.expr, **params);
        },
        "de"_a, "re"_a, "c6"_a, "b"_a, py::kw_only(), "p"_a = 5, "q"_a = 3,
        R"(The Morse/long-range potential as a quorin.Formula: V = De (1 - (u(x)/u(re)) exp(-beta(x) yp))^2,
u = C6/x^6, yp = (x^p - re^p)/(x^p + re^p), beta(x) = binf yp + (1 - yp)(b0 + b1 yq + ...),
binf = ln(2 De / u(re)). Parameters De, re, C6, b0, b1, ... (cm-1, angstrom, cm-1 A^6). Near re
it rises as a Morse curve of exponent (6 + b0 p/2)/re.)");

    // The default for steps comes from the engine's constant, so a change there reaches Python
    // callers without an edit to this call; the number in the text below has to be changed by
    // hand.
    m.def("rkr", &rkrCurve, "constants"_a, py::kw_only(), "vmax"_a = py::none(), "steps"_a = kRkrSteps,
          "check"_a = true,
          R"(RKR potential curve from vibrational and rotational constants, as quorin-cli rkr.

constants  a dict or the name of a JSON file, in cm-1 and amu:
             {'mass': mu, 'dunham': {'Y10': ..., 'Y20': ..., 'Y01': ..., 'Y11': ...}} or
             {'mass': mu, 'terms': {'we': ..., 'wexe': ..., 'weye': ..., 'weze': ...,
                                    'Be': ..., 'alphae': ..., 'gammae': ...}},
           'Te' and 'vmax' optional. B(v) must be the molecule's own: a Pekeris Be and
           alphae alone do not give a Morse curve's turning points.
vmax       highest v of the turning points; None: the constants' 'vmax', else one below the v
           where dG/dv reaches 0
steps      turning points above the bottom (evenly in sqrt(v + 1/2)), default 60
check      True (default): solve the curve on 600 grid points and compare its levels and
           <hbar^2/(2 mu x^2)> with G(v) and B(v); an even number: that many points; False: no check

Returns a namespace: x, V (the point list, angstrom and cm-1, ascending x), points (a
quorin.Points of them, for solve()), re, vmax, v_dissociation, turning_points (v, energy,
inner, outer), inner_wall (r1, S, b of V1 + (S/b)(exp(-b (r - r1)) - 1)), outer_limb (D, C6
of D - C6/r^6), check (v, G, E, B, B_calc, points, held_to, tolerance) and report (text).
Raises quorin.InputError for constants that give no curve, with quorin-cli's sentence.)");

    // free may still be given by position, as the keyword-only part begins after it. round is the
    // one parameter declared as a C++ bool, so pybind11 converts it and a wrong type raises
    // TypeError, not InputError.
    m.def("fit_potential", &fitPotentialResults, "problem"_a, "data"_a, "free"_a = py::none(), py::kw_only(),
          "max_iterations"_a = 60, "threads"_a = py::none(), "round"_a = false,
          R"(Fit the parameters of a potential to observed levels or lines, as quorin-cli fitpot.

problem         a quorin.Result (its potential, a Morse or a Formula, with the starting values,
                its grid and mass) or the name of a problem file
data            the name of a file, or an array: rows v, J, E, uncertainty (levels) or
                v', J', v'', J'', wavenumber, uncertainty (lines), cm-1. A level is compared
                with the solved level on the potential's own scale (V = 0 of the formula)
free            names of the free parameters (default: all); the others stay fixed
max_iterations  Levenberg-Marquardt steps at most (default 60)
threads         threads for the solves of different J (default: the number of cores)
round           True: round the free parameters sequentially (Le Roy), each at the place of its
                sensitivity, fixed, the others fitted again; the uncertainties stay the unrounded
                fit's, the residuals and standard error are those of the rounded values

Each step solves the potential once per J of the data; the derivatives of the levels are
<psi|dV/dp|psi> (Hellmann-Feynman). Returns a namespace: parameters ({'Re': {'value': ...,
'uncertainty': ..., 'free': True}, ...}; 1-sigma uncertainties scaled by the standard error),
free, correlation (array over free), standard_error (dimensionless), chi2, iterations,
solves, converged, potential (the fitted Morse or Formula) and residuals (observed,
calculated, residual = obs - calc, normalized = residual / uncertainty, outlier beyond 3).
Ctrl+C stops the fit (KeyboardInterrupt).)");
}

} // namespace quorin::python
