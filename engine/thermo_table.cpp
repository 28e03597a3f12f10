/*
 * Sets a run's level sum beside two reference models, a harmonic oscillator and a free rotor, over
 * a list of temperatures. thermoModels takes what does not depend on temperature from the
 * potential and the mass, and thermoTable then evaluates the sum and the models row by row. The
 * models repeat the argument checks of the level sum and report through the same error type, but
 * in the table a failed model leaves an empty field while a failed sum ends the table.
 * temperatureRange and badTemperature apply the row limit; thermoTable does not test it again.
 */
#include "engine/thermo_table.h"

#include <cmath>
#include <limits>

#include "engine/potentials.h"
#include "engine/rotation.h"
#include "engine/rounding.h"
#include "engine/tabulated.h"
#include "engine/units.h"

namespace quorin {

namespace {

/// A rounding error of the range's last step, in steps.
constexpr double kStepSlack = 1e-9;

/// The free rotor is classical to double precision above this kT / B (see freeRotorThermo).
constexpr double kClassicalRotor = 80;
/// The rotor's level sum reaches up to this many kT.
constexpr double kRotorSumReach = 50;

// NaN fails the first comparison, so it is refused together with zero, negative and infinite
// values.
bool positiveFinite(double value)
{
    return value > 0 && std::isfinite(value);
}

/// The checks thermoFunctions makes of T and sigma, in its order, for the closed forms.
std::optional<ThermoError> badArguments(double temperature, int sigma)
{
    // The negated comparison sends a NaN temperature here as well.
    if (!(temperature > 0))
        return ThermoError::Temperature;
    const double theta = kTWavenumbers(temperature);
    if (!std::isfinite(temperature) || !positiveFinite(theta))
        return ThermoError::OutOfRange;
    if (sigma < 1)
        return ThermoError::Symmetry;
    return std::nullopt;
}

// The last field is not tested, because both closed forms set it to 0.
std::variant<ThermoValues, ThermoError> finiteValues(const ThermoValues& v)
{
    if (!std::isfinite(v.Q) || !std::isfinite(v.S) || !std::isfinite(v.C) || !std::isfinite(v.H))
        return ThermoError::OutOfRange;
    return v;
}

/// Step of the curvature's central difference, angstrom (radians for the cosine series).
constexpr double kCurvatureStep = 1e-4;
/// Golden-section steps: 0.618^100 of the bracket is below a double's resolution.
constexpr int kGoldenSteps = 100;

/// The problem's potential at any x, cm-1 (the double well before its shift, which does not
/// change its shape); nothing for a source without a formula.
class PotentialAt {
public:
    // Holds a reference, so the problem must outlive this object. The spline is solved once here;
    // an unusable curve leaves m_y2 empty, which the call operator reads as having no value.
    explicit PotentialAt(const Problem& p) : m_p(p)
    {
        if (const auto* curve = std::get_if<PointCurve>(&p.potential); curve && usableList(*curve))
            spline(*curve, m_y2);
    }
    std::optional<double> operator()(double x) const
    {
        // Stays empty when no branch below matches, and the centrifugal term is then skipped too.
        std::optional<double> v;
        if (const auto* m = std::get_if<Morse>(&m_p.potential)) {
            const double t = 1 - std::exp(-(m->beta * (x - m->re)));
            v = (m->de * t) * t;
        } else if (const auto* w = std::get_if<DoubleWell>(&m_p.potential)) {
            const auto& c = w->c;
            const double y = x * x;
            // Horner's scheme in x^2: c[0] multiplies x^2 and c[5] multiplies x^12, so the well is
            // even in x.
            v = y * (c[0] + y * (c[1] + y * (c[2] + y * (c[3] + y * (c[4] + y * c[5])))));
        } else if (const auto* cs = std::get_if<CosSeries>(&m_p.potential)) {
            static constexpr double kMultiple[6] = {1, 2, 3, 4, 6, 12};
            // v[6] is the constant. Each term (V/2)(1 - cos nx) vanishes at x = 0, so the sum
            // equals v[6] there.
            double sum = cs->v[6];
            for (int k = 0; k < 6; ++k)
                sum = sum + (cs->v[k] / 2) * (1 - std::cos(kMultiple[k] * x));
            v = sum;
        } else if (const auto* sw = std::get_if<SquareWell>(&m_p.potential)) {
            // The walls are finite and the edges x1 and x2 count as wall.
            v = (sw->x1 < x && x < sw->x2) ? 0.0 : 1e7;
        } else if (const auto* curve = std::get_if<PointCurve>(&m_p.potential)) {
            if (m_y2.empty())
                return std::nullopt;
            bool bad = false;
            v = splint(*curve, m_y2, x, bad);
            if (bad)
                return std::nullopt;
        }
        // J is converted before the product, so J(J + 1) cannot overflow an integer.
        if (v && m_p.J > 0)
            *v += static_cast<double>(m_p.J) * (static_cast<double>(m_p.J) + 1) * rotationalFunction(x, m_p.mass);
        return v;
    }

private:
    const Problem& m_p;
    std::vector<double> m_y2;
};

} // namespace

std::optional<double> harmonicFrequency(const Problem& p)
{
    // Three points are the fewest that give an inner point with a neighbour on each side.
    const int n = gridCount(p.grid.points);
    if (n < 3 || !positiveFinite(p.mass))
        return std::nullopt;
    const PotentialAt potential(p);
    const bool periodic = isPeriodic(p.potential);

    // The lowest grid point, on the grid rule.
    const double step = (p.grid.xmax - p.grid.xmin) / (p.grid.points - 1);
    int lowest = 0;
    double vLowest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const auto v = potential(p.grid.xmin + i * step);
        if (!v || !std::isfinite(*v))
            return std::nullopt;
        // The strict comparison keeps the leftmost of equal lowest values.
        if (*v < vLowest) {
            vLowest = *v;
            lowest = i;
        }
    }
    // A minimum at an end has no neighbour to bracket it. The cosine series is defined beyond its
    // grid, so there the bracket may reach one step outside.
    if (!periodic && (lowest == 0 || lowest == n - 1))
        return std::nullopt;

