#pragma once
// Readers of point lists: a text file named by the user, and the clipboard's text.
#include <optional>
#include <string>

#include "text/point_list.h"

namespace quorin {

inline constexpr int kMaxClipboardPairs = 250; ///< pairs read from the clipboard at most

/// Cuts the next token off the front of x into w. A token is one whole number (optional
/// sign, digits, optional point and digits, optional exponent E or D with a signed integer);
/// spaces, TABs, line breaks and commas separate tokens; words holding no number are skipped.
/// Returns false (w empty) when no number is left.
///
/// A word is a run of characters between separators; it is a token only when the whole word
/// is one number with a finite double value ("1.5E-3", "-2", "+.5", "3D2"). Any other word
/// ("x", "V(cm-1)", "12abc", "1e999") is skipped whole. On success w holds the token's text
/// and x what follows it.
bool word(std::string& x, std::string& w);

/// Straight insertion sort on ascending x, carrying each V with its x; equal x keep their order.
void sortPoints(PointList& list);

/// Parses the text of a point-list file: the count, then count pairs x (A), V (cm-1). Fields
/// are separated by any mix of spaces, TABs, commas and line breaks (LF or CR LF, blank lines
/// allowed); a UTF-8 byte order mark before the count is ignored, and nothing after the last
/// pair is looked at. Returns the list (1-based, sorted by x, sized to the count), or nothing
/// on any error: count not a whole number in 0..maxPoints, a field that is not a finite
/// number, fewer pairs than the count. maxPoints is the window's 711 unless the caller takes
/// longer lists (at most kMaxListPoints).
std::optional<PointList> parsePointFile(const std::string& text, int maxPoints = kMaxPoints);

/// Reads the file at path as parsePointFile does, streaming it and stopping once the count's
/// pairs are read, so a file of any size is safe. Nothing when the path is empty, not a
/// regular file (directory, device, pipe), unreadable, or does not parse. Never throws.
std::optional<PointList> readPointFile(const std::string& path, int maxPoints = kMaxPoints);

/// Parses clipboard text into at most 250 pairs (an odd count of numbers gives a last V of
/// 0), sorted. Never fails.
PointList parseClipboardPoints(const std::string& text);

/// Texts for the range and points fields after a read: min for Text1/Param1, max for
/// Text2/Param2, count for Text7/Param3, each the default number text. For an empty list
/// (ndata 0) count is "0" and min and max are empty, meaning those four fields keep the
/// texts they have.
struct ListFieldTexts {
    std::string min, max, count;
};
ListFieldTexts listFieldTexts(const PointList& list);

} // namespace quorin
