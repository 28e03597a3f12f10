// The Franck-Condon analysis of two 710-point runs whose vectors are there: the levels the
// tables list (236 of each state) and every level (710 of each), beside the run itself and the
// window's whole action (solving the upper state, then the analysis).
#include <benchmark/benchmark.h>

#include <variant>

#include "engine/franck_condon.h"
#include "engine/solve.h"

namespace {

using namespace quorin;

Problem curve(const Morse& m)
{
    Problem p;
    p.grid = Grid{0.6, 3.0, 710};
    p.potential = m;
    return p;
}

struct Pair {
    Result lower = std::get<Result>(solve(curve(Morse{})));
    Result upper = std::get<Result>(solve(curve(Morse{1.35, 1.9, 35000})));
};

const Pair& pair()
{
    static const Pair p;
    return p;
}

void run710(benchmark::State& state)
{
    const Problem p = curve(Morse{});
    for (auto _ : state) {
        const SolveOutcome out = solve(p);
        benchmark::DoNotOptimize(std::get<Result>(out).levels().data());
    }
}

// range(0): levels of each state; range(1): 1 for a varying dipole (a third product).
void factors710(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const ResultLevels lower = resultLevels(pair().lower, count);
    const ResultLevels upper = resultLevels(pair().upper, count);
    FranckCondonOptions o;
    o.levelsLower = o.levelsUpper = LevelRequest{LevelRequest::Kind::All, 0};
    if (state.range(1) == 1)
        o.dipole.function = DipolePolynomial{{1, 0.2}, 1.2};
    for (auto _ : state) {
        const FranckCondonOutcome out = franckCondon(lower.curve, upper.curve, o);
        if (!std::holds_alternative<FranckCondon>(out))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(std::get<FranckCondon>(out).fcf.values.data());
    }
}

// What the window's Compute does: the upper state solved on the lower state's grid, then the
// analysis of the bound levels of each. Compare with run710: within 1.5 times a run.
void windowAction710(benchmark::State& state)
{
    const Problem upper = curve(Morse{1.35, 1.9, 35000});
    FranckCondonOptions o;
    o.fwhm = 20;
    for (auto _ : state) {
        const Result solved = std::get<Result>(solve(upper));
        const FranckCondonOutcome out = franckCondon(pair().lower, solved, o);
        if (!std::holds_alternative<FranckCondon>(out))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(std::get<FranckCondon>(out).fcf.values.data());
    }
}

} // namespace

BENCHMARK(windowAction710)->Unit(benchmark::kMillisecond);
BENCHMARK(run710)->Unit(benchmark::kMillisecond);
BENCHMARK(factors710)->Args({236, 0})->Args({236, 1})->Args({710, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
