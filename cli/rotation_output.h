#pragma once
// solve --rotational: B_v, B_v_MHz and D_v of each listed level, and the fitted Be, alpha_e,
// gamma_e, in the table, CSV and JSON outputs.
#include <cstddef>
#include <string>

#include "engine/rotation.h"
#include "text/json_writer.h"

namespace quorin::cli {

/// The rotational constants of levels 0..count-1 of a run.
/// \throws CliFailure (kExitBadInput) saying why the run has none (cosine series, x <= 0)
RotationalConstants rotationalOption(const Result& result, int count);

/// The CSV columns the levels gain: ",B_v,B_v_MHz,D_v" (cm-1, MHz, cm-1).
extern const char* const kRotationCsvColumns;
/// Level v's cells of those columns, each after a comma; D_v empty when not defined.
std::string rotationCsvCells(const RotationalConstants& c, std::size_t v);
/// The fitted constants as a CSV block of a header and one row (empty values and 0 levels
/// when there is no fit).
std::string rotationCsvFit(const RotationalConstants& c);

/// Level v's members "B_v", "B_v_MHz", "D_v" (null when not defined).
void rotationJsonMembers(JsonWriter& json, const RotationalConstants& c, std::size_t v);
/// The member "rotational_fit": {"Be", "alpha_e", "gamma_e", "levels"} (cm-1), or null.
void rotationJsonFit(JsonWriter& json, const RotationalConstants& c);

/// The rotational constants as a text table with the window's texts, then the fit.
std::string rotationTable(const RotationalConstants& c);

} // namespace quorin::cli
