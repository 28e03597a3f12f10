#pragma once
// A potential fitted to observed levels or lines: weighted nonlinear least squares over the
// parameters of a formula (Morse, EMO, MLR or the user's own), every model level solved by the
// program's solver on the problem's grid.
//
// Each observation i is a level E(v, J) or a line E(v', J') - E(v'', J''), observed y_i with
// uncertainty s_i, all in cm-1. A model level is the solved level as the solver gives it, on the
// potential's own scale (the energy above V = 0 of the formula, the centrifugal term included). The
// fit minimises chi^2 = sum_i ((y_i - c_i(p)) / s_i)^2 over the free parameters p by
// Levenberg-Marquardt (Marquardt's scaling by the diagonal of J^T J, the damping divided by 10
// after a step that lowers chi^2 and multiplied by 10 after one that does not). The Jacobian
// comes from the Hellmann-Feynman theorem, dE/dp = <psi| dV/dp |psi> = sum_i psi_i^2 dV(x_i)/dp
// on the grid (unit-length eigenvectors), with dV/dp a central difference of the formula
// itself: one solve per distinct J per iteration, never a solve per parameter.
//
// Results: p with 1-sigma uncertainties sqrt(C_jj) sigma_f, C = (J^T J)^-1 of the weighted
// Jacobian and sigma_f = sqrt(chi^2 / (n - m)) the dimensionless standard error (n data, m free
// parameters); the correlation matrix C_jk / sqrt(C_jj C_kk); the residuals y - c, alone and in
// units of s, an outlier being one beyond kOutlierLimit of them.
#include <atomic>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/problem.h"

