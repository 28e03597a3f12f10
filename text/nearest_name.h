#pragma once
// Suggesting the valid name a mistyped one was meant to be ("pionts" -> "points").
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quorin {

/// Longest word a suggestion is looked for: the search costs the word's length times each
/// name's, and nothing that long was meant to be a name.
inline constexpr std::size_t kMaxSuggestedWord = 64;

/**
 * The name among names closest to word by edit distance (insertions, deletions,
 * substitutions and swaps of two neighbours, each costing 1; letters compared without case,
 * a case difference costing a tenth); a name that begins with the word costs a half plus
 * the distance to its beginning. On a tie the earlier name wins.
 * \returns the nearest name, or empty text when names is empty or the word is longer than
 *          kMaxSuggestedWord
 */
std::string nearestName(std::string_view word, std::span<const std::string_view> names);

/// The word in double quotes for a message, cut to kMaxSuggestedWord characters with "..."
/// after the cut and its full length: "\"aaaa...\" (5000000 characters)".
std::string quotedWord(std::string_view word);

} // namespace quorin