    // Golden-section search between the neighbours of the lowest point.
    const double r = (std::sqrt(5.0) - 1) / 2;
    double a = p.grid.xmin + (lowest - 1) * step, b = p.grid.xmin + (lowest + 1) * step;
    // As r^2 = 1 - r, one inner point can be reused after each cut. In a bracket 0..1 the points
    // are 0.382 and 0.618; cut to 0..0.618, the new points are 0.236 and 0.382, the second already
    // evaluated.
    double c = b - r * (b - a), d = a + r * (b - a);
    double fc = potential(c).value_or(0), fd = potential(d).value_or(0);
    for (int k = 0; k < kGoldenSteps; ++k) {
        // On equal values the left end moves, so on a flat stretch the bracket closes towards its
        // right end.
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - r * (b - a);
            fc = potential(c).value_or(0);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + r * (b - a);
            fd = potential(d).value_or(0);
        }
    }
    const double x0 = (a + b) / 2;
    const double h = kCurvatureStep;
    const auto left = potential(x0 - h), mid = potential(x0), right = potential(x0 + h);
    if (!left || !mid || !right)
        return std::nullopt;
    // Each side is taken relative to the middle before adding, so a large constant offset cancels
    // first. For V = 1000 x^2 this is (1e-5 + 1e-5) / 1e-8 = 2000.
    const double curvature = ((*left - *mid) + (*right - *mid)) / (h * h); // cm-1 / A^2
    if (!positiveFinite(curvature))
        return std::nullopt;
    // In atomic units: V'' in hartree / bohr^2 over the mass in electron masses.
    const double k = curvature / kHartree * (kBohr * kBohr);
    // With hbar = 1 the root is an energy in hartree, and kHartree turns it into cm-1.
    const double w = std::sqrt(k / (kAmu * p.mass)) * kHartree;
    if (!positiveFinite(w))
        return std::nullopt;
    return w;
}

std::variant<std::vector<double>, TemperatureRangeError> temperatureRange(double from, double to, double step)
{
    if (!positiveFinite(from))
        return TemperatureRangeError::FromNotPositive;
    if (!positiveFinite(to))
        return TemperatureRangeError::ToNotPositive;
    if (!positiveFinite(step))
        return TemperatureRangeError::StepNotPositive;
    if (from > to)
        return TemperatureRangeError::FromAboveTo;

    // Whole steps that fit between the ends; a quotient short of a whole number by rounding
    // alone (0.3 - 0.1 over 0.1 is 1.9999999999999998) still counts that step.
    const double steps = (to - from) / step + kStepSlack;
    // Tested before the conversion to an integer, so a quotient that overflowed to infinity is
    // refused here. Below the limit, last is at most kMaxThermoRows - 1, which leaves room for the
    // first row.
    if (!(steps < static_cast<double>(kMaxThermoRows)))
        return TemperatureRangeError::TooManyRows;
    const auto last = static_cast<std::size_t>(intFloor(steps));

    // One more entry than steps: 100 to 300 by 75 gives 2.67 steps, last = 2 and the rows 100, 175
    // and 250.
    std::vector<double> t(last + 1);
    for (std::size_t i = 0; i <= last; ++i)
        t[i] = from + static_cast<double>(i) * step;
    // This also pulls back a last row that the slack admitted slightly above the upper end.
    if (std::abs(t[last] - to) <= kStepSlack * step)
        t[last] = to;
    return t;
}

// Bad values are looked for before the length is tested, so a result equal to the size can only
// mean too many. An empty list passes.
std::optional<std::size_t> badTemperature(std::span<const double> temperatures)
{
    for (std::size_t i = 0; i < temperatures.size(); ++i)
        if (!positiveFinite(temperatures[i]))
            return i;
    if (temperatures.size() > kMaxThermoRows)
        return temperatures.size();
    return std::nullopt;
}

double rotorConstant(double mass)
{
    // Divides by the mass without a check; thermoModels tests it before calling.
    return kHartree * (kBohr * kBohr) / (2 * (kAmu * mass));
}

