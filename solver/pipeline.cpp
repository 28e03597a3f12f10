/*
 * Turns the window's field texts into a finished set of energy levels, or refuses with a message
 * before the first stage. Settings are read into the caller's state and checked there, then copied
 * with the old y2 into the scratch state m_work, where the stages run in order, each reading what
 * the one before left in it. Finite checks between stages stop a run early. Only after the last
 * check are results moved to the caller's state, from which the tables are filled.
 */
#include "solver/pipeline.h"

#include <cmath>
#include <utility>

#include "potentials/analytic.h"
#include "potentials/tabulated.h"
#include "solver/eigensolver.h"
#include "solver/grid_hamiltonian.h"
#include "solver/level_tables.h"
#include "ui/services/number_text.h"

namespace quorin {

namespace {

// Holds the busy flag for the length of a run, so every return path clears it. Copying is disabled
// because a destroyed copy would clear the flag while the run still goes on.
class RunningGuard {
public:
    explicit RunningGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningGuard() { m_flag = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& m_flag;
};

double param(RunHost& host, int k) { return leadingNumber(host.fieldText(paramField(k))); }

bool allFinite(const GridArray& a, int n)
{
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(a[i]))
            return false;
    return true;
}

// Checks rows j..n of column j, the lower triangle with the diagonal, because tridiag overwrites
// the upper triangle from it.
bool matrixFinite(const HMatrix& h, int n)
{
    for (int j = 1; j <= n; ++j) {
        const double* col = h.column(j);
        for (int i = j; i <= n; ++i)
            if (!std::isfinite(col[i]))
                return false;
    }
    return true;
}

void clearMarks(RunHost& host)
{
    for (int mark = 1; mark <= 4; ++mark)
        host.setStatusMark(mark, false);
}

} // namespace

RunOutcome RunPipeline::start(SolverState& s, RunHost& host, Services& services)
{
    // A press that arrives through the event pump of a run in progress is ignored.
    if (s.running)
        return RunOutcome::Busy;

    s.errflag = 0;
    // Written before any check, so after a refused press these hold the new settings while
    // completedN still gives the size of the kept results.
    s.xmin = leadingNumber(host.fieldText(Field::Text1));
    s.xmax = leadingNumber(host.fieldText(Field::Text2));
    s.ngrid = leadingNumber(host.fieldText(Field::Text7));

    // Even test on the rounded count; the remainder keeps the dividend's sign, so -3 passes.
    if (std::fmod(roundHalfEven(s.ngrid), 2.0) == 1.0) {
        services.message(kOddTitle, kOddText);
        return RunOutcome::Refused;
    }
    clearMarks(host);
    s.plotscaled = false;
    if (s.ngrid < 10) {
        services.message(kCountTitle, kTooFewText);
        return RunOutcome::Refused;
    }
    if (s.ngrid > 711) {
        services.message(kCountTitle, kTooManyText);
        return RunOutcome::Refused;
    }
    // A count such as 20.4 passes the tests above, but every stage needs a whole N.
    if (s.ngrid != roundHalfEven(s.ngrid)) {
        // A NaN count ends here too: it compares false in the tests above but differs from itself.
        services.message(kCountTitle, kFractionText);
        return RunOutcome::Refused;
    }
    // Two finite ends can still overflow, as -1e308 and 1e308 do. A negative span, with xmin above
    // xmax, is accepted.
    const double span = s.xmax - s.xmin;
    if (!std::isfinite(span) || span == 0) {
        services.message(kRangeTitle, kRangeText);
        return RunOutcome::Refused;
    }
    const double mass = leadingNumber(host.fieldText(Field::Text3));
    if (!(mass > 0) || !std::isfinite(mass)) {
        services.message(kMassTitle, kMassText);
        return RunOutcome::Refused;
    }
    s.mass = mass;

    RunningGuard running(s.running);
    // The cast is exact, since only even whole counts from 10 to 710 get this far.
    const int n = static_cast<int>(s.ngrid);
    SolverState& w = m_work;
    w.errflag = 0;
    w.xmin = s.xmin;
    w.xmax = s.xmax;
    w.ngrid = s.ngrid;
    w.mass = s.mass;
    // Setpot is the only source handed y2; without this copy the other sources would publish a
    // stale scratch y2 at the end.
    w.y2 = s.y2;
    const GridSpec grid{s.xmin, s.xmax, s.ngrid};

    // eigen sets errflag only in the scratch state, so the caller's flag is raised here.
    auto fail = [&] {
        s.errflag = 1;
        return RunOutcome::Failed;
    };

    // Potential stage.
    switch (host.source()) {
    case Source::Morse:
        Morse(grid, param(host, 1), param(host, 2), param(host, 3), w.xgrid, w.vgrid);
        break;
    case Source::DoubleWell:
        DoubleWell(grid, {param(host, 1), param(host, 2), param(host, 3), param(host, 4), param(host, 5), param(host, 6)},
                   w.xgrid, w.vgrid);
        break;
    case Source::ReadFile:
    case Source::ReadClipboard:
        if (!Setpot(grid, s.points, w.y2, w.xgrid, w.vgrid, services))
            return fail();
        break;
    case Source::Cos:
        sinpot(grid,
               {param(host, 1), param(host, 2), param(host, 3), param(host, 4), param(host, 5), param(host, 6),
                param(host, 7)},
               w.xgrid, w.vgrid);
        break;
    case Source::SquareWell: {
        const double error = sqwellpot(grid, param(host, 1), param(host, 2), w.xgrid, w.vgrid);
        // A well edge beyond the double range, or a width whose square is, leaves no finite
        // error estimate: the field is emptied rather than showing NaN or Inf.
        host.setFieldText(Field::Param3, std::isfinite(error) ? format(error, "0.0") : std::string());
        break;
    }
    }
    if (!allFinite(w.xgrid, n) || !allFinite(w.vgrid, n)) {
        services.message(kOverflowTitle, kPotentialOverflowText);
        return fail();
    }
    host.setStatusMark(1, true);

    Hamiltonian(w, n);
    if (!matrixFinite(w.hmat, n)) {
        services.message(kOverflowTitle, kMatrixOverflowText);
        return fail();
    }
    host.setStatusMark(2, true);
    services.processEvents();

    tridiag(w, n);
    host.setStatusMark(3, true);
    services.processEvents();

    if (!eigen(w, n, services))
        return fail();
    // eigen's final conversion multiplies by kHartree and can overflow, so this check has to
    // follow it.
    if (!allFinite(w.d, n)) {
        services.message(kOverflowTitle, kLevelsOverflowText);
        return fail();
    }

    // The run completed: its results replace the previous run's.
    s.xgrid = w.xgrid;
    s.vgrid = w.vgrid;
    s.vmin = w.vmin;
    s.y2 = w.y2;
    s.d = w.d;
    s.e = w.e;
    // The scratch matrix now holds the previous run's vectors, so later steps must read s.
    std::swap(s.hmat, w.hmat);
    s.completedN = n;

    // Reads the published d, xgrid and hmat, so it must follow the copies; n = 20 gives 6 levels.
    fillLevelTables(s, n, host.levelTable(), host.expectationTable());
    host.setStatusMark(4, true);
    host.plot();
    host.enableThermo();
    return RunOutcome::Completed;
}

} // namespace quorin
