// quorin.levels_table and quorin.line_list: E(v, J) of a solved curve for every J, and the
// rovibrational line list of one curve or of an electronic band between two, as numpy arrays.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/line_list.h"
#include "engine/rovib_levels.h"
#include "python/bindings.h"
#include "python/interrupt.h"
#include "text/franck_condon_text.h"
#include "text/line_list_files.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

// Turns a Python number into an int from 0 to most. Both 5 and 5.0 are accepted, while 5.5, NaN
// and an infinity are refused inside wholeArgument before the range is looked at.
int wholeIn(const py::handle& value, std::string_view name, int most)
{
    const double v = wholeArgument(value, name, "bad-argument", "a whole number of 0 or more");
    // The range is tested while the value is still a double, because converting a double that does
    // not fit an int is undefined behaviour. With most = 2000, an argument of 1e12 is refused here
    // and never reaches the cast.
    if (v < 0 || v > most)
        raiseInput(std::string(name) + " (" + argumentText(value) + "): must be a whole number from 0 to " +
                       std::to_string(most),
                   "bad-argument");
    return static_cast<int>(v);
}

// Solves one curve for J = 0 to Jmax and turns each kind of failure into a Python exception, so
// callers receive usable levels or do not return. An empty vmax sets no upper limit on v. Both
// levelsTable and lineListOf get their levels here.
RovibLevels levelsOf(const ResultHolder& r, int Jmax, std::optional<int> vmax)
{
    // Declared outside the block below so that the outcome outlives the release of the GIL and is
    // examined only once the GIL is held again.
    std::optional<RovibOutcome> outcome;
    InterruptObserver observer;
    {
        // Other Python threads can run during the solve. No Python object may be touched in this
        // block, and it has to close before anything below raises, since creating an exception
        // needs the GIL.
        py::gil_scoped_release release;
        outcome = rovibLevels(r.result->problem(), Jmax, vmax, &observer);
    }
    // Tested before the outcome, so that an interrupt reaches the caller as the pending Python
    // exception and not as an error of the run it stopped.
    if (observer.interrupted())
        throw py::error_already_set();
    if (const auto* e = std::get_if<RovibError>(&*outcome)) {
        // Only a failed run whose cause is not the input becomes a ComputationError, named after
        // that cause. The other errors, including a run refused for its input, become an
        // InputError named bad-rotation.
        if (e->kind == RovibError::Kind::Run && !isInputError(e->run))
            raiseComputation(rovibErrorText(*e), errorName(e->run));
        raiseInput(rovibErrorText(*e), "bad-rotation");
    }
    return std::move(std::get<RovibLevels>(*outcome));
}

// Each key of kw becomes an attribute of the returned object, so kw["E"] is read as result.E.
py::object namespaceOf(py::kwargs kw)
{
    return py::module_::import("types").attr("SimpleNamespace")(**kw);
}

