// solve(), its Result and Problem: the engine's run with the interpreter let go, and its
// arrays handed to numpy without a copy.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/problem_warnings.h"
#include "engine/tabulated.h"
#include "engine/vector_normalization.h"
#include "python/bindings.h"
#include "python/interrupt.h"
#include "text/error_sentences.h"
#include "text/level_texts.h"
#include "text/problem_warnings_text.h"
#include "text/result_files.h"

namespace quorin::python {

namespace {

using namespace pybind11::literals;

// The problem of a result as Python shows it: the potential object it was made from.
struct ProblemView {
    // The caller's own Python object, held by reference, so its repr and identity are those of
    // what was passed to solve. Grid and mass beside it are plain copies taken from the engine's
    // Problem.
    py::object potential;
    Grid grid;
    double mass = 0;
};

// Calls the Python repr of the potential, so the interpreter lock must be held, and an exception
// raised by that repr passes through to the caller.
std::string problemRepr(const ProblemView& p)
{
    return "Problem(" + py::repr(p.potential).cast<std::string>() + ", xmin=" + valueText(p.grid.xmin) +
           ", xmax=" + valueText(p.grid.xmax) + ", points=" + valueText(p.grid.points) +
           ", mass=" + valueText(p.mass) + ")";
}

// The levels to compute and show: None the default (the window's lowest third up to 710
// points, the bound levels beyond), "all" every one, "bound" the bound ones, or a count.
LevelRequest levelRequest(const py::object& levels, int n)
{
    // The default-constructed request leaves the choice to the engine, which also knows which
    // solver will run.
    if (levels.is_none())
        return {};
    // Strings are settled completely in this branch. The comparison is exact, so "All" or "5" is
    // refused here and does not go on to the integer test below.
    if (py::isinstance<py::str>(levels)) {
        const std::string text = levels.cast<std::string>();
        if (text == "all")
            return {LevelRequest::Kind::All, 0};
        if (text == "bound")
            return {LevelRequest::Kind::Bound, 0};
        raiseInput("levels (" + argumentText(levels) + "): must be a count from 1 to " + std::to_string(n) +
                       ", 'all', 'bound' or None",
                   "bad-level-count");
    }
    // The index test lets in whatever Python accepts as an integer, numpy integers included, and
    // keeps out floats, even 5.0. bool is a subclass of int and would pass it, so it is excluded
    // by name; otherwise True would silently mean one level.
    if (!PyIndex_Check(levels.ptr()) || PyBool_Check(levels.ptr()))
        raiseInput("levels (" + argumentText(levels) + "): must be a count from 1 to " + std::to_string(n) +
                       ", 'all', 'bound' or None",
                   "bad-level-count");
    // A count beyond a long long (2**64) is out of range as any other too large count.
    int overflow = 0;
    // PyNumber_Index gives a new reference, hence steal and not borrow, or null with a Python
    // exception set when the object's own __index__ raised.
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(levels.ptr()));
    // An integer too large for a long long sets overflow to 1 or -1 and leaves no exception
    // pending, so that case reaches the range test below. A null index skips the conversion, as
    // its exception is already waiting.
    const long long count = index ? PyLong_AsLongLongAndOverflow(index.ptr(), &overflow) : 0;
    // Has to come before the range test: after a failed __index__ count is 0, and the user would
    // be told about a bad count in place of the real exception.
    if (PyErr_Occurred())
        throw py::error_already_set();
    // With n = 200 this takes 1 to 200 and refuses 0, -3, 201 and 2**64. Since n is an int, a
    // count that passes also fits the cast to int below.
    if (overflow != 0 || count < 1 || count > n)
        raiseInput("levels (" + argumentText(levels) + "): must be a count from 1 to " + std::to_string(n) +
                       " (the number of points), 'all', 'bound' or None",
                   "bad-level-count");
    return {LevelRequest::Kind::Count, static_cast<int>(count)};
}

// Turns the solver argument into the engine's choice. An object that is not a string and a string
// with an unknown name fall through to the same refusal, which quotes the repr so that 'Dense' and
// a stray number can be told apart.
SolverChoice solverOf(const py::object& solver)
{
    if (py::isinstance<py::str>(solver))
        if (const auto choice = solverFromName(solver.cast<std::string>()))
            return *choice;
    // raiseInput leaves by an exception; the return after it is there because a value must be
    // returned on that path as far as the language is concerned.
    raiseInput("solver (" + py::repr(solver).cast<std::string>() + "): must be 'auto', 'dense' or 'iterative'",
               "bad-solver");
    return SolverChoice::Auto; // not reached
}

// A point list the engine would take but whose values cannot make a potential: NaN or
// infinite x or V. Said before the run, as a refusal of the input.
void checkFiniteList(const PointCurve& c)
{
    // The pairs hold pointers, so neither list is copied. The whole of x is searched before V:
    // with a NaN at x[5] and another at V[0], the message names x[5]. The search stops at the
    // first bad value.
    for (const auto& [values, name] : {std::pair{&c.x, "x"}, std::pair{&c.V, "V"}})
        for (std::size_t i = 0; i < values->size(); ++i)
            if (!std::isfinite((*values)[i]))
                raiseInput("Points: " + std::string(name) + "[" + std::to_string(i) + "] is " +
                               valueText((*values)[i]) + "; every x and V must be a finite number",
                           "bad-point-list");
}

// The reference returned points into the Python object, so it is valid only while the caller keeps
// that object alive. solveProblem does so through its own potential argument.
const PotentialHolder& potentialOf(const py::object& potential)
{
    if (!py::isinstance<PotentialHolder>(potential))
        raiseInput("potential (" + argumentText(potential) +
                       "): must be a quorin.Morse, DoubleWell, CosSeries, SquareWell, Points or Formula, not of type " +
                       Py_TYPE(potential.ptr())->tp_name,
                   "bad-argument");
    return potential.cast<const PotentialHolder&>();
}

// The grid of the call: a cosine series without a range gets one period, 0 to 2 pi (N-1)/N,
// as the window's Force 2 pi gives it (xmin 0, xmax one period after xmin); every other
// potential needs both ends.
Grid gridOf(const Potential& potential, std::optional<double> xmin, std::optional<double> xmax, double points)
{
    // Two given ends are taken as they are, in either order and whatever their values; judging
    // them is left to validate, which solveProblem calls on the finished Problem.
    if (xmin && xmax)
        return Grid{*xmin, *xmax, points};
    // Periodicity is read from the potential value, so a Formula counts as periodic here only if
    // periodicOf has already stored the period in it. That is why solveProblem calls periodicOf
    // first.
    if (!isPeriodic(potential))
        raiseInput("xmin and xmax: both are required (only a CosSeries or a Formula with a period has a default range, "
                   "one period)",
                   "range");
    // The ends default separately. For a period of 2 pi and 8 points, no range gives 0 to 2 pi *
    // 7/8 = 5.4978; xmin = 1 alone gives 1 to 6.4978; xmax alone keeps that xmax and starts at 0.
    // The number of points has not been validated yet at this stage.
    const double start = xmin.value_or(0.0);
    return Grid{start, xmax.value_or(start + onePeriodXmax(points, declaredPeriod(potential))), points};
}

// The potential of the call with its period: a Formula of an angle, x in radians.
Potential periodicOf(const PotentialHolder& holder, const py::object& periodArgument)
{
    // A copy, because the period belongs to this one call: writing it into the holder would change
    // the user's Formula object for later calls too.
    Potential potential = holder.value;
    if (periodArgument.is_none())
        return potential;
    // Points into the local copy, so the assignment further down changes the value that is
    // returned. A CosSeries is refused as well, with an added remark, and its own period is not
    // overridden.
    auto* formula = std::get_if<Formula>(&potential);
    if (!formula)
        raiseInput("period: a period is for a quorin.Formula of an angle" +
                       std::string(std::holds_alternative<CosSeries>(potential) ? " (a CosSeries is periodic already)" : ""),
                   "bad-argument");
    const double period = numberArgument(periodArgument, "period", "bad-argument");
    // Written as !(period > 0) so that NaN, for which every comparison is false, is refused
    // together with 0 and negative numbers. Infinity passes that half and is caught by isfinite.
    if (!(period > 0) || !std::isfinite(period))
        raiseInput("period (" + valueText(period) + "): must be the period of x in radians, a number above 0 (2 pi = "
                   "6.283185307179586)",
                   "bad-argument");
    formula->period = period;
    return potential;
}

// Ctrl+C as InterruptObserver hears it, and the run's progress handed to a Python callable:
// progress(fraction) with the fraction of the levels found, 0 to 1, at most ten times a second
// (from the thread that runs solve, the lock taken for the call), and once with 1.0 at the end
// of a run that completed. An exception from the callable stops the run and is raised by solve.
class ProgressObserver final : public RunObserver {
public:
    // The callback may be None; the observer then makes no Python calls for progress and serves
    // just to pass on Ctrl+C.
    explicit ProgressObserver(py::object callback) : m_callback(std::move(callback)) {}