namespace quorin {

/// One rovibrational level of the curve.
struct LevelLabel {
    int v = 0;
    int J = 0;
};

/// One datum: a level (no lower) or a line between two levels of the curve.
struct Observation {
    LevelLabel upper;
    std::optional<LevelLabel> lower;
    double value = 0;       ///< cm-1: the level's energy, or the line's wavenumber
    double uncertainty = 1; ///< cm-1, above 0
    int line = 0;           ///< line of the data file it came from, 1-based (0: none)
};

/// |residual| / uncertainty beyond which a datum is flagged.
inline constexpr double kOutlierLimit = 3;

struct FittedParameter {
    std::string name;
    double value = 0;
    bool free = false;
    double uncertainty = 0; ///< 1 sigma, same unit as value; 0 for a fixed parameter
};

struct FitResidual {
    double observed = 0;    ///< cm-1
    double calculated = 0;  ///< cm-1
    double residual = 0;    ///< observed - calculated, cm-1
    double normalized = 0;  ///< residual / uncertainty
    bool outlier = false;   ///< |normalized| > kOutlierLimit
};

struct PotentialFit {
    std::vector<FittedParameter> parameters; ///< every parameter of the formula, in its order
    std::vector<std::string> free;           ///< names of the free parameters, in the formula's order
    std::vector<double> correlation;         ///< m x m, row-major, over the free parameters
    std::optional<double> standardError;     ///< sigma_f; nothing when n = m
    double chi2 = 0;
    int iterations = 0;                      ///< Levenberg-Marquardt steps tried
    int solves = 0;                          ///< runs of the solver (one per J per evaluation)
    bool converged = false;                  ///< false: stopped at the iteration cap
    std::vector<FitResidual> residuals;      ///< one per observation, in the given order
    Formula formula;                         ///< the model with the fitted values
};

struct PotentialFitError {
    enum class Kind {
        NotFittable,    ///< the potential is neither a formula nor Morse
        NoData,         ///< no observation
        NoFree,         ///< no free parameter
        UnknownFree,    ///< `name` is not a parameter of the formula
        TooFewData,     ///< fewer observations than free parameters
        Uncertainty,    ///< observation `line` (index `index`) has an uncertainty not above 0 or not finite
        NotBound,       ///< level v, J of observation `index` is not bound by the starting potential on the grid
        Run,            ///< a solve failed: `run` at J
        NotFinite,      ///< a model value or derivative is not finite (at the start, or the curve broke down)
        Singular,       ///< J^T J cannot be inverted: a free parameter leaves every level unchanged (`name`)
        Cancelled,      ///< the observer asked the fit to stop
    };
    Kind kind = Kind::NoData;
    std::string name;
    int index = 0; ///< 0-based observation
    int line = 0;
    LevelLabel level;
    RunError run = RunError::Cancelled;
};

using PotentialFitOutcome = std::variant<PotentialFit, PotentialFitError>;

/// Follows a fit; called from the thread that runs fitPotential(). stopRequested() may also be
/// polled from the worker threads of the solves, so it must be safe to call from any thread.
class PotentialFitObserver {
public:
    virtual ~PotentialFitObserver() = default;
    /// After each evaluation of the model: the step number (1-based), the cap and chi^2.
    virtual void iteration(int, int, double) {}
    virtual bool stopRequested() { return false; }
};

struct PotentialFitSettings {
    int maxIterations = 60; ///< Levenberg-Marquardt evaluations at most
    unsigned threads = 1;   ///< solves of different J run on this many threads (0: the number of cores)
};

/// The Morse curve as a formula with the problem file's parameter names Re, beta, De.
Formula morseFormula(const Morse& m);

/**
 * The extended Morse oscillator V = De (1 - exp(-beta(x) (x - re)))^2 with
 * beta(x) = b0 + b1 y + ... + bN y^N and y = (x^p - re^p) / (x^p + re^p).
 * Parameters De, re, b0 .. bN, started at the given values (missing ones 0).
 */
Formula emoFormula(int p, int order, double De, double re, const std::vector<double>& b);

/**
 * The Morse/long-range potential V = De (1 - (u(x)/u(re)) exp(-beta(x) yp))^2 with
 * u = C6/x^6, yp = (x^p - re^p)/(x^p + re^p), yq likewise with q, beta(x) = binf yp +
 * (1 - yp)(b0 + b1 yq + ... + bN yq^N) and binf = ln(2 De / u(re)). Parameters De, re, C6,
 * b0 .. bN. Near re the curve rises as a Morse curve of exponent (6 + b0 p / 2) / re, so a Morse
 * curve's beta starts it at b0 = 2 (beta re - 6) / p.
 */
Formula mlrFormula(int p, int q, int order, double De, double re, double C6, const std::vector<double>& b);

/**
 * Fits the free parameters of the problem's potential (a Formula, or Morse as morseFormula)
 * to the observations; the grid, mass and solver choice are the problem's (J is set per level).
 * \param[in] free : names of the free parameters (each a parameter of the formula, once)
 * \returns the fit, or the first refusal or failure
 */
PotentialFitOutcome fitPotential(const Problem& start, const std::vector<Observation>& data,
                                 const std::vector<std::string>& free, PotentialFitObserver* observer = nullptr,
                                 const PotentialFitSettings& settings = {});

/**
 * Sequential rounding of a fit's free parameters (Le Roy, J. Mol. Spectrosc. 191, 223 (1998)):
 * the parameter with the largest relative uncertainty is rounded at the decimal place of its
 * sensitivity PS_j = (0.1 sigma_f / m) / ((1/n) sum_i |dy_i/dp_j| / s_i), fixed, and the others
 * fitted again; then the next, until every free parameter is rounded. The result holds the
 * rounded values, the uncertainties and correlations of the unrounded fit, and chi^2, the
 * standard error and the residuals at the rounded values.
 * \param[in] start : the problem of the fit (its grid, mass and formula)
 * \param[in] fit : a fit of start to data
 */
PotentialFitOutcome roundSequentially(const Problem& start, const std::vector<Observation>& data,
                                      const PotentialFit& fit, PotentialFitObserver* observer = nullptr,
                                      const PotentialFitSettings& settings = {});

/// The Hellmann-Feynman derivatives of the model levels at the starting values: for each
/// observation the row of d(calculated)/d(parameter) over `free` (exposed for the tests).
std::variant<std::vector<std::vector<double>>, PotentialFitError>
levelDerivatives(const Problem& start, const std::vector<Observation>& data, const std::vector<std::string>& free);

/// The model's calculated values of the observations at the problem's parameter values, cm-1.
std::variant<std::vector<double>, PotentialFitError> modelValues(const Problem& start,
                                                                 const std::vector<Observation>& data);

} // namespace quorin
