#pragma once
// What the parts of the Python module share: the potential classes' C++ side, the result the
// module hands out, the exceptions it raises and small conversions.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "engine/problem.h"
#include "engine/solve.h"

namespace quorin::python {

namespace py = pybind11;

/// A potential as Python holds it: the engine's own value, never changed after construction.
/// Each Python potential class (Morse, DoubleWell, ...) is a subclass with the same layout.
struct PotentialHolder {
    Potential value;
};
struct MorseHolder : PotentialHolder {};
struct DoubleWellHolder : PotentialHolder {};
struct CosSeriesHolder : PotentialHolder {};
struct SquareWellHolder : PotentialHolder {};
struct PointsHolder : PotentialHolder {};
struct FormulaHolder : PotentialHolder {};

/// The Python Result: the engine's snapshot, shared so that the arrays handed out (views into
/// it) keep it alive, and the number of levels the caller asked to see.
struct ResultHolder {
    std::shared_ptr<const Result> result;
    int count = 0;           ///< levels shown in levels, vectors, x_mean, x_rms
    py::object potential;    ///< the Python potential object the problem was made from
};

/// Shortest decimal text that reads back to the same double (the CLI's way of writing a value).
std::string valueText(double value);

/// Raises quorin.InputError (a ValueError) with the message; name is the short name of the
/// refusal kept in the exception's `name` attribute ("odd-count", "bad-temperature", ...).
[[noreturn]] void raiseInput(const std::string& message, std::string_view name);
/// Raises quorin.ComputationError (an ArithmeticError).
[[noreturn]] void raiseComputation(const std::string& message, std::string_view name);
/// Raises the exception of an engine failure for problem p: the entry and its value, then the
/// CLI's sentence ("points (21): the number of points must be even").
[[noreturn]] void raiseRunError(RunError error, const Problem& p);

/// A short repr of an argument for a refusal: at most 64 characters, the rest cut with "...";
/// the type's name when the object has no usable repr.
std::string argumentText(const py::handle& value);

/// The number a caller passed for the argument called name: an int, a float or anything with
/// __float__ or __index__ (numpy scalars), not a bool nor text. Any other value, or an int
/// beyond the double range, raises InputError("name (value): must be a real number ...", kind).
double numberArgument(const py::handle& value, std::string_view name, std::string_view kind);
/// As numberArgument, None giving nothing.
std::optional<double> optionalNumber(const py::handle& value, std::string_view name, std::string_view kind);
/// A number that must be whole: refuses NaN, infinities and fractions with InputError
/// "name (value): must be <what>", what saying the whole numbers taken.
double wholeArgument(const py::handle& value, std::string_view name, std::string_view kind, std::string_view what);
/// A quorin.Result argument; anything else raises InputError.
const ResultHolder& resultArgument(const py::handle& value, std::string_view name = "result");

/// A UserWarning with the message, pointing at the caller's line.
void warn(const std::string& message);

/// A read-only numpy view of n doubles from data with the given stride (in doubles), kept
/// alive by owner.
py::array readOnlyView(const double* data, py::ssize_t n, py::object owner);
/// A read-only numpy view of a rows x cols matrix, column c starting at data + c * ld.
py::array readOnlyMatrix(const double* data, py::ssize_t rows, py::ssize_t cols, py::ssize_t ld, py::object owner);

void definePotentials(py::module_& m);
void defineSolve(py::module_& m);
void defineAnalysis(py::module_& m);
void defineFranckCondon(py::module_& m);
void defineRotor(py::module_& m);
void defineLines(py::module_& m);
void defineInverse(py::module_& m);

} // namespace quorin::python