    // Stores the number and nothing more, so the engine can call it often without the interpreter
    // lock. The value reaches Python at the next pump or stopRequested, and values overwritten in
    // between are dropped.
    void progress(double fraction) override { m_fraction = fraction; }
    void pump() override { report(false); }
    // Reports first and then answers, so an exception raised by the callable in this very call
    // already stops the run. Once m_failed is set, the interrupt check is skipped and the
    // callable's exception stays the pending one.
    bool stopRequested() override
    {
        report(false);
        return m_failed || m_interrupt.stopRequested();
    }
    /// The last call, with 1.0, after a completed run (the lock held).
    void finish()
    {
        // The test on m_reported prevents a second 1.0 when the run's last report already carried
        // it. An exception from this call is not caught here: it goes straight up through
        // solveProblem.
        if (!m_callback.is_none() && !m_failed && m_reported != 1.0)
            m_callback(1.0);
    }
    bool interrupted() const { return m_interrupt.interrupted(); }
    /// The callable raised: its exception is set, for the caller to raise.
    bool failed() const { return m_failed; }

private:
    using Clock = std::chrono::steady_clock;
    void report(bool)
    {
        // A negative fraction means the engine has not spoken yet. These checks need no
        // interpreter lock, so a run without a callable does not pay for one.
        if (m_callback.is_none() || m_failed || m_fraction < 0)
            return;
        const Clock::time_point now = Clock::now();
        // Holds back reports that come too soon or say nothing new. If 0.25 goes out at 0 ms, then
        // 0.5 at 40 ms is held, and if the engine has reached 0.75 by 100 ms, 0.75 is the next
        // value Python sees.
        if (now < m_next || m_fraction == m_reported)
            return;
        // Set before the call, so the time the callable itself takes counts towards the 100 ms,
        // and the same fraction is not sent again.
        m_next = now + std::chrono::milliseconds(100);
        m_reported = m_fraction;
        // The engine runs with the lock released, so it must be taken before the callable is
        // touched. It is declared outside the try block and is therefore still held while the
        // handler restores the exception.
        py::gil_scoped_acquire lock;
        try {
            m_callback(m_fraction);
        } catch (py::error_already_set& e) {
            // The exception is put back as Python's pending error so that it need not unwind
            // through the engine. m_failed makes stopRequested answer true, and solveProblem
            // throws the pending error once the engine has returned. The pending error belongs to
            // a thread, so this relies on report running on the thread that called solve.
            e.restore();
            m_failed = true;
        }
    }

