#pragma once
// The program's message boxes: every title and text, defined once. The window shows them and
// the tests compare against them.
#include <string>

#include "engine/analysis_rules.h"
#include "engine/problem.h"

namespace quorin {

/// Name the message box shows when a message has no title of its own.
inline constexpr const char* kAppName = "Quorin";

// Start: the grid settings and the mass.
inline constexpr const char* kOddTitle = "Warning";
inline constexpr const char* kOddText = "Number of Pionts MUST be an even number";
inline constexpr const char* kCountTitle = "Number of Points Error";
inline constexpr const char* kTooFewText = "Number of Points must be greater than 10";
inline constexpr const char* kTooManyText = "Number of Points must be less than 500";
inline constexpr const char* kFractionText = "Points must be a whole, even number from 10 to 710.";
inline constexpr const char* kRangeTitle = "Range Error";
inline constexpr const char* kRangeText = "The range min and max must be two different finite numbers (in A).";
inline constexpr const char* kMassTitle = "Mass Error";
inline constexpr const char* kMassText = "Mass must be a number greater than 0 (in amu).";

// Start: the stages of a run.
inline constexpr const char* kOverflowTitle = "ERROR";
inline constexpr const char* kPotentialOverflowText =
    "The potential is not a finite number at every grid point (it leaves the range of double precision). "
    "Change the range or the parameters.";
inline constexpr const char* kMatrixOverflowText =
    "The Hamiltonian matrix is not finite for this mass and range. Change the mass or the range.";
inline constexpr const char* kLevelsOverflowText = "The energy levels are not finite numbers. The run is stopped.";
inline constexpr const char* kBadDataTitle = "ERROR";       ///< title of the bad-list message
inline constexpr const char* kBadDataText = "bad data list"; ///< text of the bad-list message
inline constexpr const char* kTqliTitle = "TQLI ERROR";
inline constexpr const char* kTqliText = "Too many iterations";
inline constexpr const char* kCancelledTitle = "Quorin";
inline constexpr const char* kCancelledText = "The run was cancelled.";
inline constexpr const char* kMemoryTitle = "Quorin";
inline constexpr const char* kMemoryText = "There is not enough memory for this grid. The run is stopped.";

// Start: a potential typed as a formula (the sentence that says why comes from formula_text.h).
inline constexpr const char* kFormulaTitle = "Formula Error";
inline constexpr const char* kFormulaText = "The formula cannot be evaluated on this grid.";

// Read File.
inline constexpr const char* kFilePrompt = "File Name? ";  ///< input box prompt (trailing space)
inline constexpr const char* kFilePromptTitle = "ReadPoints";
inline constexpr const char* kFileErrorTitle = "ERROR";
inline constexpr const char* kFileErrorText = "File Error";

// Fit.
inline constexpr const char* kFitErrorTitle = "Fit Error";
/// Fit pressed before any run has listed levels.
inline constexpr const char* kFitNoLevelsText = "There are no energy levels to fit yet.\r\nPress Start first.";
/// FitMaxN holds a negative number.
inline constexpr const char* kFitNegativeMaxText = "Max EigenValue must be 0 or more.";
/// The fit of these levels leaves the range of double precision.
inline constexpr const char* kFitOverflowText = "The levels cannot be fitted\r\n(a result of the fit is out of range).";
/// Message for a level cell (level v) whose text is not a number.
std::string fitBadLevelText(int v);
/// Untitled message when FitMaxN asks for more levels than the table lists.
std::string fitTooFewLevelsText(int listed);
/// The Fit Error text of a refused fit.
const char* fitRefusalText(FitRefusal refusal);

// Thermo.
inline constexpr const char* kThermoErrorTitle = "Thermo Error";
inline constexpr const char* kThermoNoLevelsText = "There are no energy levels yet.\r\nPress Start first.";
inline constexpr const char* kThermoRunningText = "The levels are being calculated.\r\nPress Calc again when the run is done.";
inline constexpr const char* kThermoTemperatureText = "The temperature must be a number above 0 K.";
inline constexpr const char* kThermoLevelCountText = "Max level used must be a whole number from 1 to 32767.";
inline constexpr const char* kThermoSymmetryText = "The symmetry number must be a number from 1 to 32767.";
inline constexpr const char* kThermoOverflowText = "The functions cannot be evaluated for these inputs\r\n(a result is out of range).";
/// Untitled message when more levels are asked for than the last run produced.
std::string thermoTooFewLevelsText(int available);
/// The Thermo Error text of a refused sum.
const char* thermoRefusalText(ThermoRefusal refusal);

// Thermo table: the range fields of "Quorin thermo", titled kThermoErrorTitle.
inline constexpr const char* kThermoFromText = "From (K) must be a number above 0 K.";
inline constexpr const char* kThermoToText = "To (K) must be a number above 0 K.";
inline constexpr const char* kThermoStepText = "Step (K) must be a number above 0 K.";
inline constexpr const char* kThermoFromAboveToText = "From (K) must not be above To (K).";
inline constexpr const char* kThermoTooManyRowsText =
    "Step (K) is too small for this range: the table would have more than 10000 rows.";
/// The level sum at temperature (K) leaves the range of double precision.
std::string thermoTableOverflowText(double temperature);
/// Title of the thermo table's Save dialog and of its failure message.
inline constexpr const char* kThermoSaveTitle = "Save thermo table";
/// The table could not be written to path; reason as the system gives it.
std::string thermoSaveErrorText(const std::string& path, const std::string& reason);

// Main window.
inline constexpr const char* kAboutTitle = "About Quorin1D";
inline constexpr const char* kCopyTitle = "Clipboard";
inline constexpr const char* kNothingToCopyText = "There are no results to copy yet.\r\nPress Start first.";
/// The About box text: five lines joined by CR LF.
std::string aboutText();

// Level check.
inline constexpr const char* kCheckTitle = "Level Check";
inline constexpr const char* kCheckNoLevelsText = "There are no energy levels to check yet.\r\nPress Start first.";

// Start: a rotating molecule (J above 0).
inline constexpr const char* kRotationTitle = "Rotation Error";
inline constexpr const char* kRotationNumberText = "J, the rotational quantum number, must be a whole number 0 or more.";
inline constexpr const char* kRotationOfAngleText =
    "A rotating molecule (J above 0) needs x to be an internuclear distance;\r\nthe cosine series takes x as an angle.";
inline constexpr const char* kRotationPositiveXText =
    "A rotating molecule (J above 0) needs the whole grid at x above 0:\r\n"
    "the centrifugal term J(J+1)/x^2 is infinite at x = 0. Set the range min and max above 0 (in A).";

// Plot window: saving the picture.
inline constexpr const char* kSaveImageTitle = "Save Image";
/// The picture could not be written to path for the given reason; any earlier file of that
/// name is left as it was.
std::string saveImageErrorText(const std::string& path, const std::string& reason);

/// A message box: title and text.
struct MessageText {
    const char* title;
    const char* text;
};

/// The window's message for a failed or refused run.
MessageText runErrorMessage(RunError error);

} // namespace quorin
