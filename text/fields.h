#pragma once
// The main window's fields read into a Problem with the window's own number rules: every
// field is read by its leading number (an empty or wordy field is 0).
#include <array>
#include <string>

#include "engine/problem.h"
#include "text/point_list.h"

namespace quorin {

/// The window's largest point count, kMaxPoints (710 is the largest even count up to it), as
/// the engine's checks take it; quorin-cli takes it too unless asked for a larger grid.
inline constexpr double kWindowMaxPoints = kMaxPoints;

/// The potential sources, in the order the option buttons are tested.
enum class Source { Morse, DoubleWell, ReadFile, ReadClipboard, Cos, SquareWell };

/// Texts of the fields a run reads.
struct FieldTexts {
    std::string xmin;                  ///< Text1, angstrom
    std::string xmax;                  ///< Text2, angstrom
    std::string points;                ///< Text7
    std::string mass;                  ///< Text3, amu
    std::array<std::string, 7> params; ///< Param1..Param7
};

/// The problem the window's fields describe. A point-list source takes the stored list.
Problem problemFromFields(const FieldTexts& fields, Source source, const PointList& points);

} // namespace quorin
