// franck_condon(): two results put together as one electronic transition, with the rules and
// the numbers of quorin-cli fcf and the window's Franck-Condon tool.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/franck_condon.h"
#include "python/bindings.h"
#include "text/franck_condon_text.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

/// The analysis, shared by the arrays handed out (views into it).
struct FranckCondonHolder {
    std::shared_ptr<const FranckCondon> fc;
    SpectrumKind kind = SpectrumKind::Absorption;
};

/// A read-only numpy view of a band table, shape (rows v', columns v'').
py::array tableView(const BandTable& t, py::object owner)
{
    const auto d = static_cast<py::ssize_t>(sizeof(double));
    py::array a(py::dtype::of<double>(), {static_cast<py::ssize_t>(t.rows), static_cast<py::ssize_t>(t.cols)},
                {static_cast<py::ssize_t>(t.cols) * d, d}, t.values.data(), owner);
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

py::array listView(const std::vector<double>& values, py::object owner)
{
    return readOnlyView(values.data(), static_cast<py::ssize_t>(values.size()), owner);
}

// The short name of each refusal, kept in the exception's `name`.
const char* refusalName(FranckCondonError::Kind kind)
{
    using Kind = FranckCondonError::Kind;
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
    }
    return "refused";
}

template <typename Enum, std::size_t N>
Enum choice(const char* argument, const std::string& text, const std::pair<const char*, Enum> (&names)[N])
{
    std::string all;
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i].first)
            return names[i].second;
        all += (i == 0 ? "'" : i + 1 == N ? " or '" : ", '") + std::string(names[i].first) + "'";
    }
    raiseInput(std::string(argument) + " ('" + text + "'): must be " + all, std::string("bad-") + argument);
}

std::optional<int> levelArgument(const char* argument, const py::object& value)
{
    if (value.is_none())
        return std::nullopt;
    if (!PyIndex_Check(value.ptr()) || PyBool_Check(value.ptr()) || value.cast<long long>() < 0)
        raiseInput(std::string(argument) + " (" + py::repr(value).cast<std::string>() + "): must be a level v, a whole "
                   "number of 0 or more, or None",
                   "bad-vmax");
    const auto v = value.cast<long long>();
    return static_cast<int>(std::min<long long>(v, 1000000000));
}

// tdm: a number, a sequence of polynomial coefficients, an (n, 2) array of points x, mu, or
// the name of a file of columns x, mu.
TransitionDipole dipoleArgument(const py::object& tdm, double x0, const std::string& unit)
{
    TransitionDipole d;
    const std::optional<DipoleUnit> u = dipoleUnitFromName(unit);
    if (!u)
        raiseInput("tdm_unit ('" + unit + "'): must be 'debye' or 'au'", "bad-dipole");
    d.unit = *u;
    if (py::isinstance<py::str>(tdm) || py::hasattr(tdm, "__fspath__")) {
        const std::string path = py::str(py::module_::import("os").attr("fspath")(tdm)).cast<std::string>();
        std::string error;
        std::optional<DipoleTable> table = readDipoleFile(path, error);
        if (!table)
            raiseInput("tdm: " + error, "bad-dipole");
        d.function = std::move(*table);
        return d;
    }
    const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(tdm);
    if (!a) {
        PyErr_Clear();
        throw py::type_error("tdm must be a number, a sequence of polynomial coefficients, an (n, 2) array of x, mu "
                             "or a file name");
    }
    if (a.ndim() == 0) {
        d.function = DipoleConstant{*a.data()};
    } else if (a.ndim() == 1) {
        d.function = DipolePolynomial{std::vector<double>(a.data(), a.data() + a.size()), x0};
    } else if (a.ndim() == 2 && a.shape(1) == 2) {
        ColumnTable table;
        for (py::ssize_t i = 0; i < a.shape(0); ++i) {
            table.rows.push_back({*a.data(i, 0), *a.data(i, 1), 0.0});
            table.lines.push_back(static_cast<int>(i) + 1);
        }
        std::string error;
        std::optional<DipoleTable> t = dipoleTableFromColumns(table, LengthUnit::Angstrom, error);
        if (!t)
            raiseInput("tdm: " + error, "bad-dipole");
        d.function = std::move(*t);
    } else {
        raiseInput("tdm: an array of points must have the shape (n, 2), columns x and mu", "bad-dipole");
    }
    return d;
}

const ResultHolder& resultOf(const py::object& r, const char* argument)
{
    if (!py::isinstance<ResultHolder>(r))
        throw py::type_error(std::string(argument) + " must be a quorin.Result, not " +
                             py::repr(py::type::of(r)).cast<std::string>());
    return r.cast<const ResultHolder&>();
}

