#pragma once
// The texts of a level fit and of a thermodynamic sum as the window's fields show them, for
// the window and quorin-cli alike.
#include <string>

#include "engine/level_fit.h"
#include "engine/thermo.h"

namespace quorin {

/// The "Fitting" frame's boxes after a fit; x, y and z are empty when their term was not asked for.
struct FitTexts {
    std::string chi2;  ///< reduced chi-square, cm-2, "#.###"
    std::string te;    ///< a(1), cm-1, "#.###"
    std::string omega; ///< a(2), cm-1, "#.#"
    std::string x;     ///< -a(3), cm-1, "#.##"
    std::string y;     ///< a(4), cm-1, "#.###"
    std::string z;     ///< a(5), cm-1, "#.######"
    bool operator==(const FitTexts&) const = default;
};
FitTexts fitTexts(const LevelFit& fit, const FitTerms& terms);

/// "Calc E(v)" ("##.0") and "Diff" ("0.0") of level v (0-based) of a fit.
std::string fitCalcText(const LevelFit& fit, std::size_t v);
std::string fitDiffText(const LevelFit& fit, std::size_t v);

/// The result fields of "Quorin thermo".
struct ThermoTexts {
    std::string S;    ///< entropy, J/(mol K), "##0.000"
    std::string C;    ///< heat capacity, J/(mol K), "##0.000"
    std::string H;    ///< H(T) - H(0), kJ/mol, "##0.000"
    std::string Q;    ///< partition function, "#0.00000"
    std::string last; ///< last Boltzmann factor of the sum, "#0.00000"
    bool operator==(const ThermoTexts&) const = default;
};
ThermoTexts thermoTexts(const ThermoValues& v);

} // namespace quorin
