// franck_condon(): two results put together as one electronic transition, with the rules and
// the numbers of quorin-cli fcf and the window's Franck-Condon tool.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/franck_condon.h"
#include "python/bindings.h"
#include "python/interrupt.h"
#include "text/franck_condon_text.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

/// The analysis, shared by the arrays handed out (views into it).
struct FranckCondonHolder {
    // The tables live behind this pointer, so their addresses stay the same when the holder is
    // moved into its Python object; the numpy views rely on that.
    std::shared_ptr<const FranckCondon> fc;
    SpectrumKind kind = SpectrumKind::Absorption;
};

/// A read-only numpy view of a band table, shape (rows v', columns v'').
py::array tableView(const BandTable& t, py::object owner)
{
    // numpy strides count bytes, not elements. For a table of 3 rows and 4 columns a step along a
    // row is 8 bytes and a step to the next row 32, so t.values must be row-major with rows * cols
    // entries.
    const auto d = static_cast<py::ssize_t>(sizeof(double));
    py::array a(py::dtype::of<double>(), {static_cast<py::ssize_t>(t.rows), static_cast<py::ssize_t>(t.cols)},
                {static_cast<py::ssize_t>(t.cols) * d, d}, t.values.data(), owner);
    // pybind11 marks an array built on a base that is not itself an array as writeable. Clearing
    // the flag keeps Python code from changing numbers that the shared const analysis also shows
    // through other views.
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

// The one-dimensional counterpart of tableView. values must belong to the analysis that owner
// keeps alive, because the array points into the vector and copies nothing.
py::array listView(const std::vector<double>& values, py::object owner)
{
    return readOnlyView(values.data(), static_cast<py::ssize_t>(values.size()), owner);
}

// The short name of each refusal, kept in the exception's `name`.
const char* refusalName(FranckCondonError::Kind kind)
{
    using Kind = FranckCondonError::Kind;
    // The names are not one to one: PointCount and Range both give "different-grid", Fwhm and
    // FwhmTooWide both "bad-fwhm". Only the message tells such kinds apart.
    switch (kind) {
    case Kind::BadCurve: return "bad-curve";
    case Kind::PointCount: return "different-grid";
    case Kind::Range: return "different-grid";
    case Kind::Mass: return "different-mass";
    case Kind::LevelCount: return "bad-vmax";
    case Kind::Te: return "bad-te";
    case Kind::Temperature: return "bad-temperature";
    case Kind::Fwhm: return "bad-fwhm";
    case Kind::DipoleFunction: return "bad-dipole";
    case Kind::DipoleNotFinite: return "bad-dipole";
    case Kind::NotFinite: return "not-finite";
    case Kind::FwhmTooWide: return "bad-fwhm";
    case Kind::SpectrumSize: return "spectrum-too-large";
    case Kind::ProfileNotFinite: return "not-finite";
    case Kind::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators above; without this return such a value
    // would run off the end of the function.
    return "refused";
}

// Maps a Python string to its enumerator by exact, case-sensitive comparison. N is deduced from
// the table of names, so an added entry changes both the lookup and the sentence that lists the
// accepted values. argument is the Python parameter's name for the message, kind the short name
// kept in the exception.
template <typename Enum, std::size_t N>
Enum choice(const char* argument, const py::object& value, const std::pair<const char*, Enum> (&names)[N],
            const std::string& kind)
{
    std::string all;
    // The separator depends on the position: a bare quote first, " or " before the last name, a
    // comma in between. Two names give 'debye' or 'au'; three would give 'a', 'b' or 'c'.
    for (std::size_t i = 0; i < N; ++i)
        all += (i == 0 ? "'" : i + 1 == N ? " or '" : ", '") + std::string(names[i].first) + "'";
    // The type is tested before the cast, so that a number or None gets the sentence with the
    // accepted names and not pybind11's own cast error.
    if (!py::isinstance<py::str>(value))
        raiseInput(std::string(argument) + " (" + argumentText(value) + "): must be " + all, kind);
    const std::string text = value.cast<std::string>();
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i].first)
            return names[i].second;
    raiseInput(std::string(argument) + " ('" + text + "'): must be " + all, kind);
}