std::variant<ThermoValues, ThermoError> harmonicThermo(double spacing, double temperature, int sigma)
{
    if (const auto bad = badArguments(temperature, sigma))
        return *bad;
    if (!positiveFinite(spacing))
        return ThermoError::OutOfRange;

    const double t = temperature;
    const double r = kGasConstant;
    // For a large x such as 800, e^-x rounds to 0 and e^x overflows, which gives Q = 1 and H = C =
    // 0. If x itself rounds to 0, Q is infinite and finiteValues refuses the result.
    const double x = spacing / kTWavenumbers(t);
    // expm1 keeps 1 - e^-x and e^x - 1 exact to the last bit at high T, where x is small.
    const double boltz = std::exp(-x);
    const double oneMinus = -std::expm1(-x);
    const double q = 1 / oneMinus;
    const double mean = x / std::expm1(x); // <x>, 0 once e^x overflows
    const double xOver = x / oneMinus;

    ThermoValues v;
    v.Q = q;
    v.H = (r * t) * mean / 1000;
    v.S = r * ((std::log(q) + mean) - std::log(static_cast<double>(sigma)));
    // Squaring the ratio rather than its parts keeps small x in range; there the ratio tends to 1
    // and C to R.
    v.C = r * ((xOver * xOver) * boltz);
    v.last = 0;
    return finiteValues(v);
}

std::variant<ThermoValues, ThermoError> freeRotorThermo(double rotationalConstant, double temperature, int sigma)
{
    if (const auto bad = badArguments(temperature, sigma))
        return *bad;
    const double b = rotationalConstant;
    if (!positiveFinite(b))
        return ThermoError::OutOfRange;

    const double t = temperature;
    const double ratio = kTWavenumbers(t) / b;
    if (ratio > kClassicalRotor) {
        const double r = kGasConstant;
        ThermoValues v;
        v.Q = std::sqrt(kPi * ratio);
        v.H = (r * t) / 2 / 1000;
        v.S = r * ((std::log(v.Q) + 0.5) - std::log(static_cast<double>(sigma)));
        v.C = r / 2;
        v.last = 0;
        return finiteValues(v);
    }

    // Levels B m^2, m = 0, +-1, +-2, ... up to 50 kT (at most 2 sqrt(50 * 80) + 1 = 127 of them).
    std::vector<double> levels{0};
    // In units of B: kT / B = 2 gives a reach of 100, so m runs to 10 and the list holds 21
    // levels. Below a reach of 1 the ground level stands alone and Q = 1.
    const double reach = kRotorSumReach * ratio;
    for (double m = 1; m * m <= reach; m = m + 1) {
        levels.push_back(b * (m * m));
        levels.push_back(b * (m * m));
    }
    auto values = thermoFunctions(levels, t, sigma);
    // The sum reaches far enough to count as complete, so it reports no cut-off, like the closed
    // form.
    if (auto* v = std::get_if<ThermoValues>(&values))
        v->last = 0;
    return values;
}

double minusGibbsOverT(const ThermoValues& v, double temperature)
{
    // H is stored in kJ/mol and S in J/(mol K), hence the factor 1000.
    return v.S - (v.H * 1000) / temperature;
}

ThermoModels thermoModels(const Problem& problem, std::span<const double> levels)
{
    ThermoModels m;
    // With fewer than two levels the spacing keeps its default of 0.
    if (levels.size() >= 2)
        m.spacing = levels[1] - levels[0];
    m.hoFrequency = harmonicFrequency(problem);
    if (isPeriodic(problem.potential) && positiveFinite(problem.mass))
        m.rotorConstant = rotorConstant(problem.mass);
    return m;
}

std::variant<std::vector<ThermoRow>, ThermoTableError> thermoTable(std::span<const double> levels, const ThermoModels& models,
                                                                   std::span<const double> temperatures, int sigma)
{
    std::vector<ThermoRow> rows;
    rows.reserve(temperatures.size());
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
        const double t = temperatures[i];
        const auto sum = thermoFunctions(levels, t, sigma);
        // Rows already built are dropped, and the index tells the caller which temperature failed.
        if (const auto* e = std::get_if<ThermoError>(&sum))
            return ThermoTableError{i, *e};

        ThermoRow row;
        row.temperature = t;
        row.sum = std::get<ThermoValues>(sum);
        row.minusGOverT = minusGibbsOverT(row.sum, t);
        // Checked apart, because thermoFunctions tests its own results but not this combination of
        // them.
        if (!std::isfinite(row.minusGOverT))
            return ThermoTableError{i, ThermoError::OutOfRange};
        // A model's error is not passed on; the empty field stands for it.
        if (models.hoFrequency)
            if (const auto ho = harmonicThermo(*models.hoFrequency, t, sigma); std::holds_alternative<ThermoValues>(ho))
                row.harmonic = std::get<ThermoValues>(ho);
        if (models.rotorConstant)
            if (const auto fr = freeRotorThermo(*models.rotorConstant, t, sigma); std::holds_alternative<ThermoValues>(fr))
                row.rotor = std::get<ThermoValues>(fr);
        rows.push_back(row);
    }
    return rows;
}

} // namespace quorin
