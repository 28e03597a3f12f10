#pragma once
// The run started by the Start button: the window's fields read into a Problem, checked with
// the window's limits and messages, solved by the engine with the four status marks ticked
// and the events pumped as it goes, and the results put into the window's state and tables.
#include <string>

#include "engine/solve.h"
#include "gui/core/grid_control.h"
#include "gui/core/services.h"
#include "gui/core/window_state.h"
#include "text/fields.h"
#include "text/messages.h"

namespace quorin {

/// The main window's fields a run reads (and, for the square well, writes); Formula is the
/// expression of the "Formula" source.
enum class Field { Text1, Text2, Text7, Text3, Param1, Param2, Param3, Param4, Param5, Param6, Param7, Formula };

/// Field for parameter row k = 1..7.
constexpr Field paramField(int k) { return static_cast<Field>(static_cast<int>(Field::Param1) + k - 1); }

/// What the pipeline needs of the main window.
class RunHost {
public:
    virtual ~RunHost() = default;
    virtual std::string fieldText(Field field) = 0;
    virtual void setFieldText(Field field, const std::string& text) = 0;
    virtual Source source() = 0;
    /// The formula's "periodic" box is ticked (x is an angle, V repeats after 2 pi).
    virtual bool formulaPeriodic() { return false; }
    /// Ticks or clears the formula's "periodic" box (Open Problem).
    virtual void setFormulaPeriodic(bool) {}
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

/// The fields of a run as the host shows them.
FieldTexts readFields(RunHost& host);

/// Runs the pipeline. The engine works on a scratch workspace that becomes the state's Result
/// only when the run completes; a refused or failed run leaves the previous run (its Result
/// and the tables) as it was.
class RunPipeline {
public:
    RunOutcome start(WindowState& s, RunHost& host, Services& services);

    /// The scratch arrays the stages of a run work on; tests reach them from inside the event
    /// pump to drive the failure paths of the later stages.
    Workspace& scratch() { return m_work; }

private:
    Workspace m_work;
};

} // namespace quorin
