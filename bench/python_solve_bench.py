"""quorin.solve against what a Python user would otherwise write: the Fourier grid Hamiltonian
built with numpy and diagonalised by numpy.linalg.eigh (LAPACK through numpy's BLAS), on the
same grid and potential, in the same run. Prints the median of several runs of each, taken
in turn, and the ratios; scripts/bench.sh runs it with one BLAS thread."""
import os
import statistics
import time

import numpy as np

import quorin

PI = 3.141592654  # the program's constants
AMU = 1822.888506
BOHR = 0.529177
HARTREE = 219474.63
REPEATS = int(os.environ.get("QUORIN_BENCH_REPEATS", "5"))


def numpy_hamiltonian(x, V, mass):
    """H(i, j) in cm-1: (-1)^(i-j) T0 / sin^2(pi (i-j) / N) off the diagonal, T0 (N^2 + 2) / 6 + V(i) on it."""
    n = len(x)
    box = n * (x[1] - x[0]) / BOHR
    t0 = PI**2 / (mass * AMU * box**2)
    k = np.subtract.outer(np.arange(n), np.arange(n))
    with np.errstate(divide="ignore"):
        h = (-1.0) ** k * t0 / np.sin(PI * k / n) ** 2
    h[k == 0] = t0 * (n * n + 2) / 6
    return h * HARTREE + np.diag(V)


def timed(f):
    start = time.perf_counter()
    value = f()
    return time.perf_counter() - start, value


def main():
    potential = quorin.Morse(re=1.2746, beta=1.8677, de=37244)
    mass = 0.979593
    print(f"quorin.solve against numpy.linalg.eigh (numpy {np.__version__}), median of {REPEATS} runs, "
          f"OPENBLAS_NUM_THREADS={os.environ.get('OPENBLAS_NUM_THREADS', 'unset')}")
    print(f"{'N':>5} {'quorin.solve':>13} {'numpy H+eigh':>13} {'eigh alone':>11} {'solve/eigh':>11} {'solve/(H+eigh)':>15}")
    for n in (400, 710):
        grid = dict(xmin=0.8, xmax=3.0, points=n, mass=mass)
        ours, build, eigh = [], [], []
        for _ in range(REPEATS):
            t, r = timed(lambda: quorin.solve(potential, **grid, levels="all"))
            ours.append(t)
            t, h = timed(lambda: numpy_hamiltonian(r.x, r.V, mass))
            build.append(t)
            t, (w, _) = timed(lambda: np.linalg.eigh(h))
            eigh.append(t)
        # The same problem: the levels agree to the rounding of the two eigensolvers.
        assert np.allclose(w, r.levels, rtol=1e-9, atol=1e-6), "numpy and quorin disagree"
        t_ours = statistics.median(ours)
        t_eigh = statistics.median(eigh)
        t_numpy = statistics.median(b + e for b, e in zip(build, eigh))
        print(f"{n:>5} {t_ours * 1e3:>10.1f} ms {t_numpy * 1e3:>10.1f} ms {t_eigh * 1e3:>8.1f} ms "
              f"{t_ours / t_eigh:>11.2f} {t_ours / t_numpy:>15.2f}")


if __name__ == "__main__":
    main()
