// Potentials typed as formulas: the same levels as the built-in forms, the closed set of names,
// and the parameters in the order a formula uses them.
#include "engine/formula.h"

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/potentials.h"
#include "engine/solve.h"
#include "engine/units.h"

namespace quorin {
namespace {

using Kind = FormulaError::Kind;

std::vector<double> levelsOf(const Problem& p)
{
    const SolveOutcome outcome = solve(p);
    EXPECT_TRUE(std::holds_alternative<Result>(outcome));
    if (const auto* r = std::get_if<Result>(&outcome))
        return {r->levels().begin(), r->levels().end()};
    return {};
}

TEST(Formula, MorseFormulaGivesTheBuiltInMorseLevels)
{
    Problem builtIn;
    builtIn.grid = Grid{0.8, 3.0, 200};
    builtIn.mass = 0.979593;
    builtIn.potential = Morse{1.2746, 1.8677, 37244};
    Problem typed = builtIn;
    typed.potential = Formula{"De*(1-exp(-a*(x-re)))^2", {{"De", 37244}, {"a", 1.8677}, {"re", 1.2746}}};

    const std::vector<double> expected = levelsOf(builtIn);
    const std::vector<double> levels = levelsOf(typed);
    ASSERT_EQ(levels.size(), expected.size());
    for (std::size_t v = 0; v < levels.size(); ++v)
        EXPECT_NEAR(levels[v], expected[v], 1e-9 * std::fabs(expected[v])) << "v = " << v;
}

TEST(Formula, HarmonicFormulaGivesHalfIntegerQuanta)
{
    // V = k x^2 / 2 with k in cm-1/A^2: omega = sqrt(k / mu) in atomic units.
    const double mass = 1.0, k = 5e5;
    const double kAtomic = k / kHartree * (kBohr * kBohr); // hartree/bohr^2
    const double omega = std::sqrt(kAtomic / (mass * kAmu)) * kHartree; // cm-1
    Problem p;
    p.grid = Grid{-1.0, 1.0, 128};
    p.mass = mass;
    p.potential = Formula{"k/2*x^2", {{"k", k}}};
    const std::vector<double> levels = levelsOf(p);
    ASSERT_GE(levels.size(), 6u);
    for (int v = 0; v < 6; ++v)
        EXPECT_NEAR(levels[static_cast<std::size_t>(v)], (v + 0.5) * omega, 1e-6 * omega) << "v = " << v;
}

TEST(Formula, ParametersInOrderOfFirstAppearance)
{
    const struct {
        const char* expr;
        std::vector<std::string> names;
    } cases[] = {
        {"De*(1-exp(-a*(x-re)))^2 - C6/x^6 + De", {"De", "a", "re", "C6"}},
        {"V3/2*(1-cos(3*(x-phi))) + pi*x", {"V3", "phi"}}, // x, pi and the functions are no parameters
        {"x^2", {}},
        {"min(x, b_1, A2)", {"b_1", "A2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        const auto names = formulaParameters(c.expr);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(names));
        EXPECT_EQ(std::get<std::vector<std::string>>(names), c.names);
    }
    // A name that the library would take for a variable but that is none is a syntax error.
    const auto bad = formulaParameters("1e400*x");
    ASSERT_TRUE(std::holds_alternative<FormulaError>(bad));
    EXPECT_EQ(std::get<FormulaError>(bad).kind, Kind::Syntax);
}

// Only x, pi, the parameters, + - * / ^ and ten functions are reachable: the rest of what
// the library offers by default is refused, and no name can be defined or changed.
TEST(Formula, OnlyTheClosedSetIsReachable)
{
    const struct {
        const char* expr;
        Kind kind;
        std::size_t position;
        const char* token;
    } cases[] = {
        {"sign(x)", Kind::UnknownFunction, 0, "sign"},
        {"a*rint(x)", Kind::UnknownFunction, 2, "rint"},
        {"sum(x, a)", Kind::UnknownFunction, 0, "sum"},
        {"log2(x)", Kind::UnknownFunction, 0, "log2"},
        {"tan(x)", Kind::UnknownFunction, 0, "tan"},
        {"_pi*x", Kind::UnknownName, 0, "_pi"},
        {"_e^x", Kind::UnknownName, 0, "_e"},
        {"a = 3", Kind::NotAllowed, 2, "="},
        {"x <= a", Kind::NotAllowed, 2, "<"},
        {"x ? a : 1", Kind::NotAllowed, 2, "?"},
        {"a && x", Kind::NotAllowed, 2, "&"},
        {"a, x", Kind::NotAllowed, 1, ","}, // a list of expressions
        {"\"a\"", Kind::NotAllowed, 0, "\""},
        {"x(2)", Kind::UnknownFunction, 0, "x"},
        {"b*x", Kind::UnknownName, 0, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        const auto e = checkFormula(Formula{c.expr, {{"a", 2}}});
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->position, c.position);
        EXPECT_EQ(e->token, c.token);
    }
    // Every function of the set, with its arguments.
    const Formula all{"exp(x)+log(a)+sqrt(a)+sin(x)+cos(x)+tanh(x)+abs(-x)+pow(x,2)+min(x,a,3)+max(x,a)+x^2-pi", {{"a", 2}}};
    EXPECT_FALSE(checkFormula(all).has_value());
    const FormulaEvaluator v(all);
    const double x = 0.5;
    const double expected = std::exp(x) + std::log(2.0) + std::sqrt(2.0) + std::sin(x) + std::cos(x) + std::tanh(x) +
                            x + x * x + x + 2 + x * x - kPi;
    EXPECT_NEAR(v(x), expected, 1e-12);
}

TEST(Formula, NotFiniteNamesTheFirstGridPoint)
{
    // x = 0.5 + (i - 1) * 0.25: point 3 is x = 1, where 1/(x-1) is infinite; past it the
    // logarithm of a negative number would be NaN too, but the first point is named.
    Problem p;
    p.grid = Grid{0.5, 2.75, 10};
    p.potential = Formula{"1/(x-a) + log(2.4-x)", {{"a", 1}}};
    EXPECT_EQ(std::get<RunError>(solve(p)), RunError::BadFormula);
    const auto e = formulaError(p);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, Kind::NotFinite);
    EXPECT_EQ(e->point, 3);
    EXPECT_EQ(e->x, 1.0);
    EXPECT_EQ(e->value, std::numeric_limits<double>::infinity());
}

TEST(Formula, LengthLimitOnBothSides)
{
    std::string longest = "x";
    while (longest.size() + 2 <= kFormulaMaxLength)
        longest += "+x";
    longest.resize(kFormulaMaxLength, ' ');
    EXPECT_FALSE(checkFormula(Formula{longest, {}}).has_value());
    const auto e = checkFormula(Formula{longest + " ", {}});
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, Kind::TooLong);
    EXPECT_EQ(e->length, kFormulaMaxLength + 1);
}

} // namespace
} // namespace quorin

