#pragma once
// Two solved curves put together: the vibrational overlaps of an electronic transition, its
// Franck-Condon factors, r-centroids, band wavenumbers, transition moments, Einstein A
// coefficients, radiative lifetimes, and a vibronic spectrum at a temperature.
//
// Notation: '' is the lower electronic state, ' the upper one; v'' and v' are their levels
// (0-based), |v> the unit eigenvector of a level on the common grid x(i), i = 0..N-1. The grid
// vectors are the Fourier grid wavefunctions sampled at the grid points and normalised to
// Sum_i psi(i)^2 = 1, so every integral over x is a plain sum over the grid:
//   <v'|f|v''> = Sum_i psi'_v'(i) f(x(i)) psi''_v''(i).
//
// Energies. The engine reports the levels on the potential's own energy scale: E(v) is
// measured from V = 0 of the curve as given, not from its lowest grid value vmin (a Morse
// curve has V = 0 at its minimum, a point list read with absolute energies has its own
// zero). Each curve therefore carries the energy of its minimum on that same scale (see
// CurveLevels::minimum), and the band wavenumber is
//   nu(v', v'') = Te + (E'(v') - min') - (E''(v'') - min''),
// with Te the energy between the two curves' minima. When Te is not given it is
// min' - min'', and then nu = E'(v') - E''(v'') exactly: the right choice for two curves on
// one absolute energy scale (point lists from one electronic-structure scan).
//
// Quantities, all rows v' (upper), columns v'' (lower):
//   overlap    S(v', v'')  = <v'|v''>, with the sign the two eigenvectors happen to have
//   fcf        q(v', v'')  = S^2
//   rCentroid  r(v', v'')  = <v'|x|v''> / <v'|v''>, angstrom; NaN (none) where |S| is below
//              kCentroidShare of the largest |S| of its row v' (over the lower levels used), or
//              where the quotient lies outside the grid: for such a band the two integrals are
//              rounding noise and the quotient means nothing
//   wavenumber nu(v', v'') as above, cm-1
//   moment     M(v', v'')  = <v'|mu|v''>, debye, mu(x) the transition dipole function
//   einsteinA  A(v', v'')  = 64 pi^4 nu^3 |M|^2 / (3 h), s-1 (Gaussian units: nu in cm-1,
//              M in esu cm = 1e-18 debye, h in erg s); = 3.1361e-7 nu^3 |M|^2 with nu in cm-1
//              and M in debye. 0 where nu <= 0 (no emission from v' to a v'' above it). No
//              electronic degeneracy factor: multiply A by (2 - d(0,L'+L''))/(2 - d(0,L'))
//              for a transition between states of orbital angular momenta L', L''.
//   lifetime   tau(v')     = 1 / Sum_v'' A(v', v''), s, the sum over every bound lower level,
//              whichever lower levels the tables show (emission into the continuum, which the
//              grid's unbound levels only imitate, is left out); +infinity when every A is 0.
//
// Levels. A level is bound when it lies below the potential at both ends of the grid (the
// cosine series: below its largest value); the levels above are the grid's box states, not
// the molecule's. By default the analysis uses the bound levels of each state; it can use all
// the levels a run holds, or the lowest K. Highest levels (vmaxLower, vmaxUpper) only cut what
// the tables and the spectrum show: the populations are those of the levels used and the
// lifetimes sum over every bound lower level, whatever is shown.
//
// Spectrum. The initial state's levels are populated by Boltzmann factors at T,
//   P(v) = exp(-(E(v) - E(0)) / kT) / Sum_u exp(-(E(u) - E(0)) / kT)
// over the levels used of that state (kT as the thermodynamic functions take it; at T = 0
// only v = 0 is populated). Stick intensities:
//   absorption (lower -> upper, initial state lower): the integrated cross section
//     I = (8 pi^3 / (3 h c)) nu |M|^2 P''(v''), cm/molecule (cm2 cm-1 per molecule),
//     = 4.1623e-19 nu |M|^2 P with nu in cm-1 and M in debye; stimulated emission is left
//     out (exp(-h c nu / kT) is negligible for electronic bands);
//   emission (upper -> lower, initial state upper): the photon emission rate
//     I = P'(v') A(v', v''), photons s-1 per molecule.
// A band with nu <= 0 has I = 0 in both. The profile is the sum of unit-area line shapes of
// full width at half maximum w (cm-1) centred on the sticks,
//   Gaussian   g(d) = (2 / w) sqrt(ln 2 / pi) exp(-4 ln 2 d^2 / w^2)
//   Lorentzian g(d) = (1 / pi) (w / 2) / (d^2 + (w / 2)^2)
// times each stick's intensity, so the profile is in the sticks' unit per cm-1. Each line is
// added within 8 widths of its centre (Gaussian) or 100 widths (Lorentzian: its wings beyond
// hold 0.32% of its area), and sticks below 1e-16 of the strongest are left out. The grid runs
// from 5 widths (Gaussian) or 20 widths (Lorentzian) below the lowest stick to as far above
// the highest in steps of w / 10; where that would take more than kMaxSpectrumPoints points
// the step is widened, down to kMinPointsPerFwhm points per width, and beyond that the profile
// is refused (SpectrumSize). The area under the profile (trapezoids) against the sum of the
// sticks it holds is kept as a check of the sampling: 1 for Gaussians, and for a lone
// Lorentzian (2 / pi) atan(40) = 0.984, the share of its area within 20 widths.
#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/large_allocator.h"
#include "engine/observer.h"
#include "engine/solve.h"
#include "engine/thermo.h"
#include "engine/units.h"

