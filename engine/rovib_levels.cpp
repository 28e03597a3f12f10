/*
 * Solves one radial problem per J on a small pool of threads and gathers the bound levels into one
 * table. rovibLevels refuses bad input first; its workers then draw J values from a shared counter
 * and store each outcome of solveOneJ in the slot of its J. Meanwhile the calling thread waits,
 * serves the observer and passes a stop on to the workers. Outcomes are read only after the joins,
 * and a failure or a cancel returns no partial table.
 */
#include "engine/rovib_levels.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/franck_condon.h"
#include "engine/iterative_solver.h"
#include "engine/solve.h"

namespace quorin {

std::optional<double> RovibLevels::energy(int v, int j) const
{
    if (j < 0 || j >= static_cast<int>(J.size()) || v < 0 || v >= J[static_cast<std::size_t>(j)].count())
        return std::nullopt;
    return J[static_cast<std::size_t>(j)].energy[static_cast<std::size_t>(v)];
}

namespace {

// The observer each worker's runs see: nothing but the shared stop.
class StopFlag final : public RunObserver {
public:
    explicit StopFlag(const std::atomic<bool>& stop) : m_stop(stop) {}
    // Relaxed order is enough: the flag carries no data, and the outcomes are handed over by the
    // joins.
    bool stopRequested() override { return m_stop.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& m_stop;
};

struct JOutcome {
    RovibJ levels;
    std::optional<RunError> error;
    std::optional<Result> run; // kept for J = 0 only (minimum, rotational constants)
};

JOutcome solveOneJ(const Problem& base, int j, std::optional<int> vmax, bool keepVectors, RunObserver* observer)
{
    Problem q = base;
    q.J = j;
    // Levels count from 0, so vmax = 2 asks for 3 of them.
    q.levels = vmax ? LevelRequest{LevelRequest::Kind::Count, *vmax + 1} : LevelRequest{LevelRequest::Kind::Bound, 0};
    JOutcome out;
    SolveOutcome solved = solve(q, observer);
    if (auto* e = std::get_if<RunError>(&solved)) {
        out.error = *e;
        return out;
    }
    Result& r = std::get<Result>(solved);
    const double threshold = boundThreshold(r.V(), false);
    const auto levels = r.levels();
    int count = 0;
    const int most = vmax ? std::min(*vmax + 1, r.levelCount()) : r.levelCount();
    while (count < most && levels[static_cast<std::size_t>(count)] < threshold)
        ++count;
    const auto n = static_cast<std::size_t>(r.points());
    out.levels.energy.assign(levels.begin(), levels.begin() + count);
    out.levels.kind.assign(static_cast<std::size_t>(count), RovibLevelKind::Bound);
    if (keepVectors) {
        out.levels.vectors.resize(n * static_cast<std::size_t>(count));
        for (int v = 0; v < count; ++v) {
            const auto z = r.vector(v);
            std::copy(z.begin(), z.end(), out.levels.vectors.begin() + static_cast<std::ptrdiff_t>(n * static_cast<std::size_t>(v)));
        }
    }
    // r is given away here, so this stays after the last read of its levels and vectors.
    if (j == 0)
        out.run.emplace(std::move(r));
    return out;
}

} // namespace

RovibOutcome rovibLevels(const Problem& p, int Jmax, std::optional<int> vmax, RunObserver* observer, bool keepVectors)
{
    using Kind = RovibError::Kind;
    if (Jmax < 0 || Jmax > kMaxRotationalJ)
        return RovibError{Kind::Jmax, Jmax};
    if (vmax && *vmax < 0)
        return RovibError{Kind::Vmax, *vmax};
    if (std::holds_alternative<CosSeries>(p.potential))
        return RovibError{Kind::Angle};
    // The grid and mass are checked as a run of J = 0 checks them; then x above 0 everywhere.
    {
        Problem q = p;
        q.J = 0;
        if (const auto refused = validate(q))
            return RovibError{Kind::Run, 0, *refused};
        // The grid may run downwards, so the smaller end is tested; the centrifugal term divides
        // by x squared.
        if (!(std::min(p.grid.xmin, p.grid.xmax) > 0))
            return RovibError{Kind::NonPositiveX};
    }

    const int total = Jmax + 1;
    // Sized before the threads start: each worker writes only the elements it drew, so the vector
    // needs no lock but must not grow.
    std::vector<JOutcome> outcomes(static_cast<std::size_t>(total));
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;

    const auto work = [&] {
        StopFlag flag(stop);
        for (;;) {
            const int j = next.fetch_add(1);
            if (j >= total || stop.load())
                break;
            outcomes[static_cast<std::size_t>(j)] = solveOneJ(p, j, vmax, keepVectors, &flag);
            // One failure ends the whole call: running solves can see the flag, and no new J is
            // started once it is seen.
            if (outcomes[static_cast<std::size_t>(j)].error)
                stop.store(true);
            {
                // The waiting thread tests done under this mutex, so counting under it keeps the
                // notification from falling between that test and the wait.
                std::lock_guard<std::mutex> lock(mutex);
                done.fetch_add(1);
            }
            finished.notify_all();
        }
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than J values: 16 cores and Jmax = 2 give min(16, 4) = 4, cut to 3.
    const int threads = std::clamp(static_cast<int>(std::min(hardware, 4u)), 1, total);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (done.load() < total && !(stop.load() && next.load() >= total)) {
            finished.wait_for(lock, std::chrono::milliseconds(50));
            if (observer) {
                // Unlocked during the observer's calls, so that a slow pump does not hold up
                // workers that want to count a finished J.
                lock.unlock();
                observer->progress(static_cast<double>(done.load()) / total);
                observer->pump();
                if (observer->stopRequested())
                    stop.store(true);
                lock.lock();
            }
            if (stop.load())
                break;
        }
    }
    // The workers use locals of this function by reference, so they must end before it returns,
    // whichever way the wait ended.
    for (std::thread& t : pool)
        t.join();

    // The first failure in the order of J; a stop asked for is a cancel.
    for (int j = 0; j < total; ++j)
        if (outcomes[static_cast<std::size_t>(j)].error && *outcomes[static_cast<std::size_t>(j)].error != RunError::Cancelled)
            return RovibError{Kind::Run, j, *outcomes[static_cast<std::size_t>(j)].error};
    // A stop noticed just as the last J finishes is a cancel too, even with every outcome
    // complete.
    if (stop.load() || done.load() < total)
        return RovibError{Kind::Run, 0, RunError::Cancelled};

    RovibLevels out;
    out.problem = p;
    out.problem.J = 0;
    out.Jmax = Jmax;
    out.vmax = vmax;
    // J = 0 has been solved without error once this point is reached, so run holds a value.
    const Result& first = *outcomes[0].run;
    out.points = first.points();
    out.x.assign(first.x().begin(), first.x().end());
    out.minimum = curveMinimum(first);
    // Needs the J = 0 level count, so it stays ahead of the loop that moves the levels out. If no
    // constants come back, rotational stays empty and the call still succeeds.
    const auto constants = rotationalConstants(first, outcomes[0].levels.count());
    if (const auto* c = std::get_if<RotationalConstants>(&constants))
        out.rotational = c->levels;
    out.J.reserve(static_cast<std::size_t>(total));
    for (JOutcome& o : outcomes)
        out.J.push_back(std::move(o.levels));
    return out;
}

} // namespace quorin
