#include "gui/core/run_pipeline.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/potentials.h"
#include "gui/core/level_tables.h"
#include "text/formula_text.h"
#include "text/number_text.h"

namespace quorin {

namespace {

class RunningGuard {
public:
    explicit RunningGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningGuard() { m_flag = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& m_flag;
};

void clearMarks(RunHost& host)
{
    for (int mark = 1; mark <= 4; ++mark)
        host.setStatusMark(mark, false);
}

// Ticks a status mark as each stage finishes and lets the window's events through at the
// engine's pumps; once the engine has accepted the problem, runs what a run does first.
class WindowObserver : public RunObserver {
public:
    WindowObserver(RunHost& host, Services& services, std::function<void()> onAccepted)
        : m_host(host), m_services(services), m_onAccepted(std::move(onAccepted))
    {
    }
    void accepted() override
    {
        m_accepted = true;
        m_onAccepted();
    }
    void stageDone(Stage stage) override
    {
        switch (stage) {
        case Stage::Potential:
            m_host.setStatusMark(1, true);
            break;
        case Stage::Hamiltonian:
            m_host.setStatusMark(2, true);
            break;
        case Stage::Tridiagonal:
            m_host.setStatusMark(3, true);
            break;
        case Stage::Eigenvalues:
            break;
        }
    }
    void pump() override { m_services.processEvents(); }
    /// The problem passed the engine's checks, so any error came from a stage.
    bool wasAccepted() const { return m_accepted; }

private:
    RunHost& m_host;
    Services& m_services;
    std::function<void()> m_onAccepted;
    bool m_accepted = false;
};

// A formula's refusal says what is wrong with it and where.
void show(Services& services, RunError error, const Problem& problem)
{
    const MessageText m = runErrorMessage(error);
    services.message(m.title, error == RunError::BadFormula ? formulaMessageText(problem) : std::string(m.text));
}

} // namespace

FieldTexts readFields(RunHost& host)
{
    FieldTexts f;
    f.xmin = host.fieldText(Field::Text1);
    f.xmax = host.fieldText(Field::Text2);
    f.points = host.fieldText(Field::Text7);
    f.mass = host.fieldText(Field::Text3);
    for (int k = 1; k <= 7; ++k)
        f.params[static_cast<std::size_t>(k - 1)] = host.fieldText(paramField(k));
    f.formula = host.fieldText(Field::Formula);
    f.periodic = host.formulaPeriodic();
    return f;
}

RunOutcome RunPipeline::start(WindowState& s, RunHost& host, Services& services)
{
    // A press that arrives through the event pump of a run in progress is ignored.
    if (s.running)
        return RunOutcome::Busy;

    const Source source = host.source();
    const FieldTexts fields = readFields(host);
    const Problem problem = problemFromFields(fields, source, s.points);

    // More names than the window has rows is the window's own refusal, made after an odd
    // count (which keeps the marks) and before any stage.
    if (source == Source::Formula) {
        if (const std::optional<std::string> tooMany = tooManyFormulaParameters(fields.formula)) {
            const std::optional<RunError> refused = validate(problem, kWindowMaxPoints);
            if (refused == RunError::OddCount) {
                show(services, *refused, problem);
                return RunOutcome::Refused;
            }
            clearMarks(host);
            s.plotScaled = false;
            services.message(kFormulaTitle, *tooMany);
            return RunOutcome::Refused;
        }
        // A name whose row is empty has no value: said at Start, naming it, as the odd count
        // above, before any stage.
        if (const std::optional<std::string> missing = formulaNameWithoutValue(fields)) {
            const std::optional<RunError> refused = validate(problem, kWindowMaxPoints);
            if (refused == RunError::OddCount) {
                show(services, *refused, problem);
                return RunOutcome::Refused;
            }
            clearMarks(host);
            s.plotScaled = false;
            services.message(kFormulaTitle, *missing);
            return RunOutcome::Refused;
        }
    }

    // The engine checks the problem with the window's limit before any stage; the window's
    // own start of a run waits for that.
    auto begin = [&] {
        clearMarks(host);
        s.plotScaled = false;
        if (source == Source::SquareWell) {
            // A well edge beyond the double range, or a width whose square is, leaves no
            // finite error estimate: the field is emptied rather than showing NaN or Inf.
            const auto& well = std::get<SquareWell>(problem.potential);
            const double error = squareWellError(problem.grid, well.x1, well.x2);
            host.setFieldText(Field::Param3, std::isfinite(error) ? format(error, "0.0") : std::string());
        }
    };

    std::optional<RunError> refused;
    {
        RunningGuard running(s.running);
        WindowObserver observer(host, services, begin);
        SolveOutcome outcome = solve(problem, m_work, &observer, kWindowMaxPoints);
        if (const RunError* error = std::get_if<RunError>(&outcome)) {
            if (observer.wasAccepted()) {
                show(services, *error, problem);
                return RunOutcome::Failed;
            }
            refused = *error;
        } else {
            // The run completed: its results replace the previous run's.
            s.result = std::make_shared<const Result>(std::move(std::get<Result>(outcome)));
            fillLevelTables(*s.result, host.levelTable(), host.expectationTable());
            host.setStatusMark(4, true);
            host.plot();
            host.enableThermo();
            return RunOutcome::Completed;
        }
    }

    // Refused before any stage: an odd count leaves the marks as they are, every other
    // refusal clears them.
    if (*refused != RunError::OddCount) {
        clearMarks(host);
        s.plotScaled = false;
    }
    show(services, *refused, problem);
    return RunOutcome::Refused;
}

} // namespace quorin
