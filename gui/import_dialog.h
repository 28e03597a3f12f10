#pragma once
// The "Import Potential" dialog: the numbers of a potential file with the choices that make
// them the program's point list (which columns are x and V, their units, V measured from its
// lowest point), a plot of the points as converted, the first rows, and the count, range and
// lowest point in words. OK is enabled only while the choices give a usable list.
#include <QDialog>
#include <QWidget>

#include <optional>

#include "text/column_reader.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QTableWidget;

namespace quorin {

/// The points of a list drawn as converted: V against x, joined by lines, each point a dot,
/// with the ends of both axes written at the frame.
class PointPreview : public QWidget {
    Q_OBJECT
public:
    explicit PointPreview(QWidget* parent = nullptr);
    void setPoints(const std::optional<PointList>& points, const QString& xUnit);
    QSize sizeHint() const override { return {360, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PointList> m_points;
    QString m_xUnit;
};

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    /// Rows of the file listed in the preview table.
    static constexpr int kListedRows = 8;

    /// \param[in] table : the file's numbers as read
    /// \param[in] fileName : the file's name, shown at the top
    /// \param[in] initial : the first choices (columns, units, shift)
    ImportDialog(ColumnTable table, const QString& fileName, const ImportOptions& initial,
                 QWidget* parent = nullptr);

    /// The choices as the controls show them.
    ImportOptions options() const;
    /// The point list the choices give (angstrom or radians, cm-1, sorted by x); nothing
    /// when they give none, and the summary then says why.
    const std::optional<PointList>& points() const { return m_points; }

private:
    void refresh();

    ColumnTable m_table;
    std::optional<PointList> m_points;
    QComboBox* m_xColumn = nullptr;
    QComboBox* m_vColumn = nullptr;
    QComboBox* m_xUnit = nullptr;
    QComboBox* m_vUnit = nullptr;
    QCheckBox* m_shift = nullptr;
    QComboBox* m_interpolation = nullptr;
    PointPreview* m_preview = nullptr;
    QTableWidget* m_rows = nullptr;
    QLabel* m_summary = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace quorin
