// The engine's C++ path for the Python bit-identity test: solves one problem given on the
// command line and writes every double of the result, raw, to standard output.
//
//   engine_reference SOURCE XMIN XMAX POINTS MASS PARAM...
//   SOURCE: morse (Re beta De), double-well (C2..C12), cos (V1 V2 V3 V4 V6 V12 V0),
//           square-well (x1 x2), points (n x1..xn V1..Vn)
// Numbers are read by strtod, so hexadecimal floats ("0x1.3p+0") pass every bit.
// Output: N as a double, then x, V, levels, <x>, sqrt<x^2> (N each), vmin, and the N
// eigenvectors (N each, level by level). Exit 1 with the error's name for a failed run.
//
//   engine_reference analysis-rules
// prints the table of the analysis rules' limits, one case a line, for the module's test:
//   fit VMAX LEVELS CUT REFUSAL      thermo T MAXLEVEL SIGMA LEVELS CUT REFUSAL
// (MAXLEVEL "-" when not given, REFUSAL "-" when accepted, else the rule's refusal).
//
//   engine_reference fcf XMIN XMAX POINTS MASS RE1 BETA1 DE1 RE2 BETA2 DE2 TE T FWHM C0 C1 X0
// the Franck-Condon analysis of two Morse curves (lower, upper) with the default levels (the
// bound ones of each), mu = C0 + C1 (x - X0) debye, absorption at T with a Gaussian profile of FWHM.
// Output: rows and columns as doubles, then fcf, overlap, r_centroid, wavenumber, einstein_A
// (rows x cols each, row by row), lifetime (rows), the spectrum's length, its wavenumbers
// and its intensities.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/franck_condon.h"
#include "engine/solve.h"
#include "support/analysis_rule_cases.h"

namespace {

std::vector<double> numbers(int argc, char** argv, int from)
{
    std::vector<double> out;
    for (int i = from; i < argc; ++i)
        out.push_back(std::strtod(argv[i], nullptr));
    return out;
}

void put(std::span<const double> values) { std::fwrite(values.data(), sizeof(double), values.size(), stdout); }

} // namespace

const char* refusalName(std::optional<quorin::FitRefusal> r)
{
    return !r ? "-" : *r == quorin::FitRefusal::NoLevels ? "no-levels" : "negative-max";
}

const char* refusalName(std::optional<quorin::ThermoRefusal> r)
{
    using quorin::ThermoRefusal;
    if (!r)
        return "-";
    switch (*r) {
    case ThermoRefusal::NoLevels:
        return "no-levels";
    case ThermoRefusal::Temperature:
        return "temperature";
    case ThermoRefusal::TemperatureRange:
        return "temperature-range";
    case ThermoRefusal::LevelCount:
        return "level-count";
    case ThermoRefusal::Symmetry:
        return "symmetry";
    }
    return "?";
}

int printAnalysisRules()
{
    for (const auto& c : quorin::test::kFitRuleCases)
        std::printf("fit %s %d %d %s\n", c.vmax, c.levels, c.cut ? 1 : 0, refusalName(c.refused));
    for (const auto& c : quorin::test::kThermoRuleCases)
        std::printf("thermo %s %s %s %d %d %s\n", c.temperature, c.maxLevel ? c.maxLevel : "-", c.sigma, c.levels,
                    c.cut ? 1 : 0, refusalName(c.refused));
    return 0;
}

int franckCondonReference(const std::vector<double>& a)
{
    using namespace quorin;
    if (a.size() != 16) {
        std::fprintf(stderr, "engine_reference fcf: 16 numbers expected\n");
        return 2;
    }
    const auto run = [&](std::size_t k) {
        Problem p;
        p.grid = Grid{a[0], a[1], a[2]};
        p.mass = a[3];
        p.potential = Morse{a[k], a[k + 1], a[k + 2]};
        return std::get<Result>(solve(p));
    };
    const Result lower = run(4);
    const Result upper = run(7);
    FranckCondonOptions o;
    o.Te = a[10];
    o.temperature = a[11];
    o.fwhm = a[12];
    o.dipole.function = DipolePolynomial{{a[13], a[14]}, a[15]};
    const FranckCondonOutcome outcome = franckCondon(lower, upper, o);
    if (!std::holds_alternative<FranckCondon>(outcome)) {
        std::fprintf(stderr, "refused\n");
        return 1;
    }
    const FranckCondon& fc = std::get<FranckCondon>(outcome);
    const double shape[2] = {static_cast<double>(fc.fcf.rows), static_cast<double>(fc.fcf.cols)};
    put(shape);
    for (const BandTable* t : {&fc.fcf, &fc.overlap, &fc.rCentroid, &fc.wavenumber, &fc.einsteinA})
        put(t->values);
    put(fc.lifetime);
    const double length = static_cast<double>(fc.spectrum.wavenumber.size());
    put({&length, 1});
    put(fc.spectrum.wavenumber);
    put(fc.spectrum.intensity);
    return 0;
}

int main(int argc, char** argv)
{
    using namespace quorin;
    if (argc == 2 && std::strcmp(argv[1], "analysis-rules") == 0)
        return printAnalysisRules();
    if (argc > 1 && std::strcmp(argv[1], "fcf") == 0)
        return franckCondonReference(numbers(argc, argv, 2));
    if (argc < 6) {
        std::fprintf(stderr, "usage: engine_reference SOURCE XMIN XMAX POINTS MASS PARAM...\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::vector<double> head = numbers(6, argv, 2);
    const std::vector<double> p = numbers(argc, argv, 6);
    Problem problem;
    problem.grid = Grid{head[0], head[1], head[2]};
    problem.mass = head[3];
    if (source == "morse" && p.size() == 3) {
        problem.potential = Morse{p[0], p[1], p[2]};
    } else if (source == "double-well" && p.size() == 6) {
        problem.potential = DoubleWell{{p[0], p[1], p[2], p[3], p[4], p[5]}};
    } else if (source == "cos" && p.size() == 7) {
        problem.potential = CosSeries{{p[0], p[1], p[2], p[3], p[4], p[5], p[6]}};
    } else if (source == "square-well" && p.size() == 2) {
        problem.potential = SquareWell{p[0], p[1]};
    } else if (source == "points" && !p.empty() && p.size() == 1 + 2 * static_cast<std::size_t>(p[0])) {
        const auto n = static_cast<std::ptrdiff_t>(p[0]);
        problem.potential = PointCurve{{p.begin() + 1, p.begin() + 1 + n}, {p.begin() + 1 + n, p.end()}};
    } else {
        std::fprintf(stderr, "engine_reference: bad source or parameter count\n");
        return 2;
    }

    const SolveOutcome outcome = solve(problem);
    if (const RunError* error = std::get_if<RunError>(&outcome)) {
        std::fprintf(stderr, "%s\n", std::string(errorName(*error)).c_str());
        return 1;
    }
    const Result& r = std::get<Result>(outcome);
    const double n = r.points();
    put({&n, 1});
    put(r.x());
    put(r.V());
    put(r.levels());
    put(r.xMean());
    put(r.xRms());
    const double vmin = r.vmin();
    put({&vmin, 1});
    for (int v = 0; v < r.points(); ++v)
        put(r.vector(v));
    return 0;
}
