/*
 * Lets the user pick two atoms and keeps their masses and the reduced mass up to date. A new
 * element refills that atom's isotope list and recalculates; a new isotope only recalculates. The
 * combo boxes hold the state: isotope() reads the choice back from their item data, and the mass
 * fields are output only. Mass number 0 stands for the most abundant isotope throughout. update()
 * writes to both atoms and to the result field, so all of them must exist before it first runs.
 */
#include "gui/reduced_mass_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/isotopes.h"
#include "gui/read_only_widgets.h"
#include "text/diatomic_text.h"

namespace quorin {

namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

ReducedMassDialog::ReducedMassDialog(std::function<void(const QString&)> use, QWidget* parent)
    : QDialog(parent), m_use(std::move(use))
{
    setObjectName(QStringLiteral("ReducedMassDialog"));
    setWindowTitle(QStringLiteral("Quorin reduced mass"));
    auto* layout = new QVBoxLayout(this);
    auto* atoms = new QHBoxLayout;
    layout->addLayout(atoms);

    for (int a = 0; a < 2; ++a) {
        const QString n = QString::number(a + 1);
        auto* box = new QGroupBox(QStringLiteral("Atom %1").arg(n), this);
        auto* form = new QFormLayout(box);
        Atom& atom = m_atoms[static_cast<std::size_t>(a)];
        atom.element = new QComboBox(box);
        atom.element->setObjectName(QStringLiteral("Atom%1Element").arg(n));
        atom.element->setAccessibleName(QStringLiteral("Atom %1 element").arg(n));
        // The table lists isotopes, so only the one flagged mostAbundant adds its element here.
        // The bare symbol goes in as item data, and the lookups use that rather than the shown
        // text.
        for (const Isotope& i : isotopeTable())
            if (i.mostAbundant)
                atom.element->addItem(q(i.symbol) + QStringLiteral("  ") + q(i.name), q(i.symbol));
        atom.isotope = new QComboBox(box);
        atom.isotope->setObjectName(QStringLiteral("Atom%1Isotope").arg(n));
        atom.isotope->setAccessibleName(QStringLiteral("Atom %1 isotope").arg(n));
        atom.mass = readOnlyField(box, a == 0 ? "Atom1Mass" : "Atom2Mass", QStringLiteral("Atom %1 mass (amu)").arg(n));
        form->addRow(QStringLiteral("Element"), atom.element);
        form->addRow(QStringLiteral("Isotope"), atom.isotope);
        form->addRow(QStringLiteral("Mass (amu)"), atom.mass);
        atoms->addWidget(box);
        // Connected after the list is filled: the first item added becomes current, and the signal
        // would otherwise reach update() before the other fields exist.
        connect(atom.element, &QComboBox::currentIndexChanged, this, [this, a] {
            fillIsotopes(a);
            update();
        });
        connect(atom.isotope, &QComboBox::currentIndexChanged, this, [this] { update(); });
    }

    auto* result = new QFormLayout;
    m_mu = readOnlyField(this, "ReducedMass", QStringLiteral("Reduced mass (amu)"));
    m_mu->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000.00000000000000000")));
    result->addRow(QStringLiteral("Reduced mass \u03BC = m1 m2 / (m1 + m2) (amu)"), m_mu);
    layout->addLayout(result);

    auto* buttons = new QDialogButtonBox(this);
    m_useButton = buttons->addButton(QStringLiteral("&Use"), QDialogButtonBox::AcceptRole);
    m_useButton->setObjectName(QStringLiteral("UseMass"));
    m_useButton->setToolTip(QStringLiteral("Write the reduced mass into the Mass field"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseMass"));
    layout->addWidget(buttons);
    // A click hands over the text and leaves the dialog open, as the button box's accepted signal
    // is not connected. An empty m_use is allowed.
    connect(m_useButton, &QPushButton::clicked, this, [this] {
        if (m_use)
            m_use(m_mu->text());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // H-35Cl to start with: a hydride, the commonest first case.
    choose(0, QStringLiteral("H"), 0);
    choose(1, QStringLiteral("Cl"), 0);
    fillIsotopes(0);
    fillIsotopes(1);
    update();
}

void ReducedMassDialog::fillIsotopes(int atom)
{
    Atom& a = m_atoms[static_cast<std::size_t>(atom)];
    const std::string symbol = a.element->currentData().toString().toStdString();
    const Isotope* most = mostAbundantIsotope(symbol);
    // clear() and the first addItem() change the current index. With the signal blocked they do
    // not trigger update() on a half-filled list, so the caller has to run update() afterwards.
    const QSignalBlocker block(a.isotope);
    a.isotope->clear();
    if (!most)
        return;
    // First in the list, so it becomes the current item after each refill. Its data is 0, while
    // the entries below carry their real mass number, such as 2 for the one marked (D).
    a.isotope->addItem(QStringLiteral("most abundant (%1)").arg(QString::fromStdString(isotopeName(*most))), 0);
    for (const Isotope& i : isotopeTable())
        if (i.symbol == symbol)
            a.isotope->addItem(QString::fromStdString(isotopeName(i)) +
                                   (i.z == 1 && i.a == 2 ? QStringLiteral(" (D)") : i.z == 1 && i.a == 3 ? QStringLiteral(" (T)") : QString()),
                               i.a);
}

bool ReducedMassDialog::choose(int atom, const QString& symbol, int massNumber)
{
    const std::string s = symbol.toStdString();
    // Checked before any widget is touched, so a failed call leaves the choice as it was.
    if (massNumber == 0 ? !mostAbundantIsotope(s) : !findIsotope(s, massNumber))
        return false;
    Atom& a = m_atoms[static_cast<std::size_t>(atom)];
    a.element->setCurrentIndex(a.element->findData(symbol));
    // setCurrentIndex() signals only when the index changes, so the list is refilled here in any
    // case. It must be filled before the next line can find the mass number in it.
    fillIsotopes(atom);
    a.isotope->setCurrentIndex(a.isotope->findData(massNumber));
    update();
    return true;
}

// An isotope list that is still empty yields mass number 0, and so the most abundant isotope. If
// the lookup finds nothing, the table's first entry stands in, so the reference always has a
// target.
const Isotope& ReducedMassDialog::isotope(int atom) const
{
    const Atom& a = m_atoms[static_cast<std::size_t>(atom)];
    const std::string symbol = a.element->currentData().toString().toStdString();
    const int massNumber = a.isotope->currentData().toInt();
    const Isotope* i = massNumber == 0 ? mostAbundantIsotope(symbol) : findIsotope(symbol, massNumber);
    return i ? *i : isotopeTable().front();
}

double ReducedMassDialog::reducedMassValue() const { return reducedMass(isotope(0).mass, isotope(1).mass); }

// Hides QWidget::update() within this class: a plain update() here recalculates the fields and
// does not ask for a repaint.
void ReducedMassDialog::update()
{
    for (int a = 0; a < 2; ++a)
        m_atoms[static_cast<std::size_t>(a)].mass->setText(QString::fromStdString(exactNumberText(isotope(a).mass)));
    m_mu->setText(QString::fromStdString(exactNumberText(reducedMassValue())));
}

} // namespace quorin
