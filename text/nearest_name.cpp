#include "text/nearest_name.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace quorin {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Cost of putting b where a stands: 0 for the same character, 1 for a case difference, 10
// for another letter (costs in tenths).
int substitution(char a, char b)
{
    if (a == b)
        return 0;
    return lower(a) == lower(b) ? 1 : 10;
}

// Optimal string alignment distance in tenths.
int distance(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i)
        d[i][0] = static_cast<int>(10 * i);
    for (std::size_t j = 0; j <= m; ++j)
        d[0][j] = static_cast<int>(10 * j);
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + 10, d[i][j - 1] + 10, d[i - 1][j - 1] + substitution(a[i - 1], b[j - 1])});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 10);
        }
    }
    return d[n][m];
}

} // namespace

std::string nearestName(std::string_view word, std::span<const std::string_view> names)
{
    std::string best;
    if (word.size() > kMaxSuggestedWord)
        return best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const std::string_view name : names) {
        int d = distance(word, name);
        // A name the word begins ("square" for "square-well") is what a shortened word meant.
        if (!word.empty() && word.size() < name.size())
            d = std::min(d, 5 + distance(word, name.substr(0, word.size())));
        if (d < bestDistance) {
            bestDistance = d;
            best = std::string(name);
        }
    }
    return best;
}

std::string quotedWord(std::string_view word)
{
    if (word.size() <= kMaxSuggestedWord)
        return "\"" + std::string(word) + "\"";
    return "\"" + std::string(word.substr(0, kMaxSuggestedWord)) + "...\" (" + std::to_string(word.size()) + " characters)";
}

} // namespace quorin
