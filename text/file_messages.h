#pragma once
// Titles and texts of the File menu's messages, defined once; the window shows them and the
// tests compare against them.
#include <string>

namespace quorin {

inline constexpr const char* kOpenPotentialTitle = "Open Potential";
inline constexpr const char* kOpenProblemTitle = "Open Problem";
inline constexpr const char* kSaveProblemTitle = "Save Problem";
inline constexpr const char* kSaveResultsTitle = "Save Results";
inline constexpr const char* kSaveEigenvectorsTitle = "Save Eigenvectors";

/// Save Results or Save Eigenvectors before any run has completed.
inline constexpr const char* kNothingToSaveText = "There are no results to save yet.\r\nPress Start first.";

/// A problem file whose source takes a point list but that gives none.
inline constexpr const char* kProblemWithoutPointsText = "the \"points\" source needs \"data\" or \"data_file\"";

/// The choices of Save Eigenvectors' "Normalisation" box (UTF-8).
inline constexpr const char* kSumNormalizationCaption = "Σψ² = 1 over the grid points (as the matrix gives it)";
inline constexpr const char* kIntegralNormalizationCaption = "∫ψ² dx = 1 with x in Å (ψ in Å^-1/2)";

/// A save that did not happen: the file named, the reason as the system gives it, and that
/// whatever the file held before is still there.
std::string saveFailedText(const std::string& path, const std::string& reason);

} // namespace quorin
