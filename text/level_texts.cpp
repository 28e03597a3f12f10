/*
 * Builds the text rows of the level tables: the Result overload cuts its columns to a valid count
 * and hands them to the span overload, which does the formatting.
 */
#include "text/level_texts.h"

#include <algorithm>

#include "text/number_text.h"

namespace quorin {

std::vector<LevelRowTexts> levelRowTexts(const Result& r, int count)
{
    // A negative count gives no rows and one beyond points() gives points() rows, so first(n)
    // stays within the spans.
    const auto n = static_cast<std::size_t>(std::clamp(count, 0, r.points()));
    return levelRowTexts(r.levels().first(n), r.xMean().first(n), r.xRms().first(n));
}

std::vector<LevelRowTexts> levelRowTexts(std::span<const double> levels, std::span<const double> xMean,
                                         std::span<const double> xRms)
{
    std::vector<LevelRowTexts> rows(levels.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        LevelRowTexts& row = rows[i];
        row.v = numberText(static_cast<int>(i));
        row.energy = format(levels[i], "0.0");
        row.xMean = format(xMean[i], "0.000");
        row.xRms = format(xRms[i], "0.000");
        if (i > 0) {
            row.fromZero = format(levels[i] - levels[0], "0.0000");
            row.spacing = format(levels[i] - levels[i - 1], "0.0000");
        }
    }
    return rows;
}

} // namespace quorin