    py::object m_callback;
    InterruptObserver m_interrupt;
    // Latest fraction from the engine; -1 until the first one arrives.
    double m_fraction = -1;
    // Last fraction handed to Python. Starting at -1, outside 0 to 1, it lets a first fraction of
    // 0 through as a new value.
    double m_reported = -1;
    bool m_failed = false;
    // Earliest time of the next report. Starting at the time of construction, it does not delay
    // the first one.
    Clock::time_point m_next = Clock::now();
};

// Turns the Python arguments into an engine Problem, has it validated, runs it with the
// interpreter released, and then either raises or wraps the outcome. The steps before the run also
// fix which complaint the user gets when several arguments are bad: the first one in this order.
// They need the interpreter lock, as does everything after the run.
ResultHolder solveProblem(const py::object& potential, const py::object& xminArgument, const py::object& xmaxArgument,
                          const py::object& pointsArgument, const py::object& massArgument, const py::object& levels,
                          const py::object& solver, const py::object& periodArgument, const py::object& JArgument,
                          const py::object& progress)
{
    // Checked up front, so that a wrong argument is refused at once and not at the first report of
    // a long run.
    if (!progress.is_none() && !PyCallable_Check(progress.ptr()))
        raiseInput("progress (" + argumentText(progress) + "): must be a callable taking the fraction done, or None",
                   "bad-argument");
    // Both have None as their default in the binding, because they follow the optional xmin and
    // xmax. Their absence is therefore detected here and raised as the TypeError Python gives for
    // a missing argument; points is named first if both are missing.
    if (pointsArgument.is_none() || massArgument.is_none())
        throw py::type_error(std::string("solve() missing required argument: '") +
                             (pointsArgument.is_none() ? "points" : "mass") + "'");
    const PotentialHolder& holder = potentialOf(potential);
    const std::optional<double> xmin = optionalNumber(xminArgument, "xmin", "range");
    const std::optional<double> xmax = optionalNumber(xmaxArgument, "xmax", "range");
    // Kept as a double up to validation, so that a fractional or huge value reaches validate
    // unchanged and can be quoted in the refusal; a cast to int here would lose it.
    const double points = numberArgument(pointsArgument, "points", "bad-argument");
    const double mass = numberArgument(massArgument, "mass", "mass");
    const Potential potentialValue = periodicOf(holder, periodArgument);
    // The grid is built from potentialValue and not from holder.value, since the default range
    // depends on the period just stored. The Problem holds engine values and no Python object,
    // which lets it be used while the lock is released.
    Problem p{gridOf(potentialValue, xmin, xmax, points), mass, potentialValue};
    p.solver = solverOf(solver);
    // The cap comes before the cast because converting a double beyond the range of int is
    // undefined behaviour. J = 3e9, above the 2147483647 of a 32-bit int, becomes 1e9.
    p.J = static_cast<int>(std::min(wholeArgument(JArgument, "J", "bad-argument", "a whole number of 0 or more"), 1e9));
    // The engine's own order: grid and mass, then the list; refused before anything is run.
    const std::optional<RunError> refused = validate(p);
    // The CLI's bounds on the mass, after the grid's refusals as there: the engine would take
    // 1e-300 amu and give levels of no meaning.
    if ((!refused || *refused > RunError::Mass) && !(mass >= kMinReducedMass && mass <= kMaxReducedMass))
        raiseInput("mass (" + valueText(mass) + "): " + kReducedMassRangeText, "mass");
    // Refusals up to RunError::Mass skipped the mass bounds above and come out here; a later one
    // gives way to a mass out of bounds. That test compares enumerators, so reordering RunError
    // changes which sentence the user sees.
    if (refused)
        raiseRunError(*refused, p);
    // Applies to tabulated potentials alone. The list's usability is settled before its values are
    // looked at one by one, so a list failing both tests gets the BadList sentence.
    if (const auto* curve = std::get_if<PointCurve>(&p.potential)) {
        if (!usableList(*curve))
            raiseRunError(RunError::BadList, p);
        checkFiniteList(*curve);
    }
    // Read last because its upper limit is the number of points, which may be cast to int only
    // after validate has accepted it. A bad grid is thus reported ahead of a bad level count.
    p.levels = levelRequest(levels, static_cast<int>(p.grid.points));

    // Declared outside the block below so that the outcome survives it; optional, because there is
    // nothing to hold until solve returns.
    std::optional<SolveOutcome> outcome;
    // Also outside the block: the observer owns a reference to the callable, and both taking and
    // dropping that reference require the interpreter lock.
    ProgressObserver observer(progress);
    {
        // From here to the closing brace no Python object may be touched without taking the lock
        // again, as report does. The destructor takes it back even if solve throws.
        py::gil_scoped_release release;
        outcome = solve(p, &observer);
    }
    // Tested before the outcome, since a stopped run must surface as KeyboardInterrupt or as the
    // callable's own exception, not as an engine error. error_already_set picks up the exception
    // that is pending in Python.
    if (observer.interrupted() || observer.failed())
        throw py::error_already_set();
    // The outcome holds either an error or a Result. This branch ends in an exception on every
    // path: a more telling sentence where one can be made, otherwise the general one at its end.
    if (const RunError* error = std::get_if<RunError>(&*outcome)) {
        // A failed eigensolver on a wall the grid cannot resolve: name the wall.
        if (*error == RunError::NoConvergence || *error == RunError::MatrixNotFinite ||
            *error == RunError::LevelsNotFinite)
            if (const std::optional<SteepWall> wall = steepWall(p))
                raiseComputation("xmin (" + valueText(p.grid.xmin) + ") and xmax (" + valueText(p.grid.xmax) + "): " +
                                     steepWallSentence(*wall, p.grid.xmax > p.grid.xmin,
                                                       std::holds_alternative<CosSeries>(p.potential) ? "rad" : "A"),
                                 "steep-wall");
        // The plan is worked out again for its figures, and the free memory is read now, after the
        // failure. If either is unavailable, the general sentence for the error is raised instead.
        if (*error == RunError::NotEnoughMemory) {
            const auto plan = runPlan(p);
            const std::optional<double> available = availableMemoryBytes();
            if (const RunPlan* need = std::get_if<RunPlan>(&plan); need && available)
                raiseComputation("points (" + valueText(p.grid.points) + "): " + memorySentence(*need, *available),
                                 errorName(*error));
        }
        raiseRunError(*error, p);
    }
    // Comes before the Result is wrapped and the warnings are given, so a callable sees 1.0 ahead
    // of any warning. If it raises here, solve raises too and the result is dropped.
    observer.finish();
    if (observer.failed())
        throw py::error_already_set();
    // Moves the Result out of the outcome, so its arrays are not copied; outcome must not be read
    // afterwards. Being shared and const, it can back several holders and numpy views without
    // changing under them.
    auto result = std::make_shared<const Result>(std::move(std::get<Result>(*outcome)));
    // The number of levels Python is shown. It goes into the holder and sets K in the shapes of
    // the arrays, and the warnings are judged on the same count.
    const int count = result->listed();
    for (const ProblemWarning& w : problemWarnings(*result, count))
        warn(problemWarningText(w));
    return ResultHolder{std::move(result), count, potential};
}

} // namespace

