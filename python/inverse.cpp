// From spectra to curves: rkr() builds an RKR curve from constants; the same rules and numbers
// as quorin-cli rkr.
#include <string>
#include <vector>

#include "engine/rkr.h"
#include "python/bindings.h"
#include "text/constants_file.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

py::array copyArray(const std::vector<double>& v)
{
    py::array_t<double> a(static_cast<py::ssize_t>(v.size()));
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

RkrConstants constantsArgument(const py::object& constants)
{
    std::string error;
    std::optional<RkrConstants> c;
    if (py::isinstance<py::str>(constants) || py::hasattr(constants, "__fspath__")) {
        const std::string path = py::str(py::module_::import("os").attr("fspath")(constants));
        c = readConstantsFile(path, error);
    } else if (py::isinstance<py::dict>(constants)) {
        std::string text;
        try {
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
    if (!c)
        raiseInput("constants: " + error, "bad-constants");
    return *c;
}

py::object rkrCurve(const py::object& constants, const py::object& vmax, const py::object& steps,
                    const py::object& check)
{
    RkrConstants c = constantsArgument(constants);
    if (std::optional<double> v = optionalNumber(vmax, "vmax", "bad-vmax")) {
        if (!(*v >= 0))
            raiseInput("vmax (" + argumentText(vmax) + "): must be 0 or more", "bad-vmax");
        c.vmax = *v;
    }
    const int n = static_cast<int>(wholeArgument(steps, "steps", "bad-steps", "a whole number from 2 to 10000"));
    if (n < 2 || n > 10000)
        raiseInput("steps (" + argumentText(steps) + "): must be a whole number from 2 to 10000", "bad-steps");
    std::optional<int> checkPoints;
    if (!check.is_none() && !(py::isinstance<py::bool_>(check) && !check.cast<bool>())) {
        const double p = py::isinstance<py::bool_>(check)
                             ? 600
                             : wholeArgument(check, "check", "bad-check", "True, False or an even grid size");
        if (p < 10 || p > 20000 || static_cast<int>(p) % 2 != 0)
            raiseInput("check (" + argumentText(check) + "): must be True, False or an even grid size from 10 to 20000",
                       "bad-check");
        checkPoints = static_cast<int>(p);
    }
    RkrOutcome outcome;
    std::optional<std::variant<RkrCheck, RunError>> checked;
    {
        py::gil_scoped_release release;
        outcome = rkr(c, n);
        if (const RkrCurve* curve = std::get_if<RkrCurve>(&outcome); curve && checkPoints)
            checked = rkrCheck(*curve, c, *checkPoints);
    }
    if (const RkrError* e = std::get_if<RkrError>(&outcome))
        raiseInput("constants: " + rkrErrorText(*e), "no-curve");
    const RkrCurve& curve = std::get<RkrCurve>(outcome);

    const py::object ns = py::module_::import("types").attr("SimpleNamespace");
    std::vector<double> v, energy, inner, outer;
    for (const RkrTurningPoint& t : curve.turning) {
        v.push_back(t.v);
        energy.push_back(t.energy);
        inner.push_back(t.inner);
        outer.push_back(t.outer);
    }
    py::object checkObject = py::none();
    if (checked) {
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
        checkObject = ns("v"_a = py::array_t<int>(static_cast<py::ssize_t>(vs.size()), vs.data()), "G"_a = copyArray(G),
                         "E"_a = copyArray(E), "B"_a = copyArray(B), "B_calc"_a = copyArray(Bcalc),
                         "points"_a = k.points, "held_to"_a = k.heldTo, "tolerance"_a = k.tolerance);
    }
    const py::module_ m = py::module_::import("quorin");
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

} // namespace

void defineInverse(py::module_& m)
{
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
}

} // namespace quorin::python
