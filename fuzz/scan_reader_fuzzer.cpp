// The scan readers and the rotor analysis on arbitrary bytes: never crash or read out of
// bounds, every refusal says why, and an analysis they accept has finite angles, energies from
// 0 up, a moment above 0, finite fits and a problem on one period of the angle.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "text/rotor_analysis.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the file's name, which tells a .relaxscanact.dat table.
    static const char* const kNames[] = {"scan.out", "scan.log", "scan.xyz", "scan.relaxscanact.dat", "scan.txt"};
    const char* name = size > 0 ? kNames[data[0] % 5] : kNames[0];
    const std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    std::string error;
    const std::optional<Scan> scan = parseScanText(text, name, error);
    if (!scan) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(!scan->points.empty());
    for (const ScanPoint& p : scan->points)
        FUZZ_CHECK(std::isfinite(p.energy) && p.line >= 1);

    RotorOptions options;
    options.moment = 1.5; // so that tables without geometry reach the fits too
    const auto analysed = analyseRotor(*scan, options);
    if (const std::string* refusal = std::get_if<std::string>(&analysed)) {
        FUZZ_CHECK(!refusal->empty());
        return 0;
    }
    const RotorAnalysis& r = std::get<RotorAnalysis>(analysed);
    FUZZ_CHECK(r.angles.size() == r.energies.size() && r.angles.size() >= 5);
    for (std::size_t i = 0; i < r.angles.size(); ++i)
        FUZZ_CHECK(std::isfinite(r.angles[i]) && r.energies[i] >= 0 && r.energies[i] <= 1e7);
    FUZZ_CHECK(r.inertia == 1.5);
    FUZZ_CHECK(r.symmetry >= 1 && r.symmetryFromScan >= 1);
    FUZZ_CHECK(std::isfinite(r.barrier) && r.barrier >= 0);
    FUZZ_CHECK(r.fit.residuals.size() == r.angles.size());
    for (const double e : r.fit.residuals)
        FUZZ_CHECK(std::isfinite(e));
    FUZZ_CHECK(r.problem.grid.points >= 120 && r.problem.grid.points <= 710);
    FUZZ_CHECK(r.problem.mass == 1.5);
    return 0;
}