// Checks all arguments before the solve starts, then lays the levels out as a rectangle with v
// down the rows and J along the columns. The number of bound levels may differ from one J to the
// next, so short columns are padded.
py::object levelsTable(const py::object& result, const py::object& JmaxObject, const py::object& vmaxObject)
{
    const ResultHolder& r = resultArgument(result);
    const int Jmax = wholeIn(JmaxObject, "J_max", kMaxRotationalJ);
    std::optional<int> vmax;
    if (!vmaxObject.is_none())
        vmax = wholeIn(vmaxObject, "v_max", 1000000);
    const RovibLevels levels = levelsOf(r, Jmax, vmax);
    // The row count is the largest level count over all J. With counts 3, 3, 2 for J = 0, 1, 2 the
    // arrays are 3 by 3, and the cell v = 2, J = 2 holds NaN in E and False in quasibound. With no
    // level at any J they have 0 rows and Jmax + 1 columns.
    int rows = 0;
    for (const RovibJ& j : levels.J)
        rows = std::max(rows, j.count());
    // NumPy memory is uninitialised here, so the loop below has to write every cell, the padding
    // included.
    py::array_t<double> E({rows, Jmax + 1});
    py::array_t<bool> quasibound({rows, Jmax + 1});
    auto e = E.mutable_unchecked<2>();
    auto q = quasibound.mutable_unchecked<2>();
    for (int v = 0; v < rows; ++v)
        for (int J = 0; J <= Jmax; ++J) {
            const RovibJ& j = levels.J[static_cast<std::size_t>(J)];
            e(v, J) = v < j.count() ? j.energy[static_cast<std::size_t>(v)] : std::nan("");
            // The comparison with count() must come first: it keeps kind from being indexed past
            // its end in the padded cells.
            q(v, J) = v < j.count() && j.kind[static_cast<std::size_t>(v)] == RovibLevelKind::Quasibound;
        }
    std::vector<double> B, D;
    for (const RotationalLevel& c : levels.rotational) {
        B.push_back(c.B);
        // A missing D becomes NaN rather than being skipped, which keeps B_v and D_v the same
        // length and lined up by index.
        D.push_back(c.D ? *c.D : std::nan(""));
    }
    py::kwargs kw;
    kw["E"] = E;
    kw["quasibound"] = quasibound;
    // Built from a pointer with no owner, the array copies the numbers, which it must because B
    // and D are destroyed on return.
    kw["B_v"] = py::array_t<double>(static_cast<py::ssize_t>(B.size()), B.data());
    kw["D_v"] = py::array_t<double>(static_cast<py::ssize_t>(D.size()), D.data());
    kw["J_max"] = Jmax;
    // The caller's own object is handed back, so None stays None and is not replaced by the
    // highest v found.
    kw["v_max"] = vmaxObject;
    return namespaceOf(kw);
}

// Being noreturn, this can end dipoleArgument without a return value after it.
[[noreturn]] void refuseDipole(const py::object& dipole, const std::string& why)
{
    raiseInput("dipole (" + argumentText(dipole) + "): " + why, "bad-dipole");
}

// dipole: a number, a sequence of polynomial coefficients c0, c1, ... in (x - x0), an (n, 2)
// array of points x, mu, or the name of a file of two columns x, mu.
TransitionDipole dipoleArgument(const py::object& dipole, const py::object& x0Object, const py::object& unitObject)
{
    TransitionDipole d;
    const std::string unit = py::str(unitObject);
    const std::optional<DipoleUnit> u = dipoleUnitFromName(unit);
    if (!u)
        raiseInput("dipole_unit (" + argumentText(unitObject) + "): must be 'debye' or 'au'", "bad-dipole");
    d.unit = *u;
    // Strings are taken as file names before any conversion, because NumPy would read the text
    // "1.5" as a number. Objects with __fspath__, such as pathlib paths, go the same way.
    if (py::isinstance<py::str>(dipole) || py::hasattr(dipole, "__fspath__")) {
        const std::string path = py::str(py::module_::import("os").attr("fspath")(dipole));
        std::string error;
        std::optional<DipoleTable> table = readDipoleFile(path, error);
        if (!table)
            raiseInput("dipole: " + error, "bad-dipole");
        d.function = std::move(*table);
        return d;
    }
    // bool is a subclass of int in Python, so True would otherwise pass the integer test below and
    // become a constant dipole of 1.
    if (PyBool_Check(dipole.ptr()))
        refuseDipole(dipole, "must be a number, coefficients, an (n, 2) array of x, mu or a file name");
    if (PyFloat_Check(dipole.ptr()) || PyLong_Check(dipole.ptr())) {
        d.function = DipoleConstant{numberArgument(dipole, "dipole", "bad-dipole")};
        return d;
    }
    py::array_t<double> a;
    // Ragged or non-numeric input makes NumPy raise its own error, which is replaced here by the
    // InputError used for the other refused dipoles.
    try {
        a = py::module_::import("numpy").attr("asarray")(dipole, "dtype"_a = "float64");
    } catch (const py::error_already_set&) {
        refuseDipole(dipole, "must be a number, coefficients, an (n, 2) array of x, mu or a file name");
    }
    // The shape alone decides the meaning: [0, 1] is one-dimensional and gives c0 = 0, c1 = 1,
    // while [[0.8, 1.0], [1.2, 1.1]] is a table of two points.
    if (a.ndim() == 1 && a.shape(0) >= 1) {
        DipolePolynomial p;
        for (py::ssize_t k = 0; k < a.shape(0); ++k)
            p.c.push_back(a.at(k));
        // x0 is read on this path only, as the other forms of dipole have no expansion point.
        p.x0 = numberArgument(x0Object, "dipole_x0", "bad-dipole");
        d.function = std::move(p);
        return d;
    }
    // A table needs at least two points, so shape (1, 2) is refused, as is (2, 3), where the
    // second dimension is not an x, mu pair.
    if (a.ndim() == 2 && a.shape(1) == 2 && a.shape(0) >= 2) {
        DipoleTable t;
        for (py::ssize_t k = 0; k < a.shape(0); ++k) {
            t.x.push_back(a.at(k, 0));
            t.mu.push_back(a.at(k, 1));
        }
        d.function = std::move(t);
        return d;
    }
    refuseDipole(dipole, "must be a number, coefficients, an (n, 2) array of x, mu or a file name");
}

