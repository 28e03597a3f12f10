// From a scan file to the thermo table, as quorin-cli rotor and the window's "Torsion from
// Scan" do it: reading the output, measuring the angles and the top, both fits, solving the
// torsion on one period and the thermo table over 100..1000 K. On the largest real outputs of
// tests/data/scans: ORCA 3's relaxed scan (2.7 MB, 13 points, a 710-point grid) and Gaussian
// 09's (1.7 MB); the whole path must stay under a second. Also the reading alone, and the
// analysis alone, to see where the time goes.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "engine/solve.h"
#include "engine/thermo_table.h"
#include "text/rotor_analysis.h"

namespace {

using namespace quorin;

const std::string kScans = QUORIN_BENCH_DATA "/scans/";
const char* const kFiles[] = {"orca/cclib_dvb_scan_orca30.out", "gaussian/rmgpy_12-butadiene_scan_1_2_g09.out"};

void scanToThermoTable(benchmark::State& state)
{
    const std::string path = kScans + kFiles[state.range(0)];
    const std::vector<double> temperatures = std::get<std::vector<double>>(temperatureRange(100, 1000, 100));
    for (auto _ : state) {
        auto analysed = rotorFromScan(path, RotorOptions{});
        const RotorAnalysis& rotor = std::get<RotorAnalysis>(analysed);
        const SolveOutcome solved = solve(rotor.problem);
        const Result& result = std::get<Result>(solved);
        const auto levels = result.levels().first(static_cast<std::size_t>(result.listed()));
        auto table = thermoTable(levels, rotorThermoModels(rotor, levels), temperatures, rotor.symmetry);
        benchmark::DoNotOptimize(std::get<std::vector<ThermoRow>>(table).data());
    }
    state.SetLabel(kFiles[state.range(0)]);
}
BENCHMARK(scanToThermoTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void readScan(benchmark::State& state)
{
    const std::string path = kScans + kFiles[state.range(0)];
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(readScanFile(path, error));
    }
    state.SetLabel(kFiles[state.range(0)]);
}
BENCHMARK(readScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void analyseScan(benchmark::State& state)
{
    std::string error;
    const Scan scan = *readScanFile(kScans + kFiles[state.range(0)], error);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseRotor(scan, RotorOptions{}));
    state.SetLabel(kFiles[state.range(0)]);
}
BENCHMARK(analyseScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
