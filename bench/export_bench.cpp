// Time of the eigenvector export at N = 710, about half a million formatted
// numbers, against plain snprintf("%.6f") of the same numbers into one preallocated buffer,
// in the same binary and run. Prints export / snprintf after the benchmark table; the
// target is at most 1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/solve.h"
#include "text/export_text.h"

namespace {

using namespace quorin;

constexpr int kN = 710;

/// splitmix64: the same numbers on every machine and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// Uniform in [-1, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-52 - 1.0; }

private:
    std::uint64_t m_state;
};

/// A completed run of kN points with results shaped like real ones: the grid 0.5..3.0 A,
/// ascending levels in cm-1 up to about 1e5, and eigenvector components of the size of a
/// unit vector's (a few hundredths, some far smaller), with random signs.
std::unique_ptr<Workspace> pseudoRun()
{
    auto s = std::make_unique<Workspace>(kN);
    const double xmin = 0.5;
    const double xmax = 3.0;
    Rng rng(710);
    double level = 1000;
    for (int i = 1; i <= kN; ++i) {
        s->xgrid[i] = xmin + (i - 1) * (xmax - xmin) / (kN - 1);
        level += 150 * (1.0 + rng.unit());
        s->d[i] = level;
        for (int j = 1; j <= kN; ++j)
            s->hmat(j, i) = 0.15 * rng.unit() * std::exp(-4.0 * std::fabs(rng.unit()));
    }
    return s;
}

const Result& run()
{
    static const Result r(Problem{}, std::move(*pseudoRun()), std::nullopt);
    return r;
}

/// The numbers of the export in its order: x(1..N), then per level v, E(v) and its vector.
const std::vector<double>& exportNumbers()
{
    static const std::vector<double> numbers = [] {
        const Result& r = run();
        std::vector<double> v;
        v.reserve(static_cast<std::size_t>(kN) * (kN + 3));
        for (const double x : r.x())
            v.push_back(x);
        for (int level = 0; level < kN; ++level) {
            v.push_back(level);
            v.push_back(r.levels()[static_cast<std::size_t>(level)]);
            for (const double component : r.vector(level))
                v.push_back(component);
        }
        return v;
    }();
    return numbers;
}

void eigenvectorExport(benchmark::State& state)
{
    const Result& r = run();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = eigenvectorText(r, kN);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["numbers"] = static_cast<double>(exportNumbers().size());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(exportNumbers().size()));
}

void snprintfReference(benchmark::State& state)
{
    const std::vector<double>& numbers = exportNumbers();
    std::vector<char> buffer(numbers.size() * 24 + 64); // "-99999.999999\t" and more fit
    std::size_t bytes = 0;
    for (auto _ : state) {
        char* p = buffer.data();
        char* const end = buffer.data() + buffer.size();
        for (double v : numbers) {
            p += std::snprintf(p, static_cast<std::size_t>(end - p), "%.6f", v);
            *p++ = '\t';
        }
        bytes = static_cast<std::size_t>(p - buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["numbers"] = static_cast<double>(numbers.size());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}

// Keeps each benchmark's time so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
                cpuTimes[r.benchmark_name()] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
};

} // namespace

BENCHMARK(eigenvectorExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(snprintfReference)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [](const std::map<std::string, double>& t) {
        const auto ours = t.find("eigenvectorExport/real_time");
        const auto reference = t.find("snprintfReference/real_time");
        if (ours == t.end() || reference == t.end() || reference->second <= 0)
            return -1.0;
        return ours->second / reference->second;
    };
    if (ratio(reporter.times) >= 0)
        std::printf("N = %d  eigenvectorText / snprintf(\"%%.6f\") = %.2f wall, %.2f CPU  (%zu numbers)\n",
                    kN, ratio(reporter.times), ratio(reporter.cpuTimes), exportNumbers().size());
    return 0;
}
