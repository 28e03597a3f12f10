/*
 * Turns one finished run into a table of rotational constants, one row per level, with a fitted
 * straight line or curve summarised below it. showRun() is the entry: it empties the window,
 * computes the constants and either writes the refusal in the heading or stores them in
 * m_constants and fills the table. The table is written once per run, while the fit can be
 * repeated: the two spin boxes and the Default button go through fitRange(), which replaces only
 * the fit and calls showFit(). Both display steps read m_constants, so it has to be set before
 * they run, and an empty m_constants means that nothing is shown.
 */
#include "gui/rotation_window.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/core/services.h"
#include "gui/read_only_widgets.h"
#include "text/diatomic_text.h"
#include "text/messages.h"
#include "text/number_text.h"

namespace quorin {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// Builds the widgets with no run loaded, so Copy, the range boxes and Default start disabled;
// showConstants() and showFit() enable them once there are constants.
RotationWindow::RotationWindow(Services& services, QWidget* parent) : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName(QStringLiteral("RotationalConstants"));
    setWindowTitle(QStringLiteral("Quorin rotational constants"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("RotationHeading"));
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("RotationCopy"));
    m_copy->setToolTip(QStringLiteral("Copy the table and the fitted constants as tab-separated text"));
    m_copy->setEnabled(false);
    top->addWidget(m_heading, 1);
    top->addWidget(m_copy, 0, Qt::AlignTop);
    layout->addLayout(top);

    m_table = readOnlyTable(this, "RotationTable", QStringLiteral("Rotational constants"));
    // Tab then leaves the table for the next control instead of stepping through its cells.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // The column count and headings both come from kRotationColumns; showConstants() fills five
    // cells a row in that same order, so a new column needs a change in both places.
    m_table->setColumnCount(static_cast<int>(std::size(kRotationColumns)));
    QStringList labels;
    for (const char* h : kRotationColumns)
        labels << QString::fromLatin1(h);
    m_table->setHorizontalHeaderLabels(labels);
    layout->addWidget(m_table, 1);

    auto* fit = new QFormLayout;
    m_be = readOnlyField(this, "RotationBe", QStringLiteral("Be (cm-1)"));
    m_alpha = readOnlyField(this, "RotationAlpha", QStringLiteral("alpha e (cm-1)"));
    m_gamma = readOnlyField(this, "RotationGamma", QStringLiteral("gamma e (cm-1)"));
    fit->addRow(QStringLiteral("B\u2091 (cm-1)"), m_be);
    fit->addRow(QStringLiteral("\u03B1\u2091 (cm-1)"), m_alpha);
    fit->addRow(QStringLiteral("\u03B3\u2091 (cm-1)"), m_gamma);
    // The levels the fit takes: From..To, or the default range.
    auto* range = new QHBoxLayout;
    m_fitFrom = new QSpinBox(this);
    m_fitFrom->setObjectName(QStringLiteral("RotationFitFrom"));
    m_fitFrom->setAccessibleName(QStringLiteral("Fit from v"));
    m_fitTo = new QSpinBox(this);
    m_fitTo->setObjectName(QStringLiteral("RotationFitTo"));
    m_fitTo->setAccessibleName(QStringLiteral("Fit to v"));
    m_fitDefault = new QPushButton(QStringLiteral("Default"), this);
    m_fitDefault->setObjectName(QStringLiteral("RotationFitDefault"));
    m_fitDefault->setToolTip(QStringLiteral("Fit the lowest levels that one straight line B_v = Be - alpha_e (v + 1/2) "
                                            "describes (each within 1 % of alpha_e of it)"));
    range->addWidget(m_fitFrom);
    range->addWidget(new QLabel(QStringLiteral("to"), this));
    range->addWidget(m_fitTo);
    range->addWidget(m_fitDefault);
    range->addStretch(1);
    fit->addRow(QStringLiteral("Fit v from"), range);
    // A From at or above To moves To up past it, and a To at or below From moves From down.
    m_fitFrom->setEnabled(false);
    m_fitTo->setEnabled(false);
    // The range is corrected here and shown by showFit(), which writes the other box. With To at
    // 3, setting From to 4 gives max(5, 3) = 5, so levels 4 to 5 are fitted.
    connect(m_fitFrom, &QSpinBox::valueChanged, this, [this](int from) {
        fitRange(LevelRange{from, std::max(from + 1, m_fitTo->value())});
    });
    // The mirror case: with From at 4, setting To to 2 gives min(1, 4) = 1, so levels 1 to 2 are
    // fitted. The box minimum of 1 that showFit() sets keeps to - 1 from going below 0.
    connect(m_fitTo, &QSpinBox::valueChanged, this, [this](int to) {
        fitRange(LevelRange{std::min(to - 1, m_fitFrom->value()), to});
    });
    m_fitDefault->setEnabled(false);
    // No range at all asks fitRotational() to choose the default levels itself.
    connect(m_fitDefault, &QPushButton::clicked, this, [this] { fitRange(std::nullopt); });
    m_basis = new QLabel(this);
    m_basis->setObjectName(QStringLiteral("RotationFitBasis"));
    m_basis->setWordWrap(true);
    auto* fitRow = new QHBoxLayout;
    auto* formula = new QLabel(QStringLiteral("B\u1D65 = B\u2091 \u2212 \u03B1\u2091(v + \u00BD) + \u03B3\u2091(v + \u00BD)\u00B2"), this);
    fitRow->addLayout(fit, 1);
    fitRow->addWidget(formula, 0, Qt::AlignTop);
    layout->addLayout(fitRow);
    // Across the whole width: the sentence runs to two lines in the form's narrow column.
    layout->addWidget(m_basis);

