#include "text/level_texts.h"

#include <algorithm>

#include "text/number_text.h"

namespace quorin {

std::vector<LevelRowTexts> levelRowTexts(const Result& r, int count)
{
    count = std::clamp(count, 0, r.points());
    const auto levels = r.levels();
    std::vector<LevelRowTexts> rows(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) {
        LevelRowTexts& row = rows[static_cast<std::size_t>(v)];
        const auto i = static_cast<std::size_t>(v);
        row.v = numberText(v);
        row.energy = format(levels[i], "0.0");
        row.xMean = format(r.xMean()[i], "0.000");
        row.xRms = format(r.xRms()[i], "0.000");
        if (v > 0) {
            row.fromZero = format(levels[i] - levels[0], "0.0000");
            row.spacing = format(levels[i] - levels[i - 1], "0.0000");
        }
    }
    return rows;
}

} // namespace quorin
