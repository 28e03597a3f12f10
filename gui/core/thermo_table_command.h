#pragma once
// The Table button of "Quorin thermo": the range fields and the level-sum fields read and
// checked with the window's messages, then the table over temperature of the last run's level
// sum beside the harmonic oscillator and, for a cosine series, the free rotor (thermoTable).
#include <optional>
#include <string>
#include <vector>

#include "engine/thermo_table.h"
#include "gui/core/services.h"
#include "gui/core/thermo_command.h"
#include "text/thermo_table_text.h"

namespace quorin {

/// What the Table command computed.
struct ThermoTableOutputs {
    std::string levels;          ///< Text4 after the command, as the Calc button leaves it
    int summed = 0;              ///< M, the levels in the sum
    int available = 0;           ///< N, the levels of the run
    int sigma = 1;               ///< symmetry number
    ThermoModels models;         ///< the harmonic spacing and the rotor's B, cm-1
    std::vector<ThermoRow> rows; ///< one per temperature, ascending
};

/**
 * The Table command: for every temperature of the range, the functions of the lowest M levels
 * of a completed run (cm-1), with the same level count, symmetry number and
 * sum as thermoCalc, so a row at the temperature of the Calc field holds Calc's numbers; beside
 * them the harmonic oscillator of d(2) - d(1) and, when the run's potential is a cosine series,
 * the free rotor of I = mass amu A^2.
 *
 * Checks in this order, each refusal one message titled kThermoErrorTitle (the window checks
 * first that there is a completed run and none under way): the range fields (readTemperatureRange), the level count and symmetry
 * (the rule thermoTableRequest), a level sum out of range at some temperature
 * (thermoTableOverflowText(T)). A refusal changes nothing. A count above the run's levels is
 * cut to them with the untitled thermoTooFewLevelsText(N), as Calc does.
 * \returns the table, or nothing when refused
 */
std::optional<ThermoTableOutputs> thermoTableCommand(const Result& run, const ThermoInputs& inputs,
                                                     const ThermoRangeTexts& range, Services& services);

} // namespace quorin