// Reads a pair whose order is even J, then odd J. A two-character string such as "11" counts as a
// sequence of length 2, but its items are strings and numberArgument refuses them.
SpinWeights weightsArgument(const py::object& w, std::string_view name)
{
    const py::sequence s = py::reinterpret_borrow<py::sequence>(w);
    if (!py::isinstance<py::sequence>(w) || py::len(s) != 2)
        raiseInput(std::string(name) + " (" + argumentText(w) + "): must be two weights (even J, odd J)", "bad-weight");
    return {numberArgument(s[0], name, "bad-weight"), numberArgument(s[1], name, "bad-weight")};
}

// Runs in stages: convert the options, solve the one or two curves, compute the list without the
// GIL, then copy it into NumPy arrays. The partition function table is added last, and only when
// pf_T is given.
py::object lineListOf(const py::object& lowerObject, const py::object& upperObject, const py::object& JmaxObject,
                      const py::object& vmaxObject, const py::object& dipole, const py::object& dipoleUnit,
                      const py::object& dipoleX0, const py::object& T, const py::object& Te,
                      const py::object& spinWeights, const py::object& upperSpinWeights, const py::object& pfT)
{
    const ResultHolder& lowerResult = resultArgument(lowerObject, "lower");
    // A null pointer stands for the single-curve case from here on. Otherwise it points into the
    // Python object the caller passed, which stays alive for the whole call.
    const ResultHolder* upperResult = upperObject.is_none() ? nullptr : &resultArgument(upperObject, "upper");
    const int Jmax = wholeIn(JmaxObject, "J_max", kMaxRotationalJ);
    std::optional<int> vmax;
    if (!vmaxObject.is_none())
        vmax = wholeIn(vmaxObject, "v_max", 1000000);
    LineListOptions o;
    o.dipole = dipoleArgument(dipole, dipoleX0, dipoleUnit);
    o.temperature = numberArgument(T, "T", "bad-temperature");
    o.Te = optionalNumber(Te, "Te", "bad-Te");
    o.lowerWeights = weightsArgument(spinWeights, "spin_weights");
    // Without a value of its own, upperWeights keeps the default of LineListOptions.
    if (!upperSpinWeights.is_none())
        o.upperWeights = weightsArgument(upperSpinWeights, "upper_spin_weights");

    // Both curves are solved with the same Jmax and vmax. This is the slow part, so the options
    // above are converted first and a bad one is refused without waiting for it.
    const RovibLevels lower = levelsOf(lowerResult, Jmax, vmax);
    std::optional<RovibLevels> upper;
    if (upperResult)
        upper = levelsOf(*upperResult, Jmax, vmax);
    std::optional<LineListOutcome> outcome;
    {
        // The arguments have been turned into C++ values by now, so the GIL is not needed until
        // the outcome is read.
        py::gil_scoped_release release;
        outcome = lineList(lower, upper ? &*upper : nullptr, o);
    }
    if (const auto* e = std::get_if<LineListError>(&*outcome)) {
        // A result that is not finite counts as a failed computation. The other refusals are
        // reported as bad input.
        if (e->kind == LineListError::Kind::NotFinite)
            raiseComputation(lineListErrorText(*e), "not-finite");
        raiseInput(lineListErrorText(*e), "bad-line-list");
    }
    const LineList& list = std::get<LineList>(*outcome);
    // The list is still returned after the warning, unless the caller's filters turn warnings into
    // errors, in which case the call ends here with that exception.
    if (list.edgeShare > kPartitionEdgeShare)
        warn("at " + valueText(list.temperature) + " K the highest levels computed hold " +
             scientificText(list.edgeShare, 2) + " of Q(T) (more than 1e-6): raise J_max or v_max");

    const py::module_ np = py::module_::import("numpy");
    // The names, order and widths must match the Row struct below field by field, because rows are
    // written straight into the array's memory. NumPy packs these fields without gaps: 3 x 4 + 2 x
    // 8 + 1 = 29 bytes a row.
    const py::object levelType = np.attr("dtype")(py::list(py::make_tuple(
        py::make_tuple("state", "i4"), py::make_tuple("v", "i4"), py::make_tuple("J", "i4"), py::make_tuple("E", "f8"),
        py::make_tuple("g", "f8"), py::make_tuple("quasibound", "?"))));
    py::object levels = np.attr("zeros")(list.levels.size(), levelType);
    {
        struct Row {
            std::int32_t state, v, J;
            double E, g;
            // Without the packed attribute the compiler would align E to offset 16, while NumPy
            // expects it at 12, right after the three 4-byte integers.
            bool quasibound;
        } __attribute__((packed));
        // Wrapping levels in py::array adds a reference to the same NumPy array and does not copy
        // it, so the writes land in the object that is returned.
        auto* rows = static_cast<Row*>(py::array(levels).mutable_data());
        for (std::size_t k = 0; k < list.levels.size(); ++k) {
            const LineLevel& l = list.levels[k];
            rows[k] = {l.state, l.v, l.J, l.energy, l.g, l.kind == RovibLevelKind::Quasibound};
        }
    }
    // Here too the fields must match their Row: six doubles, four 4-byte integers, one character,
    // two 8-byte integers and two doubles make 48 + 16 + 1 + 16 + 16 = 97 bytes. The odd byte of
    // branch puts upper at offset 65, which only a packed struct reproduces.
    const py::object lineType = np.attr("dtype")(py::list(py::make_tuple(
        py::make_tuple("wavenumber", "f8"), py::make_tuple("S", "f8"), py::make_tuple("A", "f8"),
        py::make_tuple("E_lower", "f8"), py::make_tuple("g_upper", "f8"), py::make_tuple("g_lower", "f8"),
        py::make_tuple("v_upper", "i4"), py::make_tuple("J_upper", "i4"), py::make_tuple("v_lower", "i4"),
        py::make_tuple("J_lower", "i4"), py::make_tuple("branch", "S1"), py::make_tuple("upper", "i8"),
        py::make_tuple("lower", "i8"), py::make_tuple("moment", "f8"), py::make_tuple("honl_london", "f8"))));
    py::object lines = np.attr("zeros")(list.lines.size(), lineType);
    {
        struct Row {
            double nu, S, A, El, gu, gl;
            std::int32_t vu, Ju, vl, Jl;
            char branch;
            std::int64_t upper, lower;
            double moment, hl;
        } __attribute__((packed));
        auto* rows = static_cast<Row*>(py::array(lines).mutable_data());
        for (std::size_t k = 0; k < list.lines.size(); ++k) {
            const Line& l = list.lines[k];
            // A line stores its two levels as indices into list.levels. The levels array was
            // filled in the same order, so the upper and lower columns can index result.levels
            // directly.
            const LineLevel& u = list.levels[static_cast<std::size_t>(l.upper)];
            const LineLevel& d = list.levels[static_cast<std::size_t>(l.lower)];
            rows[k] = {l.wavenumber, l.intensity, l.A, d.energy, u.g, d.g, u.v, u.J, d.v, d.J,
                       l.branch == Branch::P ? 'P' : 'R', l.upper, l.lower, l.moment, l.honlLondon};
        }
    }
    py::kwargs kw;
    kw["levels"] = levels;
    kw["lines"] = lines;
    kw["T"] = list.temperature;
    kw["Q"] = list.Q;
    kw["Q_edge_share"] = list.edgeShare;
    kw["Te"] = list.electronic ? py::object(py::float_(list.Te)) : py::none();
    py::list conventions;
    for (const std::string& s : lineListConventions(list))
        conventions.append(s);
    kw["conventions"] = conventions;
    if (!pfT.is_none()) {
        // ravel lets pf_T be a single number or an array of any shape; a scalar gives a table of
        // one row, and pf.T is the flattened form.
        const py::array_t<double> temperatures = np.attr("asarray")(pfT, "dtype"_a = "float64").attr("ravel")();
        // Which levels lie at the edge does not depend on temperature, so they are marked once for
        // the whole table. With a single curve its own Jmax fills both places.
        const std::vector<char> edge = edgeLevels(list, lower.Jmax, upper ? upper->Jmax : lower.Jmax);
        py::array_t<double> Q(temperatures.shape(0));
        py::array_t<double> share(temperatures.shape(0));
        for (py::ssize_t k = 0; k < temperatures.shape(0); ++k) {
            const double t = temperatures.at(k);
            // Written as !(t > 0) so that NaN is refused along with zero and negative values;
            // isfinite then catches infinity.
            if (!(t > 0) || !std::isfinite(t))
                raiseInput("pf_T: every temperature must be a number above 0 K", "bad-temperature");
            const PartitionValue q = partitionFunction(list.levels, edge, t);
            Q.mutable_at(k) = q.Q;
            share.mutable_at(k) = q.edgeShare;
        }
        py::kwargs pf;
        pf["T"] = temperatures;
        pf["Q"] = Q;
        pf["edge_share"] = share;
        kw["pf"] = namespaceOf(pf);
    }
    return namespaceOf(kw);
}

} // namespace

