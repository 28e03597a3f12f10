// A five-parameter extended Morse potential (De, re, b0, b1, b2) fitted to 500 lines (the
// 1-0 .. 5-0 bands, R(0..49) and P(1..50)), against the same number of plain
// solves of that potential; prints the fit's time and the ratio. The fit solves once per J per
// step and takes the derivatives of the levels from the eigenvectors, so the ratio stays near 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <variant>

#include "engine/potential_fit.h"
#include "engine/solve.h"

namespace {

using namespace quorin;

// The data, the fit's starting point and the comparison solves all build their problem here, so
// they share one mass and one 200-point grid and differ only in the curve and J. That keeps the
// time ratio a comparison of equal solves.
Problem emoProblem(const Formula& f, int J)
{
    Problem p;
    p.mass = 0.979593;
    p.grid = Grid{0.7, 3.2, 200};
    p.potential = f;
    p.J = J;
    return p;
}

// The two curves share their first two arguments and the number of coefficients, so the fit has
// only the five parameter values to recover. It starts with the last two coefficients at zero.
const Formula kTrue = emoFormula(3, 2, 42357, 1.2746, {1.8677, 0.05, 0.02});
const Formula kStart = emoFormula(3, 2, 41000, 1.28, {1.83, 0.0, 0.0});

// The observations are differences of levels solved from kTrue with no noise added. J runs to 50
// because R(49) ends on J = 50 and P(50) starts from it.
std::vector<Observation> lines()
{
    std::map<int, std::vector<double>> levels;
    for (int J = 0; J <= 50; ++J) {
        Problem p = emoProblem(kTrue, J);
        p.levels = {LevelRequest::Kind::Count, 6};
        const SolveOutcome out = solve(p);
        const Result& r = std::get<Result>(out);
        // Entries 0 to 5 are v = 0..5, so each solve must return at least the six levels
        // requested.
        levels[J].assign(r.levels().begin(), r.levels().begin() + 6);
    }
    std::vector<Observation> data;
    for (int v = 1; v <= 5; ++v)
        for (int i = 0; i < 100; ++i) {
            // R(J'') for J'' = 0..49, then P(J'') for J'' = 1..50.
            const int J = i < 50 ? i : i - 49;
            // For example i = 0 gives J = 0, Ju = 1; i = 50 gives J = 1, Ju = 0; i = 99 gives J =
            // 50, Ju = 49. Ju therefore stays within the solved 0..50.
            const int Ju = i < 50 ? J + 1 : J - 1;
            const double value = levels[Ju][static_cast<std::size_t>(v)] - levels[J][0];
            data.push_back({{v, Ju}, LevelLabel{0, J}, value, 0.001, static_cast<int>(data.size()) + 1});
        }
    return data;
}

// Written by fit500Lines, then read by sameNumberOfSolves and main, so the fit has to run first.
int g_solves = 0;

void fit500Lines(benchmark::State& state)
{
    const std::vector<Observation> data = lines();
    PotentialFitSettings settings;
    // One thread, because the solves it is compared with run one after the other.
    settings.threads = 1;
    for (auto _ : state) {
        const PotentialFitOutcome out = fitPotential(emoProblem(kStart, 0), data, {"De", "re", "b0", "b1", "b2"},
                                                     nullptr, settings);
        if (!std::holds_alternative<PotentialFit>(out)) {
            state.SkipWithError("fit failed");
            // Without leaving the loop, the std::get below would throw on the failed outcome.
            break;
        }
        g_solves = std::get<PotentialFit>(out).solves;
        state.counters["solves"] = g_solves;
        state.counters["data"] = static_cast<double>(data.size());
    }
}

void sameNumberOfSolves(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < g_solves; ++i) {
            // Cycles through J = 0..50, the same values the data were made from.
            Problem p = emoProblem(kTrue, i % 51);
            p.levels = {LevelRequest::Kind::Count, 6};
            const SolveOutcome out = solve(p);
            benchmark::DoNotOptimize(&out);
        }
}

// A median's name carries a suffix, so it sorts after its plain run in the map, and main's loop,
// which keeps the last match, ends on the median.
class Keeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

// Registration order matters: this run sets the count of solves the next one repeats.
BENCHMARK(fit500Lines)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(sameNumberOfSolves)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Keeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    double fit = 0, solves = 0;
    for (const auto& [name, t] : keeper.times) {
        // Matched by prefix, since the library appends parts such as the iteration count to the
        // name.
        if (name.rfind("fit500Lines", 0) == 0)
            fit = t;
        if (name.rfind("sameNumberOfSolves", 0) == 0)
            solves = t;
    }
    if (fit > 0 && solves > 0)
        std::printf("five-parameter fit to 500 lines: %.2f s, %d solves; fit / the same solves alone: %.2f\n", fit,
                    g_solves, fit / solves);
    return 0;
}
