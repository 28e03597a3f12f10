#pragma once
// The level check of `solve --check`: each level's verdict, the two re-solves and the exact
// values, as CSV columns, JSON members and table columns.
#include <cstddef>
#include <string>

#include "engine/level_check.h"
#include "text/json_writer.h"

namespace quorin::cli {

/// Runs the check of levels 0..count-1. A re-solve that fails leaves the levels it would judge
/// "not-checked", with the reason in the json and the table's note.
/// \throws CliFailure (kExitFailed) only if the check was stopped
LevelCheck checkOption(const Result& result, int count);

/// Extra CSV columns and one level's cells (empty where a check does not apply).
extern const char* const kCheckCsvColumns;
std::string checkCsvCells(const LevelCheck& c, std::size_t v);
/// The "check" member of the JSON output.
void checkJson(JsonWriter& json, const LevelCheck& c);
/// The check as an aligned table under the level table.
std::string checkTable(const LevelCheck& c);

} // namespace quorin::cli