// Registers Problem and Result before solve, so that pybind11 can write their Python names into
// the signature it generates for solve.
void defineSolve(py::module_& m)
{
    // No constructor is bound, so Python code obtains a Problem from Result.problem and cannot
    // build one itself.
    py::class_<ProblemView>(m, "Problem", "The problem a result was solved for (read-only).")
        .def_readonly("potential", &ProblemView::potential, "the potential object")
        .def_property_readonly("xmin", [](const ProblemView& p) { return p.grid.xmin; }, "first grid point, angstrom")
        .def_property_readonly("xmax", [](const ProblemView& p) { return p.grid.xmax; }, "last grid point, angstrom")
        .def_property_readonly("points", [](const ProblemView& p) { return static_cast<int>(p.grid.points); },
                               "number of grid points N")
        .def_readonly("mass", &ProblemView::mass, "reduced mass, amu")
        .def("__repr__", &problemRepr);

    py::class_<ResultHolder>(m, "Result", R"(The outcome of a solve: an immutable snapshot.

Arrays are numpy float64 views into the result (read-only; copy one to change it):
  x        (N,)    grid points, angstrom
  V        (N,)    potential on the grid, cm-1
  levels   (K,)    energy levels E(v), v = 0..K-1, cm-1, ascending
  vectors  (N, K)  vectors[:, v] the unit eigenvector of level v on the grid x
  x_mean   (K,)    <x> of each level, angstrom
  x_rms    (K,)    sqrt(<x^2>) of each level, angstrom
K is the levels argument of solve (by default N // 3 up to 710 points, the levels the window
lists, and the bound levels beyond). solver says which eigensolver ran.
vectors_normalized('integral') gives the eigenvectors scaled so that the integral of psi^2 dx
is 1 with x in angstrom, as Save Eigenvectors and quorin-cli --normalize integral write them.)")
        .def_property_readonly(
            "x",
            [](py::object self) {
                // The getter takes self as a Python object, not as a ResultHolder, because the
                // view needs the owner of the memory it points into: an array may outlive the
                // user's last reference to the Result. The other array properties follow the same
                // pattern.
                const Result& r = *self.cast<const ResultHolder&>().result;
                return readOnlyView(r.x().data(), r.points(), self);
            },
            "grid points, angstrom, shape (N,)")
        .def_property_readonly(
            "V",
            [](py::object self) {
                const Result& r = *self.cast<const ResultHolder&>().result;
                return readOnlyView(r.V().data(), r.points(), self);
            },
            "potential on the grid, cm-1, shape (N,)")
        .def_property_readonly(
            "levels",
            [](py::object self) {
                const ResultHolder& h = self.cast<const ResultHolder&>();
                // The length is the holder's count and not the size of the engine's array, so the
                // view covers the listed levels. The x_mean and x_rms views are cut the same way
                // and stay aligned with it by v.
                return readOnlyView(h.result->levels().data(), h.count, self);
            },
            "energy levels E(v), cm-1, ascending, shape (K,)")
        .def_property_readonly(
            "vectors",
            [](py::object self) {
                const ResultHolder& h = self.cast<const ResultHolder&>();
                const Result& r = *h.result;
                // Vector v starts v strides after vector 0, so one base address and one stride
                // describe the matrix without a copy. This holds as long as the engine keeps its
                // vectors in a single block with a constant step between them.
                return readOnlyMatrix(r.vector(0).data(), r.points(), h.count, r.vectorStride(), self);
            },
            "eigenvectors, shape (N, K): vectors[:, v] is the unit eigenvector of level v on the grid x")
        .def(
            "vectors_normalized",
            [](const ResultHolder& h, const std::string& normalization) {
                // The name is resolved before anything is allocated, so a wrong one costs no N x K
                // array.
                const std::optional<VectorNormalization> n = normalizationFromName(normalization);
                if (!n)
                    raiseInput("normalization ('" + normalization + "'): must be 'sum' or 'integral'",
                               "bad-normalization");
                const Result& r = *h.result;
                // A fresh array owned by Python, which the user may change without touching the
                // Result, unlike the vectors view.
                py::array_t<double> out({static_cast<py::ssize_t>(r.points()), static_cast<py::ssize_t>(h.count)});
                // Gives access without a bounds check per element; the loops must stay within N
                // and count, the two sizes the array was made with.
                auto cells = out.mutable_unchecked<2>();
                for (int v = 0; v < h.count; ++v) {
                    // Scales one level at a time, so the extra memory is a single vector of N
                    // doubles. For 'integral' with a spacing of 0.04 the components are divided by
                    // sqrt(0.04) = 0.2, that is multiplied by 5, and the sum of psi^2 dx is 25 *
                    // 0.04 = 1.
                    const std::vector<double> psi = normalizedVector(r, v, *n);
                    for (int i = 0; i < r.points(); ++i)
                        cells(i, v) = psi[static_cast<std::size_t>(i)];
                }
                return out;
            },
            "normalization"_a = "sum",
            R"(The eigenvectors as a new array, shape (N, K), column v that of level v on the grid x.

normalization  'sum' (default): the sum of psi^2 over the grid points is 1, the vectors
               themselves (the same doubles); 'integral': the integral of psi^2 dx is 1 with x
               in angstrom (rectangle rule on the grid, psi in angstrom^-1/2), that is the
               vectors divided by sqrt(dx), dx the grid spacing.

The normalisations of Save Eigenvectors and quorin-cli --normalize. Raises quorin.InputError
for any other normalization.)")
        .def_property_readonly(
            "x_mean",
            [](py::object self) {
                const ResultHolder& h = self.cast<const ResultHolder&>();
                return readOnlyView(h.result->xMean().data(), h.count, self);
            },
            "<x> of each level, angstrom, shape (K,)")
        .def_property_readonly(
            "x_rms",
            [](py::object self) {
                const ResultHolder& h = self.cast<const ResultHolder&>();
                return readOnlyView(h.result->xRms().data(), h.count, self);
            },
            "sqrt(<x^2>) of each level, angstrom, shape (K,)")
        .def_property_readonly(
            "vmin", [](const ResultHolder& h) { return h.result->vmin(); },
            "lowest potential value on the grid, cm-1 (1e8 when none is below it); the levels are not measured "
            "from it")
        .def_property_readonly(
            "shift", [](const ResultHolder& h) { return h.result->shift(); },
            "what the source subtracted from the potential as given, cm-1: a DoubleWell's lowest grid value "
            "(it moves with the grid), 0 for every other potential. levels + shift and V + shift are on the "
            "potential's own scale")
        .def_property_readonly(
            "solver", [](const ResultHolder& h) { return std::string(solverName(h.result->solver())); },
            "the eigensolver that ran: 'dense' (every level of the N x N matrix) or 'iterative' (the lowest levels)")
        .def_property_readonly(
            "error_percent", [](const ResultHolder& h) { return h.result->errorPercent(); },
            "the square well's discretisation error estimate, percent; None for other potentials")
        .def_property_readonly(
            "problem",
            [](const ResultHolder& h) {
                // A new view is built at each access. Its grid is the one that was run, so for a
                // potential that got its default range xmin and xmax show the derived ends and not
                // None.
                const Problem& p = h.result->problem();
                return ProblemView{h.potential, p.grid, p.mass};
            },
            "the problem solved: potential, xmin, xmax, points, mass")
        .def("__repr__", [](const ResultHolder& h) {
            // Reads level 0 without a test, so a Result must hold at least one level; for a count
            // request levelRequest ensures this by refusing anything below 1.
            const Result& r = *h.result;
            return "<quorin.Result: " + std::to_string(r.points()) + " points, " + std::to_string(h.count) +
                   " levels from " + valueText(r.levels()[0]) + " cm-1>";
        });

    // The names are matched to solveProblem's parameters by position, so both lists must change
    // together. Those parameters are plain Python objects, which lets a wrong type be refused with
    // this module's own sentences instead of pybind11's message about incompatible arguments.
    m.def("solve", &solveProblem, "potential"_a, "xmin"_a = py::none(), "xmax"_a = py::none(), "points"_a = py::none(),
          "mass"_a = py::none(), "levels"_a = py::none(), "solver"_a = "auto", "period"_a = py::none(), "J"_a = 0,
          "progress"_a = py::none(),
          R"(Solves for the bound levels of a particle in a one-dimensional potential.

potential  quorin.Morse, DoubleWell, CosSeries, SquareWell, Points or Formula
xmin, xmax the grid's first and last point, angstrom (xmax below xmin runs the grid downwards);
           required, except for a CosSeries: without them it runs on one period, xmin = 0 to
           xmax = 2 pi (N - 1) / N rad, as the window's Force 2 pi gives it (the grid repeats
           after N steps, so xmax = 2 pi would be a period too long); with xmin alone, xmax is
           one period after it
points     N, the number of grid points: a whole, even number of 10 or more (the window takes
           up to 710); beyond, the limit is the memory the solver needs, checked before the run
mass       reduced mass, amu, from 1e-6 to 1e6 (the bounds of quorin-cli)
levels     how many levels the run computes and the result shows: None (default) the lowest
           N // 3 up to 710 points, as the window lists them, and the bound levels beyond; a
           count from 1 to N; 'all'; or 'bound', the levels below the lower of the two grid-end
           potentials (a CosSeries: below its maximum), at least one
J          rotational quantum number of a diatomic molecule (default 0): J > 0 adds
           J(J+1) hbar^2 / (2 mass x^2) to the potential (x the internuclear distance, above 0)
solver     'auto' (default), 'dense' or 'iterative'. Dense diagonalises the N x N matrix: every
           level and vector, time N^3 and memory about 12 N^2 bytes. Iterative finds the lowest levels
           with H applied through FFTs (no matrix; time about N log N per level, memory a few
           N x levels), to within 1e-8 cm-1 of the dense levels on the same grid. Auto is dense
           up to 710 points (the window's digits) and beyond it iterative when the levels
           wanted are at most N / 8. Result.solver says which ran: an iterative run that does
           not converge falls back to the dense solver when its 12 N^2 bytes fit in memory
           (with a UserWarning saying so).
period     for a Formula of an angle (a torsion): V repeats after this many radians (2 pi for
           a full turn). The grid is then one period, like a CosSeries' (without xmin and xmax:
           0 to period (N - 1) / N), its ends are neighbours, and the level check has no wider
           range. None (default): x is a distance.
progress   None (default) or a callable, called as progress(fraction) with the fraction of the
           levels found (0 to 1) at most ten times a second while the run goes, and with 1.0
           when it completes; an exception it raises stops the run and is raised by solve.

Returns a quorin.Result (levels in cm-1, vectors, <x>, sqrt(<x^2>)), the same doubles as the
window and quorin-cli give for the same inputs. Levels are on the potential's own energy scale
(V enters the Hamiltonian unchanged, a Morse curve's V = 0 at Re, a Points curve's as given),
with one exception: a DoubleWell is shifted so that its lowest grid value is 0, and that value,
which moves with the grid, is Result.shift; levels + Result.shift are on the polynomial's own
scale, the zero to compare its runs on different grids with (Result.shift is 0 for every other
potential).

Pi in the kinetic energy: grids of up to 710 points (all the window runs) use the ten-digit
pi 3.141592654 of the original method, so every digit the window shows is kept; larger grids,
and the iterative solver on any grid, use pi to full double precision, so that the levels
keep converging as N grows.

Eigenvector signs: beyond 710 points, and from the iterative solver on any grid, the first
component above 1e-6 of the largest is positive in every vector, so runs of either solver on
one grid show the same signs; up to 710 points the dense vectors keep the signs the window
draws and exports.

Warns (UserWarning, one per finding) when listed levels are not bound on the grid, when the
lowest grid value of V lies at an end of the grid, when the grid runs beyond the points of a
Points potential (V there is extrapolated), and when the grid of a CosSeries is not a whole
number of periods (the warning names the xmax that makes it one).

Raises quorin.InputError (a ValueError) for a refused grid, mass or point list, or an argument
that is not a number where one is needed, with the entry, its value and what it must be
("points (21): the number of points must be even");
quorin.ComputationError (an ArithmeticError) when the run fails (potential or matrix out of
the double range, no convergence; name 'steep-wall' with a sentence naming the wall and the
range that would do, when V rises beyond what the grid resolves). The interpreter is released while the engine runs, so
solves in several Python threads run in parallel; Ctrl+C stops a long run
(KeyboardInterrupt).)");
}

} // namespace quorin::python