namespace quorin {

/// Elementary charge, C: the 1986 adjustment of the constants, which gives the program's bohr.
inline constexpr double kElementaryCharge = 1.60217733e-19;
/// Debye per atomic unit of dipole (e a0, a0 the program's bohr): e (kBohr 1e-10 m) / (1e-21 / c
/// C m) = 2.541747, a debye being 1e-18 esu cm = 1e-21 / c C m.
inline constexpr double kDebyePerAtomicUnit = kElementaryCharge * (kBohr * 1e-10) * (static_cast<double>(kLightSpeed) * 1e21);
/// r-centroids are given only where |<v'|v''>| reaches this share of the largest |<v'|v''>| of
/// its row v' (a Franck-Condon factor of 1e-6 of the row's strongest).
inline constexpr double kCentroidShare = 1e-3;
/// Most points of a broadened spectrum (two arrays of 16 MB); a profile that would need more at
/// kMinPointsPerFwhm points per width is refused.
inline constexpr int kMaxSpectrumPoints = 2000001;
/// Fewest grid points per FWHM of a broadened spectrum (ten when they fit in kMaxSpectrumPoints).
inline constexpr int kMinPointsPerFwhm = 5;
/// Widest line shape taken, cm-1: wider than any band system.
inline constexpr double kMaxFwhm = 1e5;

/**
 * One solved curve as the analysis reads it: plain views of the caller's arrays, so that any
 * front end can hand over what it has. Index bases: all 0-based.
 */
struct CurveLevels {
    std::span<const double> x;       ///< grid abscissae x(i), angstrom, N of them
    std::span<const double> levels;  ///< E(v), cm-1, ascending, K of them (K <= N)
    /// Eigenvectors, column-major N x K: component i of level v at [v N + i], unit length.
    std::span<const double> vectors;
    /// Energy of the curve's minimum on the scale of its levels, cm-1: 0 for a Morse curve
    /// (V(Re) = 0) and a square well, else the minimum of the curve itself, found between the
    /// grid points around the lowest grid value (curveMinimum).
    double minimum = 0;
    double mass = 0; ///< reduced mass, amu
    /// How many of the levels, from v = 0, are bound; nothing: all of them.
    std::optional<int> bound;
    /// How many levels the run holds, of which `levels` are the lowest (for the count of unbound
    /// levels left out); nothing: just these.
    std::optional<int> held;
};

/// mu(x) = value.
struct DipoleConstant {
    double value = 1;
};
/// mu(x) = c0 + c1 (x - x0) + c2 (x - x0)^2 + ..., x and x0 in angstrom (Horner's scheme).
struct DipolePolynomial {
    std::vector<double> c; ///< c0, c1, ...: unit / A^k
    double x0 = 0;         ///< angstrom
};
/// mu(x) through points: natural cubic spline inside the table, the end values held outside.
struct DipoleTable {
    std::vector<double> x;  ///< angstrom, strictly increasing, at least two
    std::vector<double> mu; ///< same length as x
};

enum class DipoleUnit {
    Debye,       ///< D
    AtomicUnits, ///< e a0 = kDebyePerAtomicUnit D
};

/// The transition dipole moment function of the electronic transition.
struct TransitionDipole {
    std::variant<DipoleConstant, DipolePolynomial, DipoleTable> function = DipoleConstant{};
    DipoleUnit unit = DipoleUnit::Debye;
};

enum class SpectrumKind {
    Absorption, ///< from the lower state's populated levels
    Emission,   ///< from the upper state's populated levels
};

enum class LineShape { Gaussian, Lorentzian };

struct FranckCondonOptions {
    /// Energy between the minima of the two curves, cm-1; nothing: upper.minimum - lower.minimum.
    std::optional<double> Te;
    /// The levels used of each state: Bound (the bound ones), All (every level given), Count
    /// (the lowest `count`, at most those given); Listed is every level given (for a Result,
    /// the levels its table lists). Nothing: Bound, except that a Result whose problem asks for
    /// levels other than the default (Bound, All or a count) is taken at its word.
    std::optional<LevelRequest> levelsLower;
    std::optional<LevelRequest> levelsUpper;
    /// Highest level shown of each state (0-based v), among the levels used; nothing: all used.
    std::optional<int> vmaxLower;
    std::optional<int> vmaxUpper;
    TransitionDipole dipole;
    double temperature = 298.15; ///< K, 0 or above
    SpectrumKind spectrum = SpectrumKind::Absorption;
    LineShape shape = LineShape::Gaussian;
    /// Full width at half maximum of the line shape, cm-1; 0 gives the sticks themselves.
    double fwhm = 0;
};

/// A table of bands: row v' (upper level), column v'' (lower level), stored row by row.
struct BandTable {
    int rows = 0; ///< upper levels
    int cols = 0; ///< lower levels
    std::vector<double, LargeAllocator<double>> values;