// Reads vmax_lower and vmax_upper. None becomes nullopt, which sets no limit; numpy integers are
// taken like Python's, since the test asks for __index__ and not for int.
std::optional<int> levelArgument(const char* argument, const py::object& value)
{
    if (value.is_none())
        return std::nullopt;
    // The order of the tests matters: the cast runs only for an object with __index__ that is not
    // a bool. True is an int to Python and would otherwise pass as level 1.
    if (!PyIndex_Check(value.ptr()) || PyBool_Check(value.ptr()) || value.cast<long long>() < 0)
        raiseInput(std::string(argument) + " (" + argumentText(value) + "): must be a level v, a whole "
                   "number of 0 or more, or None",
                   "bad-vmax");
    const auto v = value.cast<long long>();
    // Clamped before the narrowing, because a level such as 5000000000 does not fit an int; it
    // becomes 1000000000.
    return static_cast<int>(std::min<long long>(v, 1000000000));
}

// levels: None (each result's own choice when solve() was given one, else its bound levels),
// 'bound', 'all', 'listed' or a count of 1 or more.
std::optional<LevelRequest> levelsArgument(const py::object& value)
{
    if (value.is_none())
        return std::nullopt;
    // Built ahead of the tests because the refusals below share it, so argumentText also runs for
    // values that are then accepted.
    const std::string mustBe = "levels (" + argumentText(value) + "): must be 'bound', 'all', 'listed', a count of 1 "
                               "or more, or None";
    if (py::isinstance<py::str>(value)) {
        const std::string text = value.cast<std::string>();
        if (text == "bound")
            return LevelRequest{LevelRequest::Kind::Bound, 0};
        if (text == "all")
            return LevelRequest{LevelRequest::Kind::All, 0};
        if (text == "listed")
            return LevelRequest{LevelRequest::Kind::Listed, 0};
        raiseInput(mustBe, "bad-levels");
    }
    // A float has no __index__, so 3.0 is refused although it is whole; True has one and would
    // count as 1, hence the separate test for bool.
    if (!PyIndex_Check(value.ptr()) || PyBool_Check(value.ptr()))
        raiseInput(mustBe, "bad-levels");
    int overflow = 0;
    // PyNumber_Index gives a new reference, or null with an exception set when __index__ raises.
    // reinterpret_steal takes that reference over without adding another, and the null case skips
    // the conversion on the next line.
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    // An int too large for long long sets overflow to 1 or -1 and returns -1 without raising, so
    // count has a meaning only while overflow is 0.
    const long long count = index ? PyLong_AsLongLongAndOverflow(index.ptr(), &overflow) : 0;
    // An exception from the object's own __index__ is passed on as it is and does not become an
    // InputError.
    if (PyErr_Occurred())
        throw py::error_already_set();
    // A huge negative int has overflow -1 and is refused like 0 or -3. A huge positive one, 10**30
    // for example, is a valid count and goes on to the cap.
    if (overflow < 0 || (overflow == 0 && count < 1))
        raiseInput(mustBe, "bad-levels");
    // Counts above 1000000000 are cut to that number so that the narrowing to int cannot overflow.
    // The overflow case is picked out first because count is -1 there.
    return LevelRequest{LevelRequest::Kind::Count, overflow > 0 ? 1000000000 : static_cast<int>(std::min(count, 1000000000LL))};
}

// Declared noreturn so that a branch of dipoleArgument can end in it: the code after the call may
// rely on tdm having passed the test.
[[noreturn]] void refuseDipole(const py::object& tdm, const std::string& why)
{
    raiseInput("tdm (" + argumentText(tdm) + "): " + why, "bad-dipole");
}

