// fit(), thermo() and check() on a Result, with the rules of the window's Fit and Calc
// buttons and of quorin-cli: the same refusals, defaults and numbers.
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/level_check.h"
#include "engine/level_fit.h"
#include "engine/rotation.h"
#include "engine/analysis_rules.h"
#include "engine/thermo.h"
#include "engine/thermo_table.h"
#include "python/bindings.h"
#include "python/interrupt.h"
#include "text/diatomic_text.h"
#include "text/error_sentences.h"
#include "text/level_check_text.h"
#include "text/level_texts.h"
#include "text/messages.h"
#include "text/number_text.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

// Allocates a new numpy array and copies the values in, so what Python receives owns its memory
// and can outlive the view it came from. An empty vector gives an array of length 0.
py::array_t<double> toArray(const std::vector<double>& values)
{
    py::array_t<double> a(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

// The value argument is evaluated before present is tested, so the getters below read a[3], a[4]
// and a[5] of a fit even when that term was not asked for; the flag decides just what Python sees.
// Both branches are cast to py::object because the conditional needs one common type.
py::object optionalNumber(bool present, double value) { return present ? py::object(py::float_(value)) : py::none(); }

// ---- fit

struct FitView {
    // Rebuilt from the parsed flags in the fixed order x, y, z, not kept as typed: a call with
    // "zx" stores "xz". The getters and the repr search it to decide which constants to show.
    std::string terms;          // the asked terms, e.g. "xy"
    // Copied from the fit and not derived from the length of terms: "y" alone is one letter but
    // gives four coefficients, because the (v+1/2)^2 term below it is fitted too.
    int coefficients = 0;       // 2..5
    std::vector<double> levels; // cm-1, as the table shows them
    LevelFit fit;
};

// Turns the Python argument into three flags. The order of the letters does not matter, "" gives
// all three false, and a repeated, unknown or upper-case letter is refused. The steps after each
// refusal rely on raiseInput not returning, since they would otherwise use a null pointer.
FitTerms termsArgument(const py::object& value)
{
    const std::string refused = "terms (" + argumentText(value) + "): must be some of the letters x, y and z, each "
                                "once (for example 'xy', or '' for a straight line in v + 1/2)";
    // The explicit length matters: a string with an embedded NUL is examined to its end and
    // refused, where a plain C string would stop at the NUL and accept the part before it.
    Py_ssize_t size = 0;
    // The type check comes first because PyUnicode_AsUTF8AndSize expects a str. It can still
    // return null, for example for a lone surrogate that has no UTF-8 form. The buffer belongs to
    // the Python string, so text may be used only while value is alive.
    const char* text = PyUnicode_Check(value.ptr()) ? PyUnicode_AsUTF8AndSize(value.ptr(), &size) : nullptr;
    if (!text) {
        // A failed UTF-8 conversion leaves a Python exception pending; it is dropped so that the
        // refusal below is the one the caller gets. For an argument that is not a str nothing was
        // set here and the call has no effect.
        PyErr_Clear();
        raiseInput(refused, "bad-terms");
    }
    FitTerms t{false, false, false};
    // The loop runs over UTF-8 bytes, not characters. That is enough here: the bytes of a
    // non-ASCII letter never equal x, y or z, so such a letter is refused at its first byte.
    for (const char c : std::string_view(text, static_cast<std::size_t>(size))) {
        // Points at the flag the letter stands for, or is null for any other character. A flag
        // that is already true means the letter came before: in "xx" the first pass sets t.x and
        // the second finds it set and refuses.
        bool* term = c == 'x' ? &t.x : c == 'y' ? &t.y : c == 'z' ? &t.z : nullptr;
        if (!term || *term)
            raiseInput(refused, "bad-terms");
        *term = true;
    }
    return t;
}

// Checks the arguments, lets fitRequest settle how many levels take part, collects those levels
// and fits them. The checks run in the order result, vmax, terms, so with several bad arguments
// the first of these is the one reported.
FitView fitResult(const py::object& result, const py::object& vmaxArgument, const py::object& termsArgumentValue,
                  bool asShown)
{
    const ResultHolder& h = resultArgument(result);
    const double vmax = wholeArgument(vmaxArgument, "vmax", "bad-vmax", "a whole number, 0 or more");
    const FitTerms terms = termsArgument(termsArgumentValue);
    const Result& r = *h.result;
    // Holds either a refusal or the accepted request. The refusal branch throws, so the std::get
    // that follows it finds a FitRequest.
    const auto request = fitRequest(r, vmax, terms);
    if (std::holds_alternative<FitRefusal>(request))
        raiseInput("vmax (" + valueText(vmax) + "): " + oneLine(fitRefusalText(std::get<FitRefusal>(request))),
                   "bad-vmax");
    const FitRequest& asked = std::get<FitRequest>(request);
    // A count, not the highest v: the loop below takes v = 0 to nfit - 1, so the default vmax of 7
    // means eight levels when that many are listed.
    const int nfit = asked.levels;
    if (asked.cut)
        warn("vmax " + valueText(vmax) + ": " + fitTooFewLevelsText(asked.listed) + "; fitting v = 0 to " +
             std::to_string(asked.listed - 1));

    FitView view;
    // The std::string around the second piece is needed: without it the first + would try to add
    // two character pointers, which does not compile.
    view.terms = (terms.x ? "x" : "") + std::string(terms.y ? "y" : "") + (terms.z ? "z" : "");
    // As computed; or as the window's table shows them, each level with one decimal, read back.
    for (int v = 0; v < nfit; ++v) {
        const double e = r.levels()[static_cast<std::size_t>(v)];
        // With asShown the level goes through text and back, so 1302.347 enters the fit as 1302.3.
        // This reproduces the digits a user reads instead of rounding arithmetically. The
        // dereference assumes that strictNumber can read whatever format has written.
        view.levels.push_back(asShown ? *strictNumber(format(e, "0.0")) : e);
    }
    // Uses the levels collected in the view, not those of the result, so the fit, its diff and the
    // levels attribute all refer to the same numbers.
    std::optional<LevelFit> fit = fitLevels(view.levels, terms);
    if (!fit)
        raiseComputation("fit: " + oneLine(kFitOverflowText), "fit-out-of-range");
    view.fit = std::move(*fit);
    // Must follow the assignment of view.fit, which it reads and updates. With asShown the chi2
    // that fitLevels returned is kept, so it stays the one that goes with the rounded table.
    if (!asShown)
        view.fit.chi2 = residualChi2(view.levels, view.fit);
    view.coefficients = view.fit.terms;
    return view;
}

// ---- thermo

struct ThermoView {
    // Python objects, because each is either a float or an array depending on T. A ThermoView must
    // therefore be filled, copied and destroyed while the interpreter lock is held.
    py::object T, Q, S, C, H, last;
    py::object hoFrequency; ///< cm-1, or None
    int levels = 0;
    int sigma = 1;
};

// Converts T to a contiguous array of doubles, has the whole request judged, then evaluates the
// functions one temperature at a time. Nothing is handed out unless all temperatures succeed: a
// failure at the last one throws and drops the arrays filled so far.
ThermoView thermoResult(const py::object& result, const py::object& temperature, const py::object& sigmaArgument,
                        const py::object& maxLevelArgument)
{
    const ResultHolder& h = resultArgument(result);
    using Temperatures = py::array_t<double, py::array::c_style | py::array::forcecast>;
    // Text, None or anything numpy cannot make numbers of ("300" would be read as 300).
    const bool text = PyUnicode_Check(temperature.ptr()) || PyBytes_Check(temperature.ptr());
    // Text and None get a null array on purpose, so that they meet the same refusal as a failed
    // conversion; numpy would turn None into NaN instead of rejecting it. The c_style flag
    // guarantees contiguous elements, which the plain pointer walk below depends on.
    const Temperatures t =
        text || temperature.is_none() ? Temperatures(py::reinterpret_steal<Temperatures>(py::handle()))
                                      : Temperatures::ensure(temperature);
    if (!t) {
        // Removes any exception the conversion attempt left pending, so that it cannot mix with
        // the refusal raised next.
        PyErr_Clear();
        raiseInput("T (" + argumentText(temperature) + "): must be a number or an array of numbers (K)",
                   "bad-temperature");
    }
    const double sigma = wholeArgument(sigmaArgument, "sigma", "bad-symmetry", "a whole number from 1 to 32767");
    // An empty value means that the caller left the choice open, and thermoTableRequest then picks
    // the level count. It is kept apart from any number so that a given value is not mistaken for
    // the default.
    const std::optional<double> maxLevel =
        maxLevelArgument.is_none()
            ? std::nullopt
            : std::optional(wholeArgument(maxLevelArgument, "max_level", "bad-level-count",
                                          "a whole number from 1 to 32767"));
    // T is treated as one flat run of values whatever its shape: a 2 by 3 array is read as six
    // temperatures in row order. The pointer stays valid because t lives to the end of the
    // function.
    const double* ts = t.data();
    const auto count = static_cast<std::size_t>(t.size());

    // The window's checks, in its order: every temperature, level count, symmetry number.
    const Result& r = *h.result;
    // All temperatures are judged before any is computed, so one bad entry refuses the whole call,
    // however many good ones precede it.
    const auto request = thermoTableRequest(r, std::span<const double>(ts, count), maxLevel, sigma);
    if (const ThermoTableRefusal* refused = std::get_if<ThermoTableRefusal>(&request)) {
        const std::string text = oneLine(thermoRefusalText(refused->reason));
        // The cases have no break because raiseInput throws; if it could return, control would
        // fall through into the next message.
        switch (refused->reason) {
        case ThermoRefusal::LevelCount:
            // The default level count can be refused as well as a given one, so maxLevel is tested
            // before it is dereferenced and "None" is printed when it is empty.
            raiseInput("max_level (" + (maxLevel ? valueText(*maxLevel) : std::string("None")) + "): " + text, "bad-level-count");
        case ThermoRefusal::Symmetry:
            raiseInput("sigma (" + valueText(sigma) + "): " + text, "bad-symmetry");
        default:
            // The row is a 0-based index into the flattened temperatures: row 4 of a 2 by 3 array
            // is element [1][1]. The message quotes the value found there, not its position.
            raiseInput("T (" + valueText(ts[refused->row]) + "): " + text, "bad-temperature");
        }
    }
    const ThermoSum& sum = std::get<ThermoSum>(request);
    ThermoView view;
    view.levels = sum.levels;
    view.sigma = sum.sigma;
    const std::optional<double> ho = harmonicFrequency(r.problem());
    view.hoFrequency = ho ? py::object(py::float_(*ho)) : py::none();
    // The warning dereferences maxLevel, so it relies on cut being set only when the caller gave a
    // max_level.
    if (sum.cut)
        warn("max_level " + valueText(*maxLevel) + ": " + thermoTooFewLevelsText(sum.available));

    // Takes the first M of all levels in the result and does not look at h.count, so the sum may
    // include levels that the result does not show. M must not exceed the number of levels.
    const auto levels = r.levels().subspan(0, static_cast<std::size_t>(view.levels));
    std::vector<py::array_t<double>> out;
    for (int k = 0; k < 5; ++k)
        out.emplace_back(t.request().shape);
    // Each output copies the shape of T. For a single number that shape is empty, which numpy
    // counts as one element, so the loop below needs no special case for it.
    for (std::size_t i = 0; i < count; ++i) {
        const auto values = thermoFunctions(levels, ts[i], view.sigma);
        if (!std::holds_alternative<ThermoValues>(values))
            raiseComputation("thermo (T = " + valueText(ts[i]) + "): " + oneLine(kThermoOverflowText),
                             "thermo-out-of-range");
        const ThermoValues& v = std::get<ThermoValues>(values);
        // This order is a contract with the give(out[0]) to give(out[4]) lines below; changing one
        // without the other would put results under the wrong names.
        const double fields[5] = {v.Q, v.S, v.C, v.H, v.last};
        for (std::size_t k = 0; k < 5; ++k)
            out[k].mutable_data()[i] = fields[k];
    }
    // A number in gives numbers out; an array gives arrays of its shape.
    const bool scalar = t.ndim() == 0;
    const auto give = [&](const py::array_t<double>& a) -> py::object {
        return scalar ? py::object(py::float_(a.data()[0])) : py::object(a);
    };
    // The copy is needed because a T that was already a contiguous double array is passed through
    // without conversion. Without it the stored T would share memory with the caller's array and
    // change whenever the caller edits that array.
    view.T = scalar ? py::object(py::float_(ts[0])) : t.attr("copy")();
    view.Q = give(out[0]);
    view.S = give(out[1]);
    view.C = give(out[2]);
    view.H = give(out[3]);
    view.last = give(out[4]);
    return view;
}

// ---- check

struct CheckView {
    LevelCheck check;
};

// Runs the re-solves without the interpreter lock and sorts out the three endings afterwards:
// interrupted, failed, or finished with a LevelCheck.
CheckView checkResult(const py::object& result)
{
    const ResultHolder& h = resultArgument(result);
    // Declared outside the unlocked block so that it can be examined after the lock is back, and
    // optional because there is no value for it before checkLevels has returned.
    std::optional<std::variant<LevelCheck, RunError>> outcome;
    InterruptObserver observer;
    {
        // Other Python threads can run until the closing brace, where the lock is taken back, also
        // when an exception leaves the block. Code inside must not touch Python objects unless it
        // takes the lock itself.
        py::gil_scoped_release release;
        outcome = checkLevels(*h.result, h.count, &observer);
    }
    // Tested before the outcome, so that an interrupt is not reported as a failed solve.
    // error_already_set picks up the Python exception that is pending, so the observer must have
    // left one set.
    if (observer.interrupted())
        throw py::error_already_set();
    if (const RunError* error = std::get_if<RunError>(&*outcome)) {
        const std::string message = "check: a re-solve was refused or failed: " + errorSentence(*error);
        // The same error name goes out either way; this test chooses just the exception class,
        // InputError when the input is at fault and ComputationError otherwise.
        if (isInputError(*error))
            raiseInput(message, errorName(*error));
        raiseComputation(message, errorName(*error));
    }
    return CheckView{std::move(std::get<LevelCheck>(*outcome))};
}

// Calls get once per row and writes NaN where it returns nothing, so every column has one entry
// per level and index v means the same level in all of them. The getter may return a plain
// optional or anything that converts to one.
template <typename Get>
py::array_t<double> checkColumn(const CheckView& c, Get get)
{
    std::vector<double> values;
    for (const LevelCheckRow& row : c.check.rows) {
        const std::optional<double> value = get(row);
        values.push_back(value ? *value : std::numeric_limits<double>::quiet_NaN());
    }
    return toArray(values);
}

// ---- rotational constants

struct RotationView {
    RotationalConstants c;
};

RotationView rotationalResult(const py::object& result, const py::object& fit)
{
    const ResultHolder& h = resultArgument(result);
    // Left empty when fit is None, which tells rotationalConstants to choose the levels by its
    // default rule.
    std::optional<LevelRange> range;
    if (!fit.is_none()) {
        const std::string refused = "fit (" + argumentText(fit) + "): must be a pair (first, last) of whole numbers v, "
                                    "first below last, such as (0, 5)";
        // A str is a sequence too, so "05" would pass the length test if text were not excluded
        // first. A list or another sequence of two items is accepted as well as a tuple.
        if (PyUnicode_Check(fit.ptr()) || !PySequence_Check(fit.ptr()) || PySequence_Size(fit.ptr()) != 2) {
            // PySequence_Size returns -1 with an exception set when an object cannot give its
            // length; -1 differs from 2, so that case arrives here and its exception is cleared.
            PyErr_Clear();
            raiseInput(refused, "bad-fit-range");
        }
        const py::sequence pair = py::reinterpret_borrow<py::sequence>(fit);
        const double first = wholeArgument(pair[0], "fit[0]", "bad-fit-range", "a whole number, 0 or more");
        const double last = wholeArgument(pair[1], "fit[1]", "bad-fit-range", "a whole number, 0 or more");
        // Written with ! so that a NaN is refused as well. Equal ends such as (3, 3) are refused
        // because the fit needs at least two levels, and the upper bound keeps both values well
        // inside int for the casts below.
        if (!(first >= 0) || !(last > first) || last > 1e6)
            raiseInput(refused, "bad-fit-range");
        range = LevelRange{static_cast<int>(first), static_cast<int>(last)};
    }
    auto outcome = rotationalConstants(*h.result, h.count, range);
    if (const RotationRefusal* refusal = std::get_if<RotationRefusal>(&outcome)) {
        // This refusal concerns a range the caller gave, so range is dereferenced here. The quoted
        // end is the smaller of the shown and the available count, less one: with 10 shown out of
        // 30 the message says v = 0 to 9.
        if (*refusal == RotationRefusal::FitRange)
            raiseInput("fit (" + argumentText(fit) + "): v = " + std::to_string(range->first) + " to " +
                           std::to_string(range->last) + " is not among the levels of the result, v = 0 to " +
                           std::to_string(std::min(h.count, h.result->levelCount()) - 1),
                       "bad-fit-range");
        raiseInput("rotational: " + rotationRefusalText(*refusal),
                   *refusal == RotationRefusal::Angle ? "rotation-of-angle" : "rotation-needs-positive-x");
    }
    // Both refusal branches above throw, so the variant holds the constants at this point and they
    // can be moved out.
    return RotationView{std::move(std::get<RotationalConstants>(outcome))};
}

// Unlike checkColumn, this expects a plain double from get, so a getter for an optional field must
// supply the NaN itself, as the one for D does.
template <typename Get>
py::array_t<double> rotationColumn(const RotationView& r, Get get)
{
    std::vector<double> values;
    for (const RotationalLevel& level : r.c.levels)
        values.push_back(get(level));
    return toArray(values);
}

} // namespace

// Registers each view class before the function that returns it. pybind11 needs the class
// registered to convert a returned view, and with this order it can also put the Python class name
// into the function's signature text.
void defineAnalysis(py::module_& m)
{
    // The array attributes are built anew on each access, so editing an array obtained from a
    // LevelFit does not alter the fit, and a loop should fetch it once and not per element.
    py::class_<FitView>(m, "LevelFit", R"(A fit of the lowest levels to
E(v) = Te + omega (v+1/2) - omega_x (v+1/2)^2 + omega_y (v+1/2)^3 + omega_z (v+1/2)^4,
every constant in cm-1, as the window's Fit gives it (full precision here; the window rounds
what it shows).)")
        .def_readonly("terms", &FitView::terms, "the terms asked for, e.g. 'xy'")
        .def_readonly("coefficients", &FitView::coefficients,
                      "number of coefficients fitted, 2..5 (the highest term asked for decides)")
        .def_property_readonly("levels", [](const FitView& f) { return toArray(f.levels); },
                               "the levels fitted, v = 0.., cm-1: as computed, or with as_shown=True with one decimal "
                               "as the window's table shows them")
        .def_property_readonly("Te", [](const FitView& f) { return f.fit.a[1]; }, "cm-1")
        .def_property_readonly("omega", [](const FitView& f) { return f.fit.a[2]; }, "cm-1")
        .def_property_readonly(
            "omega_x", [](const FitView& f) { return optionalNumber(f.terms.find('x') != std::string::npos, -f.fit.a[3]); },
            "omega x, cm-1 (minus the (v+1/2)^2 coefficient); None unless 'x' was asked for")
        .def_property_readonly(
            "omega_y", [](const FitView& f) { return optionalNumber(f.terms.find('y') != std::string::npos, f.fit.a[4]); },
            "omega y, cm-1; None unless 'y' was asked for")
        .def_property_readonly(
            "omega_z", [](const FitView& f) { return optionalNumber(f.terms.find('z') != std::string::npos, f.fit.a[5]); },
            "omega z, cm-1; None unless 'z' was asked for")
        .def_property_readonly("chi2", [](const FitView& f) { return f.fit.chi2; },
                               "residual sum of squares / (levels - coefficients), cm-2")
        .def_property_readonly("calc", [](const FitView& f) { return toArray(f.fit.calc); },
                               "calculated E(v) from the terms asked for, cm-1")
        .def_property_readonly("diff", [](const FitView& f) { return toArray(f.fit.diff); },
                               "calc - levels, cm-1")
        .def("__repr__", [](const FitView& f) {
            // The coefficients are 1-based: a[k] multiplies (v+1/2)^(k-1). The quadratic one
            // changes sign because the expansion subtracts omega_x, so a[3] = -14 is shown as
            // omega_x=14.
            std::string text = "LevelFit(Te=" + valueText(f.fit.a[1]) + ", omega=" + valueText(f.fit.a[2]);
            if (f.terms.find('x') != std::string::npos)
                text += ", omega_x=" + valueText(-f.fit.a[3]);
            if (f.terms.find('y') != std::string::npos)
                text += ", omega_y=" + valueText(f.fit.a[4]);
            if (f.terms.find('z') != std::string::npos)
                text += ", omega_z=" + valueText(f.fit.a[5]);
            return text + ", chi2=" + valueText(f.fit.chi2) + ", levels=" + std::to_string(f.levels.size()) + ")";
        });

    // The C++ function takes these arguments as plain Python objects, so a wrong type reaches its
    // own checks and raises InputError; with typed parameters pybind11 would raise TypeError
    // first. as_shown is a real bool and can be given by keyword only.
    m.def("fit", &fitResult, "result"_a, "vmax"_a = 7, "terms"_a = "xy", py::kw_only(), "as_shown"_a = false,
          R"(Fits the levels v = 0..vmax of a result to the term expansion of the window's Fit button.

result  a quorin.Result
vmax    highest v fitted, a whole number (default 7); past the N // 3 levels the window
        lists, those listed are fitted, with a warning
terms   the higher terms: any of 'x' ((v+1/2)^2), 'y' ((v+1/2)^3), 'z' ((v+1/2)^4); default
        'xy'. The highest one decides the number of coefficients; a lower one left out is
        fitted but not used in calc, as in the window.
as_shown  False (default): the levels enter as computed, every digit; True: as the window's
          table shows them, rounded to 0.1 cm-1, so the constants are the window's Fit's (and
          quorin-cli fit --as-shown's) to the last digit.

diff is calc - levels for the levels fitted. Returns a quorin.LevelFit (cm-1). Raises
quorin.InputError for a vmax that is not a whole number 0 or more, unknown terms or a result
that is not a quorin.Result, quorin.ComputationError when a result of the fit leaves the
double range.)");

    // In contrast to LevelFit, these attributes hand out the stored Python objects themselves. For
    // an array T, an in-place edit of Q therefore shows up at the next access to it.
    py::class_<ThermoView>(m, "Thermo", R"(Vibrational thermodynamic functions from the levels of a run, zero-point
energy not counted. Each is a float for one temperature, or an array of the shape of T.)")
        .def_readonly("T", &ThermoView::T, "temperature, K")
        .def_readonly("levels", &ThermoView::levels, "M, the number of levels summed (v = 0..M-1)")
        .def_readonly("sigma", &ThermoView::sigma, "symmetry number")
        .def_readonly("Q", &ThermoView::Q, "partition function")
        .def_readonly("S", &ThermoView::S, "entropy, J/(mol K)")
        .def_readonly("C", &ThermoView::C, "heat capacity, J/(mol K)")
        .def_readonly("H", &ThermoView::H, "integrated heat capacity H(T) - H(0), kJ/mol")
        .def_readonly("last_in_sum", &ThermoView::last,
                      "Boltzmann factor of the highest level summed: near 0 when M levels are enough")
        .def_readonly("ho_frequency", &ThermoView::hoFrequency,
                      "harmonic reference, cm-1: the frequency of the curvature of V at its lowest minimum "
                      "(I = mass amu A^2 for a CosSeries); None when V has no such minimum inside the grid")
        .def("__repr__", [](const ThermoView& v) {
            // T may be a float or an array, so Python's own repr formats it; valueText would
            // handle just the single number.
            return "Thermo(T=" + py::repr(v.T).cast<std::string>() + ", levels=" + std::to_string(v.levels) +
                   ", sigma=" + std::to_string(v.sigma) + ")";
        });

    m.def("thermo", &thermoResult, "result"_a, "T"_a, "sigma"_a = 1, "max_level"_a = py::none(),
          R"(Vibrational partition function Q, entropy S, heat capacity C and H(T) - H(0) from the
levels of a result, as the window's thermodynamics Calc gives them.

result     a quorin.Result (all N levels of the run are available, whatever its levels shows)
T          temperature in K, above 0: a number or an array-like
sigma      symmetry number, a whole number from 1 to 32767, default 1
max_level  M, the number of levels summed, v = 0..M-1, a whole number; default None,
           the window's default round(N / 3). More than the N levels of the run sums all N,
           with a warning.

Returns a quorin.Thermo: Q, S and C in J/(mol K), H in kJ/mol, last_in_sum, and ho_frequency
(cm-1), the harmonic reference of the potential at its lowest minimum. Raises
quorin.InputError with the window's sentence for a refused T, max_level or sigma (and for a
max_level or sigma that is not a whole number, or an argument of the wrong type), and
quorin.ComputationError when a result leaves the double range.)");

    py::class_<RotationView>(m, "Rotational", R"(Rotational constants of the levels of a run whose x is the internuclear
distance: B_v = <v|hbar^2/(2 mu x^2)|v>, D_v by second-order perturbation over all the run's
states, and B_v = Be - alpha_e (v+1/2) + gamma_e (v+1/2)^2 fitted over a range of levels.)")
        .def_property_readonly("B", [](const RotationView& r) { return rotationColumn(r, [](const RotationalLevel& l) { return l.B; }); },
                               "B_v of each level, cm-1")
        .def_property_readonly("B_MHz", [](const RotationView& r) { return rotationColumn(r, [](const RotationalLevel& l) { return l.BMHz; }); },
                               "B_v of each level, MHz")
        .def_property_readonly(
            "D",
            [](const RotationView& r) {
                // D is absent for some levels; NaN keeps the column as long as B, so the two can
                // be compared index by index.
                return rotationColumn(r, [](const RotationalLevel& l) { return l.D ? *l.D : std::numeric_limits<double>::quiet_NaN(); });
            },
            "D_v of each level, cm-1 (NaN where not defined)")
        .def_property_readonly(
            "confined",
            [](const RotationView& r) {
                py::list out;
                for (const RotationalLevel& l : r.c.levels)
                    out.append(l.confined);
                // Returned as a tuple, so that a caller cannot mistake it for something that can
                // be edited to change the result.
                return py::tuple(out);
            },
            "whether each level is confined on the grid (the default fit range takes only those)")
        .def_property_readonly("Be", [](const RotationView& r) { return r.c.fit ? py::object(py::float_(r.c.fit->Be)) : py::none(); },
                               "cm-1; None when there is no fit")
        .def_property_readonly("alpha_e", [](const RotationView& r) { return r.c.fit ? py::object(py::float_(r.c.fit->alphaE)) : py::none(); },
                               "cm-1; None when there is no fit")
        .def_property_readonly(
            "gamma_e",
            [](const RotationView& r) { return r.c.fit && r.c.fit->gammaE ? py::object(py::float_(*r.c.fit->gammaE)) : py::none(); },
            "cm-1; fitted from three levels on, else None")
        .def_property_readonly(
            "fit_range",
            [](const RotationView& r) {
                return r.c.fit ? py::object(py::make_tuple(r.c.fit->range.first, r.c.fit->range.last)) : py::none();
            },
            "(first, last): the levels v the fit took, both included; None when there is no fit")
        .def_property_readonly(
            "fit_chosen", [](const RotationView& r) { return r.c.fit && r.c.fit->chosen; },
            "True when the range was given (fit=...), False for the default rule")
        .def_property_readonly("basis", [](const RotationView& r) { return rotationFitTexts(r.c).basis; },
                               "one sentence: what the fit took, or why there is none")
        .def("__repr__", [](const RotationView& r) {
            // Both returns have to be std::string, since the lambda's return type is deduced; a
            // bare literal here would not compile beside the concatenation below.
            if (!r.c.fit)
                return std::string("Rotational(no fit)");
            return "Rotational(Be=" + valueText(r.c.fit->Be) + ", alpha_e=" + valueText(r.c.fit->alphaE) + ", v=" +
                   std::to_string(r.c.fit->range.first) + ".." + std::to_string(r.c.fit->range.last) + ")";
        });

    m.def("rotational", &rotationalResult, "result"_a, "fit"_a = py::none(),
          R"(Rotational constants B_v, D_v of the levels a result shows, and Be, alpha_e (gamma_e from
three levels on) fitted to B_v = Be - alpha_e (v+1/2) + gamma_e (v+1/2)^2, as quorin-cli
solve --rotational and the window's Rotational Constants give them.

result  a quorin.Result whose grid lies at x above 0 (not a CosSeries)
fit     None (default): the lowest levels, from v = 0, that one straight line
        B_v = Be - alpha_e (v+1/2) describes: each B_v within 1 % of alpha_e of the
        least-squares line, all of them confined; or a pair (first, last) of levels v to fit
        instead, among those the result shows

Returns a quorin.Rotational (cm-1). Raises quorin.InputError for a CosSeries, a grid that
reaches x <= 0, or a fit range that is not two or more of the result's levels.)");

    py::class_<CheckView>(m, "LevelCheck", R"(How far to trust each level of a run: the result solved again at twice the
points and on a range widened by a quarter at each end, and the closed-form levels where the
potential has them. Arrays hold NaN where a check does not apply.)")
        .def_property_readonly("energy", [](const CheckView& c) { return checkColumn(c, [](const LevelCheckRow& r) { return std::optional(r.energy); }); },
                               "E(v) of the run, cm-1, on the result's scale (every column here is: + Result.shift "
                               "for the potential as given)")
        .def_property_readonly("energy_2n", [](const CheckView& c) { return checkColumn(c, [](const LevelCheckRow& r) { return r.energy2N; }); },
                               "E(v) at twice the points, cm-1")
        .def_property_readonly("energy_wide", [](const CheckView& c) { return checkColumn(c, [](const LevelCheckRow& r) { return r.energyWide; }); },
                               "E(v) on the wider range, cm-1 (NaN for point lists and periodic potentials)")
        .def_property_readonly("energy_other", [](const CheckView& c) { return checkColumn(c, [](const LevelCheckRow& r) { return r.energyOther; }); },
                               "a point list: E(v) at twice the points with the other interpolation, cm-1 (else NaN)")
        .def_property_readonly("exact", [](const CheckView& c) { return checkColumn(c, [](const LevelCheckRow& r) { return r.exact; }); },
                               "closed-form E(v), cm-1 (Morse; a double well with only c2), else NaN")
        .def_property_readonly(
            "status",
            [](const CheckView& c) {
                py::list out;
                for (const LevelCheckRow& row : c.check.rows)
                    out.append(verdictName(row.verdict));
                // The order follows the rows, so status[v] belongs to energy[v] and to the same
                // index in the other columns.
                return py::tuple(out);
            },
            "verdict per level: 'converged', 'not-converged', 'edge', 'unbound', 'not-checked' (a re-solve "
            "failed: see note) or 'data-limited' (a point list whose two interpolations differ)")
        .def_property_readonly("tolerance", [](const CheckView&) { return kCheckTolerance; },
                               "a change below this is converged, cm-1")
        .def_property_readonly("sentence", [](const CheckView& c) { return checkSentence(c.check); },
                               "the verdicts in one sentence, as the window's status bar gives them")
        .def_property_readonly("note", [](const CheckView& c) { return oneLine(levelCheckNote(c.check)); },
                               "what was solved again, and what did not apply and why")
        .def("__repr__", [](const CheckView& c) { return "LevelCheck(" + std::to_string(c.check.rows.size()) + " levels)"; });

    // The result is the sole argument: the number of levels checked comes from the result's own
    // count, and the tolerance is a constant that callers can read but not set.
    m.def("check", &checkResult, "result"_a,
          R"(Checks the levels a result shows: solves again at 2N points on the same range and, except
for point lists and periodic potentials, on a range widened by up to a quarter at each end with
the same spacing (it stops above x = 0 for a distance, and before V is not finite or far above
every level); a point list is solved again at 2N with its other interpolation instead. Compares
with the closed-form levels of a Morse oscillator or a harmonic double well. A level is
'converged' when every check moved it by less than 0.05 cm-1; a re-solve that fails makes the
levels it would judge 'not-checked', with the reason in note.

Takes about as long as solving at 2N points, without the interpreter lock. Returns a
quorin.LevelCheck.)");
}

} // namespace quorin::python
