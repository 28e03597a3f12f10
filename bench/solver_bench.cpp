// Time of a whole run (Hamiltonian, tridiag, eigen, table fill) for the Morse oscillator on
// 0.5..3.0 A against LAPACK's dsyev and dsyevd with eigenvectors on the same matrix, one
// thread. Prints ours / dsyev at each point count after the benchmark table.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/potentials.h"
#include "engine/eigensolver.h"
#include "engine/grid_hamiltonian.h"
#include "engine/solve.h"
#include "gui/core/level_tables.h"
#include "engine/eigen_reference.h"

extern "C" void openblas_set_num_threads(int threads);

namespace {

using namespace quorin;

constexpr double kMass = 1.00787; // amu

// The default Morse oscillator on 0.5 .. 3.0 A.
Problem morseProblem(int n)
{
    Problem p;
    p.grid = Grid{0.5, 3.0, double(n)};
    return p;
}

std::unique_ptr<Workspace> morseState(int n)
{
    auto s = std::make_unique<Workspace>(n);
    kernels::Morse({0.5, 3.0, double(n)}, 1.207, 2.3931, 51707, s->xgrid, s->vgrid);
    return s;
}

// The run's Hamiltonian as a dense n x n column-major matrix for LAPACK.
std::vector<double> denseHamiltonian(int n)
{
    auto s = morseState(n);
    Hamiltonian(*s, n, kMass);
    std::vector<double> a(static_cast<size_t>(n) * n);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            a[static_cast<size_t>(j - 1) * n + (i - 1)] = s->hmat(i, j);
    return a;
}

// solve() from the problem to the Result (potential, Hamiltonian, reduction, QL, expectation
// values), then the window's table fill.
void wholeRun(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Problem p = morseProblem(n);
    MemoryGrid grid1(2, 6), grid2(2, 3);
    for (auto _ : state) {
        const SolveOutcome out = solve(p);
        if (!std::holds_alternative<Result>(out)) {
            state.SkipWithError("solve failed");
            break;
        }
        fillLevelTables(std::get<Result>(out), grid1, grid2);
        benchmark::DoNotOptimize(std::get<Result>(out).levels().data());
    }
}

// The same run with the line-for-line transcription on a row-major array, for comparison.
void straightforwardRun(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto s = morseState(n);
    test::RefMatrix a(n + 1);
    std::vector<double> d(n + 1), e(n + 1);
    for (auto _ : state) {
        Hamiltonian(*s, n, kMass);
        for (int i = 1; i <= n; ++i)
            for (int k = 1; k <= n; ++k)
                a(i, k) = s->hmat(i, k);
        test::tridiagReference(a, n, d.data(), e.data());
        test::eigenReference(a, n, d.data(), e.data());
        benchmark::DoNotOptimize(d.data());
    }
}

template <bool divideAndConquer>
void lapackRun(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> h = denseHamiltonian(n);
    std::vector<double> a(h.size()), w(static_cast<size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        a = h;
        state.ResumeTiming();
        const int info = divideAndConquer ? LAPACKE_dsyevd(LAPACK_COL_MAJOR, 'V', 'L', n, a.data(), n, w.data())
                                          : LAPACKE_dsyev(LAPACK_COL_MAJOR, 'V', 'L', n, a.data(), n, w.data());
        if (info != 0)
            state.SkipWithError("LAPACK failed");
        benchmark::DoNotOptimize(w.data());
    }
}

// Keeps each benchmark's time (the median when repetitions are asked for) so the ratios
// can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && !medians.count(name))
                times[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedRealTime();
                medians.insert({name, true});
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, bool> medians;
};

} // namespace

BENCHMARK(wholeRun)->Arg(100)->Arg(400)->Arg(710)->Arg(1420)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(straightforwardRun)->Arg(100)->Arg(400)->Arg(710)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(lapackRun<false>)->Name("dsyev")->Arg(100)->Arg(400)->Arg(710)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(lapackRun<true>)->Name("dsyevd")->Arg(100)->Arg(400)->Arg(710)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    openblas_set_num_threads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (int n : {100, 400, 710}) {
        const std::string suffix = "/" + std::to_string(n) + "/real_time";
        auto time = [&](const std::string& name) {
            auto it = reporter.times.find(name + suffix);
            return it == reporter.times.end() ? 0.0 : it->second;
        };
        const double ours = time("wholeRun");
        const double dsyev = time("dsyev");
        if (ours > 0 && dsyev > 0) {
            std::printf("N = %3d  ours / dsyev = %.2f", n, ours / dsyev);
            if (time("dsyevd") > 0)
                std::printf("  ours / dsyevd = %.2f", ours / time("dsyevd"));
            if (time("straightforwardRun") > 0)
                std::printf("  straightforward / dsyev = %.2f", time("straightforwardRun") / dsyev);
            std::printf("\n");
        }
    }
    auto whole = [&](int n) {
        auto it = reporter.times.find("wholeRun/" + std::to_string(n) + "/real_time");
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    if (whole(710) > 0 && whole(1420) > 0)
        std::printf("N = 1420 / N = 710 = %.2f (cubic: 8)\n", whole(1420) / whole(710));
    return 0;
}
