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

std::string cell(const std::optional<double>& v) { return v ? roundTripText(*v) : std::string(); }

void member(JsonWriter& json, const char* name, const std::optional<double>& v)
{
    json.key(name);
    if (v)
        json.value(*v);
    else
        json.null();
}

} // namespace

const char* const kCheckCsvColumns = ",status,E_2N,dE_grid,E_wide,dE_range,exact,error";

LevelCheck checkOption(const Result& result, int count)
{
    auto outcome = checkLevels(result, count);
    if (const RunError* e = std::get_if<RunError>(&outcome))
        throw CliFailure{kExitFailed, std::string("--check: a re-solve of the check failed: ") + runErrorMessage(*e).text};
    return std::move(std::get<LevelCheck>(outcome));
}

std::string checkCsvCells(const LevelCheck& c, std::size_t v)
{
    const LevelCheckRow& r = c.rows.at(v);
    return std::string(",") + verdictName(r.verdict) + "," + cell(r.energy2N) + "," + cell(r.dGrid()) + "," +
           cell(r.energyWide) + "," + cell(r.dRange()) + "," + cell(r.exact) + "," + cell(r.error());
}

void checkJson(JsonWriter& json, const LevelCheck& c)
{
    json.key("check");
    json.beginObject();
    json.key("tolerance");
    json.value(kCheckTolerance);
    // The wider range of a rotating molecule stops at its smallest point above x = 0.
    json.key("wide_range_clipped");
    json.value(c.clipped && c.widened.has_value());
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
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

std::string checkTable(const LevelCheck& c)
{
    // The window's headings with the unit of the energy columns (all but v and the verdict).
    std::vector<std::vector<std::string>> rows{levelCheckHeadings()};
    for (std::size_t c = 1; c + 1 < rows[0].size(); ++c)
        rows[0][c] += " (cm-1)";
    for (int v = 0; v < static_cast<int>(c.rows.size()); ++v)
        rows.push_back(levelCheckCells(c, v));
    std::vector<bool> left(rows[0].size(), false);
    left.back() = true;
    return alignedTable(rows, left) + levelCheckNote(c) + "\n";
}

} // namespace quorin::cli
