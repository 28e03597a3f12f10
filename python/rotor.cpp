// quorin.rotor_from_scan: a hindered rotor from a dihedral scan, the same analysis as
// quorin-cli rotor and the window's "Torsion from Scan", with its numbers as numpy arrays.
#include <cmath>
#include <memory>

#include "engine/solve.h"
#include "engine/thermo_table.h"
#include "python/bindings.h"
#include "text/error_sentences.h"
#include "text/messages.h"
#include "text/rotor_analysis.h"
#include "text/thermo_table_text.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

// What a Python Rotor holds. Both pointers are set before rotorFromScanPython returns a holder, so
// the properties dereference them without a test. The objects are const and shared, so copying a
// holder copies neither the analysis nor the levels.
struct RotorHolder {
    std::shared_ptr<const RotorAnalysis> rotor;
    std::shared_ptr<const Result> result; // the torsion solved on one period
};

// Copies into a new array that numpy owns. Python code may therefore write to the array without
// touching the const analysis behind it, and each access to a property gives a fresh one. An empty
// vector gives an array of length 0.
py::array_t<double> toArray(const std::vector<double>& values)
{
    py::array_t<double> a(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

// The cast to py::object gives both branches of the conditional one common type.
py::object optional(const std::optional<double>& v) { return v ? py::object(py::float_(*v)) : py::none(); }

// Turns a fit into a dict for Python, for the chosen fit and for the other one alike. The keys
// inside "coefficients" depend on "kind", so a caller has to look at "kind" first: constant, cos
// and sin for "fourier", theta_rad, V and second_derivatives for "spline".
py::dict fitDict(const PeriodicFit& fit)
{
    py::dict d;
    d["kind"] = fit.kind == PeriodicFit::Kind::Fourier ? "fourier" : "spline";
    d["description"] = fitDescription(fit);
    // The origin is held in radians and given in degrees: 1.5708 becomes about 90. The spline's
    // theta_rad below stays in radians, as its key says.
    d["origin_deg"] = fit.origin * 180 / 3.141592653589793;
    py::dict c;
    if (fit.kind == PeriodicFit::Kind::Fourier) {
        c["constant"] = fit.constant;
        c["cos"] = toArray(fit.cosine);
        c["sin"] = toArray(fit.sine);
    } else {
        c["theta_rad"] = toArray(fit.x);
        c["V"] = toArray(fit.y);
        c["second_derivatives"] = toArray(fit.y2);
    }
    d["coefficients"] = c;
    d["residuals_cm-1"] = toArray(fit.residuals);
    d["rms_cm-1"] = fit.rms;
    d["max_residual_cm-1"] = fit.maxResidual;
    // A leave-one-out error that is NaN or infinite is given as None, so that Python code can test
    // for a missing value without comparing floats.
    d["loo_rms_cm-1"] = std::isfinite(fit.looRms) ? py::object(py::float_(fit.looRms)) : py::none();
    return d;
}

// Returns the position of value in names, which the callers translate into an enum; the order of a
// caller's list and its translation must be changed together. The comparison is exact, so
// "Fourier" is refused where "fourier" is meant. raiseInput does not return, which is why no
// return follows it.
int choice(const py::object& value, std::string_view name, std::initializer_list<const char*> names)
{
    if (py::isinstance<py::str>(value)) {
        const std::string text = value.cast<std::string>();
        int i = 0;
        for (const char* n : names) {
            if (text == n)
                return i;
            ++i;
        }
    }
    std::string all;
    int i = 0;
    // Builds the list for the message: the separator is empty only while i is 0, so the names of
    // fit come out as 'auto', 'fourier', 'spline'.
    for (const char* n : names)
        all += (i++ ? ", " : "") + std::string("'") + n + "'";
    raiseInput(std::string(name) + " (" + argumentText(value) + "): must be one of " + all, "bad-choice");
}

// Reads atom numbers for pivots and top in the order given. They stay 1-based as in the file, and
// repeated numbers are not looked for here.
std::vector<int> atoms(const py::object& value, std::string_view name)
{
    std::vector<int> out;
    try {
        for (const py::handle item : value)
            out.push_back(static_cast<int>(wholeArgument(item, name, "bad-atom", "an atom number (1, 2, ... as in the file)")));
    } catch (const py::cast_error&) {
        raiseInput(std::string(name) + " (" + argumentText(value) + "): must be a list of atom numbers", "bad-atom");
    }
    // An empty list or tuple passes and gives an empty vector. An iterable that is not a sequence,
    // such as a set or a generator, is refused when it yields nothing.
    if (!py::isinstance<py::sequence>(value) && out.empty())
        raiseInput(std::string(name) + " (" + argumentText(value) + "): must be a list of atom numbers", "bad-atom");
    return out;
}

// Checks all the options first, then reads and analyses the scan, then solves the torsion, so a
// wrong option is reported before the file is opened. An option left at None stays unset in
// RotorOptions, and rotorFromScan is left to deal with it.
RotorHolder rotorFromScanPython(const py::object& path, const py::object& pivots, const py::object& top,
                                const py::object& symmetry, const py::object& inertia, const py::object& fit,
                                const py::object& moment)
{
    // Accepts a str or an object with __fspath__, such as pathlib.Path. A bytes path has no such
    // method and is refused.
    if (!py::isinstance<py::str>(path) && !py::hasattr(path, "__fspath__"))
        raiseInput("path (" + argumentText(path) + "): must be a file name", "bad-path");
    // os.fspath returns a str as it is and calls __fspath__ on other objects, so both kinds of
    // path end as one string.
    const std::string file = py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
    RotorOptions o;
    if (!pivots.is_none()) {
        const std::vector<int> p = atoms(pivots, "pivots");
        // The size is tested first, so p[0] and p[1] are read only when they exist. (3, 3) is
        // refused because one atom makes no bond.
        if (p.size() != 2 || p[0] == p[1])
            raiseInput("pivots (" + argumentText(pivots) + "): must be two different atoms (the rotating bond)", "bad-atom");
        o.pivots = std::array<int, 2>{p[0], p[1]};
    }
    // None and an empty list are different here: None leaves the option unset, while an empty list
    // sets it to a top without atoms.
    if (!top.is_none())
        o.top = atoms(top, "top");
    if (!symmetry.is_none())
        o.symmetry = static_cast<int>(wholeArgument(symmetry, "symmetry", "bad-symmetry", "a whole number from 1 to 32767"));
    // An unset symmetry passes. Of the values given, 1 and 32767 are the last ones accepted at
    // either end; 0 and 32768 raise.
    if (o.symmetry && (*o.symmetry < 1 || *o.symmetry > 32767))
        raiseInput("symmetry (" + argumentText(symmetry) + "): must be a whole number from 1 to 32767", "bad-symmetry");
    // py::str lets the integer 23 pass as well as the text "23". Position 0 of the list is I23 and
    // position 1 is I21.
    o.inertia = choice(py::str(inertia), "inertia", {"23", "21"}) == 0 ? InertiaMethod::I23 : InertiaMethod::I21;
    const int f = choice(fit, "fit", {"auto", "fourier", "spline"});
    // The numbers are the positions in the list given to choice in the line before: 0 is auto, 1
    // is fourier and 2 is spline.
    o.fit = f == 0 ? FitChoice::Auto : f == 1 ? FitChoice::Fourier : FitChoice::Spline;
    if (const std::optional<double> m = optionalNumber(moment, "moment", "bad-moment")) {
        // Written as a negation so that a NaN would fail too, along with 0 and negative numbers;
        // *m <= 0 would let a NaN through.
        if (!(*m > 0))
            raiseInput("moment (" + argumentText(moment) + "): must be above 0 (amu A^2)", "bad-moment");
        o.moment = *m;
    }

    // Declared outside the block so that the result outlives the scope in which the GIL is
    // released.
    std::variant<RotorAnalysis, std::string> analysed;
    {
        // Other Python threads can run while the scan is read and fitted. Inside this scope only
        // the C++ values file and o may be used, no Python object. The closing brace takes the GIL
        // back, which raiseInput and warn need.
        py::gil_scoped_release release;
        analysed = rotorFromScan(file, o);
    }
    // The string alternative is the error sentence itself, and it is passed on unchanged.
    if (const std::string* e = std::get_if<std::string>(&analysed))
        raiseInput(*e, "bad-scan");
    RotorHolder h;
    h.rotor = std::make_shared<const RotorAnalysis>(std::get<RotorAnalysis>(std::move(analysed)));
    // The warnings go out before the solve, so the user sees what was odd about the scan even when
    // the solve then fails.
    for (const std::string& w : h.rotor->warnings)
        warn(w);
    // The optional lets the outcome be built inside the scope without the GIL and read after it,
    // with no need for a SolveOutcome made beforehand.
    std::optional<SolveOutcome> solved;
    {
        py::gil_scoped_release release;
        // solve works on the problem inside h.rotor, which h keeps alive for the whole call.
        solved.emplace(solve(h.rotor->problem));
    }
    if (const RunError* e = std::get_if<RunError>(&*solved))
        raiseRunError(*e, h.rotor->problem);
    h.result = std::make_shared<const Result>(std::get<Result>(std::move(*solved)));
    return h;
}

// Gives the torsion as a dict of keyword arguments. The potential is rebuilt as a Python object
// from the C++ one, as a CosSeries or a Points according to what the problem holds.
py::dict problemDict(const RotorHolder& h)
{
    const Problem& p = h.rotor->problem;
    // The import runs when the property is read, not while the module is being defined. The
    // classes are then called through the package, so the new potential goes through the same
    // argument checks as one made by a user.
    const py::module_ q = py::module_::import("quorin");
    py::dict d;
    if (const CosSeries* c = std::get_if<CosSeries>(&p.potential)) {
        // The indexes follow the order of CosSeries::v, not the number in the name: v6 is at 4,
        // v12 at 5 and v0 at 6.
        d["potential"] = q.attr("CosSeries")("v1"_a = c->v[0], "v2"_a = c->v[1], "v3"_a = c->v[2], "v4"_a = c->v[3],
                                             "v6"_a = c->v[4], "v12"_a = c->v[5], "v0"_a = c->v[6]);
    } else {
        // std::get throws if the problem holds any potential other than these two, so a third kind
        // of fit would need a branch of its own here.
        const PointCurve& curve = std::get<PointCurve>(p.potential);
        // No interpolation is passed, so the new Points takes its default, 'cubic'.
        d["potential"] = q.attr("Points")(toArray(curve.x), toArray(curve.V));
    }
    d["xmin"] = p.grid.xmin;
    d["xmax"] = p.grid.xmax;
    d["points"] = static_cast<int>(p.grid.points);
    d["mass"] = p.mass;
    return d;
}

// Computes the thermodynamic table for the given temperatures and turns its rows into one array
// per column. The steps are the conversion to doubles, the check of the temperatures, the level
// sum beside the limiting models, and the transposition.
py::dict thermoDict(const RotorHolder& h, const py::object& temperature)
{
    using Temperatures = py::array_t<double, py::array::c_style | py::array::forcecast>;
    const bool text = PyUnicode_Check(temperature.ptr()) || PyBytes_Check(temperature.ptr());
    // Text and None skip numpy, which could read "300" as a number and would turn None into NaN.
    // They become a null array instead and so meet the same error as a failed conversion.
    const Temperatures t = text || temperature.is_none() ? Temperatures(py::reinterpret_steal<Temperatures>(py::handle()))
                                                         : Temperatures::ensure(temperature);
    if (!t) {
        PyErr_Clear();
        raiseInput("T (" + argumentText(temperature) + "): must be a number or an array of numbers (K)", "bad-temperature");
    }
    // Any shape is accepted and flattened: a single number gives one temperature and a 2 by 3
    // array gives six, row by row. The returned arrays are therefore one-dimensional.
    const std::vector<double> ts(t.data(), t.data() + t.size());
    if (const std::optional<std::size_t> bad = badTemperature(ts))
        raiseInput(*bad == ts.size() ? std::string("T: at most 10000 temperatures")
                                     : "T (" + valueText(ts[*bad]) + "): " + oneLine(kThermoTemperatureText),
                   "bad-temperature");
    const int listed = h.result->listed();
    // Only the listed levels, from the lowest up, go into the sum and into the models; the levels
    // property shows the same ones.
    const auto levels = h.result->levels().first(static_cast<std::size_t>(listed));
    const ThermoModels models = rotorThermoModels(*h.rotor, levels);
    auto table = thermoTable(levels, models, ts, h.rotor->symmetry);
    // The error carries the row it occurred in. Rows run parallel to ts, so ts[e->row] is the
    // temperature to name.
    if (const auto* e = std::get_if<ThermoTableError>(&table))
        raiseComputation("thermo (T = " + valueText(ts[e->row]) + "): " + oneLine(kThermoOverflowText),
                         "thermo-out-of-range");
    const auto& rows = std::get<std::vector<ThermoRow>>(table);
    const std::vector<std::string> names = thermoColumnNames(true);
    std::vector<std::vector<double>> columns(names.size());
    for (const ThermoRow& row : rows) {
        const std::vector<std::optional<double>> values = thermoRowValues(row, true);
        // A missing value becomes NaN and is not left out. Each column thus keeps one entry per
        // temperature, and index i means the same temperature in all of them.
        for (std::size_t c = 0; c < names.size(); ++c)
            columns[c].push_back(values[c] ? *values[c] : std::nan(""));
    }
    py::dict d;
    for (std::size_t c = 0; c < names.size(); ++c)
        d[py::str(names[c])] = toArray(columns[c]);
    return d;
}

} // namespace

// Registers the Rotor class and the function that creates it. Rotor has no init, so Python code
// gets one only from rotor_from_scan. Most properties convert a field of the stored analysis at
// each access, and thermo computes its table anew at each call.
void defineRotor(py::module_& m)
{
    py::class_<RotorHolder>(m, "Rotor", R"(A hindered internal rotor from a dihedral scan (quorin.rotor_from_scan).

Angles in degrees, energies in cm-1 above the lowest point, moments in amu A^2. r["energies_cm-1"]
gives a field by its name in quorin-cli rotor's JSON.)")
        .def_property_readonly("dihedral", [](const RotorHolder& h) -> py::object {
            // A scan may come without a dihedral, and the optional must be tested before it is
            // read. The return type is written out because the lambda returns either None or an
            // array.
            if (!h.rotor->dihedral)
                return py::none();
            py::array_t<int> a(4);
            std::copy(h.rotor->dihedral->begin(), h.rotor->dihedral->end(), a.mutable_data());
            return a;
        }, "the scanned dihedral's atoms, 1-based as in the file")
        .def_property_readonly("points", [](const RotorHolder& h) {
            py::array_t<int> a(static_cast<py::ssize_t>(h.rotor->pointNumbers.size()));
            std::copy(h.rotor->pointNumbers.begin(), h.rotor->pointNumbers.end(), a.mutable_data());
            return a;
        }, "the scan point (1-based) of each angle used")
        .def_property_readonly("angles_deg", [](const RotorHolder& h) { return toArray(h.rotor->angles); })
        .def_property_readonly("energies_cm1", [](const RotorHolder& h) { return toArray(h.rotor->energies); })
        .def_property_readonly("pivots", [](const RotorHolder& h) -> py::object {
            if (!h.rotor->pivots)
                return py::none();
            return py::make_tuple((*h.rotor->pivots)[0], (*h.rotor->pivots)[1]);
        })
        .def_property_readonly("top", [](const RotorHolder& h) { return h.rotor->top; }, "atoms of the top, 1-based")
        .def_property_readonly("inertia_amu_A2", [](const RotorHolder& h) { return h.rotor->inertia; })
        .def_property_readonly("inertia_method", [](const RotorHolder& h) { return h.rotor->inertiaMethod; })
        .def_property_readonly("inertia_I21_amu_A2",
                               [](const RotorHolder& h) { return optional(h.rotor->moments ? std::optional(h.rotor->moments->i21) : std::nullopt); })
        .def_property_readonly("inertia_I23_amu_A2",
                               [](const RotorHolder& h) { return optional(h.rotor->moments ? std::optional(h.rotor->moments->i23) : std::nullopt); })
        .def_property_readonly("symmetry", [](const RotorHolder& h) { return h.rotor->symmetry; })
        .def_property_readonly("symmetry_from_scan", [](const RotorHolder& h) { return h.rotor->symmetryFromScan; })
        .def_property_readonly("symmetry_from_geometry", [](const RotorHolder& h) -> py::object {
            return h.rotor->symmetryFromGeometry ? py::object(py::int_(*h.rotor->symmetryFromGeometry)) : py::none();
        })
        .def_property_readonly("fit", [](const RotorHolder& h) { return fitDict(h.rotor->fit); })
        .def_property_readonly("other_fit", [](const RotorHolder& h) -> py::object {
            return h.rotor->otherFit ? py::object(fitDict(*h.rotor->otherFit)) : py::none();
        })
        .def_property_readonly("barrier_cm1", [](const RotorHolder& h) { return h.rotor->barrier; })
        .def_property_readonly("ho_frequency", [](const RotorHolder& h) { return optional(h.rotor->frequency); },
                               "harmonic torsional frequency at the lowest minimum, cm-1 (None without a curvature)")
        .def_property_readonly("levels", [](const RotorHolder& h) {
            // levels() holds more than is meant for listing, so it is cut to the first listed()
            // entries. They are copied into a vector because toArray takes no span.
            const auto l = h.result->levels().first(static_cast<std::size_t>(h.result->listed()));
            return toArray(std::vector<double>(l.begin(), l.end()));
        }, "the listed levels of the torsion on one period, cm-1 above the lowest grid value of V (vmin)")
        .def_property_readonly("vmin", [](const RotorHolder& h) { return h.result->vmin(); })
        .def_property_readonly("problem", &problemDict,
                               "the torsion as solve takes it: quorin.solve(**rotor.problem) runs it again")
        .def_property_readonly("arkane", [](const RotorHolder& h) { return arkaneBlock(*h.rotor); },
                               "the Arkane conformer mode HinderedRotor(...)")
        .def_property_readonly("warnings", [](const RotorHolder& h) { return h.rotor->warnings; })
        .def("thermo", &thermoDict, "T"_a,
             R"(Q, S, Cp, H - H(0) of the level sum, -(G - H(0))/T and the last Boltzmann factor, beside the harmonic
(ho_) and free-rotor (fr_) limits, at each temperature T (K): a dict of arrays named as the columns of
quorin-cli thermo --T-range (T_K, Q, S, Cp, H_minus_H0, ...). S and Cp in J/(mol K), H in kJ/mol.)")
        .def("__getitem__", [](py::object self, const std::string& name) -> py::object {
            // The names in the JSON contain a hyphen, which a Python attribute cannot have, so
            // these two are mapped to the properties ending in _cm1.
            if (name == "energies_cm-1")
                return self.attr("energies_cm1");
            if (name == "barrier_cm-1")
                return self.attr("barrier_cm1");
            // thermo is a method and needs temperatures, so the item form calls it for 100 to 1000
            // K in steps of 100 and returns the resulting dict.
            if (name == "thermo")
                return self.attr("thermo")(toArray({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
            // Any other name is looked up as an attribute: r["fit"] is r.fit. An unknown name
            // therefore raises AttributeError, not the KeyError of a dict.
            return self.attr(name.c_str());
        }, "a field by its name in quorin-cli rotor's JSON: r['energies_cm-1']")
        .def("__repr__", [](const RotorHolder& h) {
            return "<quorin.Rotor: " + std::to_string(h.rotor->angles.size()) + " points, I = " +
                   valueText(h.rotor->inertia) + " amu A^2 (" + h.rotor->inertiaMethod + "), sigma = " +
                   std::to_string(h.rotor->symmetry) + ", barrier " + valueText(h.rotor->barrier) + " cm-1>";
        });

    // kw_only makes moment a keyword-only argument, while the ones before it may be given by
    // position. The defaults "23" and "auto" go through the same checks as a user's values.
    m.def("rotor_from_scan", &rotorFromScanPython, "path"_a, "pivots"_a = py::none(), "top"_a = py::none(),
          "symmetry"_a = py::none(), "inertia"_a = "23", "fit"_a = "auto", py::kw_only(), "moment"_a = py::none(),
          R"(A hindered internal rotor from a dihedral scan: a Gaussian or ORCA output, an ORCA .relaxscanact.dat,
a multi-frame XYZ file with energies, or a two-column table (angle, energy).

pivots: the rotating bond (two atoms, 1-based; default the scanned dihedral's middle atoms); top: its atoms
(default the smaller side); symmetry: sigma (default the top's geometry's, else the scan's); inertia: "23"
for I(2,3) of East and Radom (default) or "21" for I(2,1); fit: "auto" (the smaller leave-one-out error),
"fourier" or "spline"; moment: I in amu A^2 for a scan without geometry. Each warning about the scan is a
UserWarning. A scan that cannot be used raises quorin.InputError with the sentence of quorin-cli rotor.)");
}

} // namespace quorin::python
