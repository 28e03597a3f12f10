/*
 * Connects a run to the main window's widgets: inputs are read from them, and results and marks go
 * back through them. Calls pass straight to the widget pointers copied at construction. Only the
 * periodic box may be null; the others must be set before a call that uses them.
 */
#include "gui/window_run_host.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "gui/results_grid.h"
#include "gui/source_logic.h"

namespace quorin {

std::string WindowRunHost::fieldText(Field f)
{
    return field(f)->text().toStdString();
}

void WindowRunHost::setFieldText(Field f, const std::string& text)
{
    field(f)->setText(QString::fromStdString(text));
}

Source WindowRunHost::source()
{
    return m_sources.selected();
}

bool WindowRunHost::formulaPeriodic()
{
    return m_w.periodic && m_w.periodic->isChecked();
}

void WindowRunHost::setFormulaPeriodic(bool periodic)
{
    if (m_w.periodic)
        m_w.periodic->setChecked(periodic);
}

void WindowRunHost::setStatusMark(int mark, bool ticked)
{
    // Slot 0 of marks is unused, so the mark number is the index; other numbers are ignored.
    if (mark >= 1 && mark <= 4)
        m_w.marks[static_cast<std::size_t>(mark)]->setChecked(ticked);
}

GridControl& WindowRunHost::levelTable()
{
    return *m_w.levels;
}

GridControl& WindowRunHost::expectationTable()
{
    return *m_w.expectations;
}

void WindowRunHost::plot()
{
    m_plot();
}

void WindowRunHost::enableThermo()
{
    m_w.thermo->setEnabled(true);
}

} // namespace quorin
