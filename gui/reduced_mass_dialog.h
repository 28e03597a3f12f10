#pragma once
// "Quorin reduced mass": two atoms, each an element and one of its isotopes (or the most
// abundant one), their atomic masses and the reduced mass mu = m1 m2 / (m1 + m2), in amu with
// every digit; "Use" hands mu to the main window's Mass field.
#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quorin {

struct Isotope;

class ReducedMassDialog : public QDialog {
    Q_OBJECT
public:
    /// use receives the reduced mass as text (the shortest text of the double).
    explicit ReducedMassDialog(std::function<void(const QString&)> use, QWidget* parent = nullptr);

    /// Chooses atom 0 or 1 by symbol and mass number (0: the most abundant isotope); false
    /// when the table has no such isotope (the choice is then unchanged).
    bool choose(int atom, const QString& symbol, int massNumber);
    /// The two chosen isotopes.
    const Isotope& isotope(int atom) const;
    /// mu, amu.
    double reducedMassValue() const;

private:
    struct Atom {
        QComboBox* element = nullptr;
        QComboBox* isotope = nullptr;
        QLineEdit* mass = nullptr;
    };
    void fillIsotopes(int atom);
    void update();

    std::function<void(const QString&)> m_use;
    std::array<Atom, 2> m_atoms;
    QLineEdit* m_mu = nullptr;
    QPushButton* m_useButton = nullptr;
};

} // namespace quorin
