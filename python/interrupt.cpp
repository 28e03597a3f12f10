/*
 * Lets Python's signals stop an engine run that holds no interpreter lock: the constructor notes
 * whether this is the main thread, and stopRequested() then polls at intervals and remembers a
 * stop.
 */
#include "python/interrupt.h"

namespace quorin::python {

namespace py = pybind11;

InterruptObserver::InterruptObserver() : m_next(Clock::now())
{
    const py::module_ threading = py::module_::import("threading");
    m_mainThread = threading.attr("current_thread")().is(threading.attr("main_thread")());
}

bool InterruptObserver::stopRequested()
{
    if (!m_mainThread || m_interrupted)
        return m_interrupted;
    const Clock::time_point now = Clock::now();
    if (now < m_next)
        return false;
    m_next = now + kInterval;
    py::gil_scoped_acquire lock;
    m_interrupted = PyErr_CheckSignals() != 0;
    return m_interrupted;
}

} // namespace quorin::python