namespace quorin {
namespace {

// pi in a formula is the pi of the kinetic energy: the ten digits on the window's grids, so a
// torsion's period and every window digit stay; full precision wherever the kinetic energy
// takes it (1/sin(pi) was -2.4e9 there).
TEST(Formula, PiIsThePiOfTheKineticEnergy)
{
    const struct {
        double points;
        SolverChoice solver;
        double pi;
    } cases[] = {
        {710, SolverChoice::Auto, 3.141592654},
        {710, SolverChoice::Dense, 3.141592654},
        {712, SolverChoice::Auto, 3.14159265358979323846},
        {712, SolverChoice::Dense, 3.14159265358979323846},
        {20, SolverChoice::Iterative, 3.14159265358979323846},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        Problem p;
        p.grid = Grid{-1, 1, c.points};
        p.solver = c.solver;
        p.potential = Formula{"pi + 0*x", {}};
        EXPECT_EQ(formulaPi(p), c.pi);
        const FormulaEvaluator v(std::get<Formula>(p.potential), formulaPi(p));
        EXPECT_EQ(v(0.5), c.pi);
    }
    // With full precision sin(pi) is the distance of the double nearest pi from pi, 1.2246e-16
    // (with the ten digits it is 4.1e-10, and 1/sin(pi) was -2.4e9).
    const FormulaEvaluator full(Formula{"sin(pi) + 0*x", {}}, 3.14159265358979323846);
    EXPECT_NEAR(full(0), 1.2246467991473532e-16, 1e-30);
}

} // namespace
} // namespace quorin
