#pragma once
// Readers of point lists: a text file named by the user, and the clipboard's text.
#include <optional>
#include <string>

#include "potentials/grid_arrays.h"
#include "ui/services/services.h"

namespace quorin {

/// Cuts the next token off the front of x into w. A token is one whole number (optional
/// sign, digits, optional point and digits, optional exponent E or D with a signed integer);
/// spaces, TABs, line breaks and commas separate tokens; words holding no number are skipped.
/// Returns false (w empty) when no number is left.
bool word(std::string& x, std::string& w);

/// Straight insertion sort on ascending x, carrying each V with its x; equal x keep their order.
void sortPoints(PointList& list);

/// Parses the text of a point-list file: the count, then count pairs x, V. Returns the
/// sorted list, or nothing on any error (count not a whole number in 0..711, a field that is
/// not a number, fewer pairs than the count).
std::optional<PointList> parsePointFile(const std::string& text);

/// Reads the file at path (at most what the count needs); nothing when it cannot be read
/// or parsed.
std::optional<PointList> readPointFile(const std::string& path);

/// Asks for a file name ("File Name? ", "ReadPoints") and reads it. On failure shows
/// "File Error" titled "ERROR" and returns nothing; the caller's list stays as it was.
std::optional<PointList> ReadPoints(Services& services);

/// Parses clipboard text into at most 250 pairs (an odd count of numbers gives a last V of
/// 0), sorted. Never fails.
PointList parseClipboardPoints(const std::string& text);

/// Reads the clipboard text of the services and parses it.
PointList ReadClipBoard(Services& services);

} // namespace quorin
