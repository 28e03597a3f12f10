"""The module as a numpy user meets it: array shapes and dtypes, arrays that outlive their
result, threads, the fit and the thermodynamic functions against closed forms, the level
check, and Ctrl+C during a run."""
import _thread
import gc
import os
import signal
import threading

import numpy as np
import pytest

import quorin

# The program's own constants.
PI = 3.141592654
AMU = 1822.888506
BOHR = 0.529177
HARTREE = 219474.63
K_B, H_PLANCK, C_LIGHT, R_GAS = 1.380662e-23, 6.626176e-34, 299792458.0, 8.31441

MORSE = quorin.Morse(re=1.2746, beta=1.8677, de=37244)
GRID = dict(xmin=0.8, xmax=3.0, points=400, mass=0.979593)


@pytest.fixture(scope="module")
def morse():
    return quorin.solve(MORSE, **GRID)


@pytest.mark.parametrize("levels, k", [(None, 20), (5, 5), ("all", 60)])
def test_shapes_dtypes_and_layout(levels, k):
    r = quorin.solve(MORSE, xmin=0.8, xmax=3.0, points=60, mass=0.979593, levels=levels)
    shapes = dict(x=(60,), V=(60,), levels=(k,), vectors=(60, k), x_mean=(k,), x_rms=(k,))
    for name, shape in shapes.items():
        a = getattr(r, name)
        assert (a.shape, a.dtype, a.flags.writeable) == (shape, np.float64, False), name
    # Columns are the eigenvectors: orthonormal, and H v = E v with the grid's own Hamiltonian.
    assert np.allclose(r.vectors.T @ r.vectors, np.eye(k), atol=1e-12)
    h = fgh_hamiltonian(r.x, r.V, GRID["mass"])
    residual = h @ r.vectors - r.vectors * r.levels
    assert np.abs(residual).max() < 1e-9 * np.abs(r.levels).max()
    assert r.problem.points == 60 and r.problem.potential is MORSE


def test_arrays_outlive_their_result():
    r = quorin.solve(MORSE, **GRID)
    levels, vectors, expected = r.levels, r.vectors, r.levels.copy()
    del r
    gc.collect()
    assert np.array_equal(levels, expected)
    assert np.isclose(np.linalg.norm(vectors[:, 3]), 1)


