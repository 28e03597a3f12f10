/*
 * Converts a Problem into the optional entries that a problem file holds, and writes numbers as
 * field texts that lose nothing. The potential's type selects the source, whose name table labels
 * the parameters; grid and mass are copied as they are. Solver and levels are left unset.
 */
#include "text/problem_entries.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "text/number_text.h"
#include "text/result_files.h"

namespace quorin {

ProblemEntries entriesOf(const Problem& problem)
{
    ProblemEntries e;
    const SourceKind source = sourceOf(problem.potential);
    e.source = source;
    const auto names = paramNames(source);
    // k indexes paramNames(source), so the calls below must follow that table's order: for Morse
    // Re, beta, De.
    const auto put = [&](std::size_t k, double value) { e.params[std::string(names[k])] = value; };
    std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, Morse>) {
                put(0, p.re);
                put(1, p.beta);
                put(2, p.de);
            } else if constexpr (std::is_same_v<P, DoubleWell>) {
                for (std::size_t k = 0; k < p.c.size(); ++k)
                    put(k, p.c[k]);
            } else if constexpr (std::is_same_v<P, CosSeries>) {
                for (std::size_t k = 0; k < p.v.size(); ++k)
                    put(k, p.v[k]);
            } else if constexpr (std::is_same_v<P, SquareWell>) {
                put(0, p.x1);
                put(1, p.x2);
            } else if constexpr (std::is_same_v<P, Formula>) {
                e.expr = p.expr;
                for (const auto& [name, value] : p.params)
                    e.params[name] = value;
                // 0 means not periodic and stays unset: the problem file reader refuses a "period"
                // of 0, and toProblem turns a missing one back into 0.
                if (p.period > 0)
                    e.period = p.period;
            } else {
                PointList list;
                // 5 x values with 4 V values give 4 points. The cap keeps the count within the
                // list's 16-bit ndata.
                const std::size_t n = std::min({p.x.size(), p.V.size(), static_cast<std::size_t>(kMaxListPoints)});
                list.resize(static_cast<int>(n));
                for (std::size_t i = 0; i < n; ++i) {
                    list.xa[i + 1] = p.x[i];
                    list.ya[i + 1] = p.V[i];
                }
                e.list = list;
                // Cubic is the default, so it is left out.
                if (p.interpolation != Interpolation::CubicSpline)
                    e.interpolation = p.interpolation;
            }
        },
        problem.potential);
    e.xmin = problem.grid.xmin;
    e.xmax = problem.grid.xmax;
    e.points = problem.grid.points;
    e.mass = problem.mass;
    return e;
}

std::string exactFieldText(double value)
{
    std::string text = numberText(value);
    // A field reads -0 as 0, so "0" is as close as a field comes.
    if (!std::isfinite(value) || value == 0 ||
        std::bit_cast<std::uint64_t>(leadingNumber(text)) == std::bit_cast<std::uint64_t>(value))
        return text;
    // appendNumber adds to the text, so the rejected one must go first.
    text.clear();
    appendNumber(text, value);
    return text;
}

} // namespace quorin
