#include "analysis/clipboard_export.h"

#include <algorithm>
#include <cstddef>

#include "ui/services/number_text.h"

namespace quorin {

std::string tableText(GridControl& grid)
{
    const GridSelection sel = grid.selection();
    const int endRow = std::min(sel.endRow, grid.rows() - 1);
    const int endCol = std::min(sel.endCol, grid.cols() - 1);
    std::string out;
    // Every row up to the last selected one becomes current; row 0 and the
    // selected rows give a line of column 0 and the selected columns.
    for (int i = 0; i <= endRow; ++i) {
        grid.setRow(i);
        if (!((sel.startRow <= i && i <= sel.endRow) || i == 0))
            continue;
        for (int j = 0; j <= endCol; ++j) {
            grid.setCol(j);
            if ((sel.startCol <= j && j <= sel.endCol) || j == 0) {
                out += grid.text();
                out += '\t';
            }
        }
        out += "\r\n";
    }
    return out;
}

namespace {

/// Output buffer that keeps room for one more cell of at most `cell` characters and a TAB,
/// so each number is written in place without a temporary string.
class CellWriter {
public:
    CellWriter(std::size_t expected, std::size_t cell) : m_cell(cell + 1) { m_text.resize(expected + m_cell); }

    void cell(const FormatPattern& pattern, double value)
    {
        room();
        char* end = pattern.write(m_text.data() + m_used, value);
        *end++ = '\t';
        m_used = static_cast<std::size_t>(end - m_text.data());
    }
    void cell(const char* literal)
    {
        room();
        for (; *literal; ++literal)
            m_text[m_used++] = *literal;
        m_text[m_used++] = '\t';
    }
    void endLine()
    {
        room();
        m_text[m_used++] = '\r';
        m_text[m_used++] = '\n';
    }
    std::string take()
    {
        m_text.resize(m_used);
        return std::move(m_text);
    }

private:
    void room()
    {
        if (m_text.size() - m_used < m_cell)
            m_text.resize(std::max(m_text.size() * 2, m_used + m_cell));
    }

    std::size_t m_cell;
    std::size_t m_used = 0;
    std::string m_text;
};

} // namespace

std::string eigenvectorText(const SolverState& s, int n)
{
    n = std::min(n, kMaxPoints);
    if (n <= 0)
        return {};
    const FormatPattern xPattern("###.#####");
    const FormatPattern levelPattern("0");
    const FormatPattern energyPattern("#####.#");
    const FormatPattern componentPattern("##.######");
    const std::size_t longest = std::max({xPattern.maxLength(), levelPattern.maxLength(),
                                          energyPattern.maxLength(), componentPattern.maxLength()});

    // A unit eigenvector's components are mostly below 1 in magnitude: ".037512" and a TAB,
    // or one more for the sign; the buffer grows if the guess is short.
    const auto lines = static_cast<std::size_t>(n) + 1;
    const auto cells = static_cast<std::size_t>(n) + 2;
    CellWriter w(lines * (cells * 10 + 2), longest);

    w.cell("n");
    w.cell("EigenValue");
    for (int j = 1; j <= n; ++j)
        w.cell(xPattern, s.xgrid[static_cast<std::size_t>(j)]);
    w.endLine();
    for (int i = 1; i <= n; ++i) {
        w.cell(levelPattern, i - 1);
        w.cell(energyPattern, s.d[static_cast<std::size_t>(i)]);
        const double* vector = s.hmat.column(i); // hmat(j, i) for j = 0..711, contiguous
        for (int j = 1; j <= n; ++j)
            w.cell(componentPattern, vector[j]);
        w.endLine();
    }
    return w.take();
}

} // namespace quorin
