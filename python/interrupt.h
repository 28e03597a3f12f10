#pragma once
// Ctrl+C during a run that holds no interpreter lock: the observer takes the lock now and
// then, on the main thread only, to let Python look at its signals.
#include <chrono>

#include <pybind11/pybind11.h>

#include "engine/observer.h"

namespace quorin::python {

/// Asks the run to stop when Python has a pending exception from a signal handler (Ctrl+C
/// gives KeyboardInterrupt). Construct with the lock held; the exception stays set for the
/// caller to raise once the run is back (throw pybind11::error_already_set()).
class InterruptObserver final : public RunObserver {
public:
    InterruptObserver();

    bool stopRequested() override;
    /// True when the run was stopped by an exception from a signal handler.
    bool interrupted() const { return m_interrupted; }

private:
    using Clock = std::chrono::steady_clock;
    // Signals reach only the main thread; other threads never take the lock during a run. On
    // the main thread the lock is taken at most this often, so that a thread busy in Python
    // (which may hold the lock for its switch interval) slows the run by little.
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(50);

    bool m_mainThread = false;
    bool m_interrupted = false;
    Clock::time_point m_next;
};

} // namespace quorin::python
