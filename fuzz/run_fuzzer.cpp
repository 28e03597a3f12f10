// A whole run from arbitrary field texts, then Fit, Thermo and both exports on what it left,
// through the Qt-free pipeline and in-memory stand-ins for the windows.
//
// The input is text, one field per line, in this order (a missing line keeps the field's
// start-up text):
//   source (first character: '0' Morse, '1' Double Well, '2' Read File, '3' Read ClipBoard,
//           '4' cos(nx), '5' Square Well; any other byte modulo 6)
//   min, max, points, mass, Param1 .. Param7,
//   FitMaxN, fit boxes (letters x, y, z checked), temperature, Max level used, symmetry,
// and everything after those lines is the point list, read as a file for source 2 and as
// clipboard text for source 3.
//
// Properties checked:
// - a completed run has finite, ascending levels, and no table cell or field it wrote shows
//   NaN or Inf;
// - a refused or failed run shows a message and leaves the previous run (levels, tables,
//   fields, stored point list) exactly as it was;
// - Fit and Thermo either give texts without NaN or Inf, or refuse with a message and
//   change nothing; the exports show no NaN or Inf.
// Runs of more than 200 points (which would complete) are skipped to keep each input quick;
// counts above 711 are still run, since they are refused at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/clipboard_commands.h"
#include "gui/core/fit_command.h"
#include "gui/core/thermo_command.h"
#include "gui/core/window_analyses.h"
#include "fuzz/fuzz_check.h"
#include "text/point_readers.h"
#include "gui/core/run_pipeline.h"
#include "support/fake_host.h"
#include "support/fake_services.h"
#include "text/number_text.h"

using namespace quorin;
using quorin::fuzz::showsNoNonFinite;

namespace {

constexpr double kMaxFuzzedPoints = 200;

using Cells = std::vector<std::vector<std::string>>;

Cells cellsOf(const MemoryGrid& grid)
{
    Cells cells(static_cast<std::size_t>(grid.rows()));
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c)
            cells[static_cast<std::size_t>(r)].push_back(grid.at(r, c));
    return cells;
}

bool cellsShowNoNonFinite(const MemoryGrid& grid)
{
    for (const auto& row : cellsOf(grid))
        for (const std::string& cell : row)
            if (!showsNoNonFinite(cell))
                return false;
    return true;
}

bool sameList(const PointList& a, const PointList& b)
{
    return a.ndata == b.ndata && a.xa == b.xa && a.ya == b.ya;
}

// What a refused or failed press must leave untouched.
struct Kept {
    explicit Kept(const WindowState& s, const test::FakeHost& host)
        : result(s.result), points(s.points), fields(host.fields), grid1(cellsOf(host.grid1)),
          grid2(cellsOf(host.grid2))
    {
    }
    std::shared_ptr<const Result> result;
    PointList points;
    std::map<Field, std::string> fields;
    Cells grid1;
    Cells grid2;
};

