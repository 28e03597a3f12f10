#pragma once
// solve --rotational: B_v, B_v_MHz and D_v of each listed level, and the fitted Be, alpha_e,
// gamma_e, in the table, CSV and JSON outputs.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/rotation.h"
#include "text/json_writer.h"

namespace quorin::cli {

/// Parses --rotational-fit FROM:TO, two whole numbers 0 <= FROM < TO.
/// \throws CliFailure (kExitBadInput) naming the option
LevelRange rotationalFitOption(const std::string& text);

/// The rotational constants of levels 0..count-1 of a run, fitted over fitRange (nothing: the
/// default range, defaultFitRange).
/// \throws CliFailure (kExitBadInput) saying why the run has none (cosine series, x <= 0) or
///         why the range does not fit the levels listed
RotationalConstants rotationalOption(const Result& result, int count, std::optional<LevelRange> fitRange = std::nullopt);

/// The CSV columns the levels gain: ",B_v,B_v_MHz,D_v" (cm-1, MHz, cm-1).
extern const char* const kRotationCsvColumns;
/// Level v's cells of those columns, each after a comma; D_v empty when not defined.
std::string rotationCsvCells(const RotationalConstants& c, std::size_t v);
/// The fitted constants as CSV comment lines after the rows ("# Be_cm-1 = ...", alpha_e,
/// gamma_e, the range and how it was chosen), so that the file stays one table.
std::string rotationCsvFit(const RotationalConstants& c);

/// Level v's members "B_v", "B_v_MHz", "D_v" (null when not defined).
void rotationJsonMembers(JsonWriter& json, const RotationalConstants& c, std::size_t v);
/// The member "rotational_fit": {"Be", "alpha_e", "gamma_e" (cm-1), "levels", "v_first",
/// "v_last", "range": "default" or "chosen"}, or null.
void rotationJsonFit(JsonWriter& json, const RotationalConstants& c);

/// The rotational constants as a text table with the window's texts, then the fit.
std::string rotationTable(const RotationalConstants& c);

} // namespace quorin::cli
