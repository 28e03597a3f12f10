/*
 * Writes a finished run into two grids, with level v in row v + 1 of both. The grids are resized
 * first, so the rows exist when the headings and the texts from levelRowTexts are written. Writing
 * goes through each grid's current cell, which ends up moved.
 */
#include "gui/core/level_tables.h"

#include "text/level_texts.h"

namespace quorin {

void fillLevelTables(const Result& r, GridControl& levelTable, GridControl& expectationTable)
{
    // The lowest third of the levels, one per row below the header row.
    const int levels = listedLevels(r.points());
    // Rows that survive the resize keep their old texts, so stale fit columns have to be emptied
    // below.
    levelTable.setRows(levels + 1);
    expectationTable.setRows(levels + 1);

    levelTable.setCellText(0, 1, "E(v)");
    levelTable.setCellText(0, 0, "v");
    levelTable.setCellText(0, 2, "E(v)-E(0)");
    levelTable.setCellText(0, 3, "E(v)-E(v-1)");
    expectationTable.setCellText(0, 1, "<x>");
    expectationTable.setCellText(0, 2, "sqrt<x^2>");

    const std::vector<LevelRowTexts> rows = levelRowTexts(r, levels);
    for (int row = 1; row <= levels; ++row) {
        const LevelRowTexts& t = rows[static_cast<std::size_t>(row - 1)];
        levelTable.setCellText(row, 0, t.v);
        expectationTable.setCellText(row, 0, t.v);

        // setCellText has already made this row current in both grids, so only the column changes
        // from here on.
        levelTable.setCol(1);
        expectationTable.setCol(1);
        levelTable.setText(t.energy);
        expectationTable.setText(t.xMean);

        expectationTable.setCol(2);
        expectationTable.setText(t.xRms);

        // The lowest level has none below it to subtract, so row 1 gets no differences.
        if (row > 1) {
            levelTable.setCol(2);
            levelTable.setText(t.fromZero);
            levelTable.setCol(3);
            levelTable.setText(t.spacing);
        }
        // Fit results of an earlier run no longer belong to these levels.
        levelTable.setCol(4);
        levelTable.setText("");
        levelTable.setCol(5);
        levelTable.setText("");
    }
}

} // namespace quorin