std::vector<std::string_view> splitLines(std::string_view text, std::size_t count, std::string_view& rest)
{
    std::vector<std::string_view> lines;
    while (lines.size() < count && !text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    rest = text;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view pointText;
    const std::vector<std::string_view> lines = splitLines(input, 17, pointText);
    auto line = [&](std::size_t i, std::string fallback) {
        return i < lines.size() ? std::string(lines[i]) : fallback;
    };

    // One pipeline for the whole session, as one main window has; its scratch copy only ever
    // holds what its own stages write before they read it. The state starts every input fresh.
    static RunPipeline* const pipeline = new RunPipeline;
    WindowState s;
    test::FakeHost host;
    test::FakeServices services;

    // A run with the start-up fields first, so there is a previous run to keep.
    FUZZ_CHECK(pipeline->start(s, host, services) == RunOutcome::Completed);
    FUZZ_CHECK(s.completedPoints() == 20);

    const Field fieldOrder[] = {Field::Text1,  Field::Text2,  Field::Text7,  Field::Text3,
                                Field::Param1, Field::Param2, Field::Param3, Field::Param4,
                                Field::Param5, Field::Param6, Field::Param7};
    const unsigned char sourceByte = lines.empty() || lines[0].empty() ? 0 : static_cast<unsigned char>(lines[0][0]);
    host.selected = static_cast<Source>(sourceByte % 6);
    for (std::size_t k = 0; k < std::size(fieldOrder); ++k)
        host.fields[fieldOrder[k]] = line(k + 1, host.fields[fieldOrder[k]]);

    // Choosing a list source reads the list at once; a file that does not parse keeps the
    // stored list.
    if (host.selected == Source::ReadFile) {
        if (const std::optional<PointList> list = parsePointFile(std::string(pointText)))
            s.points = *list;
    } else if (host.selected == Source::ReadClipboard) {
        s.points = parseClipboardPoints(std::string(pointText));
    }

    const double points = leadingNumber(host.fields[Field::Text7]);
    if (points > kMaxFuzzedPoints && points <= kMaxPoints)
        return 0;

    services.messages.clear();
    const Kept before(s, host);
    const RunOutcome outcome = pipeline->start(s, host, services);
    FUZZ_CHECK(outcome != RunOutcome::Busy);
    FUZZ_CHECK(!s.running);
    FUZZ_CHECK(sameList(s.points, before.points));
    if (outcome == RunOutcome::Completed) {
        const int n = s.completedPoints();
        FUZZ_CHECK(n >= 10 && n <= 710 && n % 2 == 0);
        const auto d = s.result->levels();
        for (std::size_t i = 0; i < d.size(); ++i) {
            FUZZ_CHECK(std::isfinite(d[i]));
            if (i > 0)
                FUZZ_CHECK(d[i - 1] <= d[i]);
        }
        FUZZ_CHECK(host.grid1.rows() == n / 3 + 1);
    } else {
        FUZZ_CHECK(!services.messages.empty());
        FUZZ_CHECK(s.result == before.result);
        FUZZ_CHECK(cellsOf(host.grid1) == before.grid1 && cellsOf(host.grid2) == before.grid2);
        for (const auto& [field, text] : before.fields) {
            // The square well writes its discretisation error during the potential stage.
            if (field == Field::Param3 && host.selected == Source::SquareWell)
                continue;
            FUZZ_CHECK(host.fields[field] == text);
        }
    }
    for (const auto& [field, text] : host.fields)
        if (text != before.fields.at(field))
            FUZZ_CHECK(showsNoNonFinite(text));
    FUZZ_CHECK(cellsShowNoNonFinite(host.grid1) && cellsShowNoNonFinite(host.grid2));

    // Fit on the levels the table lists.
    const std::string boxes = line(13, "xy");
    const FitInputs fitIn{line(12, "7"), boxes.find('x') != std::string::npos, boxes.find('y') != std::string::npos,
                          boxes.find('z') != std::string::npos};
    services.messages.clear();
    const Cells tableBeforeFit = cellsOf(host.grid1);
    WindowAnalyses analyses(s, services);
    if (const std::optional<FitOutputs> fit = analyses.fit(fitIn, host.grid1)) {
        // FitMaxN keeps the user's own text unless the command rewrites it.
        FUZZ_CHECK(fit->maxN == fitIn.maxN || showsNoNonFinite(fit->maxN));
        for (const std::string* text : {&fit->chi2, &fit->te, &fit->omega, &fit->x, &fit->y, &fit->z})
            FUZZ_CHECK(showsNoNonFinite(*text));
        FUZZ_CHECK(cellsShowNoNonFinite(host.grid1));
    } else {
        FUZZ_CHECK(services.messages.size() == 1 && services.messages[0].title == kFitErrorTitle);
        FUZZ_CHECK(cellsOf(host.grid1) == tableBeforeFit);
    }

    // Thermodynamic functions from the levels of the last completed run.
    const ThermoInputs thermoIn{line(14, "298.15"), line(15, ""), line(16, "1")};
    services.messages.clear();
    if (const std::optional<ThermoOutputs> thermo = analyses.thermo(thermoIn)) {
        FUZZ_CHECK(thermo->levels == thermoIn.levels || showsNoNonFinite(thermo->levels));
        for (const std::string* text : {&thermo->S, &thermo->C, &thermo->H, &thermo->Q, &thermo->last})
            FUZZ_CHECK(showsNoNonFinite(*text));
    } else {
        FUZZ_CHECK(services.messages.size() == 1 && services.messages[0].title == kThermoErrorTitle);
    }

    // Both exports: the whole level table, and every eigenvector of the run.
    host.grid1.setSelection({1, host.grid1.rows() - 1, 1, host.grid1.cols() - 1});
    FUZZ_CHECK(showsNoNonFinite(tableText(host.grid1)));
    FUZZ_CHECK(showsNoNonFinite(eigenvectorText(*s.result, s.completedPoints())));
    return 0;
}
