#include "gui/source_logic.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "engine/formula.h"
#include "engine/units.h"
#include "gui/core/clipboard_commands.h"
#include "text/number_text.h"
#include "text/point_readers.h"

namespace quorin {

// Under the Symbol font Latin letters show as Greek ones (b as beta, w as omega, c as chi).
QString symbolText(const QString& latin)
{
    static const char16_t* greek = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    QString out;
    for (QChar ch : latin) {
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            out += QChar(greek[ch.unicode() - u'a']);
        else
            out += ch;
    }
    return out;
}

QFont symbolFont(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(7.8 > base.pointSizeF() ? base.pointSizeF() : 7.8);
    return f;
}


namespace {

struct SourceLayout {
    const char* frameCaption;
    std::array<const char*, 7> captions;
    bool symbolCaption2;
    std::array<const char*, 7> units;
    int enabledBoxes;
};

// Frame caption, row captions, units and enabled boxes of each source, indexed by Source.
const SourceLayout kLayouts[6] = {
    {"Morse Parameters", {"Re", "b", "De", "", "", "", ""}, true, {"A", "1/A", "cm-1", "", "", "", ""}, 3},
    {"Double Well Parameters",
     {"C2", "C4", "C6", "C8", "C10", "C12", ""},
     false,
     {"cm-1 A-2", "cm-1 A-4", "cm-1 A-6", "cm-1 A-8", "cm-1 A-10", "cm-1 A-12", ""},
     6},
    {"Data File Parameters", {"Xmin", "Xmax", "Points", "", "", "", ""}, false, {"A", "A", "", "", "", "", ""}, 3},
    {"Data Parameters", {"Xmin", "Xmax", "Points", "", "", "", ""}, false, {"A", "A", "", "", "", "", ""}, 3},
    {"cos(nx) Parameters",
     {"V1", "V2", "V3", "V4", "V6", "V12", "V0"},
     false,
     {"cm-1", "cm-1", "cm-1", "cm-1", "cm-1", "cm-1", "cm-1"},
     7},
    {"Square Well Parameters", {"x1", "x2", "Error", "", "", "", ""}, false, {"A", "A", "%", "", "", "", ""}, 2},
};

} // namespace

Source SourceLogic::selected() const
{
    for (Source s : {Source::Morse, Source::DoubleWell, Source::ReadFile, Source::ReadClipboard, Source::Cos,
                     Source::SquareWell, Source::Formula})
        if (isSelected(s))
            return s;
    return Source::Morse;
}

bool SourceLogic::isSelected(Source source) const
{
    return m_w.options[static_cast<size_t>(source)]->isChecked();
}

void SourceLogic::pointsEdited()
{
    if (!isSelected(Source::Cos) && !m_w.force2Pi->isChecked())
        return;
    const double n = leadingNumber(m_w.points->text().toStdString());
    if (!(n >= 10))
        return;
    setTwoPiRange(n);
}

void SourceLogic::force2PiClicked(bool running)
{
    if (running) {
        // The click has already toggled the box; put it back so the window shows what holds.
        m_w.force2Pi->setChecked(!m_w.force2Pi->isChecked());
        return;
    }
    if (m_w.force2Pi->isChecked()) {
        const double n = leadingNumber(m_w.points->text().toStdString());
        // A count of 0 or below has no range: the fields stay as they are.
        if (!(n > 0))
            return;
        setTwoPiRange(n);
    } else if (isSelected(Source::ReadFile)) {
        m_w.xmin->setText(m_w.params[1]->text());
        m_w.xmax->setText(m_w.params[2]->text());
    }
}

// The range 0 .. (N - 1) T / N for a count N > 0. A count so large that (N - 1) T overflows,
// or so small that T / N does, has no range a grid could use: the fields stay as they are
// rather than show an infinity.
void SourceLogic::setTwoPiRange(double n)
{
    const double end = (n - 1) * kTwoPi / n;
    if (!std::isfinite(end))
        return;
    m_w.xmin->setText(QStringLiteral("0"));
    m_w.xmax->setText(QString::fromStdString(numberText(end)));
}

void SourceLogic::cosRangeShortcut()
{
    const auto n = roundToInt16(leadingNumber(m_w.points->text().toStdString()));
    // A count of 0 or below (or beyond 16 bits) has no range: the fields stay as they are.
    if (!n || *n <= 0)
        return;
    m_w.xmin->setText(QStringLiteral("0"));
    m_w.xmax->setText(QString::fromStdString(numberText(kTwoPi * (*n - 1) / *n)));
}

void SourceLogic::relabel(Source source)
{
    if (m_w.formula)
        m_w.formula->setEnabled(source == Source::Formula);
    if (m_w.periodic)
        m_w.periodic->setEnabled(source == Source::Formula);
    if (source == Source::Formula) {
        relabelFormula();
        return;
    }
    const SourceLayout& layout = kLayouts[static_cast<size_t>(source)];
    m_w.frame->setTitle(QString::fromLatin1(layout.frameCaption));
    const QFont base = m_w.frame->window()->font();
    for (int k = 1; k <= 7; ++k) {
        const QString caption = QString::fromLatin1(layout.captions[static_cast<size_t>(k - 1)]);
        const bool symbol = k == 2 && layout.symbolCaption2;
        m_w.captions[k]->setText(symbol ? symbolText(caption) : caption);
        m_w.captions[k]->setFont(symbol ? symbolFont(base) : base);
        m_w.params[k]->setAccessibleName(m_w.captions[k]->text());
    }
    for (int k = 1; k <= 7; ++k)
        m_w.units[k]->setText(QString::fromLatin1(layout.units[static_cast<size_t>(k - 1)]));
    for (int k = 1; k <= 7; ++k) {
        m_w.params[k]->setEnabled(k <= layout.enabledBoxes);
        m_w.captions[k]->setToolTip(QString());
    }
}

void SourceLogic::switchRows(Source next)
{
    if (next == Source::Formula && !m_formulaRows) {
        for (int k = 1; k <= 7; ++k)
            m_otherRows[static_cast<std::size_t>(k)] = m_w.params[k]->text();
        m_formulaRows = true;
    } else if (next != Source::Formula && m_formulaRows) {
        keepFormulaValues();
        m_formulaRows = false;
        for (int k = 1; k <= 7; ++k)
            m_w.params[k]->setText(m_otherRows[static_cast<std::size_t>(k)]);
    }
}

void SourceLogic::keepFormulaValues()
{
    const std::size_t rows = std::min<std::size_t>(m_formulaNames.size(), 7);
    for (std::size_t k = 1; k <= rows; ++k)
        m_formulaValues[m_formulaNames[k - 1]] = m_w.params[static_cast<int>(k)]->text();
}

// Rows 1.. take the names of the expression, each with its last value; the rows beyond them
// are empty and disabled. A name too long for its caption is cut short with an ellipsis and
// shown whole in the tooltip and to a screen reader.
void SourceLogic::relabelFormula()
{
    if (m_w.formula) {
        auto names = formulaParameters(m_w.formula->text().toStdString());
        if (auto* list = std::get_if<std::vector<std::string>>(&names))
            m_formulaNames = std::move(*list);
    }
    m_w.frame->setTitle(QStringLiteral("Formula Parameters"));
    const QFont base = m_w.frame->window()->font();
    for (int k = 1; k <= 7; ++k) {
        const auto at = static_cast<std::size_t>(k - 1);
        const bool used = at < m_formulaNames.size();
        const QString name = used ? QString::fromStdString(m_formulaNames[at]) : QString();
        QLabel* caption = m_w.captions[k];
        caption->setFont(base);
        caption->setText(QFontMetrics(base).elidedText(name, Qt::ElideRight, caption->width()));
        caption->setToolTip(caption->text() == name ? QString() : name);
        m_w.units[k]->setText(QString());
        m_w.params[k]->setAccessibleName(name);
        m_w.params[k]->setEnabled(used);
        if (m_formulaRows) {
            const auto held = used ? m_formulaValues.find(m_formulaNames[at]) : m_formulaValues.end();
            m_w.params[k]->setText(held != m_formulaValues.end() ? held->second : QString());
        }
    }
}

void SourceLogic::formulaEdited()
{
    if (!m_formulaRows)
        return;
    keepFormulaValues();
    relabelFormula();
}

void SourceLogic::optionClicked(Source source)
{
    switchRows(source);
    relabel(source);
    switch (source) {
    case Source::Cos:
        cosRangeShortcut();
        break;
    case Source::ReadFile:
    case Source::ReadClipboard:
        readPointList(source);
        break;
    default:
        break;
    }
}

// The reader runs when its option is chosen (also when it is chosen again, to load the next
// file or the next copied table). A failed file read changes neither the stored list nor
// the fields.
void SourceLogic::readPointList(Source source)
{
    std::optional<PointList> list;
    if (source == Source::ReadFile) {
        list = askPointFile(m_services);
        if (!list)
            return;
    } else {
        list = readClipboardPoints(m_services);
    }
    m_state.points = *list;
    showListFields();
}

void SourceLogic::select(Source source)
{
    m_w.options[static_cast<size_t>(source)]->setChecked(true);
    switchRows(source);
    relabel(source);
    if (source == Source::Cos)
        cosRangeShortcut();
}

void SourceLogic::usePointList(const PointList& list)
{
    m_w.options[static_cast<size_t>(Source::ReadFile)]->setChecked(true);
    switchRows(Source::ReadFile);
    relabel(Source::ReadFile);
    m_state.points = list;
    showListFields();
}

// The stored list's span and size in the range and parameter fields, as a read writes them.
void SourceLogic::showListFields()
{
    const ListFieldTexts t = listFieldTexts(m_state.points);
    // Text7 after the range, so that its range shortcut has the last word.
    if (!t.min.empty())
        m_w.xmin->setText(QString::fromStdString(t.min));
    if (!t.max.empty())
        m_w.xmax->setText(QString::fromStdString(t.max));
    m_w.points->setText(QString::fromStdString(t.count));
    if (!t.min.empty())
        m_w.params[1]->setText(QString::fromStdString(t.min));
    if (!t.max.empty())
        m_w.params[2]->setText(QString::fromStdString(t.max));
    m_w.params[3]->setText(QString::fromStdString(t.count));
}

} // namespace quorin
