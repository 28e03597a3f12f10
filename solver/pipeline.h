#pragma once
// The run started by the Start button: validation of the grid settings, then the stages
// potential -> Hamiltonian -> tridiagonal reduction -> QL eigenvalues -> level tables -> plot,
// with the four status marks and the abort flag.
#include <string>

#include "solver/solver_state.h"
#include "ui/services/grid_control.h"
#include "ui/services/services.h"

namespace quorin {

/// The potential sources, in the order the option buttons are tested.
enum class Source { Morse, DoubleWell, ReadFile, ReadClipboard, Cos, SquareWell };

/// The main window's fields a run reads (and, for the square well, writes).
enum class Field { Text1, Text2, Text7, Text3, Param1, Param2, Param3, Param4, Param5, Param6, Param7 };

/// Field for parameter row k = 1..7.
constexpr Field paramField(int k) { return static_cast<Field>(static_cast<int>(Field::Param1) + k - 1); }

/// What the pipeline needs of the main window.
class RunHost {
public:
    virtual ~RunHost() = default;
    virtual std::string fieldText(Field field) = 0;
    virtual void setFieldText(Field field, const std::string& text) = 0;
    virtual Source source() = 0;
    /// Ticks (true) or clears status mark 1..4.
    virtual void setStatusMark(int mark, bool ticked) = 0;
    virtual GridControl& levelTable() = 0;       ///< Grid1
    virtual GridControl& expectationTable() = 0; ///< Grid2
    virtual void plot() = 0;
    virtual void enableThermo() = 0;
};

enum class RunOutcome {
    Busy,      ///< a run is already in progress; this press was ignored
    Refused,   ///< the grid settings or the mass were refused; no stage ran
    Failed,    ///< a stage stopped the run; the previous results are kept
    Completed, ///< the levels of the new run are in the state and the tables
};

// Messages of the validation, each with its title.
inline constexpr const char* kOddTitle = "Warning";
inline constexpr const char* kOddText = "Number of Pionts MUST be an even number";
inline constexpr const char* kCountTitle = "Number of Points Error";
inline constexpr const char* kTooFewText = "Number of Points must be greater than 10";
inline constexpr const char* kTooManyText = "Number of Points must be less than 500";
inline constexpr const char* kFractionText = "Points must be a whole, even number from 10 to 710.";
inline constexpr const char* kRangeTitle = "Range Error";
inline constexpr const char* kRangeText = "The range min and max must be two different finite numbers (in A).";
inline constexpr const char* kMassTitle = "Mass Error";
inline constexpr const char* kMassText = "Mass must be a number greater than 0 (in amu).";
inline constexpr const char* kOverflowTitle = "ERROR";
inline constexpr const char* kPotentialOverflowText =
    "The potential is not a finite number at every grid point (it leaves the range of double precision). "
    "Change the range or the parameters.";
inline constexpr const char* kMatrixOverflowText =
    "The Hamiltonian matrix is not finite for this mass and range. Change the mass or the range.";
inline constexpr const char* kLevelsOverflowText = "The energy levels are not finite numbers. The run is stopped.";

/// Runs the pipeline. The stages work on a scratch copy of the result arrays, which replaces
/// the state's results only when the run completes; a refused or failed run leaves every
/// result of the previous run (arrays, matrix, tables, completedN) as it was.
class RunPipeline {
public:
    RunOutcome start(SolverState& s, RunHost& host, Services& services);

    /// The scratch state the stages of a run work on; tests reach it from inside the event
    /// pump to drive the failure paths of the later stages.
    SolverState& scratch() { return m_work; }

private:
    SolverState m_work;
};

} // namespace quorin
