// The level check of a 710-point run (a solve at 1420 points and one on the range widened by
// a quarter at each end) against the run itself, in one benchmark run; prints the ratio, at
// most 1.5. The window checks every run it completes: a run and its check together stay within
// 4 runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <variant>

#include "engine/level_check.h"
#include "engine/solve.h"

namespace {

using namespace quorin;

constexpr double kWindowPoints = 711; // the window's largest grid is 710 points

Problem morse710()
{
    Problem p;
    p.grid = Grid{0.5, 3.0, 710};
    return p;
}

void run710(benchmark::State& state)
{
    const Problem p = morse710();
    for (auto _ : state) {
        const SolveOutcome out = solve(p);
        benchmark::DoNotOptimize(std::get<Result>(out).levels().data());
    }
}

void check710(benchmark::State& state)
{
    const SolveOutcome run = solve(morse710());
    const Result& r = std::get<Result>(run);
    for (auto _ : state) {
        const auto out = checkLevels(r, r.points() / 3);
        if (!std::holds_alternative<LevelCheck>(out))
            state.SkipWithError("check failed");
        benchmark::DoNotOptimize(&out);
    }
}

// What the window does for one Start: the run on its workspace, then the check that follows it.
void runAndCheck710(benchmark::State& state)
{
    const Problem p = morse710();
    Workspace work;
    for (auto _ : state) {
        SolveOutcome out = solve(p, work, nullptr, kWindowPoints);
        const Result& r = std::get<Result>(out);
        const auto check = checkListedLevels(r);
        if (!std::holds_alternative<LevelCheck>(check))
            state.SkipWithError("check failed");
        benchmark::DoNotOptimize(&check);
    }
}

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

BENCHMARK(run710)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(check710)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(runAndCheck710)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Keeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    double run = 0, check = 0, both = 0;
    for (const auto& [name, t] : keeper.times) {
        if (name.rfind("run710", 0) == 0)
            run = t;
        if (name.rfind("check710", 0) == 0)
            check = t;
        if (name.rfind("runAndCheck710", 0) == 0)
            both = t;
    }
    if (run > 0 && check > 0)
        std::printf("level check / run at N = 710: %.2f (at most 1.5)\n", check / run);
    if (run > 0 && both > 0)
        std::printf("(run + its level check) / run at N = 710: %.2f (at most 4)\n", both / run);
    return 0;
}
