/*
 * Builds the line edits and tables that show computed values, with one set of read-only settings;
 * a widget belongs to the given parent and is deleted along with it.
 */
#include "gui/read_only_widgets.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace quorin {

QLineEdit* readOnlyField(QWidget* parent, const char* name, const QString& accessible)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessible);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight);
    return field;
}

QTableWidget* readOnlyTable(QWidget* parent, const char* name, const QString& accessible)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(accessible);
    // Stops edits by key or click, while code can still set the items.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    return table;
}

} // namespace quorin