// tdm: a number, a sequence of polynomial coefficients, an (n, 2) array of points x, mu, or
// the name of a file of columns x, mu. Text in bytes is neither a number nor a file name.
TransitionDipole dipoleArgument(const py::object& tdm, const py::object& x0Object, const py::object& unitObject)
{
    static constexpr std::pair<const char*, DipoleUnit> kUnits[] = {{"debye", DipoleUnit::Debye},
                                                                   {"au", DipoleUnit::AtomicUnits}};
    TransitionDipole d;
    // tdm_unit and tdm_x0 are checked before tdm is looked at, so a bad tdm_x0 is refused even
    // when tdm is a plain number, which makes no use of it.
    d.unit = choice("tdm_unit", unitObject, kUnits, "bad-dipole");
    const double x0 = numberArgument(x0Object, "tdm_x0", "bad-dipole");
    if (!std::isfinite(x0))
        raiseInput("tdm_x0 (" + argumentText(x0Object) + "): must be a finite number of angstrom", "bad-dipole");
    const std::string forms = "must be a number, a sequence of polynomial coefficients, an (n, 2) array of x, mu or "
                              "a file name";
    // Tested before numpy sees the value: asarray reads a bytearray or a memoryview of bytes as
    // unsigned integers, and these would pass the dtype test below as coefficients.
    if (PyBytes_Check(tdm.ptr()) || PyByteArray_Check(tdm.ptr()) || PyMemoryView_Check(tdm.ptr()))
        refuseDipole(tdm, forms + ", not bytes");
    if (py::isinstance<py::str>(tdm) || py::hasattr(tdm, "__fspath__")) {
        // os.fspath returns text unchanged and calls __fspath__ on other objects, such as pathlib
        // paths. That method may also return bytes, which is why the result is tested for text
        // again.
        const py::object path = py::module_::import("os").attr("fspath")(tdm);
        if (!py::isinstance<py::str>(path))
            refuseDipole(tdm, forms + "; give the file name as text");
        std::string error;
        // The reader is not told the unit of mu; tdm_unit reaches the engine through d.unit, set
        // above. An empty optional means failure, with the reason in error.
        std::optional<DipoleTable> table = readDipoleFile(path.cast<std::string>(), error);
        if (!table)
            raiseInput("tdm: " + error, "bad-dipole");
        d.function = std::move(*table);
        return d;
    }
    // bool is a subclass of int, so without this test True would pass PyLong_Check below and
    // become a constant moment of 1.
    if (PyBool_Check(tdm.ptr()))
        refuseDipole(tdm, forms + ", not True or False");
    // numpy.float64 is a subclass of float and takes this branch as well. Other numpy scalars come
    // out of asarray as arrays of no dimensions and become a constant further down.
    if (PyFloat_Check(tdm.ptr()) || PyLong_Check(tdm.ptr())) {
        const double value = numberArgument(tdm, "tdm", "bad-dipole");
        if (!std::isfinite(value))
            refuseDipole(tdm, "must be a finite number of " + std::string(d.unit == DipoleUnit::Debye ? "debye" : "e a0"));
        d.function = DipoleConstant{value};
        return d;
    }
    // Sequences and arrays: numbers only (numpy would read text and bytes as numbers).
    const py::module_ np = py::module_::import("numpy");
    py::object raw;
    try {
        // Whatever numpy or the object's own conversion raises here is turned into the same
        // InputError as the other refusals.
        raw = np.attr("asarray")(tdm);
    } catch (const py::error_already_set&) {
        refuseDipole(tdm, forms);
    }
    const std::string kindCode = raw.attr("dtype").attr("kind").cast<std::string>();
    // f, i and u are numpy's codes for floating, signed and unsigned numbers. The test looks at
    // the dtype before the forced cast, which could otherwise turn text such as ['1', '2'] into
    // the coefficients 1 and 2.
    if (kindCode != "f" && kindCode != "i" && kindCode != "u")
        refuseDipole(tdm, forms + " (numbers only)");
    // c_style asks for one contiguous row-major block, copying when the input has another layout.
    // The loop and the polynomial below read a.data() as a flat run of a.size() numbers and need
    // this.
    const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(raw);
    if (!a) {
        PyErr_Clear();
        refuseDipole(tdm, forms);
    }
    for (py::ssize_t i = 0; i < a.size(); ++i)
        if (!std::isfinite(a.data()[i]))
            refuseDipole(tdm, "every number must be finite");
    // The number of dimensions chooses the form. With tdm_x0 = 1, the list [2, 0.5] has one
    // dimension and means mu = 2 + 0.5 (x - 1), while [[1, 2], [1.5, 2.2]] has two and means two
    // points x, mu.
    if (a.ndim() == 0) {
        d.function = DipoleConstant{*a.data()};
    } else if (a.ndim() == 1) {
        if (a.size() == 0)
            refuseDipole(tdm, "a sequence of coefficients needs at least one");
        d.function = DipolePolynomial{std::vector<double>(a.data(), a.data() + a.size()), x0};
    } else if (a.ndim() == 2 && a.shape(1) == 2) {
        ColumnTable table;
        for (py::ssize_t i = 0; i < a.shape(0); ++i) {
            // A table row has three places; the points fill the first two and leave the third at
            // 0.
            table.rows.push_back({*a.data(i, 0), *a.data(i, 1), 0.0});
            // lines runs parallel to rows. An array has no file lines, so its row number counted
            // from 1 is used: index 0 gives 1.
            table.lines.push_back(static_cast<int>(i) + 1);
        }
        std::string error;
        // The unit of x is fixed to angstrom here because an array, unlike a file, has no header
        // that could name another.
        std::optional<DipoleTable> t = dipoleTableFromColumns(table, LengthUnit::Angstrom, error);
        if (!t)
            raiseInput("tdm: " + error, "bad-dipole");
        d.function = std::move(*t);
    } else {
        // A transposed array ends here too, (2, 5) for five points. A (2, 2) array cannot be told
        // from its transpose and is read as two rows x, mu.
        raiseInput("tdm: an array of points must have the shape (n, 2), columns x and mu", "bad-dipole");
    }
    return d;
}

