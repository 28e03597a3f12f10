#pragma once
// How a caller follows a run: the stages as they finish, a regular chance to dispatch its own
// events, and a way to ask the run to stop.

namespace quorin {

/// The stages of a run, in order.
enum class Stage {
    Potential,   ///< the potential is on the grid and finite
    Hamiltonian, ///< the grid Hamiltonian is built and finite
    Tridiagonal, ///< the Householder reduction is done
    Eigenvalues, ///< the QL iterations converged and the levels are finite
};

/// Optional observer of a run. Every call comes from the thread that runs the engine.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    /// The problem passed validate(): the stages begin. Not called for a refused problem.
    virtual void accepted() {}
    /// A stage has finished.
    virtual void stageDone(Stage) {}
    /// Called after the Hamiltonian, after the reduction and once per converged level:
    /// the place for an event pump or a progress report. The run's matrix is not the
    /// caller's to read during the run: the eigenvectors may lag behind the levels until
    /// the run returns.
    virtual void pump() {}
    /// Polled right after each pump(), and on its own every few milliseconds of work inside
    /// the build of the Hamiltonian, the Householder reduction and the accumulation of its
    /// transformation (where nothing is pumped); true stops the run with RunError::Cancelled.
    virtual bool stopRequested() { return false; }
    /// Fraction of the eigenvalue stage done, 0..1, reported with each pump of that stage.
    virtual void progress(double) {}
};

} // namespace quorin
