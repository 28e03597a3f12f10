// A full line list of a heavy diatomic: iodine's ground state as a Morse curve (480 points,
// 2.3 to 5.0 A), v up to 40, J up to 150, every P and R line within the curve, levels and
// transitions together; against the same number of separate runs (one solve() per J, as
// quorin-cli solve --J would do them one after the other). The ratio of the two is what to
// watch: the line list should cost little beyond its solves, which it shares out among threads.
#include <benchmark/benchmark.h>

#include <variant>

#include "engine/line_list.h"
#include "engine/rovib_levels.h"
#include "engine/solve.h"

namespace {

using namespace quorin;

Problem iodine()
{
    Problem p;
    p.mass = 63.45223595;
    p.potential = Morse{2.666, 1.857379, 12550.0};
    p.grid = {2.3, 5.0, 480};
    return p;
}

constexpr int kJmax = 150;
constexpr int kVmax = 40;

void fullLineList(benchmark::State& state)
{
    const Problem p = iodine();
    LineListOptions o;
    o.dipole.function = DipolePolynomial{{0.1, 0.5}, 2.666};
    std::size_t lines = 0;
    for (auto _ : state) {
        const RovibOutcome levels = rovibLevels(p, kJmax, kVmax);
        const LineListOutcome list = lineList(std::get<RovibLevels>(levels), nullptr, o);
        lines = std::get<LineList>(list).lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(fullLineList)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void separateSolves(benchmark::State& state)
{
    for (auto _ : state) {
        for (int J = 0; J <= kJmax; ++J) {
            Problem p = iodine();
            p.J = J;
            p.levels = {LevelRequest::Kind::Count, kVmax + 1};
            const SolveOutcome r = solve(p);
            benchmark::DoNotOptimize(std::get<Result>(r).levels().data());
        }
    }
}
BENCHMARK(separateSolves)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
