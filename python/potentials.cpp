// The potential classes of the module: Morse, DoubleWell, CosSeries, SquareWell and Points,
// each holding the engine's own description of the potential.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "engine/formula.h"
#include "python/bindings.h"
#include "text/control_characters.h"
#include "text/formula_text.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

// Names of the coefficients, in the engine's order, for the keywords and the repr.
constexpr std::array<const char*, 6> kDoubleWellNames{"c2", "c4", "c6", "c8", "c10", "c12"};
// The position in this array is the index into CosSeries::v, not the multiple of x: index 4 is v6,
// index 5 is v12 and the constant v0 comes last at index 6. The constructor, the coefficients
// tuple, the single properties and the repr all count on this order, so a change here must be made
// in each of them.
constexpr std::array<const char*, 7> kCosNames{"v1", "v2", "v3", "v4", "v6", "v12", "v0"};

// Writes the class name and the non-zero coefficients as keywords. N is shared by both arrays, so
// a name list of the wrong length does not compile. With c = {0, 5, 0, 0, 0, 0} only c4 is
// written; with nothing but zeros the text is "DoubleWell()", which the constructor reads back as
// the same potential because each keyword defaults to 0.
template <std::size_t N>
std::string coefficientRepr(const char* cls, const std::array<double, N>& c, const std::array<const char*, N>& names)
{
    std::string text = std::string(cls) + "(";
    bool first = true;
    // A zero is skipped, so the separator can't be chosen from the index: the first name written
    // may be at any i. The flag first records whether something has been written yet.
    for (std::size_t i = 0; i < N; ++i) {
        if (c[i] == 0)
            continue;
        text += (first ? "" : ", ") + std::string(names[i]) + "=" + valueText(c[i]);
        first = false;
    }
    return text + ")";
}

// A coefficient of a potential class: a finite real number, else InputError (the CLI and a
// problem file take no other).
double finiteArgument(const py::handle& value, const std::string& name, std::string_view kind)
{
    // The conversion comes first and the test for finiteness after it, since NaN and infinity are
    // ordinary Python floats and would pass a check of the type alone. Both errors carry the
    // caller's kind.
    const double number = numberArgument(value, name, kind);
    if (!std::isfinite(number))
        raiseInput(name + " (" + argumentText(value) + "): must be a finite number", kind);
    return number;
}

// The potentials given by plain numbers use this short form with the kind "bad-argument". Formula
// calls finiteArgument itself because its errors carry the kind of RunError::BadFormula.
double parameter(const py::object& value, const char* name) { return finiteArgument(value, name, "bad-argument"); }

// x or V of a Points: a one-dimensional array-like of real numbers.
std::vector<double> column(const py::object& values, const char* name)
{
    using Column = py::array_t<double, py::array::c_style | py::array::forcecast>;
    // Text is refused before numpy sees it, because numpy can read a string such as "12" as a
    // number. The message can then name the type that was passed, where the later checks would
    // only speak of dimensions.
    if (PyUnicode_Check(values.ptr()) || PyBytes_Check(values.ptr()))
        raiseInput(std::string("Points: ") + name + " must be a one-dimensional sequence of numbers, not of type " +
                       Py_TYPE(values.ptr())->tp_name,
                   "bad-point-list");
    // ensure returns a null array when the conversion fails instead of throwing. Lists, integer
    // arrays and strided slices are converted; c_style makes the result contiguous, which the
    // pointer range in the return statement needs.
    const Column a = Column::ensure(values);
    if (!a) {
        // No Python error may stay pending here, since argumentText and raiseInput go on to work
        // with Python and raise an error of their own.
        PyErr_Clear();
        raiseInput(std::string("Points: ") + name + " (" + argumentText(values) +
                       ") must be a one-dimensional sequence of numbers",
                   "bad-point-list");
    }
    // A single number has 0 dimensions and is refused here. Without this test a 2 by 3 array would
    // pass as six points, because size() counts the elements of all dimensions.
    if (a.ndim() != 1)
        raiseInput(std::string("Points: ") + name + " must be a one-dimensional sequence of numbers (got " +
                       std::to_string(a.ndim()) + " dimensions)",
                   "bad-point-list");
    // The values are copied, so the potential does not change when the caller later writes to the
    // array. An empty array gives an empty vector; the number of points and their order are not
    // tested here.
    return std::vector<double>(a.data(), a.data() + a.size());
}

