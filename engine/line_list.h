#pragma once
// Rovibrational line lists of 1Sigma-1Sigma transitions: within one curve (a permanent dipole
// function; P and R branches of every band, pure rotation included) or between two curves (an
// electronic band with a transition dipole function), from the levels E(v, J) and the
// J-dependent wavefunctions of rovib_levels.h.
//
// Conventions, every one of them written into the files' headers as well:
//
// Energies. Term values are measured from the lowest level of the lower curve, E(v=0, J=0),
// in cm-1, as ExoMol and HITRAN measure them. The upper curve of an electronic band sits at
//   T'(v', J') = Te + (E'(v', J') - min') - (E''(0, 0) - min''),
// Te the energy between the two minima (min' - min'' when not given), as for Franck-Condon
// factors.
//
// Degeneracy. g = (2J + 1) g_ns, g_ns the nuclear-spin weight the user gives for even and odd J
// of each curve. HITRAN and ExoMol count the full nuclear-spin degeneracy: (2I1 + 1)(2I2 + 1)
// for a heteronuclear molecule (8 for H-35Cl), and for a homonuclear one (2I + 1)(I + 1) on the
// levels symmetric in the exchange of the nuclei and (2I + 1) I on the antisymmetric ones if
// the nuclei are bosons (integer I), the other way round if fermions (homonuclearSpinWeights).
// A level of weight 0 does not exist: its lines are left out.
//
// Hoenl-London factors (1Sigma-1Sigma, no Q branch), normalised so that for every upper J'
// Sum_J'' S(J', J'') = 2J' + 1:  R (J' = J'' + 1): S = J'' + 1;  P (J' = J'' - 1): S = J''.
//
// Moments. M = <v'J'|mu(x)|v''J''> = Sum_i psi'(i) mu(x(i)) psi''(i), debye, the two
// wavefunctions those of their own J. Within one curve the upper level of a pair is the one
// of higher energy.
//
// Einstein A. A = (64 pi^4 / (3 h)) nu^3 |M|^2 S(J', J'') / (2J' + 1), Gaussian units
//   (= 3.1361e-7 nu^3 |M|^2 S / (2J' + 1) s-1 for nu in cm-1 and M in debye),
// with no electronic degeneracy factor (1 for Sigma-Sigma).
//
// Partition function. Q(T) = Sum g exp(-c2 E / T) over every level of the list (both curves of
// a band), E the term value, c2 / T = 1 / kT with kT in cm-1 as the thermodynamic functions
// take it. The share of Q held by the edge levels (J = Jmax, and the highest v kept at each J)
// tells whether the list is long enough: above kPartitionEdgeShare it is not.
//
// Intensity, by the convention of the HITRAN database (Simeckova et al., JQSRT 98, 130 (2006)),
// for an isotopologue abundance of 1:
//   S(T) = A g' exp(-c2 E'' / T) (1 - exp(-c2 nu / T)) / (8 pi c nu^2 Q(T)),  cm/molecule
// (cm-1 / (molecule cm-2)), with c in cm/s, nu and E'' in cm-1.
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/franck_condon.h"
#include "engine/observer.h"
#include "engine/rovib_levels.h"

