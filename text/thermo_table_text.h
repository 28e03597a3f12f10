#pragma once
// The thermo table as text: its range fields read with the window's messages, the cells as the
// window shows them (the single-temperature command's display patterns), the tab-separated
// text of Copy, and the CSV of Save and of the command line at full precision.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/thermo_table.h"

namespace quorin {

/// A "Last in sum" factor above this is flagged: the sum has not converged at that temperature.
inline constexpr double kLastInSumFlag = 1e-3;

/// Texts of the range fields of "Quorin thermo".
struct ThermoRangeTexts {
    std::string from = "100";  ///< From (K)
    std::string to = "1000";   ///< To (K)
    std::string step = "100";  ///< Step (K)
};

/// The window's message for a refused range (kThermoFromText, ...).
const char* temperatureRangeText(TemperatureRangeError error);

/**
 * Reads the range fields: each must be one number (blanks around it allowed), then the
 * checks of temperatureRange.
 * \returns the temperatures (K, 0-based), or the message naming the first bad field
 */
std::variant<std::vector<double>, const char*> readTemperatureRange(const ThermoRangeTexts& texts);

/// Window column headings of the table; the free rotor's four only with rotor.
std::vector<std::string> thermoTableHeadings(bool rotor);

/// Machine-readable column names, for the CSV header and JSON keys: T_K, Q, S, Cp,
/// H_minus_H0, minus_G_minus_H0_over_T, last_in_sum, ho_Q, ho_S, ho_Cp, ho_H_minus_H0 and,
/// with rotor, fr_Q, fr_S, fr_Cp, fr_H_minus_H0.
std::vector<std::string> thermoColumnNames(bool rotor);

/// The numbers of one row in the order of thermoColumnNames (S, Cp, -(G-H0)/T in J/(mol K),
/// H in kJ/mol); a model with no value in this row gives nothing for its columns.
std::vector<std::optional<double>> thermoRowValues(const ThermoRow& row, bool rotor);

/// Cell texts of one row as the window shows them, in the order of the headings: T in the
/// default number text, Q and "Last in sum" Format "#0.00000", the rest "##0.000" (the patterns
/// of the single-temperature command); empty text for a model with no value.
std::vector<std::string> thermoRowTexts(const ThermoRow& row, bool rotor);

/**
 * The line above the table that says what its columns are: the levels summed out of the run's,
 * the symmetry number, the harmonic frequency of the potential at its lowest minimum
 * (ho_frequency) and the rotor's constant (cm-1, six significant digits), and that Cp = Cv for
 * an internal mode.
 */
std::string thermoTableSummary(int summed, int available, int sigma, const ThermoModels& models);

/// Tooltip of a flagged "Last in sum" cell (factor above kLastInSumFlag).
std::string lastInSumWarning(double last);

/// Copy: the headings and every row's texts, each cell followed by a TAB and each line ended
/// by CR LF, like the main window's table export.
std::string thermoTableTsv(std::span<const ThermoRow> rows, bool rotor);

/// Save and the command line: the header of thermoColumnNames, then one line per row with
/// every number in the shortest text that reads back as the same double; an empty field for a
/// model with no value. Lines end in LF.
std::string thermoTableCsv(std::span<const ThermoRow> rows, bool rotor);

} // namespace quorin
