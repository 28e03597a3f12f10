#pragma once
// "did you mean ...?" for a word the user typed on the command line.
#include <span>
#include <string>
#include <string_view>

#include "text/nearest_name.h"

namespace quorin::cli {

/// The name nearest the word; a word longer than any name could be is compared by its first
/// kMaxSuggestedWord characters, so that every refusal still names a choice.
inline std::string suggestedName(std::string_view word, std::span<const std::string_view> names)
{
    return nearestName(word.substr(0, kMaxSuggestedWord), names);
}

} // namespace quorin::cli
