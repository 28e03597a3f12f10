#pragma once
// From a dihedral scan to the torsion the engine solves: the angles (measured on each point's
// geometry when it has one), the energies above the lowest point, the warnings about the
// points (repeated, missing, gaps, another conformer), the top and its reduced moment, the
// symmetry numbers, both periodic fits and the problem on one period. The window, quorin-cli
// and the Python module all go through rotorFromScan, so they show the same numbers and the
// same sentences.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/problem.h"
#include "engine/rotor_inertia.h"
#include "engine/thermo_table.h"
#include "engine/torsion.h"
#include "text/scan_readers.h"

namespace quorin {

enum class InertiaMethod { I23, I21 };
enum class FitChoice { Auto, Fourier, Spline };

/// What the user chose; nothing given means the defaults described at each member.
struct RotorOptions {
    std::optional<std::array<int, 2>> pivots; ///< 1-based atoms of the bond; default the dihedral's middle atoms
    std::optional<std::vector<int>> top;      ///< 1-based atoms of the top; default the smaller fragment
    std::optional<int> symmetry;              ///< sigma; default the top's geometry's, else the scan's
    InertiaMethod inertia = InertiaMethod::I23;
    std::optional<double> moment;             ///< I in amu A^2, instead of the geometry's (a scan without one)
    FitChoice fit = FitChoice::Auto;          ///< auto: the fit with the smaller leave-one-out error
    double maxTemperature = 1000;             ///< K: the grid has levels up to 30 kT above the barrier here
};

/// The torsion of a scan, ready to solve.
struct RotorAnalysis {
    Scan scan;                                   ///< as read
    std::optional<std::array<int, 4>> dihedral;  ///< the scanned dihedral, 1-based atoms
    std::vector<double> angles;                  ///< degrees, each point used, in file order
    std::vector<double> energies;                ///< cm-1 above the lowest point used
    std::vector<int> pointNumbers;               ///< 1-based scan point of each
    std::vector<RotorAtom> geometry;             ///< at the lowest point; empty for a scan without one
    std::optional<std::array<int, 2>> pivots;    ///< 1-based
    std::vector<int> top;                        ///< 1-based atoms of the top, pivot included
    std::optional<ReducedMoments> moments;       ///< amu A^2, from the geometry
    double inertia = 0;                          ///< I used, amu A^2
    std::string inertiaMethod;                   ///< "I(2,3)", "I(2,1)" or "given"
    int symmetry = 1;                            ///< sigma used
    int symmetryFromScan = 1;                    ///< equivalent minima of the fit
    std::optional<int> symmetryFromGeometry;     ///< the top's rotational symmetry
    PeriodicFit fit;                             ///< the one used
    std::optional<PeriodicFit> otherFit;         ///< the other, for comparison
    double barrier = 0;                          ///< highest minus lowest value of the fit, cm-1
    std::optional<double> frequency;             ///< harmonic torsional frequency at the lowest minimum, cm-1
    Problem problem;                             ///< one period, mass = I
    double gridStartDegrees = 0;                 ///< the scanned dihedral at the run's x = 0, degrees
    std::vector<std::string> warnings;           ///< the reader's, then the analysis's
};

/**
 * The torsion of a scan.
 * \returns the analysis, or one sentence saying why there is none (too few points, no
 *          geometry and no moment given, a pivot or top that is not in the molecule, ...)
 */
std::variant<RotorAnalysis, std::string> analyseRotor(Scan scan, const RotorOptions& options);

/// readScanFile, then analyseRotor; a refusal starts with the path, or with the option it refuses ("--top").
std::variant<RotorAnalysis, std::string> rotorFromScan(const std::string& path, const RotorOptions& options);

/// The models beside the level sum: the harmonic oscillator of the torsional frequency and the
/// free rotor of I (rotorConstant), with the run's E(1) - E(0) as spacing.
ThermoModels rotorThermoModels(const RotorAnalysis& rotor, std::span<const double> levels);

/// cm-1 to kJ/mol with the program's constants.
double wavenumberToKjPerMol(double v);

/**
 * The Arkane conformer mode: HinderedRotor(inertia=(I, 'amu*angstrom^2'), symmetry=sigma,
 * fourier=([[a1, ..., aK], [b1, ..., bK]], 'kJ/mol'), quantum=True), from the Fourier fit
 * (the one used, or the other when the spline is used), angle measured from its origin. Numbers
 * in the shortest text that reads back to the same double.
 */
std::string arkaneBlock(const RotorAnalysis& rotor);

/// V(theta) of the fit used on one period: "theta_deg,V_cm-1" then 360 / step rows.
std::string potentialTable(const RotorAnalysis& rotor, double stepDegrees = 5);

/// "Fourier (cos 3, cos 6)" or "periodic spline".
std::string fitDescription(const PeriodicFit& fit);

} // namespace quorin