def test_two_threads_at_once_give_the_results_of_one_after_the_other():
    problems = [(MORSE, GRID), (quorin.DoubleWell(c2=-4000, c4=2500), dict(xmin=-1.5, xmax=1.5, points=300, mass=1.00787))]
    alone = [quorin.solve(p, **g, levels="all") for p, g in problems]
    together = [None, None]
    start = threading.Barrier(2)

    def run(i):
        start.wait()
        together[i] = quorin.solve(problems[i][0], **problems[i][1], levels="all")

    threads = [threading.Thread(target=run, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        for name in ("x", "V", "levels", "vectors", "x_mean", "x_rms"):
            assert np.array_equal(getattr(a, name), getattr(b, name)), name


def test_fit_of_morse_levels_gives_the_morse_constants(morse):
    # we = beta sqrt(2 De / m) and wexe = we^2 / (4 De), in atomic units.
    we = 1.8677 * BOHR * np.sqrt(2 * (37244 / HARTREE) / (0.979593 * AMU)) * HARTREE
    wexe = we * we / (4 * 37244)
    # The levels enter as computed, so the closed form's constants come back to 1e-3 cm-1 (the
    # levels of this grid are the Morse ones to 5e-4 cm-1), and no y term.
    fit = quorin.fit(morse, vmax=7)
    assert np.array_equal(fit.levels, morse.levels[:8])
    assert (fit.coefficients, fit.omega_z) == (4, None)
    assert fit.Te == pytest.approx(0, abs=1e-3)
    assert fit.omega == pytest.approx(we, abs=1e-3)
    assert fit.omega_x == pytest.approx(wexe, abs=1e-3)
    assert fit.omega_y == pytest.approx(0, abs=1e-4)
    assert np.array_equal(fit.diff, fit.calc - fit.levels)
    # As the window's table shows them, to 0.1 cm-1, they miss we by 0.03 cm-1.
    shown = quorin.fit(morse, vmax=7, terms="x", as_shown=True)
    assert list(shown.levels) == [float(f"{e:.1f}") for e in morse.levels[:8]]
    assert (shown.coefficients, shown.omega_y, shown.omega_z) == (3, None, None)
    assert shown.omega == pytest.approx(we, abs=0.05)
    assert np.array_equal(shown.diff, shown.calc - shown.levels)


def test_rotational_constants_over_the_default_and_a_chosen_range(morse):
    # Be = hbar^2 / (2 mu Re^2) and Pekeris' alpha_e = 6 sqrt(wexe Be^3) / we - 6 Be^2 / we: the
    # default range, the lowest levels one line describes, comes within 1e-4 and 0.1 % of them.
    mu, re = 0.979593 * AMU, 1.2746 / BOHR
    we = 1.8677 * BOHR * np.sqrt(2 * (37244 / HARTREE) / mu) * HARTREE
    wexe = we * we / (4 * 37244)
    be = HARTREE / (2 * mu * re * re)
    alpha = 6 * np.sqrt(wexe * be**3) / we - 6 * be * be / we
    rot = quorin.rotational(morse)
    assert rot.fit_range[0] == 0 and rot.fit_range[1] >= 2 and not rot.fit_chosen
    assert all(rot.confined[: rot.fit_range[1] + 1])
    assert rot.Be == pytest.approx(be, abs=1e-4)
    assert rot.alpha_e == pytest.approx(alpha, rel=1e-3)
    assert rot.B.shape == rot.D.shape == morse.levels.shape
    chosen = quorin.rotational(morse, fit=(2, 6))
    assert chosen.fit_range == (2, 6) and chosen.fit_chosen
    assert np.array_equal(chosen.B, rot.B)
    for bad in [(3, 3), (0, len(morse.levels)), "0:5", (0.5, 4), (2,)]:
        with pytest.raises(quorin.InputError):
            quorin.rotational(morse, fit=bad)


def test_thermo_of_a_harmonic_well_gives_the_harmonic_oscillator():
    c2 = 15000.0  # cm-1/A^2: V = c2 x^2 = k x^2 / 2, omega near 1000 cm-1
    omega = np.sqrt(2 * (c2 / HARTREE) * BOHR**2 / AMU) * HARTREE  # cm-1, mass 1 amu
    r = quorin.solve(quorin.DoubleWell(c2=c2), xmin=-1.5, xmax=1.5, points=300, mass=1.0)
    T = np.array([[300.0, 600.0], [1000.0, 2000.0]])
    x = omega / ((K_B * T) / (H_PLANCK * C_LIGHT) / 100)
    e = np.exp(-x)
    expected = dict(Q=1 / (1 - e), S=R_GAS * (x * e / (1 - e) - np.log(1 - e)),
                    C=R_GAS * x * x * e / (1 - e) ** 2, H=R_GAS * T * x * e / (1 - e) / 1000)
    table = quorin.thermo(r, T=T)
    assert table.levels == 100 and table.T.shape == (2, 2)
    for name, value in expected.items():
        assert getattr(table, name) == pytest.approx(value, rel=1e-6), name
    # One temperature gives plain numbers, the same as its entry of the table.
    one = quorin.thermo(r, T=1000)
    assert (one.S, one.C, one.last_in_sum) == (table.S[1, 0], table.C[1, 0], table.last_in_sum[1, 0])
    assert quorin.thermo(r, T=1000, sigma=2).S == pytest.approx(one.S - R_GAS * np.log(2), abs=1e-12)


def test_check_of_a_converged_morse_run(morse):
    check = quorin.check(morse)
    assert np.array_equal(check.energy, morse.levels)
    assert check.status[:8] == ("converged",) * 8
    assert np.abs(check.exact[:8] - check.energy[:8]).max() < check.tolerance


@pytest.mark.parametrize("points, delay, interrupt", [
    (1000, 0.05, _thread.interrupt_main),
    # A real SIGINT, as the terminal sends it, in the reduction of a large grid (a whole run
    # takes a minute; bench/python_interrupt_bench.py measures how soon it stops).
    (5000, 1.0, lambda: os.kill(os.getpid(), signal.SIGINT)),
])
def test_ctrl_c_stops_a_long_run_and_the_module_goes_on(points, delay, interrupt):
    timer = threading.Timer(delay, interrupt)
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        quorin.solve(MORSE, xmin=0.8, xmax=3.0, points=points, mass=0.979593, solver="dense")
    timer.join()
    assert quorin.solve(MORSE, **GRID).levels[0] > 0


def fgh_hamiltonian(x, V, mass):
    """The Fourier grid Hamiltonian in cm-1 (Marston and Balint-Kurti), for an even grid."""
    n = len(x)
    box = n * (x[1] - x[0]) / BOHR
    t0 = PI**2 / (mass * AMU * box**2)
    k = np.subtract.outer(np.arange(n), np.arange(n))
    with np.errstate(divide="ignore"):
        h = (-1.0) ** k * t0 / np.sin(PI * k / n) ** 2
    h[k == 0] = t0 * (n * n + 2) / 6
    return h * HARTREE + np.diag(V)


def morse_points(step, interpolation):
    """H2 as a Morse curve tabulated every step angstrom from 0.3 to 3.2 A."""
    x = np.arange(0.3, 3.2, step)
    return quorin.Points(x, 38297 * (1 - np.exp(-1.9426 * (x - 0.7414))) ** 2, interpolation=interpolation)


def test_check_of_sparse_points_is_data_limited_and_its_sentence_is_the_verdicts():
    # E0 of the Morse curve in closed form, in the program's constants.
    m, de, b = 0.50391 * 1822.888506, 38297 / 219474.63, 1.9426 * 0.529177
    we = b * np.sqrt(2 * de / m)
    e0 = (we / 2 - we * we / (4 * de) / 4) * 219474.63
    grid = dict(xmin=0.32, xmax=3.0, points=300, mass=0.50391, levels=3)
    cubic = quorin.solve(morse_points(0.1 * 0.529177, "cubic"), **grid)
    rational = quorin.solve(morse_points(0.1 * 0.529177, "rational"), **grid)
    assert abs(cubic.levels[0] - e0) > 0.05 > 0.01 > abs(rational.levels[0] - e0)
    check = quorin.check(cubic)
    assert check.status[0] == "data-limited"
    assert check.energy_other[0] == pytest.approx(rational.levels[0], abs=0.01)
    assert check.sentence.startswith("Level check: level")
    assert "limited by the data" in check.sentence
    # Every verdict's group is in the sentence: nothing of the hint from before the check.
    assert "only the level check can tell" not in check.sentence
    assert rational.problem.potential.interpolation == "rational"


def test_points_refuse_an_unknown_interpolation():
    with pytest.raises(quorin.InputError, match="interpolation \\('quintic'\\) must be 'cubic' or 'rational'"):
        quorin.Points([1, 2, 3], [3, 1, 3], interpolation="quintic")
