#include "gui/core/level_tables.h"

#include "text/level_texts.h"

namespace quorin {

void fillLevelTables(const Result& r, GridControl& grid1, GridControl& grid2)
{
    // The lowest third of the levels, one per row below the header row.
    const int levels = listedLevels(r.points());
    grid1.setRows(levels + 1);
    grid2.setRows(levels + 1);

    grid1.setCellText(0, 1, "E(v)");
    grid1.setCellText(0, 0, "v");
    grid1.setCellText(0, 2, "E(v)-E(0)");
    grid1.setCellText(0, 3, "E(v)-E(v-1)");
    grid2.setCellText(0, 1, "<x>");
    grid2.setCellText(0, 2, "sqrt<x^2>");

    const std::vector<LevelRowTexts> rows = levelRowTexts(r, levels);
    for (int row = 1; row <= levels; ++row) {
        const LevelRowTexts& t = rows[static_cast<std::size_t>(row - 1)];
        grid1.setCellText(row, 0, t.v);
        grid2.setCellText(row, 0, t.v);

        grid1.setCol(1);
        grid2.setCol(1);
        grid1.setText(t.energy);
        grid2.setText(t.xMean);

        grid2.setCol(2);
        grid2.setText(t.xRms);

        if (row > 1) {
            grid1.setCol(2);
            grid1.setText(t.fromZero);
            grid1.setCol(3);
            grid1.setText(t.spacing);
        }
        // Fit results of an earlier run no longer belong to these levels.
        grid1.setCol(4);
        grid1.setText("");
        grid1.setCol(5);
        grid1.setText("");
    }
}

} // namespace quorin
