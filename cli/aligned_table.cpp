#include "cli/aligned_table.h"

#include <algorithm>

namespace quorin::cli {

std::string alignedTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& leftAligned)
{
    std::vector<std::size_t> width;
    for (const auto& row : rows) {
        width.resize(std::max(width.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += "  ";
            const std::string pad(width[c] - row[c].size(), ' ');
            const bool left = c < leftAligned.size() && leftAligned[c];
            line += left ? row[c] + pad : pad + row[c];
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

} // namespace quorin::cli