    double operator()(int vUpper, int vLower) const
    {
        return values[static_cast<std::size_t>(vUpper) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(vLower)];
    }
    double& operator()(int vUpper, int vLower)
    {
        return values[static_cast<std::size_t>(vUpper) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(vLower)];
    }
};

/// A spectrum: the profile on an even wavenumber grid, or (FWHM 0) the sticks of non-zero
/// intensity in ascending wavenumber, ties in the order (v', v'').
struct Spectrum {
    std::vector<double> wavenumber; ///< cm-1, ascending
    std::vector<double> intensity;  ///< stick unit per cm-1 (profile) or stick unit (sticks)
};

/// Everything the analysis gives; units and formulas in the comment at the top of this file.
struct FranckCondon {
    double Te = 0;             ///< the Te used, cm-1
    BandTable overlap;         ///< <v'|v''>
    BandTable fcf;             ///< |<v'|v''>|^2
    BandTable rCentroid;       ///< angstrom, NaN where there is none
    BandTable wavenumber;      ///< cm-1
    BandTable moment;          ///< <v'|mu|v''>, debye
    BandTable einsteinA;       ///< s-1
    BandTable stickIntensity;  ///< cm/molecule (absorption) or s-1 per molecule (emission)
    std::vector<double> lifetime;    ///< tau(v'), s, +infinity when no band of v' emits
    std::vector<double> populations; ///< P(v) of the initial state's levels shown
    Spectrum spectrum;
    /// Levels that are not bound, of those each run holds, that the bound request left out (0
    /// when all levels or a count were asked for).
    int unboundLeftOutLower = 0;
    int unboundLeftOutUpper = 0;
    /// The sampling check of a profile (FWHM above 0): its area by trapezoids and the sum of the
    /// sticks it is made of; both 0 for sticks.
    double spectrumArea = 0;
    double stickSum = 0;
};

/// Why two curves, or the options, were refused.
struct FranckCondonError {
    enum class Kind {
        BadCurve,         ///< a curve's arrays do not fit together (no levels, vectors not N x K)
        PointCount,       ///< lower[0], upper[0]: the two grids' point counts
        Range,            ///< lower = {x first, x last}, upper = {x first, x last}: the grids differ
        Mass,             ///< lower[0], upper[0]: the two masses, amu
        LevelCount,       ///< upperState says which; lower[0] = vmax asked, upper[0] = levels used,
                          ///< upper[1] = 1 when they are the bound levels
        Te,               ///< lower[0]: Te not a finite number
        Temperature,      ///< lower[0]: T not a finite number at or above 0 K
        Fwhm,             ///< lower[0]: FWHM not a finite number at or above 0
        DipoleFunction,   ///< polynomial without coefficients or with one not finite; table with
                          ///< fewer than two points, unequal lengths, x not increasing or a value
                          ///< not finite
        DipoleNotFinite,  ///< lower[0] = x where mu(x) is not a finite number
        NotFinite,        ///< a result (overlap, wavenumber, A, intensity) left the double range
        FwhmTooWide,      ///< lower[0]: FWHM above kMaxFwhm
        SpectrumSize,     ///< lower[0] = FWHM, lower[1] = points the profile needs at
                          ///< kMinPointsPerFwhm per width; upper = {first, last} cm-1 of its range
        ProfileNotFinite, ///< lower[0] = FWHM: the profile left the double range
        Cancelled,        ///< the observer asked the analysis to stop
    };
    Kind kind = Kind::BadCurve;
    bool upperState = false;
    double lower[2] = {0, 0};
    double upper[2] = {0, 0};
};

using FranckCondonOutcome = std::variant<FranckCondon, FranckCondonError>;

/**
 * The Franck-Condon analysis of two solved curves on one grid with one mass.
 *
 * The overlaps and the weighted integrals are one matrix product Vu^T [Vl, X Vl, mu Vl] over
 * the grid (X and mu diagonal), each element the plain sum over i in the order of the points
 * (the products x(i) psi(i) and mu(i) psi(i) rounded first), the same bits on every processor.
 * A large product (tables of hundreds of levels) is shared out by rows among up to four
 * threads, same bits.
 * \param[in] lower, upper : the two curves, same N, the same x(i) to the bit and the same mass
 * \param[in] options : Te, levels used, mu(x), temperature, spectrum kind and line shape
 * \param[in] observer : optional; its stopRequested() is polled between blocks of the product
 *                       and of the profile (a few milliseconds apart), true giving Cancelled
 * \returns the tables, or the first refusal in the order: curves' arrays, point count, grid,
 *          mass, levels asked, Te, temperature, FWHM, dipole function, mu on the grid, results,
 *          the profile's size
 */
FranckCondonOutcome franckCondon(const CurveLevels& lower, const CurveLevels& upper,
                                 const FranckCondonOptions& options = {}, RunObserver* observer = nullptr);

/// Views of a Result as the analysis reads it, and the storage they point into.
struct ResultLevels {
    CurveLevels curve;
    std::vector<double> vectors; ///< the first K eigenvectors, N x K column-major
};

/**
 * The energy of a run's curve at its minimum, on the scale of its levels, cm-1: 0 for a Morse
 * curve and a square well; for the other sources the curve itself (without a centrifugal term)
 * is minimised between the grid points on either side of its lowest grid value, by golden
 * sections down to the resolution of the doubles, so that a minimum between two grid points is
 * not taken as the lowest grid value. A double well is measured, as its levels are, from its
 * lowest grid value.
 */
double curveMinimum(const Result& r);

/**
 * The first count levels of a completed run with their eigenvectors (copied), the energy of the
 * curve's minimum (curveMinimum), how many of them are bound and how many levels the run holds.
 * count is clamped to 0..levelCount().
 */
ResultLevels resultLevels(const Result& r, int count);

/**
 * franckCondon on two completed runs, with the levels of options.levelsLower / levelsUpper (by default the bound
 * levels of each run) shown up to vmaxLower / vmaxUpper; the unbound levels left out are
 * counted against all the levels each run holds.
 */
FranckCondonOutcome franckCondon(const Result& lower, const Result& upper, const FranckCondonOptions& options = {},
                                 RunObserver* observer = nullptr);

} // namespace quorin
