#pragma once
// The read-only widgets the tool windows show their results in: a right-aligned value field
// and a table without row numbers that no key or click edits.
#include <QString>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace quorin {

/// A read-only, right-aligned field for one computed value.
QLineEdit* readOnlyField(QWidget* parent, const char* name, const QString& accessible);

/// A table of computed values: not editable, no row numbers.
QTableWidget* readOnlyTable(QWidget* parent, const char* name, const QString& accessible);

} // namespace quorin
