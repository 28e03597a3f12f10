#include "text/export_text.h"

#include <algorithm>
#include <cstddef>

#include "text/number_text.h"

namespace quorin {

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

std::string eigenvectorText(const Result& run, int n)
{
    n = std::min(n, run.points());
    if (n <= 0)
        return {};
    const auto x = run.x();
    const auto levels = run.levels();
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
        w.cell(xPattern, x[static_cast<std::size_t>(j - 1)]);
    w.endLine();
    for (int i = 1; i <= n; ++i) {
        w.cell(levelPattern, i - 1);
        w.cell(energyPattern, levels[static_cast<std::size_t>(i - 1)]);
        for (const double component : run.vector(i - 1).first(static_cast<std::size_t>(n)))
            w.cell(componentPattern, component);
        w.endLine();
    }
    return w.take();
}

} // namespace quorin
