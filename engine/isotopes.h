#pragma once
// Atomic masses of the isotopes, and the reduced mass of a diatomic molecule made of two of
// them.
//
// The table holds every stable isotope of hydrogen to uranium, the primordial long-lived
// ones (K-40, Rb-87, Th-232, U-235, U-238, ...) and the common long-lived products and
// tracers (H-3, C-14, Cl-36, Tc-99, I-129, Cs-137, Rn-222, Ra-226, ...). Technetium,
// promethium and polonium to actinium have no stable isotope; their longest-lived or
// conventional one stands in as "most abundant".
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

/// One isotope: element symbol, proton number Z, mass number A and the atomic mass (neutral
/// atom, electrons included, as spectroscopic reduced masses take it), in amu.
struct Isotope {
    std::string_view symbol; ///< "H", "Cl", "U"
    std::string_view name;   ///< "hydrogen", "chlorine"
    int z = 0;
    int a = 0;
    double mass = 0;         ///< amu (unified atomic mass units, 12C = 12 exactly)
    bool mostAbundant = false; ///< the element's most abundant isotope (or its stand-in)
};

/// The whole table, ordered by Z and then by A.
std::span<const Isotope> isotopeTable();

/// The isotope with this symbol (exact letters, "Cl") and mass number, or nullptr.
const Isotope* findIsotope(std::string_view symbol, int massNumber);

/// The most abundant isotope of the element with this symbol (exact letters), or nullptr.
const Isotope* mostAbundantIsotope(std::string_view symbol);

/// Why an isotope name was not found.
enum class IsotopeProblem {
    None,
    Empty,           ///< nothing but blanks
    Malformed,       ///< not "Sym", "Sym-A" or "SymA" (e.g. "Cl-", "Cl-3.5", "-35")
    UnknownElement,  ///< no element has this symbol
    UnknownMass,     ///< the element is known, the mass number is not in the table
};

/// The outcome of a lookup: the isotope, or the problem with the valid names nearest to what
/// was asked ("Cl-35", "Cl-37" for "Cl-34"; "Cl", "C", "Co" for "Cm").
struct IsotopeLookup {
    const Isotope* isotope = nullptr;
    IsotopeProblem problem = IsotopeProblem::None;
    std::string element;             ///< the symbol as read (for messages), "" when malformed
    std::vector<std::string> nearest; ///< valid names nearest to the request, best first, at most 6
};

/**
 * Looks an isotope up by name: "Cl-35" or "Cl35" (symbol and mass number), "Cl" (the most
 * abundant isotope), "D" (H-2) and "T" (H-3). Blanks around the name are ignored and the
 * symbol's letters may be in any case ("cl-35", "CL-35").
 * \returns the isotope, or the problem and the nearest valid names
 */
IsotopeLookup lookupIsotope(std::string_view name);

/// The reduced mass m1 m2 / (m1 + m2), amu, of two masses in amu.
double reducedMass(double m1, double m2);

/// The name of an isotope as lookupIsotope reads it back: "Cl-35" ("H-2" for deuterium).
std::string isotopeName(const Isotope& isotope);

} // namespace quorin