// Joins names for an error message: {"a", "re"} gives "a, re" and an empty list gives "". The
// empty text marks the first name, which works as long as the names themselves are not empty.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

// Registers the classes with pybind11. Each constructor checks its arguments, then puts one
// particular alternative into the holder's value; the properties and the repr of that class read
// the same alternative with std::get, which would throw if a constructor stored another one.
void definePotentials(py::module_& m)
{
    // The base must be registered before the classes that name it as their base, or pybind11 fails
    // while the module is loading. It has no init, so Python code cannot create a bare Potential.
    py::class_<PotentialHolder>(m, "Potential",
                                "Base class of the potentials: Morse, DoubleWell, CosSeries, SquareWell, Points, Formula.");

    // The arguments are taken as py::object and not as double, so that a wrong value reaches
    // parameter() and gives an error that names the argument. With double, pybind11 would answer
    // with its general TypeError about incompatible arguments. The other potential classes do the
    // same.
    py::class_<MorseHolder, PotentialHolder>(m, "Morse", R"(Morse oscillator V(x) = De (1 - exp(-beta (x - Re)))^2.

Parameters: re (angstrom), beta (1/angstrom), de (cm-1).)")
        .def(py::init([](const py::object& re, const py::object& beta, const py::object& de) {
                 MorseHolder h;
                 // A braced list is evaluated from left to right, so with several bad arguments
                 // the error is about the first of them in the order re, beta, de.
                 h.value = Morse{parameter(re, "re"), parameter(beta, "beta"), parameter(de, "de")};
                 return h;
             }),
             "re"_a, "beta"_a, "de"_a)
        .def_property_readonly("re", [](const MorseHolder& h) { return std::get<Morse>(h.value).re; }, "Re, angstrom")
        .def_property_readonly("beta", [](const MorseHolder& h) { return std::get<Morse>(h.value).beta; },
                               "beta, 1/angstrom")
        .def_property_readonly("de", [](const MorseHolder& h) { return std::get<Morse>(h.value).de; }, "De, cm-1")
        .def("__repr__", [](const MorseHolder& h) {
            const Morse& p = std::get<Morse>(h.value);
            return "Morse(re=" + valueText(p.re) + ", beta=" + valueText(p.beta) + ", de=" + valueText(p.de) + ")";
        });

    // The class object is kept in a variable because the loop after this statement adds one
    // property for each coefficient.
    auto doubleWell = py::class_<DoubleWellHolder, PotentialHolder>(m, "DoubleWell",
                                                  R"(Even polynomial V(x) = c2 x^2 + c4 x^4 + ... + c12 x^12, shifted so that
its lowest value on the grid is 0.

Parameters: c2, c4, c6, c8, c10, c12 (cm-1 per angstrom^k), each 0 when not given.)")
        .def(py::init([](const py::object& c2, const py::object& c4, const py::object& c6, const py::object& c8,
                         const py::object& c10, const py::object& c12) {
                 DoubleWellHolder h;
                 // The outer braces are for the struct and the inner ones for its array. Index i
                 // holds the coefficient of x^(2i + 2): DoubleWell(c2=-100, c4=50) stores {-100,
                 // 50, 0, 0, 0, 0}, and c12 is at index 5.
                 h.value = DoubleWell{{parameter(c2, "c2"), parameter(c4, "c4"), parameter(c6, "c6"),
                                       parameter(c8, "c8"), parameter(c10, "c10"), parameter(c12, "c12")}};
                 return h;
             }),
             "c2"_a = 0.0, "c4"_a = 0.0, "c6"_a = 0.0, "c8"_a = 0.0, "c10"_a = 0.0, "c12"_a = 0.0)
        .def_property_readonly(
            "coefficients",
            [](const DoubleWellHolder& h) {
                const auto& c = std::get<DoubleWell>(h.value).c;
                return py::make_tuple(c[0], c[1], c[2], c[3], c[4], c[5]);
            },
            "(c2, c4, c6, c8, c10, c12), cm-1 per angstrom^k")
        .def("__repr__", [](const DoubleWellHolder& h) {
            return coefficientRepr("DoubleWell", std::get<DoubleWell>(h.value).c, kDoubleWellNames);
        });
    // Adds the properties c2 to c12. The getter runs long after the loop has ended, so it must
    // capture i by value; a reference would dangle. For i = 2 the property c6 returns c[2].
    for (std::size_t i = 0; i < kDoubleWellNames.size(); ++i)
        doubleWell.def_property_readonly(
            kDoubleWellNames[i], [i](const DoubleWellHolder& h) { return std::get<DoubleWell>(h.value).c[i]; },
            "cm-1 per angstrom^k");

    auto cosSeries = py::class_<CosSeriesHolder, PotentialHolder>(m, "CosSeries",
                                                 R"(Cosine series in x taken as an angle in radians (a hindered rotor):
V(x) = v0 + (v1/2)(1 - cos x) + (v2/2)(1 - cos 2x) + (v3/2)(1 - cos 3x) + (v4/2)(1 - cos 4x)
       + (v6/2)(1 - cos 6x) + (v12/2)(1 - cos 12x).

Parameters: v1, v2, v3, v4, v6, v12, v0 (cm-1), each 0 when not given. The grid of a rotor
runs over one period: N points spaced 2 pi/N, xmin=0 to xmax=2 pi (N-1)/N, which solve()
takes when no range is given.)")
        .def(py::init([](const py::object& v1, const py::object& v2, const py::object& v3, const py::object& v4,
                         const py::object& v6, const py::object& v12, const py::object& v0) {
                 CosSeriesHolder h;
                 // The order must be that of kCosNames. As v0 is the last parameter, a positional
                 // call such as CosSeries(100) sets v1 and leaves the constant at 0.
                 h.value = CosSeries{{parameter(v1, "v1"), parameter(v2, "v2"), parameter(v3, "v3"), parameter(v4, "v4"),
                                      parameter(v6, "v6"), parameter(v12, "v12"), parameter(v0, "v0")}};
                 return h;
             }),
             "v1"_a = 0.0, "v2"_a = 0.0, "v3"_a = 0.0, "v4"_a = 0.0, "v6"_a = 0.0, "v12"_a = 0.0,
             "v0"_a = 0.0)
        .def_property_readonly(
            "coefficients",
            [](const CosSeriesHolder& h) {
                const auto& v = std::get<CosSeries>(h.value).v;
                return py::make_tuple(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
            },
            "(v1, v2, v3, v4, v6, v12, v0), cm-1")
        .def("__repr__", [](const CosSeriesHolder& h) {
            return coefficientRepr("CosSeries", std::get<CosSeries>(h.value).v, kCosNames);
        });
    // As for DoubleWell, i is captured by value and the name comes from the same index as the
    // coefficient: i = 6 makes the property v0, which returns v[6].
    for (std::size_t i = 0; i < kCosNames.size(); ++i)
        cosSeries.def_property_readonly(
            kCosNames[i], [i](const CosSeriesHolder& h) { return std::get<CosSeries>(h.value).v[i]; }, "cm-1");

    py::class_<SquareWellHolder, PotentialHolder>(m, "SquareWell",
                                                  R"(Square well: V = 0 for x1 < x < x2 and 1e7 cm-1 elsewhere.

Parameters: x1, x2 (angstrom). The result's error_percent estimates the discretisation error.)")
        .def(py::init([](const py::object& x1, const py::object& x2) {
                 SquareWellHolder h;
                 // Each edge is checked only for being a finite number; x1 and x2 are not compared
                 // with each other here.
                 h.value = SquareWell{parameter(x1, "x1"), parameter(x2, "x2")};
                 return h;
             }),
             "x1"_a, "x2"_a)
        .def_property_readonly("x1", [](const SquareWellHolder& h) { return std::get<SquareWell>(h.value).x1; },
                               "angstrom")
        .def_property_readonly("x2", [](const SquareWellHolder& h) { return std::get<SquareWell>(h.value).x2; },
                               "angstrom")
        .def("__repr__", [](const SquareWellHolder& h) {
            const SquareWell& p = std::get<SquareWell>(h.value);
            return "SquareWell(x1=" + valueText(p.x1) + ", x2=" + valueText(p.x2) + ")";
        });

    py::class_<PointsHolder, PotentialHolder>(m, "Points",
                                              R"(A tabulated potential curve: points (x, V), for example an ab initio scan.

Parameters: x (angstrom) and V (cm-1), array-likes of the same length, at least two points,
x strictly increasing, every value finite (checked by solve). The curve is put onto the grid
by a natural cubic spline, or taken as it is when its x already are the grid (as many points,
exactly even spacing). interpolation='rational' puts it on the grid by Floater-Hormann
barycentric rational interpolation of order 5 instead (error O(h^6) for points h apart, against
the spline's O(h^4)): better for sparse points. The level check compares the two and calls a
level 'data-limited' where they differ by 0.05 cm-1 or more. From bohr and hartree:
Points(x_bohr * 0.529177, v_hartree * 219474.63).)")
        .def(py::init([](const py::object& x, const py::object& V, const py::object& interpolation) {
                 PointsHolder h;
                 // x is converted before V, so an error in x is the one reported when both are
                 // wrong. The two lengths are not compared here.
                 PointCurve curve{column(x, "x"), column(V, "V")};
                 // name stays null in two cases: the argument is not a str, or it is a str that
                 // has no UTF-8 form, such as a lone surrogate. The pointer belongs to the Python
                 // string and is valid while interpolation is alive.
                 const char* name = PyUnicode_Check(interpolation.ptr()) ? PyUnicode_AsUTF8(interpolation.ptr()) : nullptr;
                 // The failed UTF-8 conversion leaves a Python error set, which has to go before
                 // the InputError is raised. When the argument was not a str there is nothing to
                 // clear and the call does no harm.
                 if (!name)
                     PyErr_Clear();
                 // A null name and an unknown one both end as an empty optional, so one message
                 // serves for 5, "linear" and unreadable text alike. The optional is read only
                 // after the test that follows.
                 const std::optional<Interpolation> chosen = name ? interpolationFromName(name) : std::nullopt;
                 if (!chosen)
                     raiseInput("Points: interpolation (" + argumentText(interpolation) + ") must be 'cubic' or 'rational'",
                                "bad-argument");
                 curve.interpolation = *chosen;
                 // Moves the two vectors into the holder without copying the points again. The x
                 // and V properties later hand out pointers into these vectors, so they must not
                 // be resized once the object exists.
                 h.value = std::move(curve);
                 return h;
             }),
             "x"_a, "V"_a, "interpolation"_a = "cubic")
        .def_property_readonly(
            "interpolation",
            [](const PointsHolder& h) { return std::string(interpolationName(std::get<PointCurve>(h.value).interpolation)); },
            "'cubic' (natural cubic spline) or 'rational' (Floater-Hormann, order 5)")
        .def_property_readonly(
            "x",
            [](py::object self) {
                // The getter takes self as a Python object, not as a holder, because readOnlyView
                // is given the owner together with the pointer. The pointer leads into the
                // holder's own vector and is valid only while that object lives.
                const auto& c = std::get<PointCurve>(self.cast<const PointsHolder&>().value);
                return readOnlyView(c.x.data(), static_cast<py::ssize_t>(c.x.size()), self);
            },
            "x of the points, angstrom (read-only)")
        .def_property_readonly(
            "V",
            [](py::object self) {
                // The same as for x: the data stay in the holder, and self goes along as their
                // owner.
                const auto& c = std::get<PointCurve>(self.cast<const PointsHolder&>().value);
                return readOnlyView(c.V.data(), static_cast<py::ssize_t>(c.V.size()), self);
            },
            "V of the points, cm-1 (read-only)")
        .def("__len__", [](const PointsHolder& h) { return std::get<PointCurve>(h.value).x.size(); })
        .def("__repr__", [](const PointsHolder& h) {
            const PointCurve& c = std::get<PointCurve>(h.value);
            // Both counts are shown because the constructor accepts different lengths: five x and
            // four V give "Points(<5 x>, <4 V>)", which makes the mismatch visible before solve is
            // called.
            return "Points(<" + std::to_string(c.x.size()) + " x>, <" + std::to_string(c.V.size()) + " V>)";
        });

    // The constructor checks in a fixed order: the type of expr, its UTF-8 form, each keyword, the
    // formula as a whole, and last the keywords left unused. Each of its own errors has the kind
    // of RunError::BadFormula. The holder is filled only when all the checks have passed.
    py::class_<FormulaHolder, PotentialHolder>(m, "Formula",
                                               R"(A potential typed as a formula: V (cm-1) as an expression of x (angstrom;
radians for a torsion) with named parameters given as keywords, in any number.

    quorin.Formula("De*(1-exp(-a*(x-re)))^2 - C6/x^6", De=37244, a=1.8677, re=1.2746, C6=0)

The expression may use x, pi, its parameters, + - * / ^ and the functions exp, log (natural),
sqrt, sin, cos, tanh, abs, pow(a, b), min(a, ...) and max(a, ...). pi is the pi of the kinetic
energy: 3.141592654 on grids of up to 710 points with the dense solver (the window's digits),
full double precision on larger grids and with solver='iterative'. The text is one line: a NUL
or another control character is refused. A formula that cannot be
parsed, that uses a name without a value or that is given a keyword it does not use raises
quorin.InputError here; one that is not a finite number at some grid point raises it from
solve.)")
        .def(py::init([](const py::object& expr, const py::kwargs& params) {
                 if (!PyUnicode_Check(expr.ptr()))
                     raiseInput("Formula: expr (" + argumentText(expr) + ") must be a text, not of type " +
                                    Py_TYPE(expr.ptr())->tp_name,
                                errorName(RunError::BadFormula));
                 Py_ssize_t size = 0;
                 // The form with a size is used so that an embedded NUL stays in the text and
                 // checkFormula sees the whole of it. Taken as a plain C string, the formula would
                 // end at the NUL and the rest would be lost without an error.
                 const char* utf8 = PyUnicode_AsUTF8AndSize(expr.ptr(), &size);
                 if (!utf8) {
                     // A str holding a lone surrogate sets a UnicodeEncodeError here; it is
                     // dropped in favour of the InputError.
                     PyErr_Clear();
                     raiseInput("Formula: expr (" + argumentText(expr) + ") is not text that can be read (UTF-8)",
                                errorName(RunError::BadFormula));
                 }
                 Formula f;
                 f.expr.assign(utf8, static_cast<std::size_t>(size));
                 // Keywords arrive in the order of the call, and f.params keeps that order for the
                 // params property and the repr. A parameter cannot itself be called expr, since
                 // that keyword is taken by the first argument.
                 for (const auto& [key, value] : params) {
                     const std::string name = py::str(key);
                     // A keyword given as **{"a\0b": 1} is text a name cannot hold.
                     if (firstControlByte(name))
                         raiseInput("Formula: parameter \"" + escapedControls(name) + "\" holds " +
                                        controlCharacterPlace(name),
                                    errorName(RunError::BadFormula));
                     // The prefix becomes part of the message of finiteArgument: a=float("nan")
                     // gives an error starting with "Formula: parameter a (".
                     f.params.emplace_back(name, finiteArgument(value, "Formula: parameter " + name,
                                                                errorName(RunError::BadFormula)));
                 }
                 // This needs the complete f.params, since a name in the expression may belong to
                 // any keyword. It must also come before formulaParameters: the std::get there
                 // expects the list of names, and would throw if the text could not be parsed.
                 if (const auto e = checkFormula(f))
                     raiseInput("Formula: " + formulaErrorSentence(*e, f), errorName(RunError::BadFormula));
                 // A keyword the expression does not use is most likely a misspelt one.
                 const auto used = std::get<std::vector<std::string>>(formulaParameters(f.expr));
                 // Formula("a*x", a=1, b=2) stops at b with a message that lists "a" as the name
                 // in use; Formula("x^2", b=2) says that the formula uses none.
                 for (const auto& [name, value] : f.params)
                     if (std::find(used.begin(), used.end(), name) == used.end())
                         raiseInput("Formula: parameter " + name + " is not a name the formula uses (" +
                                        (used.empty() ? std::string("it uses none") : joined(used)) + ")",
                                    errorName(RunError::BadFormula));
                 FormulaHolder h;
                 h.value = std::move(f);
                 return h;
             }),
             "expr"_a)
        .def_property_readonly("expr", [](const FormulaHolder& h) { return std::get<Formula>(h.value).expr; },
                               "the expression")
        .def_property_readonly(
            "params",
            [](const FormulaHolder& h) {
                // A new dict is built at each access, so changing it in Python has no effect on
                // the potential.
                py::dict d;
                for (const auto& [name, value] : std::get<Formula>(h.value).params)
                    d[py::str(name)] = value;
                return d;
            },
            "the parameters as given, {name: value} (a copy)")
        .def("__repr__", [](const FormulaHolder& h) {
            const Formula& f = std::get<Formula>(h.value);
            // Python's own repr quotes the expression and escapes quotes and backslashes in it, so
            // the text can stand as a string literal. The parameters follow as keywords in the
            // order they were given.
            std::string text = "Formula(" + py::repr(py::str(f.expr)).cast<std::string>();
            for (const auto& [name, value] : f.params)
                text += ", " + name + "=" + valueText(value);
            return text + ")";
        });
}

} // namespace quorin::python
