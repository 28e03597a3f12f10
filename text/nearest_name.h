#pragma once
// Suggesting the valid name a mistyped one was meant to be ("pionts" -> "points").
#include <span>
#include <string>
#include <string_view>

namespace quorin {

/**
 * The name among names closest to word by edit distance (insertions, deletions,
 * substitutions and swaps of two neighbours, each costing 1; letters compared without case,
 * a case difference costing a tenth); a name that begins with the word costs a half plus
 * the distance to its beginning. On a tie the earlier name wins.
 * \returns the nearest name, or empty text when names is empty
 */
std::string nearestName(std::string_view word, std::span<const std::string_view> names);

} // namespace quorin