// Converts the arguments with the interpreter lock held, runs the engine without it and turns the
// outcome into a holder or an exception. The conversions run in the order written, so with several
// bad arguments the first one met decides the exception.
FranckCondonHolder franckCondonResults(const py::object& lowerObject, const py::object& upperObject,
                                       const py::object& Te, const py::object& levels, const py::object& vmaxLower,
                                       const py::object& vmaxUpper, const py::object& tdm, const py::object& tdmUnit,
                                       const py::object& tdmX0, const py::object& temperature,
                                       const py::object& spectrum, const py::object& shape, const py::object& fwhm)
{
    // lower and upper refer to data inside the caller's objects. lowerObject and upperObject hold
    // those objects for the whole call, so the references stay valid while the lock is released.
    const ResultHolder& lower = resultArgument(lowerObject, "lower");
    const ResultHolder& upper = resultArgument(upperObject, "upper");
    FranckCondonOptions o;
    o.Te = optionalNumber(Te, "Te", "bad-te");
    o.levelsLower = o.levelsUpper = levelsArgument(levels);
    o.vmaxLower = levelArgument("vmax_lower", vmaxLower);
    o.vmaxUpper = levelArgument("vmax_upper", vmaxUpper);
    // dipoleArgument takes tdm_x0 before tdm_unit, the other way round from this function's own
    // parameters. Both are py::object, so a swap would still compile.
    o.dipole = dipoleArgument(tdm, tdmX0, tdmUnit);
    o.temperature = numberArgument(temperature, "T", "bad-temperature");
    static constexpr std::pair<const char*, SpectrumKind> kKinds[] = {{"absorption", SpectrumKind::Absorption},
                                                                     {"emission", SpectrumKind::Emission}};
    o.spectrum = choice("spectrum", spectrum, kKinds, "bad-spectrum");
    static constexpr std::pair<const char*, LineShape> kShapes[] = {{"gaussian", LineShape::Gaussian},
                                                                   {"lorentzian", LineShape::Lorentzian}};
    o.shape = choice("shape", shape, kShapes, "bad-shape");
    o.fwhm = numberArgument(fwhm, "fwhm", "bad-fwhm");

    std::optional<FranckCondonOutcome> outcome;
    // Must be made before the lock is released, because its constructor imports and calls Python's
    // threading module.
    InterruptObserver observer;
    {
        // Other Python threads can run from here to the end of the block, so the block must not
        // touch Python objects. The engine gets C++ values only, and the lock is taken again at
        // the closing brace, also when an exception leaves it.
        py::gil_scoped_release release;
        outcome = franckCondon(*lower.result, *upper.result, o, &observer);
    }
    // Comes before the outcome is read. The signal handler's exception is still set in the
    // interpreter and error_already_set picks it up; raising a refusal first would hide the
    // KeyboardInterrupt.
    if (observer.interrupted())
        throw py::error_already_set();
    if (const auto* refusal = std::get_if<FranckCondonError>(&*outcome)) {
        const std::string text = franckCondonErrorText(*refusal);
        // These two kinds mean that numbers stopped being finite and give an ArithmeticError; the
        // other kinds give a ValueError. The split decides which except clause of a caller
        // applies.
        if (refusal->kind == FranckCondonError::Kind::NotFinite || refusal->kind == FranckCondonError::Kind::ProfileNotFinite)
            raiseComputation(text, refusalName(refusal->kind));
        raiseInput(text, refusalName(refusal->kind));
    }
    // The analysis is moved out of the variant, so its tables are not copied; outcome must not be
    // used for them afterwards.
    return FranckCondonHolder{std::make_shared<const FranckCondon>(std::move(std::get<FranckCondon>(*outcome))),
                              o.spectrum};
}