    m_note = new QLabel(QString::fromLatin1(kRotationNote), this);
    m_note->setObjectName(QStringLiteral("RotationNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    // The text is made from the stored constants at the moment of the click, so it carries the fit
    // currently shown, including a range the user has set.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (m_constants)
            m_services.setClipboardText(rotationTableText(*m_constants));
    });
    resize(600, 560);
}

// Returns the window to its state without constants but leaves m_result, m_count and the heading
// to showRun(). m_constants goes first, so that nothing called later can fit or copy the previous
// run's levels.
void RotationWindow::clearTable()
{
    m_constants.reset();
    m_table->setRowCount(0);
    m_be->clear();
    m_alpha->clear();
    m_gamma->clear();
    m_basis->clear();
    m_copy->setEnabled(false);
    for (QSpinBox* box : {m_fitFrom, m_fitTo}) {
        // Narrowing the range to 0..0 can change the value, and that would otherwise emit
        // valueChanged and start a fit in the middle of clearing.
        const QSignalBlocker quiet(box);
        box->setRange(0, 0);
        box->setEnabled(false);
    }
    m_fitDefault->setEnabled(false);
}

// Refits from the stored levels without computing them again, so the table rows stay as they are.
// Does nothing when no constants are shown.
void RotationWindow::fitRange(std::optional<LevelRange> range)
{
    if (!m_constants)
        return;
    m_constants->fit = fitRotational(m_constants->levels, range);
    showFit();
}