namespace quorin {

/// A Q(T) whose edge levels hold more than this share is flagged as not converged.
inline constexpr double kPartitionEdgeShare = 1e-6;

/// Nuclear-spin weight of the levels of even and of odd J.
struct SpinWeights {
    double even = 1;
    double odd = 1;
};

/// The symmetry of a 1Sigma state of a homonuclear molecule.
enum class SigmaSymmetry { GPlus, GMinus, UPlus, UMinus };

/**
 * The nuclear-spin weights of a homonuclear molecule of nuclear spin I in a 1Sigma state of the
 * given symmetry: the levels symmetric in the exchange of the nuclei (even J of Sigma g+ and
 * Sigma u-, odd J of Sigma g- and Sigma u+) get (2I + 1)(I + 1) for bosons and (2I + 1) I for
 * fermions, the antisymmetric ones the other. H2 X (I = 1/2, g+): even 1, odd 3; 14N2 X
 * (I = 1): even 6, odd 3; 16O2 or 12C2 (I = 0, g+): even 1, odd 0.
 * \param[in] I : nuclear spin, a whole or half-whole number at or above 0
 * \returns the weights, or nothing when I is not such a number
 */
std::optional<SpinWeights> homonuclearSpinWeights(double I, SigmaSymmetry symmetry);

enum class Branch { P, R };

/// "P" or "R".
std::string_view branchName(Branch b);

/// Hoenl-London factor of a 1Sigma-1Sigma line from J' to J'' (0 unless |J' - J''| = 1).
double honlLondon(int Jupper, int Jlower);

/// A = kLineEinsteinA nu^3 |M|^2 S / (2J' + 1), s-1, nu in cm-1, M in debye.
double lineEinsteinA(double nu, double moment, int Jupper, int Jlower);

struct LineListOptions {
    TransitionDipole dipole;
    /// Between the minima of the two curves, cm-1 (two curves only); nothing: min' - min''.
    std::optional<double> Te;
    SpinWeights lowerWeights;                ///< of the lower curve (the only one within one curve)
    std::optional<SpinWeights> upperWeights; ///< of the upper curve; nothing: those of the lower
    double temperature = 296;                ///< K, above 0
};

/// One level of the list.
struct LineLevel {
    int state = 0;   ///< 0 the lower curve, 1 the upper
    int v = 0;
    int J = 0;
    double energy = 0; ///< term value, cm-1, from the lowest level of the lower curve
    double g = 0;      ///< total degeneracy (2J + 1) g_ns
    RovibLevelKind kind = RovibLevelKind::Bound;
};

/// One line; upper and lower index LineList::levels.
struct Line {
    int upper = 0;
    int lower = 0;
    Branch branch = Branch::R;
    double wavenumber = 0; ///< cm-1
    double moment = 0;     ///< <v'J'|mu|v''J''>, debye
    double honlLondon = 0;
    double A = 0;          ///< s-1
    double intensity = 0;  ///< S(T), cm/molecule
};

struct LineList {
    double temperature = 0;
    double Q = 0;               ///< Q(T)
    double edgeShare = 0;       ///< share of Q held by the edge levels
    double zero = 0;            ///< E''(0, 0) on the lower curve's own scale, cm-1
    double Te = 0;              ///< the Te used (two curves), cm-1
    bool electronic = false;    ///< two curves
    std::vector<LineLevel> levels; ///< lower curve by J then v, then the upper
    std::vector<Line> lines;       ///< by lower level, then upper
};

struct LineListError {
    enum class Kind {
        NoLevels,        ///< the lower curve holds no level
        Grid,            ///< the two curves are not on one grid with one mass
        Temperature,     ///< not a finite number above 0
        Te,              ///< not finite
        SpinWeight,      ///< a weight below 0 or not finite
        DipoleFunction,  ///< an unusable dipole function
        DipoleNotFinite, ///< mu(x) not finite on the grid
        NotFinite,       ///< a result left the double range
        Cancelled,
    };
    Kind kind = Kind::NoLevels;
};

using LineListOutcome = std::variant<LineList, LineListError>;

/**
 * The line list of one curve (upper nothing) or of an electronic band (lower and upper).
 * \param[in] observer : optional; polled for a stop between pairs of J
 */
LineListOutcome lineList(const RovibLevels& lower, const RovibLevels* upper, const LineListOptions& options,
                         RunObserver* observer = nullptr);

struct PartitionValue {
    double Q = 0;
    double edgeShare = 0; ///< share of Q held by the edge levels
};

/**
 * Q(T) = Sum g exp(-E / kT) over the levels of a list; edge marks the levels at the edge of
 * what was computed (may be empty).
 */
PartitionValue partitionFunction(std::span<const LineLevel> levels, std::span<const char> edge, double temperature);

/// The levels at the edge of a list: J = Jmax of their curve, or the highest v kept at their J.
std::vector<char> edgeLevels(const LineList& list, int JmaxLower, int JmaxUpper);

/// HITRAN intensity of a line, cm/molecule, from A, g', E'', nu and Q at T.
double hitranIntensity(double A, double gUpper, double lowerEnergy, double nu, double Q, double temperature);

enum class LineProfile { Sticks, Gaussian, Lorentzian, Voigt };

struct LineSpectrumOptions {
    LineProfile profile = LineProfile::Sticks;
    double gaussianFwhm = 0;   ///< cm-1 (Gaussian and Voigt)
    double lorentzianFwhm = 0; ///< cm-1 (Lorentzian and Voigt)
    double step = 0;           ///< cm-1; 0: a tenth of the line width
};

/// A spectrum of S(T): sticks (cm/molecule) or a cross section (cm2/molecule) on an even grid.
struct LineSpectrum {
    std::vector<double> wavenumber;
    std::vector<double> value;
};

enum class LineSpectrumError { Width, TooManyPoints, Cancelled };

/**
 * The spectrum of a line list: sticks, or sigma(nu) = Sum S g(nu - nu0) with unit-area
 * profiles (Voigt: the convolution of the Gaussian and the Lorentzian, by the Faddeeva
 * function of libcerf), each line added within 100 widths of its centre (8 for a Gaussian),
 * the grid reaching 20 widths (5 for a Gaussian) beyond the outermost lines, at most
 * kMaxSpectrumPoints points.
 */
std::variant<LineSpectrum, LineSpectrumError> lineSpectrum(const LineList& list, const LineSpectrumOptions& options,
                                                           RunObserver* observer = nullptr);

} // namespace quorin
