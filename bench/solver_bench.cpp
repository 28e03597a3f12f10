// Time of a whole run (Hamiltonian, tridiag, eigen, table fill) for the Morse oscillator on
// 0.5..3.0 A against LAPACK's dsyev and dsyevd with eigenvectors on the same matrix, one
// thread. Each measurement is repeated (5 times unless --benchmark_repetitions says
// otherwise, in shuffled order) and the medians give the ratios printed after the table:
// ours / dsyev and ours / dsyevd at each point count, the solver alone on each build of its
// inner loops against dsyev, and N = 1420 against N = 710.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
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

// tridiag and eigen alone on one build of the inner loops, from the Hamiltonian.
template <SolverPath path>
void solverOnly(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (!solverPathAvailable(path)) {
        state.SkipWithError("this processor cannot run the path");
        return;
    }
    auto s = morseState(n);
    Hamiltonian(*s, n, kMass);
    const Matrix h = s->hmat;
    for (auto _ : state) {
        state.PauseTiming();
        s->hmat = h;
        state.ResumeTiming();
        tridiag(*s, n, path);
        if (eigen(*s, n, nullptr, path) != EigenStatus::Success) {
            state.SkipWithError("eigen failed");
            break;
        }
        benchmark::DoNotOptimize(s->d.data());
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

// Keeps each benchmark's wall-clock and CPU time (the medians when repetitions are asked
// for) so the ratios can be printed after the table. On a machine shared with other work the
// CPU times of the one-thread runs are the steadier of the two.
struct Times {
    double real = 0;
    double cpu = 0;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            const Times t{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (run.run_type == Run::RT_Iteration && !medians.count(name))
                times[name] = t;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = t;
                medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Times at(const std::string& name, int n) const
    {
        auto it = times.find(name + "/" + std::to_string(n) + "/real_time");
        return it == times.end() ? Times{} : it->second;
    }
    // "a / b = 0.40 (CPU 0.38)", or nothing when either is missing.
    void printRatio(const char* label, const Times& a, const Times& b) const
    {
        if (a.real > 0 && b.real > 0 && b.cpu > 0)
            std::printf("  %s = %.2f (CPU %.2f)", label, a.real / b.real, a.cpu / b.cpu);
    }

private:
    std::map<std::string, Times> times;
    std::set<std::string> medians;
};

} // namespace

BENCHMARK(wholeRun)->Arg(100)->Arg(400)->Arg(710)->Arg(1420)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(straightforwardRun)->Arg(100)->Arg(400)->Arg(710)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(lapackRun<false>)->Name("dsyev")->Arg(100)->Arg(400)->Arg(710)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(lapackRun<true>)->Name("dsyevd")->Arg(100)->Arg(400)->Arg(710)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(solverOnly<SolverPath::Portable>)->Name("solverPortable")->Arg(710)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(solverOnly<SolverPath::Avx2>)->Name("solverAvx2")->Arg(710)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    openblas_set_num_threads(1);
    // Medians of 5 repetitions unless the command line says otherwise (the last flag wins),
    // the repetitions of all the benchmarks shuffled together, so that a stretch of other
    // work on the machine falls on all of them alike.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data(), interleaving.data()});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ran = [&](const char* name, int n) { return reporter.at(name, n).real > 0; };
    for (int n : {100, 400, 710}) {
        if (!ran("wholeRun", n) && !ran("dsyev", n))
            continue;
        std::printf("N = %4d", n);
        reporter.printRatio("ours / dsyev", reporter.at("wholeRun", n), reporter.at("dsyev", n));
        reporter.printRatio("ours / dsyevd", reporter.at("wholeRun", n), reporter.at("dsyevd", n));
        reporter.printRatio("straightforward / dsyev", reporter.at("straightforwardRun", n), reporter.at("dsyev", n));
        std::printf("\n");
    }
    if (ran("dsyev", 710) && (ran("solverPortable", 710) || ran("solverAvx2", 710))) {
        std::printf("N =  710  tridiag + eigen:");
        reporter.printRatio("portable / dsyev", reporter.at("solverPortable", 710), reporter.at("dsyev", 710));
        reporter.printRatio("AVX2 / dsyev", reporter.at("solverAvx2", 710), reporter.at("dsyev", 710));
        std::printf("\n");
    }
    if (ran("wholeRun", 710) && ran("wholeRun", 1420)) {
        std::printf("whole run");
        reporter.printRatio("N = 1420 / N = 710", reporter.at("wholeRun", 1420), reporter.at("wholeRun", 710));
        std::printf(" (cubic: 8)\n");
    }
    return 0;
}
