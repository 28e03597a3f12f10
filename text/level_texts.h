#pragma once
// The texts of the two result tables, built from a Result exactly as the window shows them.
#include <span>
#include <string>
#include <vector>

#include "engine/analysis_rules.h"
#include "engine/solve.h"

namespace quorin {

/// One row of the level table ("EigenValues") and of the expectation-value table.
struct LevelRowTexts {
    std::string v;        ///< level number, default number text
    std::string energy;   ///< E(v), cm-1, "0.0"
    std::string fromZero; ///< E(v)-E(0), cm-1, "0.0000"; empty for v = 0
    std::string spacing;  ///< E(v)-E(v-1), cm-1, "0.0000"; empty for v = 0
    std::string xMean;    ///< <x>, angstrom, "0.000"
    std::string xRms;     ///< sqrt<x^2>, angstrom, "0.000"
};

/// Rows for levels 0..count-1 (count cut to the levels of the result).
std::vector<LevelRowTexts> levelRowTexts(const Result& r, int count);

/// Rows for the levels given, from their energies (cm-1), <x> and sqrt<x^2> (angstrom), all
/// of the same length: the same texts as from the result they came from.
std::vector<LevelRowTexts> levelRowTexts(std::span<const double> levels, std::span<const double> xMean,
                                         std::span<const double> xRms);

} // namespace quorin
