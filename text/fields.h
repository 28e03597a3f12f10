#pragma once
// The main window's fields read into a Problem with the window's own number rules: every
// field is read by its leading number (an empty or wordy field is 0).
#include <array>
#include <optional>
#include <string>

#include "engine/problem.h"
#include "text/point_list.h"

namespace quorin {

/// The window's largest point count, kMaxPoints (710 is the largest even count up to it), as
/// the engine's checks take it; quorin-cli takes it too unless asked for a larger grid.
inline constexpr double kWindowMaxPoints = kMaxPoints;

/// The potential sources, in the order the option buttons are tested.
enum class Source { Morse, DoubleWell, ReadFile, ReadClipboard, Cos, SquareWell, Formula };

/// Parameter rows of the window: a formula may use at most this many names there.
inline constexpr int kWindowParamRows = 7;

/// Texts of the fields a run reads.
struct FieldTexts {
    std::string xmin;                  ///< Text1, angstrom
    std::string xmax;                  ///< Text2, angstrom
    std::string points;                ///< Text7
    std::string mass;                  ///< Text3, amu
    std::array<std::string, 7> params; ///< Param1..Param7
    /// The formula field: V (cm-1) as an expression in x; its names take rows 1.. in the
    /// order of their first appearance.
    std::string formula;
    /// The formula's "periodic" box: x is an angle and V repeats after 2 pi.
    bool periodic = false;
};

/// The problem the window's fields describe. A point-list source takes the stored list; a
/// formula takes the value of each of its names (at most kWindowParamRows) from its row.
Problem problemFromFields(const FieldTexts& fields, Source source, const PointList& points);

/// The window's refusal of a formula that uses more names than it has parameter rows, as
/// the text of its message ("The formula uses 8 parameters ..."); nothing for a formula with
/// at most kWindowParamRows names or one that cannot be parsed (the run says why).
std::optional<std::string> tooManyFormulaParameters(const std::string& expr);

/// The window's refusal of a formula that uses a name whose row is empty, as the text of its
/// message: "The formula uses "r" at character 14, which is not x, pi or a parameter with a
/// value: its row is empty." (the first such name); nothing when every name has a value or
/// the formula cannot be parsed (the run says why).
std::optional<std::string> formulaNameWithoutValue(const FieldTexts& fields);

} // namespace quorin