void defineLines(py::module_& m)
{
    // The bound functions take plain Python objects, so a wrong type reaches the checks above and
    // raises InputError instead of pybind11's TypeError.
    m.def("levels_table", &levelsTable, "result"_a, "J_max"_a, "v_max"_a = py::none(),
          R"(E(v, J) of a solved diatomic curve for J = 0 .. J_max, each J solved on the result's grid
with its mass and solver choice (the same numbers as solve(..., J=J)).

result  quorin.Result of the curve (x the internuclear distance, above 0 on the whole grid)
J_max   highest J, 0 to 2000
v_max   highest v; None (default): every level bound on the grid at each J

Returns a namespace: E (v rows, J columns, cm-1, NaN where the level is not bound), quasibound
(same shape; quasibound levels are not yet told apart, all False), B_v and D_v (cm-1) of J = 0.)");
    // pybind11 matches these names to the parameters of lineListOf by position, so the two orders
    // must be changed together. Everything after kw_only has to be passed by name.
    m.def("line_list", &lineListOf, "lower"_a, "upper"_a = py::none(), py::kw_only(), "J_max"_a,
          "v_max"_a = py::none(), "dipole"_a = 1.0, "dipole_unit"_a = "debye", "dipole_x0"_a = 0.0, "T"_a = 296.0,
          "Te"_a = py::none(), "spin_weights"_a = py::make_tuple(1, 1), "upper_spin_weights"_a = py::none(),
          "pf_T"_a = py::none(),
          R"(The rovibrational line list of one curve (P and R branches of every band) or of the
electronic band between two curves (1Sigma-1Sigma).

lower, upper  quorin.Result of the curve (or lower state) and of the upper state (same grid and mass)
J_max, v_max  the levels: J = 0 .. J_max, v up to v_max (None: every bound level)
dipole        the dipole (transition dipole) function: a number, coefficients c0, c1, ... of
              c0 + c1 (x - dipole_x0) + ..., an (n, 2) array of x (angstrom), mu, or a file name
dipole_unit   'debye' or 'au'
T             temperature of the intensities, K
Te            energy between the two minima, cm-1; None: the difference of the minima
spin_weights  nuclear-spin weights (even J, odd J) of the lower curve; upper_spin_weights of the
              upper (None: the same)
pf_T          temperatures for a table of Q(T) (result.pf.T, .Q, .edge_share)

Returns a namespace: levels (numpy structured array: state, v, J, E, g, quasibound), lines
(wavenumber, S, A, E_lower, g_upper, g_lower, v_upper, J_upper, v_lower, J_lower, branch,
upper, lower, moment, honl_london; by wavenumber), T, Q, Q_edge_share, Te and conventions
(every formula and unit, as the files' headers say them).)");
}

} // namespace quorin::python
