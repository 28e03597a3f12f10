/*
 * Lays out cells as lines of padded columns, in two ways that give the same text format. Each cell
 * first passes through tableNumber(), and the widths are measured on its result, so the padding
 * fits what is written. alignedTable() works on a converted copy of the whole table and accepts
 * rows of unequal length. writeAlignedTable() asks its callback for each cell again when writing,
 * so the callback must return the same text both times.
 */
#include "cli/aligned_table.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quorin::cli {

namespace {

// True for empty text, which lets ".5" and "12." through with one side of the point missing. The
// unsigned char parameter keeps isdigit defined for bytes above 127.
bool allDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// An exponent as the patterns write it: E or e, a sign or none, digits.
bool isExponent(std::string_view s)
{
    // Empty means no exponent was written; a bare "E" or "E+" fails below for want of digits.
    if (s.empty())
        return true;
    if (s[0] != 'E' && s[0] != 'e')
        return false;
    s.remove_prefix(1);
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.remove_prefix(1);
    return !s.empty() && allDigits(s);
}

} // namespace

// Peels off flag and sign, splits the rest at the point and the exponent, checks each piece, then
// joins them again. "-.5E-03*" splits into "-", "", "5", "E-03" and "*" and comes back as
// "-0.5E-03*".
std::string tableNumber(const std::string& cell)
{
    std::string_view s = cell;
    std::string_view flag;
    if (!s.empty() && s.back() == '*') {
        flag = s.substr(s.size() - 1);
        s.remove_suffix(1);
    }
    std::string_view sign;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        sign = s.substr(0, 1);
        s.remove_prefix(1);
    }
    const std::size_t point = s.find('.');
    if (point == std::string_view::npos)
        return cell;
    const std::string_view whole = s.substr(0, point);
    std::string_view rest = s.substr(point + 1);
    const std::size_t e = rest.find_first_of("Ee");
    // With no exponent, e is npos and substr takes everything after the point.
    const std::string_view fraction = rest.substr(0, e);
    const std::string_view exponent = e == std::string_view::npos ? std::string_view() : rest.substr(e);
    if (!allDigits(whole) || !allDigits(fraction) || !isExponent(exponent))
        return cell;
    // No digits on either side: the sign is dropped too, so "-.*" becomes "0*".
    if (whole.empty() && fraction.empty())
        return "0" + std::string(flag);
    std::string out(sign);
    out += whole.empty() ? "0" : std::string(whole);
    if (!fraction.empty())
        out += "." + std::string(fraction);
    out += exponent;
    out += flag;
    return out;
}

std::string alignedTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& leftAligned)
{
    std::vector<std::vector<std::string>> cells = rows;
    for (auto& row : cells)
        for (std::string& cell : row)
            cell = tableNumber(cell);
    std::vector<std::size_t> width;
    for (const auto& row : cells) {
        // Grows to the longest row so far; a shorter row simply ends early.
        width.resize(std::max(width.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    }
    std::string text;
    for (const auto& row : cells) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += "  ";
            const std::string pad(width[c] - row[c].size(), ' ');
            const bool left = c < leftAligned.size() && leftAligned[c];
            line += left ? row[c] + pad : pad + row[c];
        }
        // On a line of blanks only, npos + 1 wraps to 0 and the whole line is erased.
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
            width[c] = std::max(width[c], tableNumber(cell(r, c)).size());
    std::string line;
    for (std::size_t r = 0; r < rows; ++r) {
        line.clear();
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0)
                line += "  ";
            // A text longer than the one measured would make the unsigned subtraction below wrap
            // to a huge padding.
            const std::string text = tableNumber(cell(r, c));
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
