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
/// A "formula" problem file opened in a window that has no Formula source yet.
inline constexpr const char* kProblemFormulaText =
    "this window cannot show a \"formula\" source yet; solve it with quorin-cli or the quorin Python module";

/// A save that did not happen: the file named, the reason as the system gives it, and that
/// whatever the file held before is still there.
std::string saveFailedText(const std::string& path, const std::string& reason);

} // namespace quorin
