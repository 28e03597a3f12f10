"""The solver choice from Python: auto's rule at the window's edge, the iterative levels and
vectors against the dense ones on the same grid, the bound levels listed beyond the window,
the memory refusal and Ctrl+C during an iterative run."""
import _thread
import threading

import numpy as np
import pytest

import quorin

MORSE = quorin.Morse(re=1.2746, beta=1.8677, de=37244)
GRID = dict(xmin=0.8, xmax=3.0, mass=0.979593)


@pytest.mark.parametrize("points, levels, solver, ran, k", [
    (710, None, "auto", "dense", 236),
    (712, None, "auto", "iterative", None),      # the bound levels
    (712, "bound", "dense", "dense", None),
    (712, 89, "auto", "iterative", 89),          # N / 8
    (712, 90, "auto", "dense", 90),
    (100, None, "iterative", "iterative", 33),
])
def test_solver_ran_and_levels_listed(points, levels, solver, ran, k):
    r = quorin.solve(MORSE, points=points, levels=levels, solver=solver, **GRID)
    assert r.solver == ran
    if k is None:  # the bound ones: each below V at the outer end, the next one not
        k = int(np.sum(r.levels < min(r.V[0], r.V[-1])))
        assert 10 < k < 30
    assert r.levels.shape == (k,) and r.vectors.shape == (points, k)


def test_iterative_agrees_with_dense_on_the_same_grid():
    grid = dict(xmin=0.7, xmax=4.0, mass=0.979593)
    dense = quorin.solve(MORSE, points=800, levels="bound", solver="dense", **grid)
    it = quorin.solve(MORSE, points=800, solver="iterative", **grid)
    assert it.levels.shape == dense.levels.shape
    assert np.abs(it.levels - dense.levels).max() < 1e-8
    # One sign rule for both: the vectors themselves agree.
    assert np.abs(it.vectors - dense.vectors).max() < 1e-7
    assert np.abs(it.x_mean - dense.x_mean).max() < 1e-9


def test_memory_is_checked_before_the_run():
    with pytest.raises(quorin.ComputationError) as caught:
        quorin.solve(MORSE, points=2000000, solver="dense", **GRID)
    assert caught.value.name == "not-enough-memory"
    assert str(caught.value).startswith(
        "points (2e+06): the dense solver needs 48000.7 GB for 2000000 points (the N x N matrix and its "
        "transformations, about 12 N^2 bytes) and ")


def test_progress_is_reported_and_its_exception_stops_the_run():
    seen = []
    r = quorin.solve(MORSE, points=3000, levels=20, progress=seen.append, **GRID)
    assert r.solver == "iterative"
    assert seen and seen[-1] == 1.0 and seen == sorted(seen) and all(0 <= f <= 1 for f in seen)

    def stop(fraction):
        raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        quorin.solve(MORSE, points=3000, levels=20, progress=stop, **GRID)
    with pytest.raises(quorin.InputError, match=r"^progress \(3\): must be a callable"):
        quorin.solve(MORSE, points=3000, progress=3, **GRID)


def test_ctrl_c_stops_an_iterative_run():
    timer = threading.Timer(0.05, _thread.interrupt_main)
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        quorin.solve(MORSE, points=60000, levels=40, **GRID)
    timer.join()
