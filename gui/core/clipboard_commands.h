#pragma once
// What the main window puts on and takes from the clipboard, and the Read File prompt.
#include <optional>
#include <string>

#include "gui/core/grid_control.h"
#include "gui/core/services.h"
#include "gui/core/window_state.h"
#include "text/export_text.h"
#include "text/point_readers.h"

namespace quorin {

/// Table text of the level table: row 0, then rows SelStartRow..SelEndRow; in each, column 0
/// and then columns SelStartCol..SelEndCol, each cell's text as the table shows it, every cell
/// followed by a TAB and every line ended by CR LF. Walks the rows and columns through the
/// grid's current cell (which it leaves moved, as the original does); the selection is left as
/// it is. Selection bounds past the grid's last row or column are cut to it.
std::string tableText(GridControl& grid);

/// Asks for a file name ("File Name? ", "ReadPoints") and reads it. On failure shows
/// "File Error" titled "ERROR" and returns nothing; the caller's list stays as it was.
std::optional<PointList> askPointFile(Services& services);

/// Reads the clipboard text of the services and parses it.
PointList readClipboardPoints(Services& services);

/// What the main window puts on the clipboard: a table's text ("Copy to Clipboard", Ctrl+C) and
/// the eigenvectors of the last completed run ("EigenVectors to Clipboard": eigenvectorText of
/// its first N points, at most the window's 711). Before any run each shows
/// kNothingToCopyText titled kCopyTitle; during a run each does nothing.
class ClipboardActions {
public:
    ClipboardActions(const WindowState& state, Services& services) : m_state(state), m_services(services) {}
    void copyTable(GridControl& grid);
    void copyVectors();

private:
    bool ready();

    const WindowState& m_state;
    Services& m_services;
};

} // namespace quorin
