#pragma once
// The limits of the fit and of the thermodynamic sums, both sides of each, on a run of 20
// points (the window's and quorin-cli's start-up problem: 6 levels listed, round(20/3) = 7
// summed by default). One table, read by the rule's own test and by the window's, quorin-cli's
// and the Python module's tests, so the three front ends are held to the same decisions.
// Numbers are texts, as a field or an option gives them.
#include <optional>

#include "engine/analysis_rules.h"

namespace quorin::test {

inline constexpr int kRulePoints = 20;

struct FitRuleCase {
    const char* vmax;
    int levels;   // levels fitted when accepted
    bool cut;     // more asked for than listed
    std::optional<FitRefusal> refused;
};

inline constexpr FitRuleCase kFitRuleCases[] = {
    {"-0.4", 0, false, FitRefusal::NegativeMax},
    {"0", 1, false, std::nullopt},
    {"5", 6, false, std::nullopt},
    {"5.5", 6, false, std::nullopt}, // 6.5 rounds half to even: 6, all listed
    {"6", 6, true, std::nullopt},
    {"40000", 6, true, std::nullopt}, // past 16 bits: still just more than listed
};

struct ThermoRuleCase {
    const char* temperature; // K
    const char* maxLevel;    // nullptr: not given, the default
    const char* sigma;
    int levels;              // levels summed when accepted
    bool cut;
    std::optional<ThermoRefusal> refused;
};

inline constexpr ThermoRuleCase kThermoRuleCases[] = {
    {"0", "3", "1", 0, false, ThermoRefusal::Temperature},
    {"0.001", "3", "1", 3, false, std::nullopt},
    {"1e-310", "3", "1", 0, false, ThermoRefusal::TemperatureRange}, // kT underflows to 0
    {"298.15", nullptr, "1", 7, false, std::nullopt},
    {"298.15", "0.5", "1", 0, false, ThermoRefusal::LevelCount}, // rounds half to even: 0
    {"298.15", "1.5", "1", 2, false, std::nullopt},
    {"298.15", "-40000", "1", 0, false, ThermoRefusal::LevelCount},
    {"298.15", "20", "1", 20, false, std::nullopt},
    {"298.15", "21", "1", 20, true, std::nullopt},
    {"298.15", "40000", "1", 20, true, std::nullopt},
    {"298.15", "3", "0.5", 0, false, ThermoRefusal::Symmetry},
    {"298.15", "3", "0.6", 3, false, std::nullopt},
    {"298.15", "3", "32767", 3, false, std::nullopt},
    {"298.15", "3", "32767.5", 0, false, ThermoRefusal::Symmetry},
};

} // namespace quorin::test
