// Soak: one window's lifetime of work on one solver state. 2,000 runs that cycle through the
// six potential sources, mostly 10 to 120 points and a few at 710, each followed by a fit,
// the thermodynamic functions and both exports. Identical inputs must give identical results
// to the bit, and the heap must not grow from run to run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>

#include <gtest/gtest.h>

#include "gui/core/clipboard_commands.h"
#include "gui/core/fit_command.h"
#include "gui/core/thermo_command.h"
#include "gui/core/window_analyses.h"
#include "text/point_readers.h"
#include "gui/core/run_pipeline.h"
#include "support/fake_host.h"
#include "support/fake_services.h"
#include "text/number_text.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORIN_ASAN 1
#endif
#endif
#ifdef QUORIN_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quorin {
namespace {

using test::FakeHost;
using test::FakeServices;

/// Bytes of heap in use. AddressSanitizer keeps freed blocks in quarantine and serves every
/// allocation itself, so under it ask its allocator; otherwise glibc's arena plus its
/// mmapped blocks (the 712 x 712 matrices are mmapped).
std::size_t liveHeapBytes()
{
#ifdef QUORIN_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

/// 64-bit FNV-1a of a text, to remember long export texts without keeping them.
std::uint64_t fingerprint(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

/// A 40-point Morse-like curve on an exactly uniform 1/32 A step (so a 40-point run takes the
/// list as its grid), given in descending x with pairs split over lines.
std::string fileListText()
{
    std::string text = "40\n";
    for (int i = 39; i >= 0; --i) {
        const double x = 0.75 + i / 32.0;
        const double t = 1 - std::exp(-2.0 * (x - 1.2));
        text += numberText(x) + "\n" + numberText(40000 * t * t) + "\n";
    }
    return text;
}

/// A 30-row table copied from a spreadsheet: a heading, TAB between columns, CR LF lines,
/// unevenly spaced x.
std::string clipboardListText()
{
    std::string text = "x\tV(cm-1)\r\n";
    for (int i = 0; i < 30; ++i) {
        const double x = 0.8 + 0.05 * i + 0.01 * (i % 3);
        const double t = 1 - std::exp(-2.2 * (x - 1.1));
        text += numberText(x) + "\t" + numberText(35000 * t * t) + "\r\n";
    }
    return text;
}

/// Field texts of one run, by source.
void setFields(FakeHost& host, Source source, int n)
{
    auto& f = host.fields;
    for (int k = 1; k <= 7; ++k)
        f[paramField(k)] = "";
    f[Field::Text7] = std::to_string(n);
    f[Field::Text3] = "1.00787";
    switch (source) {
    case Source::Morse:
        f[Field::Text1] = "0.9";
        f[Field::Text2] = "1.8";
        f[Field::Param1] = "1.207";
        f[Field::Param2] = "2.3931";
        f[Field::Param3] = "51707";
        break;
    case Source::DoubleWell:
        f[Field::Text1] = "-1.2";
        f[Field::Text2] = "1.2";
        f[Field::Param1] = "-3000";
        f[Field::Param2] = "2500";
        break;
    case Source::ReadFile:
    case Source::ReadClipboard:
        f[Field::Text1] = "0.85";
        f[Field::Text2] = "1.95";
        break;
    case Source::Cos:
        f[Field::Text1] = "0";
        f[Field::Text2] = "6.283185307";
        f[Field::Text3] = "1.5";
        f[Field::Param3] = "400";
        f[Field::Param7] = "10";
        break;
    case Source::SquareWell:
        f[Field::Text1] = "-1";
        f[Field::Text2] = "1";
        f[Field::Param1] = "-0.5";
        f[Field::Param2] = "0.5";
        break;
    case Source::Formula:
        break;
    }
}

/// Everything a run and the commands after it produce that a user can see or copy.
struct Results {
    std::vector<double> levels;
    std::string table;
    std::uint64_t eigenvectors = 0;
    FitOutputs fit;
    ThermoOutputs thermo;
    std::string squareWellError; // Param3 after a square-well run
};

TEST(Soak, TwoThousandRunsRepeatBitForBitWithoutHeapGrowth)
{
    constexpr int kRuns = 2000;
    constexpr int kCycle = 168;  // the (source, N) pairs below repeat with this period
    constexpr int kWarmUp = kCycle;
    constexpr int kLastMeasured = kWarmUp - 1 + (kRuns - kWarmUp) / kCycle * kCycle;
    // Between the two measurements the heap gains only what this test keeps itself (the
    // results of the three 710-point inputs first met after warm-up, about 60 kB). A leak of
    // one matrix (4 MiB), or of 600 bytes per run, goes past the slack.
    constexpr std::size_t kHeapSlack = std::size_t{1} << 20;

    auto state = std::make_unique<WindowState>();
    WindowState& s = *state;
    auto pipeline = std::make_unique<RunPipeline>();
    FakeHost host;
    FakeServices services;
    const std::string fileText = fileListText();
    const std::string clipText = clipboardListText();

    const Source sources[] = {Source::Morse, Source::DoubleWell, Source::ReadFile,
                              Source::ReadClipboard, Source::Cos, Source::SquareWell};
    std::map<std::pair<int, int>, Results> firstSeen;
    std::size_t heapAfterWarmUp = 0;
    std::size_t heapAtEnd = 0;
    int compared = 0;

    for (int i = 0; i < kRuns; ++i) {
        // The (source, N) pairs repeat every kCycle runs; every 500th run is a 710-point one.
        const int sourceIndex = i % 6;
        const Source source = sources[sourceIndex];
        const int n = i % 500 == 499 ? 710 : 10 + 2 * ((i * 37) % 56);
        SCOPED_TRACE("run " + std::to_string(i) + ", source " + std::to_string(sourceIndex) + ", N " +
                     std::to_string(n));

        // Choosing a list source reads the list again, as the option buttons do.
        if (source == Source::ReadFile) {
            const std::optional<PointList> list = parsePointFile(fileText);
            ASSERT_TRUE(list);
            s.points = *list;
        } else if (source == Source::ReadClipboard) {
            s.points = parseClipboardPoints(clipText);
        }
        setFields(host, source, n);
        services.messages.clear();
        ASSERT_EQ(pipeline->start(s, host, services), RunOutcome::Completed);

        Results r;
        r.levels.assign(s.result->levels().begin(), s.result->levels().end());
        if (source == Source::SquareWell)
            r.squareWellError = host.fields[Field::Param3];
        WindowAnalyses analyses(s, services);
        const std::optional<FitOutputs> fit = analyses.fit(FitInputs{"5", true, true, false}, host.grid1);
        ASSERT_TRUE(fit);
        r.fit = *fit;
        const std::optional<ThermoOutputs> thermo = analyses.thermo(ThermoInputs{"298.15", "", "1"});
        ASSERT_TRUE(thermo);
        r.thermo = *thermo;
        host.grid1.setSelection({1, host.grid1.rows() - 1, 1, host.grid1.cols() - 1});
        r.table = tableText(host.grid1);
        r.eigenvectors = fingerprint(eigenvectorText(*s.result, s.completedPoints()));

        const auto [seen, first] = firstSeen.try_emplace({sourceIndex, n}, r);
        if (!first) {
            const Results& e = seen->second;
            ASSERT_EQ(r.levels.size(), e.levels.size());
            EXPECT_EQ(std::memcmp(r.levels.data(), e.levels.data(), r.levels.size() * sizeof(double)), 0);
            EXPECT_EQ(r.table, e.table);
            EXPECT_EQ(r.eigenvectors, e.eigenvectors);
            EXPECT_EQ(r.fit, e.fit);
            EXPECT_EQ(r.thermo, e.thermo);
            EXPECT_EQ(r.squareWellError, e.squareWellError);
            ++compared;
        }
        if (::testing::Test::HasFailure())
            return;

        // The heap is measured after the last run of the first cycle and after the last run
        // of the last whole cycle: the same source and N, so the same tables are held.
        if (i == kWarmUp - 1)
            heapAfterWarmUp = liveHeapBytes();
        if (i == kLastMeasured)
            heapAtEnd = liveHeapBytes();
    }
    EXPECT_LE(heapAtEnd, heapAfterWarmUp + kHeapSlack)
        << "heap after warm-up " << heapAfterWarmUp << " bytes, at the end " << heapAtEnd;
    EXPECT_GT(compared, 1500);
}

} // namespace
} // namespace quorin
