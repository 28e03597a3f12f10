"""The six sources solved through Python and through the engine's C++ path (the helper
engine_reference, built with the tests) give the same doubles, bit for bit: grid, potential,
levels, <x>, sqrt<x^2>, vmin and every eigenvector component."""
import os
import subprocess

import numpy as np
import pytest

import quorin

# A scan of V = 20000 (x - 1.2)^2 at decimal steps, resampled by the spline onto 30 points.
SCAN_X = [0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6]
SCAN_V = [20000 * (x - 1.2) * (x - 1.2) for x in SCAN_X]
# A curve that already is the grid (24 points, steps of exactly 1/16 A): taken as it stands.
GRID_X = [1.0 + i * 0.0625 for i in range(24)]
GRID_V = [30000 * (1 - np.exp(-2.1 * (x - 1.7))) ** 2 for x in GRID_X]

CASES = {
    "morse": (quorin.Morse(re=1.207, beta=2.3931, de=51707), "morse", [1.207, 2.3931, 51707], (0.9, 1.8, 60, 1.00787)),
    "double-well": (quorin.DoubleWell(c2=-4000, c4=2500), "double-well", [-4000, 2500, 0, 0, 0, 0], (-1.5, 1.5, 50, 1.00787)),
    "cos": (quorin.CosSeries(v3=1200, v0=10), "cos", [0, 0, 1200, 0, 0, 0, 10], (0, 6.283185308, 48, 3.0)),
    "square-well": (quorin.SquareWell(x1=1.0, x2=1.6), "square-well", [1.0, 1.6], (0.9, 1.8, 40, 1.00787)),
    "points-spline": (quorin.Points(SCAN_X, SCAN_V), "points", [len(SCAN_X)] + SCAN_X + SCAN_V, (0.9, 1.6, 30, 1.00787)),
    "points-grid": (quorin.Points(GRID_X, GRID_V), "points", [len(GRID_X)] + GRID_X + GRID_V, (1.0, GRID_X[-1], 24, 1.00787)),
}


def engine_reference(source, grid, params):
    args = [os.environ["QUORIN_ENGINE_REFERENCE"], source] + [float(v).hex() for v in list(grid) + list(params)]
    out = np.frombuffer(subprocess.run(args, check=True, capture_output=True).stdout, dtype=np.float64)
    n = int(out[0])
    x, V, levels, x_mean, x_rms = out[1:1 + 5 * n].reshape(5, n)
    vmin = out[1 + 5 * n]
    vectors = out[2 + 5 * n:].reshape(n, n).T  # written level by level
    return dict(x=x, V=V, levels=levels, x_mean=x_mean, x_rms=x_rms, vmin=np.array([vmin]), vectors=vectors)


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float64).view(np.uint64)


@pytest.mark.parametrize("case", CASES)
def test_python_gives_the_engines_bits(case):
    potential, source, params, grid = CASES[case]
    xmin, xmax, points, mass = grid
    r = quorin.solve(potential, xmin=xmin, xmax=xmax, points=points, mass=mass, levels="all")
    ref = engine_reference(source, grid, params)
    ours = dict(x=r.x, V=r.V, levels=r.levels, x_mean=r.x_mean, x_rms=r.x_rms, vmin=np.array([r.vmin]),
                vectors=r.vectors)
    for name, expected in ref.items():
        assert ours[name].shape == expected.shape, name
        mismatches = np.count_nonzero(bits(ours[name]) != bits(expected))
        assert mismatches == 0, f"{name}: {mismatches} doubles differ"
    if case == "points-grid":
        # The direct path: the curve is the grid, value for value.
        assert np.array_equal(r.V, GRID_V)
