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

void writeAlignedTable(std::ostream& out, std::size_t rows, std::size_t columns,
                       const std::function<std::string(std::size_t, std::size_t)>& cell,
                       const std::vector<bool>& leftAligned)
{
    std::vector<std::size_t> width(columns, 0);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            width[c] = std::max(width[c], cell(r, c).size());
    std::string line;
    for (std::size_t r = 0; r < rows; ++r) {
        line.clear();
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0)
                line += "  ";
            const std::string text = cell(r, c);
            const bool left = c < leftAligned.size() && leftAligned[c];
            if (!left)
                line.append(width[c] - text.size(), ' ');
            line += text;
            if (left)
                line.append(width[c] - text.size(), ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        line += '\n';
        out << line;
    }
}

} // namespace quorin::cli
