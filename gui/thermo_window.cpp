/*
 * A fixed-size form, laid out in twips, that holds its inputs and results as plain text and
 * calculates nothing itself. Calc runs the function given at construction and Table the one set
 * later; their owner reads inputs() or rangeInputs() and hands the outcome back through
 * showResults or showTable. The table window is made on the first table and reused after that.
 * Closing the form puts the first texts back.
 */
#include "gui/thermo_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/thermo_table_window.h"
#include "gui/twips.h"

namespace quorin {

namespace {

// Makes a caption and shrinks its type until it fits. The size starts from the parent's font, so
// the parent's face must be set before captions are made.
QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QLatin1String(name));
    placeTwips(l, x, y, w, h);
    // A caption drawn in a wider face than the layout was made for must not be cut off, and
    // the box beside it leaves no room to grow: a smaller size of the face makes it fit.
    QFont f = l->font();
    // The test needs the final width and so follows placeTwips. From 8 points the size falls in
    // quarter points, at most ten times, and stops at 5.5 even if the text is still too wide.
    while (QFontMetrics(f).horizontalAdvance(l->text()) > l->width() && f.pointSizeF() > 5.5) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
        l->setFont(f);
    }
    return l;
}

// Ties an edit box to its caption, which has to exist already: the caption's text becomes the
// accessible name, and the box becomes its buddy.
QLineEdit* field(QWidget* parent, const char* name, QLabel* caption, int x, int y, int w, int h)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(caption->text());
    caption->setBuddy(e);
    placeTwips(e, x, y, w, h);
    return e;
}

} // namespace

ThermoWindow::ThermoWindow(std::function<void()> calc, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Quorin thermo"));
    // Set before any child is made, because label measures its text in the font it inherits from
    // here.
    QFont face = font();
    face.setPointSizeF(8);
    setFont(face);
    // The range fields and Table sit below the original controls: the window is 1920 twips
    // (four rows of 480) taller than it was.
    setFixedSize(twipsToPixels(this, 4344), twipsToPixels(this, 4752 + 1920));
    move(twipsToPixels(this, 8136), twipsToPixels(this, 5904));

    auto* button = new QPushButton(QStringLiteral("Calc"), this);
    button->setObjectName(QStringLiteral("Command1"));
    placeTwips(button, 240, 120, 1092, 372);
    // calc is copied into the slot and called without a test, so it must hold a function.
    connect(button, &QPushButton::clicked, this, [calc] { calc(); });

    m_temperature = field(this, "Text5", label(this, "Label5", "Temperature (K)", 1560, 120, 1212, 252), 2880, 120, 972, 288);
    m_levels = field(this, "Text4", label(this, "Label4", "Max level used", 1560, 600, 1212, 252), 2880, 600, 732, 288);
    m_symmetry = field(this, "Text8", label(this, "Label12", "Symmetry number", 1440, 1080, 1332, 252), 2880, 1080, 732, 288);
    label(this, "Label6", "Value", 2400, 1560, 1092, 252);
    m_s = field(this, "Text1", label(this, "Label1", "Entropy  S", 240, 1800, 1212, 252), 2400, 1800, 1092, 288);
    label(this, "Label10", "J/mol K", 3600, 1800, 612, 252);
    m_c = field(this, "Text2", label(this, "Label2", "Heat Capacity  C", 240, 2280, 1812, 252), 2400, 2280, 1092, 288);
    label(this, "Label8", "J/mol K", 3600, 2280, 612, 252);
    m_h = field(this, "Text3", label(this, "Label3", "Integrated Heat Capacity H", 240, 2760, 1932, 252), 2400, 2760, 1092, 288);
    label(this, "Label7", "kJ/mol", 3600, 2760, 612, 252);
    m_q = field(this, "Text6", label(this, "Label11", "Partition Function Q", 240, 3360, 1692, 252), 2400, 3360, 1092, 288);
    m_last = field(this, "Text7", label(this, "Label9", "Last in sum", 240, 3840, 1092, 252), 2400, 3840, 1092, 288);

    // These rows continue the steps of 480 twips: 4320, 4800, 5280, then the button at 5760. The
    // button ends at 5760 + 372 = 6132, inside the height of 6672.
    m_from = field(this, "FromText", label(this, "LabelFrom", "From (K)", 240, 4320, 1212, 252), 2400, 4320, 1092, 288);
    m_to = field(this, "ToText", label(this, "LabelTo", "To (K)", 240, 4800, 1212, 252), 2400, 4800, 1092, 288);
    m_step = field(this, "StepText", label(this, "LabelStep", "Step (K)", 240, 5280, 1212, 252), 2400, 5280, 1092, 288);
    auto* table = new QPushButton(QStringLiteral("Table"), this);
    table->setObjectName(QStringLiteral("TableButton"));
    placeTwips(table, 240, 5760, 1092, 372);
    // The member is looked up at the time of the click, so setTableAction may come after
    // construction. Until then the button does nothing.
    connect(table, &QPushButton::clicked, this, [this] {
        if (m_table)
            m_table();
    });
    // Comes last, since it writes to each of the fields made above.
    reset();
}

// The texts are returned as typed, without any check; whoever takes them has to deal with blank or
// malformed numbers.
ThermoInputs ThermoWindow::inputs() const
{
    return ThermoInputs{m_temperature->text().toStdString(), m_levels->text().toStdString(),
                        m_symmetry->text().toStdString()};
}

ThermoRangeTexts ThermoWindow::rangeInputs() const
{
    return ThermoRangeTexts{m_from->text().toStdString(), m_to->text().toStdString(), m_step->text().toStdString()};
}

void ThermoWindow::showTable(const ThermoTableOutputs& table, Services& services)
{
    m_levels->setText(QString::fromStdString(table.levels));
    // The window is a child of this one and is deleted with it. It keeps the services of the first
    // call, so those must outlive it; the services of later calls are not used.
    if (!m_tableWindow)
        m_tableWindow = new ThermoTableWindow(services, this);
    m_tableWindow->showTable(table);
}

void ThermoWindow::setLevels(const std::string& text)
{
    m_levels->setText(QString::fromStdString(text));
}

void ThermoWindow::setSymmetryNumber(int sigma)
{
    m_symmetry->setText(QString::number(sigma));
}

// The level count is written back along with the results, so the field shows the text the
// calculation returned. Temperature and symmetry number stay as typed.
void ThermoWindow::showResults(const ThermoOutputs& out)
{
    m_levels->setText(QString::fromStdString(out.levels));
    m_h->setText(QString::fromStdString(out.H));
    m_c->setText(QString::fromStdString(out.C));
    m_s->setText(QString::fromStdString(out.S));
    m_q->setText(QString::fromStdString(out.Q));
    m_last->setText(QString::fromStdString(out.last));
}

void ThermoWindow::reset()
{
    m_temperature->setText(QStringLiteral("298.15"));
    m_levels->clear();
    m_symmetry->setText(QStringLiteral("1"));
    // The starting range comes from the default values of ThermoRangeTexts, so it is changed there
    // and not here.
    const ThermoRangeTexts range;
    m_from->setText(QString::fromStdString(range.from));
    m_to->setText(QString::fromStdString(range.to));
    m_step->setText(QString::fromStdString(range.step));
    // Only results are cleared; the inputs above get starting texts. A table window that is
    // already open keeps its table.
    for (QLineEdit* e : {m_s, m_c, m_h, m_q, m_last})
        e->clear();
}

// Closing discards what the window holds: the next Thermo opens it with its first texts.
void ThermoWindow::closeEvent(QCloseEvent* event)
{
    reset();
    event->accept();
}

} // namespace quorin
