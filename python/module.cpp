// The module quorin: the exceptions, the shared helpers, and the parts defined in the other
// files of this folder.
#include <charconv>
#include <cmath>

#include "python/bindings.h"
#include "text/error_sentences.h"
#include "text/formula_text.h"

namespace quorin::python {

namespace {

// Builds the exception as an object first so that its name attribute can be set, then makes it
// Python's current error; error_already_set picks that up and carries it through the C++ frames.
// The GIL must be held. The class is looked up in the module by className, which must therefore be
// one of the attributes set at import.
[[noreturn]] void raise(const char* className, const std::string& message, std::string_view name)
{
    const py::object cls = py::module_::import("quorin").attr(className);
    py::object exception = cls(message);
    exception.attr("name") = py::str(name.data(), name.size());
    PyErr_SetObject(cls.ptr(), exception.ptr());
    throw py::error_already_set();
}

// The entry a refusal is about, with its value, as a caller of solve() wrote it.
std::string subject(RunError error, const Problem& p)
{
    // Errors tied to no single entry give an empty text, and raiseRunError then leaves out the
    // prefix.
    switch (error) {
    case RunError::OddCount:
    case RunError::TooFew:
    case RunError::TooMany:
    case RunError::Fraction:
        return "points (" + valueText(p.grid.points) + ")";
    case RunError::Range:
        return "xmin (" + valueText(p.grid.xmin) + ") and xmax (" + valueText(p.grid.xmax) + ")";
    case RunError::Mass:
        return "mass (" + valueText(p.mass) + ")";
    case RunError::BadList:
        return "Points";
    default:
        return "";
    }
}

} // namespace

// Gives the shortest text that reads back as the same double, whatever the locale: 0.1 gives
// "0.1", not a long run of digits. The longest such text has 24 characters, so the buffer of 32
// always suffices. to_chars writes no terminating zero, hence the explicit end.
std::string valueText(double value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

void raiseInput(const std::string& message, std::string_view name) { raise("InputError", message, name); }

// Gives a short, one-line picture of an argument for error messages. It raises no Python error of
// its own when repr fails; it falls back to the type, such as "a Foo".
std::string argumentText(const py::handle& value)
{
    constexpr std::size_t kMost = 64;
    std::string text;
    // repr may fail (an int of more digits than the interpreter converts) or be huge.
    PyObject* repr = PyObject_Repr(value.ptr());
    if (repr) {
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(repr, &size);
        // The pointer belongs to repr, so the text is copied out before the reference is dropped.
        if (utf8)
            text.assign(utf8, static_cast<std::size_t>(size));
        Py_DECREF(repr);
    }
    // The conversion to UTF-8 can fail as well as repr. The pending error has to be cleared, or
    // later Python calls would run with it still set and the message being built would be lost.
    if (PyErr_Occurred() || text.empty()) {
        PyErr_Clear();
        return std::string("a ") + Py_TYPE(value.ptr())->tp_name;
    }
    // One line: a repr over several (a numpy array's) is joined with single spaces.
    std::string line;
    // Leading white space is dropped and each inner run becomes one space, so a matrix printed
    // over two lines reads "array([[1., 2.], [3., 4.]])".
    for (const char c : text) {
        const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!space)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    text = std::move(line);
    if (text.size() > kMost) {
        // Cut at a character's start, not inside one.
        std::size_t cut = kMost;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character starts
        // at byte 63, byte 64 is a continuation and the cut moves back to 63, leaving the whole
        // character out.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut) + "...";
    }
    return text;
}

// Accepts floats, ints and other objects Python can convert to a float, NumPy scalars among them.
// NaN and infinities pass, so a caller that cannot use them must test for them, as wholeArgument
// does.
double numberArgument(const py::handle& value, std::string_view name, std::string_view kind)
{
    const std::string who = std::string(name) + " (" + argumentText(value) + "): ";
    // bool needs its own test because it is an int to Python, and True would otherwise be read as
    // 1.
    if (PyBool_Check(value.ptr()) || PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) ||
        (!PyFloat_Check(value.ptr()) && !PyNumber_Check(value.ptr())))
        raiseInput(who + "must be a real number, not of type " + Py_TYPE(value.ptr())->tp_name, kind);
    const double number = PyFloat_AsDouble(value.ptr());
    // PyFloat_AsDouble signals failure by returning -1.0, which is also a legitimate value; only a
    // pending error tells the two apart. An int such as 10**400 fails with OverflowError, while a
    // complex number passes the check above and fails here with a TypeError.
    if (number == -1.0 && PyErr_Occurred()) {
        const bool overflow = PyErr_ExceptionMatches(PyExc_OverflowError);
        PyErr_Clear();
        raiseInput(who + (overflow ? "must be a number within the double range (about 1.8e308)"
                                   : std::string("must be a real number, not of type ") + Py_TYPE(value.ptr())->tp_name),
                   kind);
    }
    return number;
}

// Only None means absent. Zero is a value and is returned as one.
std::optional<double> optionalNumber(const py::handle& value, std::string_view name, std::string_view kind)
{
    if (value.is_none())
        return std::nullopt;
    return numberArgument(value, name, kind);
}

// Returns a double so that a whole number too large for an int is still represented and the caller
// can refuse it by range. Negative numbers pass. The text in what completes the sentence "must be
// ...".
double wholeArgument(const py::handle& value, std::string_view name, std::string_view kind, std::string_view what)
{
    const double number = numberArgument(value, name, kind);
    // The finiteness test is needed because an infinity equals its own truncation and would count
    // as whole.
    if (!std::isfinite(number) || std::trunc(number) != number)
        raiseInput(std::string(name) + " (" + argumentText(value) + "): must be " + std::string(what), kind);
    return number;
}

// The reference points into the Python object, so it is valid only while the caller keeps value
// alive. None is refused like any other wrong type, so optional results must be tested before the
// call.
const ResultHolder& resultArgument(const py::handle& value, std::string_view name)
{
    if (!py::isinstance<ResultHolder>(value))
        raiseInput(std::string(name) + " (" + argumentText(value) + "): must be a quorin.Result, not of type " +
                       Py_TYPE(value.ptr())->tp_name,
                   "bad-argument");
    return value.cast<const ResultHolder&>();
}

void raiseComputation(const std::string& message, std::string_view name)
{
    raise("ComputationError", message, name);
}

// Turns an engine error into the matching Python exception, with the offending entry and its value
// put in front when there is one, as in "points (401): ...".
void raiseRunError(RunError error, const Problem& p)
{
    // Handled first because a formula has its own, more exact sentence; the general one is used
    // only when none is available.
    if (error == RunError::BadFormula)
        raiseInput("Formula: " + problemFormulaSentence(p).value_or(errorSentence(error)), errorName(error));
    const std::string who = subject(error, p);
    const std::string message = (who.empty() ? "" : who + ": ") + errorSentence(error);
    // BadList is named explicitly so that it raises InputError whatever isInputError answers for
    // it.
    if (isInputError(error) || error == RunError::BadList)
        raiseInput(message, errorName(error));
    raiseComputation(message, errorName(error));
}

void warn(const std::string& message)
{
    // A nonzero result means the warning filters raised an exception, which must be passed on at
    // once because it is already pending in Python.
    if (PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 1) != 0)
        throw py::error_already_set(); // warnings turned into errors
}

