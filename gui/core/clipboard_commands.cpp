#include "gui/core/clipboard_commands.h"

#include <algorithm>

#include "text/export_text.h"
#include "text/messages.h"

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

std::optional<PointList> askPointFile(Services& services)
{
    const std::string path = services.inputBox(kFilePrompt, kFilePromptTitle);
    // The window's own limit of 711 points.
    std::optional<PointList> list = readPointFile(path, kMaxPoints);
    if (!list)
        services.message(kFileErrorTitle, kFileErrorText);
    return list;
}

PointList readClipboardPoints(Services& services)
{
    return parseClipboardPoints(services.clipboardText());
}

bool ClipboardActions::ready()
{
    if (m_state.running)
        return false;
    if (!m_state.result) {
        m_services.message(kCopyTitle, kNothingToCopyText);
        return false;
    }
    return true;
}

void ClipboardActions::copyTable(GridControl& grid)
{
    if (ready())
        m_services.setClipboardText(tableText(grid));
}

void ClipboardActions::copyVectors()
{
    if (!ready())
        return;
    // The window's own limit of 711 points.
    const int points = std::min(m_state.completedPoints(), kMaxPoints);
    m_services.setClipboardText(eigenvectorText(*m_state.result, points));
}

} // namespace quorin
