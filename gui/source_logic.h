#pragma once
// The source options of the main window and what choosing one does: the parameter frame
// relabelled for the source, the cos(nx) and "Force 2 pi range" range shortcuts, the point
// lists of "Read File" and "Read ClipBoard" read and shown in the range and parameter fields,
// and the rows of a formula named after the names it uses.
#include <QFont>
#include <QString>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/problem.h"
#include "gui/core/services.h"
#include "gui/core/window_state.h"
#include "text/fields.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace quorin {

/// Under the Symbol font Latin letters show as Greek ones (b as beta, w as omega, c as chi).
QString symbolText(const QString& latin);
/// The face of a Symbol caption: base, no larger than 7.8 points.
QFont symbolFont(const QFont& base);

/// The widgets the source logic reads and writes; indices 1..7 of the rows.
struct SourceWidgets {
    std::array<QRadioButton*, 7> options{}; ///< indexed by Source
    QGroupBox* frame = nullptr;             ///< Frame4, the parameter frame
    std::array<QLabel*, 8> captions{};      ///< PL1..PL7
    std::array<QLabel*, 8> units{};         ///< UL1..UL7
    std::array<QLineEdit*, 8> params{};     ///< Param1..Param7
    QLineEdit* xmin = nullptr;              ///< Text1
    QLineEdit* xmax = nullptr;              ///< Text2
    QLineEdit* points = nullptr;            ///< Text7
    QCheckBox* force2Pi = nullptr;          ///< Check5
    QLineEdit* formula = nullptr;           ///< the expression of the "Formula" source
    QCheckBox* periodic = nullptr;          ///< the formula's "periodic" box
};

class SourceLogic {
public:
    SourceLogic(const SourceWidgets& widgets, WindowState& state, Services& services)
        : m_w(widgets), m_state(state), m_services(services)
    {
    }

    /// The selected source, tested in the order of the option group.
    Source selected() const;
    bool isSelected(Source source) const;

    /// Frame caption, row captions, units and enabled boxes for a source.
    void relabel(Source source);
    /// A click on a source option: relabelling, then the cos(nx) range shortcut or a read of
    /// the point list (also when the option was chosen already, to load the next list).
    void optionClicked(Source source);
    /// Selects a source as a click does, without running a reader.
    void select(Source source);
    /// Stores a point list and selects "Read File", as a read does.
    void usePointList(const PointList& list);
    /// An edit of the points field: the 2 pi range for cos(nx) or "Force 2 pi range".
    void pointsEdited();
    /// A click on "Force 2 pi range"; during a run the box is put back as it was.
    void force2PiClicked(bool running);
    /// An edit of the formula: while "Formula" is selected the rows take the names the
    /// expression uses, in the order of their first appearance, each with the value it last
    /// had; an expression that cannot be parsed (yet) leaves the rows as they are.
    void formulaEdited();
    /// The names the rows of the formula show, in order (all of them, also beyond row 7).
    const std::vector<std::string>& formulaNames() const { return m_formulaNames; }

private:
    // The rows belong to the formula while it is selected: on the way in the texts of the
    // other sources are put aside, on the way out the formula's values are kept by name and
    // those texts come back, so the six sources share their rows as they always did.
    void switchRows(Source next);
    void keepFormulaValues();
    void relabelFormula();
    void cosRangeShortcut();
    void setTwoPiRange(double n);
    void readPointList(Source source);
    void showListFields();

    SourceWidgets m_w;
    WindowState& m_state;
    Services& m_services;
    bool m_formulaRows = false;                   // the rows show the formula's names
    std::array<QString, 8> m_otherRows;           // 1..7: the rows as the other sources left them
    std::vector<std::string> m_formulaNames;      // the names the rows show, in order
    std::map<std::string, QString> m_formulaValues; // the last text of each name's row
};

} // namespace quorin