// Shows n doubles to NumPy without copying them. The array holds a reference to owner, which must
// keep data allocated and unmoved for as long as it lives.
py::array readOnlyView(const double* data, py::ssize_t n, py::object owner)
{
    py::array a(py::dtype::of<double>(), {n}, {static_cast<py::ssize_t>(sizeof(double))}, data, owner);
    // With an owner given, pybind11 would otherwise leave the array writable, even though data is
    // const.
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

// The matrix is stored by columns, with ld doubles from the start of one column to the next, so ld
// must be at least rows. With ld = 4, element (1, 2) lies 1 + 2 x 4 = 9 doubles from the start.
py::array readOnlyMatrix(const double* data, py::ssize_t rows, py::ssize_t cols, py::ssize_t ld, py::object owner)
{
    const auto d = static_cast<py::ssize_t>(sizeof(double));
    py::array a(py::dtype::of<double>(), {rows, cols}, {d, ld * d}, data, owner);
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

} // namespace quorin::python

PYBIND11_MODULE(quorin, m)
{
    namespace py = pybind11;
    using namespace quorin::python;

    m.doc() = R"(Quorin: bound vibrational levels and wavefunctions of a particle in a one-dimensional
potential by the Fourier grid Hamiltonian method, the same engine and the same numbers as the
Quorin window and quorin-cli.

Units: x in angstrom, energies in cm-1, mass in amu. Potentials: Morse, DoubleWell, CosSeries,
SquareWell, Points, Formula. Levels are on the potential's own energy scale; a DoubleWell
subtracts its lowest grid value, Result.shift (see help(quorin.solve)).

    import numpy as np, quorin
    r = quorin.solve(quorin.Morse(re=1.2746, beta=1.8677, de=37244),
                     xmin=0.8, xmax=3.0, points=400, mass=0.979593)
    r.levels[:5]        # cm-1
    r.vectors[:, 0]     # eigenvector of v = 0 on the grid r.x
    quorin.fit(r)       # Te, omega, omega_x, omega_y of the levels as computed
    quorin.rotational(r)  # B_v, D_v; Be, alpha_e, gamma_e
    quorin.thermo(r, T=np.arange(100, 1001, 100))
    up = quorin.solve(quorin.Morse(re=1.52, beta=1.55, de=21000),
                      xmin=0.8, xmax=3.0, points=400, mass=0.979593)
    quorin.franck_condon(r, up, Te=24000).fcf   # rows v' (upper), columns v''

Errors: quorin.InputError (a ValueError) when the input is refused, quorin.ComputationError
(an ArithmeticError) when the computation fails; both are quorin.Error. The exception's
`name` attribute is a short stable name of the cause ("odd-count", "no-convergence", ...).)";

    // These calls return a new reference, or null on failure, so each is stolen rather than
    // borrowed; borrowing would leak one count.
    const py::object error = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("quorin.Error", "Base class of the errors of quorin.", nullptr, nullptr));
    // The two bases let callers catch a refusal either as quorin.Error or as the built-in
    // ValueError.
    const py::object inputError = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "quorin.InputError", "The input was refused: a grid, mass, potential or argument that cannot be used.",
        py::make_tuple(error, py::handle(PyExc_ValueError)).ptr(), nullptr));
    const py::object computationError = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "quorin.ComputationError",
        "The computation failed: a result out of the double range, no convergence, or an interrupted run.",
        py::make_tuple(error, py::handle(PyExc_ArithmeticError)).ptr(), nullptr));
    if (!error || !inputError || !computationError)
        throw py::error_already_set();
    // raise() finds its classes through these attribute names, so renaming InputError or
    // ComputationError here means changing raiseInput or raiseComputation too.
    m.attr("Error") = error;
    m.attr("InputError") = inputError;
    m.attr("ComputationError") = computationError;
    m.attr("__version__") = QUORIN_VERSION;

    definePotentials(m);
    defineSolve(m);
    defineAnalysis(m);
    defineFranckCondon(m);
    defineRotor(m);
    defineLines(m);
    defineInverse(m);
}
