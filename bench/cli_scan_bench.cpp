// quorin-cli scan: 64 Morse problems at N = 200 on one thread and on two, through the whole
// command (problem file, plan, runs, csv output), and the ratio of the two times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

// 64 reduced masses, from H2-like to heavier isotopologues, each a different run.
std::string massList()
{
    std::string list;
    // The masses run from 0.5 at k = 0 to 16.25 at k = 63; quarter steps are exact in the six
    // decimals std::to_string writes.
    for (int k = 0; k < 64; ++k)
        list += (k ? "," : "") + std::to_string(0.5 + 0.25 * k);
    return list;
}

std::string problemFile()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorin-cli-scan-bench.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path) << R"({"source": "morse", "params": {"Re": 1.2746, "beta": 1.8677, "De": 37244},
                              "xmin": 0.8, "xmax": 3.0, "points": 200, "mass": 1})";
    return path.string();
}

void scan(benchmark::State& state)
{
    const std::string jobs = std::to_string(state.range(0));
    // Building the arguments here writes the problem file once, outside the timed loop.
    const std::vector<std::string> args{"scan",  problemFile(), "--vary", "mass=" + massList(),
                                        "--format", "csv",     "-j",     jobs};
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        const int code = quorin::cli::runCli(args, out, err);
        if (code != 0)
            state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
}

// Keeps one time per benchmark name while the usual table is still printed, so main can form the
// ratio afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            // Without repetitions the iteration's own time stands; with them, a later iteration
            // overwrites an earlier one until a median is stored, which no iteration may then
            // replace.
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

// UseRealTime measures elapsed time, which a second thread can shorten, and adds the "/real_time"
// suffix; ArgName adds "j:". The lookup key in main must match both.
BENCHMARK(scan)->Name("cliScan64MorseN200")->ArgName("j")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto time = [&](int j) {
        const auto it = reporter.times.find("cliScan64MorseN200/j:" + std::to_string(j) + "/real_time");
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    // A benchmark left out by a filter reads as 0, so no ratio is printed and nothing is divided
    // by zero. Times of 600 and 330 ms would print 0.55.
    if (time(1) > 0 && time(2) > 0)
        std::printf("scan of 64 Morse problems at N = 200: -j 2 / -j 1 = %.2f\n", time(2) / time(1));
    return 0;
}
