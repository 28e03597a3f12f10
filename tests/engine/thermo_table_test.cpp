#include "engine/thermo_table.h"

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/solve.h"
#include "engine/units.h"

namespace quorin {
namespace {

constexpr double kR = kGasConstant;

ThermoValues values(const std::variant<ThermoValues, ThermoError>& v)
{
    EXPECT_TRUE(std::holds_alternative<ThermoValues>(v));
    return std::holds_alternative<ThermoValues>(v) ? std::get<ThermoValues>(v) : ThermoValues{};
}

void expectClose(const ThermoValues& got, const ThermoValues& want, double relative)
{
    auto near = [relative](double a, double b) { return std::abs(a - b) <= relative * std::max(1.0, std::abs(b)); };
    EXPECT_PRED2(near, got.Q, want.Q) << "Q";
    EXPECT_PRED2(near, got.S, want.S) << "S";
    EXPECT_PRED2(near, got.C, want.C) << "C";
    EXPECT_PRED2(near, got.H, want.H) << "H";
}

// The harmonic oscillator in its textbook form, x = w / kT with kT = 0.6950... cm-1/K * T.
ThermoValues harmonicTextbook(double w, double t, int sigma)
{
    const double x = w / kTWavenumbers(t);
    ThermoValues v;
    v.Q = 1 / (1 - std::exp(-x));
    v.H = kR * t * x / (std::exp(x) - 1) / 1000;
    v.C = kR * x * x * std::exp(x) / ((std::exp(x) - 1) * (std::exp(x) - 1));
    v.S = kR * (x / (std::exp(x) - 1) - std::log(1 - std::exp(-x))) - kR * std::log(sigma);
    return v;
}

// Two hand values first: w = kT (x = 1) gives Q = e/(e-1), C = R e/(e-1)^2, H = R T/(e-1),
// S = R (1/(e-1) + ln(e/(e-1))); then the closed forms from cold (x = 43) to hot (x = 0.0014).
TEST(HarmonicOscillator, MatchesTheClosedForms)
{
    const double e = std::exp(1.0);
    const double t = 298.15;
    const ThermoValues hand{e / (e - 1), kR * (1 / (e - 1) + std::log(e / (e - 1))), kR * e / ((e - 1) * (e - 1)),
                            kR * t / (e - 1) / 1000, 0};
    expectClose(values(harmonicThermo(kTWavenumbers(t), t, 1)), hand, 1e-14);

    const struct Case {
        double w; // cm-1
        double t; // K
        int sigma;
    } cases[] = {
        {1000, 298.15, 1}, {100, 1000, 1}, {3000, 100, 1}, {2000, 2000, 3}, {10, 5000, 1}, {1, 1000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " cm-1 at " + std::to_string(c.t) + " K");
        expectClose(values(harmonicThermo(c.w, c.t, c.sigma)), harmonicTextbook(c.w, c.t, c.sigma), 1e-11);
    }
    // The classical limit w << kT: C -> R, H -> R T.
    const ThermoValues hot = values(harmonicThermo(1e-3, 1000, 1));
    EXPECT_NEAR(hot.C, kR, 1e-9);
    EXPECT_NEAR(hot.H, kR * 1000 / 1000, 1e-5);

    EXPECT_EQ(std::get<ThermoError>(harmonicThermo(0, 300, 1)), ThermoError::OutOfRange);
    EXPECT_EQ(std::get<ThermoError>(harmonicThermo(100, 0, 1)), ThermoError::Temperature);
    EXPECT_EQ(std::get<ThermoError>(harmonicThermo(100, 300, 0)), ThermoError::Symmetry);
}

// The level sum of V = C2 x^2 on a fine grid (spacing w = 500 cm-1 for 1 amu) reaches the
// oscillator's functions as the levels summed grow, at every temperature of the table.
TEST(HarmonicOscillator, LevelSumOfAHarmonicWellConvergesToIt)
{
    // w = kHartree sqrt(2 C2 kBohr^2 / (kHartree kAmu mass)) in cm-1 for V = C2 x^2.
    const double w = 500;
    const double c2 = (w / kHartree) * (w / kHartree) * kHartree * kAmu / (2 * kBohr * kBohr);
    DoubleWell well;
    well.c[0] = c2;
    const auto outcome = solve(Problem{Grid{-3.5, 3.5, 200}, 1.0, well});
    ASSERT_TRUE(std::holds_alternative<Result>(outcome));
    const Result& run = std::get<Result>(outcome);
    const auto levels = run.levels();
    for (int v = 1; v <= 40; ++v)
        ASSERT_NEAR(levels[v] - levels[0], v * w, 1e-6 * v * w) << "level " << v;

    const ThermoModels models = thermoModels(run.problem(), levels);
    EXPECT_NEAR(models.spacing, w, 1e-6 * w);
    EXPECT_FALSE(models.rotorConstant);
    const std::vector<double> temperatures{100, 300, 1000};
    double previous = std::numeric_limits<double>::infinity();
    for (const std::size_t m : {3, 10, 40}) {
        SCOPED_TRACE(std::to_string(m) + " levels");
        const auto table = thermoTable(levels.first(m), models, temperatures, 1);
        ASSERT_TRUE(std::holds_alternative<std::vector<ThermoRow>>(table));
        double worst = 0;
        for (const ThermoRow& row : std::get<std::vector<ThermoRow>>(table)) {
            ASSERT_TRUE(row.harmonic);
            expectClose(*row.harmonic, harmonicTextbook(w, row.temperature, 1), 1e-6);
            worst = std::max(worst, std::abs(row.sum.C - row.harmonic->C));
        }
        EXPECT_LT(worst, previous);
        previous = worst;
    }
    EXPECT_LT(previous, 1e-6) << "40 levels of 500 cm-1 reach 20000 cm-1, 29 kT at 1000 K";
}

// The grid of a cosine series with every V = 0 over 0..2pi is the free rotor of
// I = mass amu A^2: its levels are B m^2 with B from rotorConstant.
TEST(FreeRotor, IsTheGridsRotorOfTheSameMass)
{
    const double mass = 1.00787;
    const double n = 40;
    const auto outcome = solve(Problem{Grid{0, kTwoPi * (n - 1) / n, n}, mass, CosSeries{}});
    ASSERT_TRUE(std::holds_alternative<Result>(outcome));
    const Result& run = std::get<Result>(outcome);
    const double b = rotorConstant(mass);
    EXPECT_NEAR(b * mass, 16.8576, 1e-4) << "h / (8 pi^2 c I) for I = 1 amu A^2, cm-1";
    // Each pair m, -m is split by the eigensolver's rounding alone (below 1e-6 cm-1).
    for (int m = 1; m <= 10; ++m) {
        SCOPED_TRACE(m);
        EXPECT_NEAR(run.levels()[2 * m - 1] - run.levels()[0], b * m * m, 1e-6);
        EXPECT_NEAR(run.levels()[2 * m] - run.levels()[0], b * m * m, 1e-6);
    }
    const ThermoModels models = thermoModels(run.problem(), run.levels());
    ASSERT_TRUE(models.rotorConstant);
    EXPECT_EQ(*models.rotorConstant, b);
}

// Hot: kT >> B gives Q = sqrt(pi kT / B), C = R/2, H = R T/2, S = R (ln Q + 1/2) - R ln sigma,
// both where the sum is taken as classical (kT/B > 80) and where it is still summed (kT/B = 40,
// where the Poisson correction exp(-pi^2 40) vanishes; the sum there holds the true pi, the
// closed form the program's 3.141592654, 1.3e-10 apart). Cold, kT = 2B:
// Q = 1 + 2 exp(-1/2) + 2 exp(-4/2) + ...
TEST(FreeRotor, HighAndLowTemperatureLimits)
{
    const double b = 5.0;
    for (const double ratio : {40.0, 80.0, 81.0, 1e3, 1e6}) {
        for (const int sigma : {1, 3}) {
            SCOPED_TRACE("kT/B = " + std::to_string(ratio) + ", sigma " + std::to_string(sigma));
            const double t = ratio * b / kTWavenumbers(1.0);
            const double q = std::sqrt(kPi * ratio);
            const ThermoValues classical{q, kR * (std::log(q) + 0.5) - kR * std::log(sigma), kR / 2, kR * t / 2 / 1000, 0};
            expectClose(values(freeRotorThermo(b, t, sigma)), classical, 1e-10);
        }
    }

    const double t = 2 * b / kTWavenumbers(1.0);
    double q = 1, hSum = 0;
    for (int m = 1; m <= 12; ++m) {
        q += 2 * std::exp(-0.5 * m * m);
        hSum += 2 * 0.5 * m * m * std::exp(-0.5 * m * m);
    }
    const ThermoValues cold = values(freeRotorThermo(b, t, 1));
    EXPECT_NEAR(cold.Q, q, 1e-12);
    EXPECT_NEAR(cold.H, kR * t * (hSum / q) / 1000, 1e-15 * cold.H);

    EXPECT_EQ(std::get<ThermoError>(freeRotorThermo(0, 300, 1)), ThermoError::OutOfRange);
}

TEST(TemperatureRange, RowsAndRefusals)
{
    const struct Good {
        double from, to, step;
        std::vector<double> rows;
    } good[] = {
        {100, 1000, 300, {100, 400, 700, 1000}},
        {100, 950, 300, {100, 400, 700}},
        {0.1, 0.3, 0.1, {0.1, 0.2, 0.3}},             // 0.1 + 2 * 0.1 is 0.30000000000000004
        {100, 298.15, 198.15, {100, 298.15}},
        {298.15, 298.15, 1, {298.15}},
        {10, 20, 1e9, {10}},
    };
    for (const Good& c : good) {
        SCOPED_TRACE(std::to_string(c.from) + ":" + std::to_string(c.to) + ":" + std::to_string(c.step));
        const auto r = temperatureRange(c.from, c.to, c.step);
        ASSERT_TRUE(std::holds_alternative<std::vector<double>>(r));
        EXPECT_EQ(std::get<std::vector<double>>(r), c.rows);
    }
    const auto full = temperatureRange(1, 10000, 1);
    ASSERT_TRUE(std::holds_alternative<std::vector<double>>(full));
    EXPECT_EQ(std::get<std::vector<double>>(full).size(), kMaxThermoRows);
    EXPECT_EQ(std::get<std::vector<double>>(full).back(), 10000);

    const double inf = std::numeric_limits<double>::infinity();
    const struct Bad {
        double from, to, step;
        TemperatureRangeError error;
    } bad[] = {
        {0, 100, 10, TemperatureRangeError::FromNotPositive},
        {-5, 100, 10, TemperatureRangeError::FromNotPositive},
        {inf, inf, 10, TemperatureRangeError::FromNotPositive},
        {100, -1, 10, TemperatureRangeError::ToNotPositive},
        {100, 200, 0, TemperatureRangeError::StepNotPositive},
        {100, 200, -10, TemperatureRangeError::StepNotPositive},
        {200, 100, 10, TemperatureRangeError::FromAboveTo},
        {1, 10001, 1, TemperatureRangeError::TooManyRows},
        {1e-300, 1e300, 1e-300, TemperatureRangeError::TooManyRows},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(std::to_string(c.from) + ":" + std::to_string(c.to) + ":" + std::to_string(c.step));
        const auto r = temperatureRange(c.from, c.to, c.step);
        ASSERT_TRUE(std::holds_alternative<TemperatureRangeError>(r));
        EXPECT_EQ(std::get<TemperatureRangeError>(r), c.error);
    }
}

} // namespace
} // namespace quorin
