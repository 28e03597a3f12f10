#pragma once
// Texts of a diatomic molecule: a reduced mass given as two isotopes ("H-1,Cl-35"), the
// messages of a failed isotope lookup, and the cells of the rotational constants table.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/isotopes.h"
#include "engine/rotation.h"

namespace quorin {

/// One sentence on why an isotope name was not found, naming the nearest valid ones:
/// unknown element "Cm" in "Cm-35" (nearest: Cl-35, C, Co, ...).
std::string isotopeProblemText(std::string_view asked, const IsotopeLookup& found);

/// The reduced mass given by text, amu.
struct MassText {
    std::optional<double> mass;   ///< nothing when the text was refused
    std::string error;            ///< the refusal, one sentence, when mass is empty
    const Isotope* first = nullptr;  ///< the two atoms, when the text named them
    const Isotope* second = nullptr;
};

/**
 * Reads a reduced mass: a number (amu, read strictly: "1.00787", "1E0"), or two isotope
 * names separated by a comma ("H-1,Cl-35", "D,Cl-37", "I-127,I-127"; see lookupIsotope),
 * which give m1 m2 / (m1 + m2). A number is returned as read; checking that it is above 0 is
 * left to validate().
 */
MassText massFromText(std::string_view text);

/// A mass in amu as the shortest text that reads back as the same double ("0.9795925394006898").
std::string exactNumberText(double value);

/// A number in scientific notation with 7 significant digits: "4.682993E-04".
std::string scientificText(double value);

/// Cell texts of one row of the rotational constants table.
struct RotationRowTexts {
    std::string v;       ///< level number
    std::string energy;  ///< E(v), cm-1, "0.0"
    std::string B;       ///< B_v, cm-1, "0.0000000"
    std::string BMHz;    ///< B_v, MHz, "0.000"
    std::string D;       ///< D_v, cm-1, scientific; "-" when not defined
};

/// Column headings of the rotational constants table.
inline constexpr const char* kRotationColumns[] = {"v", "E(v)", "B_v (cm-1)", "B_v (MHz)", "D_v (cm-1)"};

std::vector<RotationRowTexts> rotationRowTexts(const RotationalConstants& c);

/// Texts of the fitted constants: Be and alpha_e "0.0000000", gamma_e scientific (empty when
/// not fitted), and what the fit used ("Fitted to v = 0..3: the lowest levels that one line ...",
/// or "Fitted to v = 2..6, as chosen.") or why there is none.
struct RotationFitTexts {
    std::string be;
    std::string alpha;
    std::string gamma;
    std::string basis;
};

RotationFitTexts rotationFitTexts(const RotationalConstants& c);

/// The table and the fit as tab-separated text, every line ending in CR LF: the headings, one
/// line per level, a blank line and the fitted constants (name, value, unit).
std::string rotationTableText(const RotationalConstants& c);

/// Why a run has no rotational constants (for the window and the command line).
std::string rotationRefusalText(RotationRefusal refusal);

/// What D_v rests on, for the window's note.
inline constexpr const char* kRotationNote =
    "D_v sums over all of the run's states (its grid as the complete set): trust it when the grid "
    "reaches well beyond the level's turning points and a run with more points gives the same value.";

} // namespace quorin
