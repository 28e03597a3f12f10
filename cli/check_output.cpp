/*
 * Runs the level check for the command line and writes its outcome as CSV cells, a JSON member or
 * a text table. checkOption() produces the LevelCheck, and the three writers only read it. A value
 * the check does not have becomes an empty cell in CSV and null in JSON, so columns and keys stay
 * the same for each level.
 */
#include "cli/check_output.h"

#include <variant>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/aligned_table.h"
#include "cli/problem_options.h"
#include "text/level_check_text.h"
#include "text/messages.h"

namespace quorin::cli {

namespace {

// These strings go into the JSON, so renaming one changes the output format. The switch has no
// default, which lets a compiler warn about an enumerator left out; the last return covers values
// outside the enumeration.
const char* wideStopName(WideStop s)
{
    switch (s) {
    case WideStop::None:
        return "none";
    case WideStop::PositiveX:
        return "above-x-0";
    case WideStop::NotFinite:
        return "not-finite";
    case WideStop::FarAbove:
        return "far-above-levels";
    }
    return "none";
}

std::string cell(const std::optional<double>& v) { return v ? roundTripText(*v) : std::string(); }

// The key is written even when the value is absent.
void member(JsonWriter& json, const char* name, const std::optional<double>& v)
{
    json.key(name);
    if (v)
        json.value(*v);
    else
        json.null();
}

} // namespace

// The nine names must stay in the order in which checkCsvCells() writes its nine cells. Both texts
// start with a comma because they continue a line already begun.
const char* const kCheckCsvColumns = ",status,E_2N,dE_grid,E_wide,dE_range,exact,error,E_interp,dE_interp";

// A failed re-solve returned as a RunError leaves as a CliFailure with the kExitFailed code, so a
// caller that gets a value back has a LevelCheck.
LevelCheck checkOption(const Result& result, int count)
{
    auto outcome = checkLevels(result, count);
    if (const RunError* e = std::get_if<RunError>(&outcome))
        throw CliFailure{kExitFailed, std::string("--check: a re-solve of the check failed: ") + runErrorMessage(*e).text};
    return std::move(std::get<LevelCheck>(outcome));
}

std::string checkCsvCells(const LevelCheck& c, std::size_t v)
{
    // Here v is the row index as well as the level number; at() throws if it is past the last row.
    const LevelCheckRow& r = c.rows.at(v);
    return std::string(",") + verdictName(r.verdict) + "," + cell(r.energy2N) + "," + cell(r.dGrid()) + "," +
           cell(r.energyWide) + "," + cell(r.dRange()) + "," + cell(r.exact) + "," + cell(r.error()) + "," +
           cell(r.energyOther) + "," + cell(r.dData());
}

// Begins with a key, so the caller must have a JSON object open.
void checkJson(JsonWriter& json, const LevelCheck& c)
{
    json.key("check");
    json.beginObject();
    json.key("tolerance");
    json.value(kCheckTolerance);
    // The wider range of a rotating molecule stops at its smallest point above x = 0.
    json.key("wide_range_clipped");
    // Reported as true only if a widened solve exists as well; clipping alone gives false.
    json.value(c.clipped && c.widened.has_value());
    // Where the wider range stopped short of a quarter of the span, and why.
    json.key("wide_range_stops");
    json.beginObject(true);
    json.key("low");
    json.value(wideStopName(c.wideStops.low));
    json.key("high");
    json.value(wideStopName(c.wideStops.high));
    json.endObject();
    // A point list: the interpolation the check compared with.
    json.key("other_interpolation");
    // Null both when there was no second problem and when its potential is not a point curve.
    if (const auto* curve = c.other ? std::get_if<PointCurve>(&c.other->potential) : nullptr)
        json.value(interpolationName(curve->interpolation));
    else
        json.null();
    // Why some levels are "not-checked": which re-solve failed and the reason.
    json.key("not_checked_reason");
    if (c.failure)
        json.value(checkFailureText(c));
    else
        json.null();
    json.key("levels");
    json.beginArray();
    for (std::size_t v = 0; v < c.rows.size(); ++v) {
        const LevelCheckRow& r = c.rows[v];
        json.beginObject(true);
        json.key("v");
        json.value(static_cast<int>(v));
        json.key("status");
        json.value(verdictName(r.verdict));
        member(json, "E_2N", r.energy2N);
        member(json, "dE_grid", r.dGrid());
        member(json, "E_wide", r.energyWide);
        member(json, "dE_range", r.dRange());
        member(json, "exact", r.exact);
        member(json, "error", r.error());
        member(json, "E_interp", r.energyOther);
        member(json, "dE_interp", r.dData());
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// Headings, cells and the closing note come from the shared text functions; only the units and the
// alignment are added here.
std::string checkTable(const LevelCheck& c)
{
    // The window's headings with the unit of the energy columns (all but v and the verdict).
    std::vector<std::vector<std::string>> rows{levelCheckHeadings(c)};
    // This c is a column index and hides the check of the same name. With five headings it visits
    // columns 1 to 3, leaving the first and last without a unit.
    for (std::size_t c = 1; c + 1 < rows[0].size(); ++c)
        rows[0][c] += " (cm-1)";
    for (int v = 0; v < static_cast<int>(c.rows.size()); ++v)
        rows.push_back(levelCheckCells(c, v));
    // Sized from the headings, which must not be empty for back() to be valid. The verdict in the
    // last column is words, hence left-aligned.
    std::vector<bool> left(rows[0].size(), false);
    left.back() = true;
    return alignedTable(rows, left) + levelCheckNote(c) + "\n";
}

} // namespace quorin::cli