// Writes the fit's texts and brings the range boxes into line with it. Needs m_constants to be
// set; fitRange() and showRun() see to that before it is reached.
void RotationWindow::showFit()
{
    const RotationalConstants& c = *m_constants;
    const RotationFitTexts fit = rotationFitTexts(c);
    m_be->setText(q(fit.be));
    m_alpha->setText(q(fit.alpha));
    m_gamma->setText(q(fit.gamma));
    m_basis->setText(q(fit.basis));
    // The boxes follow the range fitted; each keeps at least one level to the other's side.
    const int last = static_cast<int>(c.levels.size()) - 1;
    // setRange() and setValue() below would emit valueChanged, whose handlers call fitRange() and
    // so come back here; the blockers hold until the method returns.
    const QSignalBlocker quietFrom(m_fitFrom);
    const QSignalBlocker quietTo(m_fitTo);
    // A range needs two different levels, so a run with a single level (last = 0) leaves the
    // controls disabled.
    m_fitFrom->setEnabled(last >= 1);
    m_fitTo->setEnabled(last >= 1);
    m_fitDefault->setEnabled(last >= 1);
    // With six levels last is 5: From may be 0 to 4 and To 1 to 5, so the handlers' from + 1 and
    // to - 1 stay within the levels. The ranges are set before the values because a spin box
    // clamps a value to its current range.
    m_fitFrom->setRange(0, std::max(0, last - 1));
    m_fitTo->setRange(std::min(1, last), std::max(0, last));
    // Without a fit there is no range to show, and the boxes keep their values as far as the new
    // limits allow.
    if (c.fit) {
        m_fitFrom->setValue(c.fit->range.first);
        m_fitTo->setValue(c.fit->range.last);
    }
}

void RotationWindow::showRun(std::shared_ptr<const Result> result, int count)
{
    // A repeat call for the same run and count keeps the table and any range the user has chosen.
    // The test compares pointers, not contents, and a null run passes through so that its heading
    // is written.
    if (result && result == m_result && count == m_count)
        return;
    // Stored before the outcome is known, so a run that was refused is also recognised next time
    // and its refusal stays in the heading.
    m_result = std::move(result);
    m_count = count;
    clearTable();
    if (!m_result) {
        m_heading->setText(QStringLiteral("There are no energy levels yet. Press Start first."));
        return;
    }
    auto outcome = rotationalConstants(*m_result, count);
    if (const RotationRefusal* refusal = std::get_if<RotationRefusal>(&outcome)) {
        m_heading->setText(q(rotationRefusalText(*refusal)));
        return;
    }
    const Problem& p = m_result->problem();
    // Levels count from 0, so a count of 10 reads "v = 0 to 9".
    QString heading = QStringLiteral("Levels v = 0 to %1 of the last run: %2 points from %3 to %4 \u00C5, reduced mass %5 amu")
                          .arg(count - 1)
                          .arg(m_result->points())
                          .arg(q(numberText(p.grid.xmin)), q(numberText(p.grid.xmax)), q(numberText(p.mass)));
    if (p.J > 0)
        heading += QStringLiteral(", J = %1").arg(p.J);
    m_heading->setText(heading + QStringLiteral("."));
    // Moved into the member first, since showConstants() ends in showFit(), which reads
    // m_constants and not its argument.
    m_constants = std::move(std::get<RotationalConstants>(outcome));
    showConstants(*m_constants);
}

// Fills one row per level, then the fit, and enables Copy last. Row v of the texts and c.levels[v]
// describe the same level, which the lookup of the confined flag depends on.
void RotationWindow::showConstants(const RotationalConstants& c)
{
    const std::vector<RotationRowTexts> rows = rotationRowTexts(c);
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int v = 0; v < static_cast<int>(rows.size()); ++v) {
        const RotationRowTexts& r = rows[static_cast<std::size_t>(v)];
        const std::string* cells[] = {&r.v, &r.energy, &r.B, &r.BMHz, &r.D};
        const bool confined = c.levels[static_cast<std::size_t>(v)].confined;
        for (int col = 0; col < 5; ++col) {
            auto* item = new QTableWidgetItem(q(*cells[col]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!confined) {
                // Greyed with the palette's disabled text colour, so the rows follow the theme;
                // the item itself stays enabled and can show its tooltip.
                item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
                item->setToolTip(QStringLiteral("Not confined on this grid (at or above the potential at an end, or "
                                                "touching an end): not used in the default fit"));
            }
            // The table takes ownership of the item and deletes it when the row goes, as in
            // clearTable().
            m_table->setItem(v, col, item);
        }
    }
    m_table->resizeColumnsToContents();
    showFit();
    m_copy->setEnabled(true);
}

} // namespace quorin
