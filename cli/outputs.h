#pragma once
// The outputs of the commands: the window's texts in a table, or the full numbers as CSV or
// JSON (numbers in the shortest text that reads back to the same double).
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/aligned_table.h"
#include "cli/commands.h"
#include "cli/problem_options.h"
#include "engine/level_check.h"
#include "engine/rotation.h"
#include "engine/solve.h"
#include "engine/vector_normalization.h"
#include "text/json_writer.h"
#include "text/level_texts.h"

namespace quorin::cli {

enum class OutputFormat { Table, Csv, Json };

/// Opens the JSON object every output starts with and writes its first members: "quorin" (the
/// version), "problem" (as run) and "units" (with thermoUnits, those of T, S, C and H too).
void beginJson(JsonWriter& json, const ResolvedProblem& problem, bool thermoUnits = false);

/// Parses --format.
/// \throws CliFailure (kExitBadInput) for anything but table, csv and json
OutputFormat formatOption(const std::string& text);

/// The levels 0..count-1 of a result: numbers, and the window's texts when asked for.
struct LevelData {
    std::vector<double> energy; ///< cm-1
    std::vector<double> xMean;  ///< angstrom
    std::vector<double> xRms;   ///< angstrom
    std::vector<LevelRowTexts> texts;
};
LevelData levelData(const Result& result, int count, bool withTexts);

/// The level table: columns v, E(v), E(v)-E(0), E(v)-E(v-1), <x>, sqrt<x^2> with the
/// window's texts.
std::string levelTable(const std::vector<LevelRowTexts>& rows);

/// The CSV header of the level columns and one level's row (spacings empty for v = 0).
extern const char* const kLevelCsvHeader;
std::string levelCsvRow(const LevelData& data, std::size_t v);

/// The csv comment lines of a run's energy scale: "# vmin_cm-1 = ..." (the lowest grid value of
/// V) and "# shift_cm-1 = ..." (Result::shift(): E + shift is on the potential's own scale).
std::string zeroCsvComments(const Result& result);

/// rotational: the rotational constants of the listed levels, added when given (--rotational).
/// check: the level check of the listed levels, added when given (--check).
/// normalization: how the eigenvectors of vectors are scaled, stated with them.
/// vectorsOut: where csv writes the eigenvector table (x, V, psi_v), a file of its own so that
/// each csv file is one table; nothing writes it after the levels' comment lines in out.
void writeSolve(std::ostream& out, OutputFormat format, const ResolvedProblem& problem, const Result& result,
                int count, bool vectors, const RotationalConstants* rotational = nullptr,
                const LevelCheck* check = nullptr, VectorNormalization normalization = VectorNormalization::Sum,
                std::ostream* vectorsOut = nullptr);
void writeFit(std::ostream& out, OutputFormat format, const ResolvedProblem& problem, const FitRun& run);
void writeThermo(std::ostream& out, OutputFormat format, const ResolvedProblem& problem, const ThermoRun& run);

/// One scan point: the values of the varied keys and its levels.
struct ScanPoint {
    std::vector<double> values; ///< in the order of the keys
    LevelData levels;
    std::vector<std::string> warnings; ///< the run's problem warnings, each led by its combination
    double shift = 0;                  ///< Result::shift(): the double well's lowest grid value, cm-1
};
/// Writes the scan's points 0..count-1, each made by point(p) when it is written.
void writeScan(std::ostream& out, OutputFormat format, const ResolvedProblem& base, const std::vector<std::string>& keys,
               const std::vector<std::vector<double>>& values, std::size_t count,
               const std::function<ScanPoint(std::size_t)>& point);

} // namespace quorin::cli