FranckCondonHolder franckCondonResults(const py::object& lowerObject, const py::object& upperObject,
                                       std::optional<double> Te, const py::object& vmaxLower, const py::object& vmaxUpper,
                                       const py::object& tdm, const std::string& tdmUnit, double tdmX0,
                                       double temperature, const std::string& spectrum, const std::string& shape,
                                       double fwhm)
{
    const ResultHolder& lower = resultOf(lowerObject, "lower");
    const ResultHolder& upper = resultOf(upperObject, "upper");
    FranckCondonOptions o;
    o.Te = Te;
    // By default the levels each result shows (its levels argument), as the command line's
    // N/3 for the default of solve().
    o.vmaxLower = levelArgument("vmax_lower", vmaxLower).value_or(lower.count - 1);
    o.vmaxUpper = levelArgument("vmax_upper", vmaxUpper).value_or(upper.count - 1);
    o.dipole = dipoleArgument(tdm, tdmX0, tdmUnit);
    o.temperature = temperature;
    static constexpr std::pair<const char*, SpectrumKind> kKinds[] = {{"absorption", SpectrumKind::Absorption},
                                                                     {"emission", SpectrumKind::Emission}};
    o.spectrum = choice("spectrum", spectrum, kKinds);
    static constexpr std::pair<const char*, LineShape> kShapes[] = {{"gaussian", LineShape::Gaussian},
                                                                   {"lorentzian", LineShape::Lorentzian}};
    o.shape = choice("shape", shape, kShapes);
    o.fwhm = fwhm;

    std::optional<FranckCondonOutcome> outcome;
    {
        py::gil_scoped_release release;
        outcome = franckCondon(*lower.result, *upper.result, o);
    }
    if (const auto* refusal = std::get_if<FranckCondonError>(&*outcome)) {
        const std::string text = franckCondonErrorText(*refusal);
        if (refusal->kind == FranckCondonError::Kind::NotFinite)
            raiseComputation(text, refusalName(refusal->kind));
        raiseInput(text, refusalName(refusal->kind));
    }
    return FranckCondonHolder{std::make_shared<const FranckCondon>(std::move(std::get<FranckCondon>(*outcome))),
                              o.spectrum};
}

template <typename Get>
auto tableProperty(Get get)
{
    return [get](py::object self) {
        const FranckCondonHolder& h = self.cast<const FranckCondonHolder&>();
        return tableView(get(*h.fc), self);
    };
}

} // namespace

void defineFranckCondon(py::module_& m)
{
    py::class_<FranckCondonHolder>(m, "FranckCondon", R"(The Franck-Condon analysis of two results (read-only).

Tables are numpy float64 arrays of shape (K', K''): row v' of the upper state, column v'' of
the lower state (both 0-based).
  fcf                |<v'|v''>|^2
  overlap            <v'|v''>, with the signs the two eigenvectors have
  r_centroid         <v'|x|v''> / <v'|v''>, angstrom; NaN where |<v'|v''>| < 1e-8
  wavenumber         band wavenumber Te + (E'(v') - min') - (E''(v'') - min''), cm-1
  transition_moment  <v'|mu|v''>, debye
  einstein_A         Einstein A coefficient of emission v' -> v'', s-1 (0 where wavenumber <= 0)
  stick_intensity    absorption: integrated cross section, cm/molecule; emission: photons
                     s-1 per molecule
  lifetime   (K',)   radiative lifetime of each upper level, s (inf when none of its bands emits)
  populations        Boltzmann populations of the initial state's levels at T
  spectrum           .wavenumber (cm-1) and .intensity: the profile, or the sticks when fwhm is 0
  Te                 the Te used, cm-1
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
            return ns("wavenumber"_a = listView(h.fc->spectrum.wavenumber, self),
                      "intensity"_a = listView(h.fc->spectrum.intensity, self));
        }, "the spectrum: .wavenumber (cm-1, ascending) and .intensity")
        .def_property_readonly("Te", [](const FranckCondonHolder& h) { return h.fc->Te; }, "the Te used, cm-1")
        .def("__getitem__", [](py::object self, const std::string& name) { return self.attr(name.c_str()); },
             "the array of a name, as the command line's JSON has it: fc['fcf'], fc['spectrum'].intensity")
        .def("__repr__", [](const FranckCondonHolder& h) {
            return "<quorin.FranckCondon: " + std::to_string(h.fc->fcf.rows) + " upper x " +
                   std::to_string(h.fc->fcf.cols) + " lower levels, Te = " + valueText(h.fc->Te) + " cm-1>";
        });

    m.def("franck_condon", &franckCondonResults, "lower"_a, "upper"_a, py::kw_only(), "Te"_a = py::none(),
          "vmax_lower"_a = py::none(), "vmax_upper"_a = py::none(), "tdm"_a = 1.0, "tdm_unit"_a = "debye",
          "tdm_x0"_a = 0.0, "T"_a = 298.15, "spectrum"_a = "absorption", "shape"_a = "gaussian", "fwhm"_a = 0.0,
          R"(Franck-Condon factors, r-centroids, band wavenumbers, Einstein A coefficients, lifetimes and a
spectrum of an electronic transition between two solved curves.

lower, upper  quorin.Result of the lower and the upper state: the same grid (xmin, xmax,
              points) and the same mass
Te            energy between the two curves' minima, cm-1; None (default): the difference of
              the minima on the curves' own scale (right for two Points curves on one absolute
              energy scale; 0 for two Morse curves)
vmax_lower, vmax_upper
              highest level used of each state; None (default): the levels the result shows
              (solve's levels argument, N // 3 by default)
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
quorin.ComputationError when a result leaves the double range.)");
}

} // namespace quorin::python