// Makes the getter of one table property. The getter takes self as a Python object because that
// object becomes the base of the view: an array kept after the last name for the analysis is gone
// still holds its memory.
template <typename Get>
auto tableProperty(Get get)
{
    return [get](py::object self) {
        const FranckCondonHolder& h = self.cast<const FranckCondonHolder&>();
        // get must return a reference into the analysis. A BandTable returned by value would be
        // destroyed at the end of this statement and leave the array pointing at freed memory,
        // hence the explicit return types of the lambdas below.
        return tableView(get(*h.fc), self);
    };
}

} // namespace

// No constructor is registered for the class, so Python code obtains an instance from
// franck_condon() and cannot make an empty one whose fc is null.
void defineFranckCondon(py::module_& m)
{
    py::class_<FranckCondonHolder>(m, "FranckCondon", R"(The Franck-Condon analysis of two results (read-only).

Tables are numpy float64 arrays of shape (K', K''): row v' of the upper state, column v'' of
the lower state (both 0-based).
  fcf                |<v'|v''>|^2
  overlap            <v'|v''>, with the signs the two eigenvectors have
  r_centroid         <v'|x|v''> / <v'|v''>, angstrom; NaN where |<v'|v''>| is below 1e-3 of the
                     largest of its row v', or the quotient lies outside the grid
  wavenumber         band wavenumber Te + (E'(v') - min') - (E''(v'') - min''), cm-1
  transition_moment  <v'|mu|v''>, debye
  einstein_A         Einstein A coefficient of emission v' -> v'', s-1 (0 where wavenumber <= 0)
  stick_intensity    absorption: integrated cross section, cm/molecule; emission: photons
                     s-1 per molecule
  lifetime   (K',)   radiative lifetime of each upper level, s (inf when none of its bands emits)
  populations        Boltzmann populations of the initial state's levels at T
  spectrum           .wavenumber (cm-1) and .intensity: the profile, or the sticks when fwhm is 0
  Te                 the Te used, cm-1
  unbound_left_out   {'lower', 'upper'}: levels not bound on the grid that were left out
  area_check         {'spectrum_area', 'stick_sum', 'ratio'} of a profile, None for sticks
The same doubles as quorin-cli fcf --format json writes.)")
        .def_property_readonly("fcf", tableProperty([](const FranckCondon& f) -> const BandTable& { return f.fcf; }))
        .def_property_readonly("overlap", tableProperty([](const FranckCondon& f) -> const BandTable& { return f.overlap; }))
        .def_property_readonly("r_centroid",
                               tableProperty([](const FranckCondon& f) -> const BandTable& { return f.rCentroid; }))
        .def_property_readonly("wavenumber",
                               tableProperty([](const FranckCondon& f) -> const BandTable& { return f.wavenumber; }))
        .def_property_readonly("transition_moment",
                               tableProperty([](const FranckCondon& f) -> const BandTable& { return f.moment; }))
        .def_property_readonly("einstein_A",
                               tableProperty([](const FranckCondon& f) -> const BandTable& { return f.einsteinA; }))
        .def_property_readonly("stick_intensity",
                               tableProperty([](const FranckCondon& f) -> const BandTable& { return f.stickIntensity; }))
        .def_property_readonly("lifetime", [](py::object self) {
            return listView(self.cast<const FranckCondonHolder&>().fc->lifetime, self);
        }, "radiative lifetime tau(v') of each upper level, s")
        .def_property_readonly("populations", [](py::object self) {
            return listView(self.cast<const FranckCondonHolder&>().fc->populations, self);
        }, "Boltzmann populations of the initial state's levels used")
        .def_property_readonly("spectrum", [](py::object self) {
            const FranckCondonHolder& h = self.cast<const FranckCondonHolder&>();
            const py::object ns = py::module_::import("types").attr("SimpleNamespace");
            // Each access makes a new namespace, but both arrays are views with self as their
            // owner: no numbers are copied, and an array outlives the namespace it was taken from.
            return ns("wavenumber"_a = listView(h.fc->spectrum.wavenumber, self),
                      "intensity"_a = listView(h.fc->spectrum.intensity, self));
        }, "the spectrum: .wavenumber (cm-1, ascending) and .intensity")
        .def_property_readonly("Te", [](const FranckCondonHolder& h) { return h.fc->Te; }, "the Te used, cm-1")
        .def_property_readonly("unbound_left_out", [](const FranckCondonHolder& h) {
            py::dict d;
            d["lower"] = h.fc->unboundLeftOutLower;
            d["upper"] = h.fc->unboundLeftOutUpper;
            return d;
        }, "{'lower': n, 'upper': n}: levels of each result that are not bound on its grid and were left out")
        .def_property_readonly("area_check", [](const FranckCondonHolder& h) -> py::object {
            // Written as a negated comparison so that a NaN sum gives None, as 0 does. It also
            // keeps the ratio below from dividing by 0.
            if (!(h.fc->stickSum > 0))
                return py::none();
            py::dict d;
            d["spectrum_area"] = h.fc->spectrumArea;
            d["stick_sum"] = h.fc->stickSum;
            d["ratio"] = h.fc->spectrumArea / h.fc->stickSum;
            return d;
        }, "the profile's area (trapezoids) against the sum of its sticks; None for sticks")
        .def("__getitem__", [](py::object self, const std::string& name) { return self.attr(name.c_str()); },
             "the array of a name, as the command line's JSON has it: fc['fcf'], fc['spectrum'].intensity")
        .def("__repr__", [](const FranckCondonHolder& h) {
            return "<quorin.FranckCondon: " + std::to_string(h.fc->fcf.rows) + " upper x " +
                   std::to_string(h.fc->fcf.cols) + " lower levels, Te = " + valueText(h.fc->Te) + " cm-1>";
        });

    // pybind11 matches these names with the C++ parameters by position, so their order must stay
    // that of franckCondonResults, even though callers give everything after upper by keyword.
    m.def("franck_condon", &franckCondonResults, "lower"_a, "upper"_a, py::kw_only(), "Te"_a = py::none(),
          "levels"_a = py::none(), "vmax_lower"_a = py::none(), "vmax_upper"_a = py::none(), "tdm"_a = 1.0,
          "tdm_unit"_a = "debye", "tdm_x0"_a = 0.0, "T"_a = 298.15, "spectrum"_a = "absorption",
          "shape"_a = "gaussian", "fwhm"_a = 0.0,
          R"(Franck-Condon factors, r-centroids, band wavenumbers, Einstein A coefficients, lifetimes and a
spectrum of an electronic transition between two solved curves.

lower, upper  quorin.Result of the lower and the upper state: the same grid (xmin, xmax,
              points) and the same mass
Te            energy between the two curves' minima, cm-1; None (default): the difference of
              the minima on the curves' own scale (right for two Points curves on one absolute
              energy scale; 0 for two Morse curves)
levels        the levels used of both states: 'bound' (below the potential at both ends of the
              grid), 'all' (every level the result holds), 'listed' (those it shows) or a count
              K (the lowest K); None (default): each result's own levels when solve() was given
              levels, else its bound levels. fc.unbound_left_out counts the unbound ones left out
vmax_lower, vmax_upper
              highest level shown of each state, among those used; None (default): all. The
              lifetimes sum over every bound lower level whatever is shown
tdm           the transition dipole moment mu(x): a number (default 1), a sequence of
              coefficients c0, c1, ... of mu = c0 + c1 (x - tdm_x0) + ..., an (n, 2) array of
              points x (angstrom), mu (a natural cubic spline, the end values held outside), or
              the name of a file of columns x, mu (x in the unit its header names, else angstrom)
tdm_unit      'debye' (default) or 'au' (e a0)
T             temperature of the initial state's Boltzmann populations, K (default 298.15)
spectrum      'absorption' (default; from the lower state's levels) or 'emission'
shape         'gaussian' (default) or 'lorentzian'
fwhm          full width at half maximum of the lines, cm-1; 0 (default) gives the sticks

Returns a quorin.FranckCondon. Raises quorin.InputError for a refused pair or argument, with
the sentence quorin-cli writes ("The two curves must have the same mass: ..."), and
quorin.ComputationError when a result leaves the double range. Ctrl+C stops it
(KeyboardInterrupt).)");
}

} // namespace quorin::python
