"""What solve() says about a run's own problem (one UserWarning per finding), the cosine series
on one period when no range is given, and the harmonic reference of thermo()."""
import math
import re
import warnings

import numpy as np
import pytest

import quorin

PI = 3.141592654  # the ten-digit pi of grids up to 710 points
MORSE = quorin.Morse(re=1.2746, beta=1.8677, de=37244)
ROTOR = quorin.CosSeries(v3=1000)
MASS = 0.979593

# A Morse curve tabulated from 0.8 to 2.78 A.
DATA_X = 0.8 + 0.02 * np.arange(100)
DATA = quorin.Points(DATA_X, 37244 * (1 - np.exp(-1.8677 * (DATA_X - 1.2746))) ** 2)

CASES = [
    # (name, call, the warning it must give, None for none at all)
    ("the grid runs past the tabulated points",
     lambda: quorin.solve(DATA, xmin=0.5, xmax=4.0, points=200, mass=MASS, levels=3),
     r"The grid runs 0\.3 Å below and 1\.22 Å above the tabulated points \(0\.8 to 2\.78 Å\): "
     r"V there is extrapolated by the spline\."),
    ("a rotor on 0 to 2 pi names the xmax of one period",
     lambda: quorin.solve(ROTOR, 0, 6.283185307, 60, 3.2),
     r"not a whole number of periods 2 pi: xmax = 6\.17846555"),
    ("listed levels above the ends of the grid",
     lambda: quorin.solve(MORSE, xmin=0.8, xmax=3.0, points=60, mass=MASS, levels="all"),
     r"of the 60 listed are not bound on this grid"),
    ("a rotor without a range", lambda: quorin.solve(ROTOR, points=60, mass=3.2), None),
    ("a Morse well inside its grid", lambda: quorin.solve(MORSE, xmin=0.8, xmax=3.0, points=200, mass=MASS, levels=5),
     None),
]


@pytest.mark.parametrize("name, call, warning", CASES, ids=[c[0] for c in CASES])
def test_run_warnings(name, call, warning):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call()
    texts = [str(w.message) for w in caught if issubclass(w.category, UserWarning)]
    if warning is None:
        assert texts == []
    else:
        assert any(re.search(warning, t) for t in texts), texts


def test_rotor_without_a_range_is_the_one_period_run():
    default = quorin.solve(ROTOR, points=60, mass=3.2, levels="all")
    one_period = quorin.solve(ROTOR, 0.0, 59 * (2 * PI) / 60, 60, 3.2, levels="all")
    assert (default.problem.xmin, default.problem.xmax) == (0.0, one_period.problem.xmax)
    assert np.array_equal(default.levels, one_period.levels)
    with pytest.raises(quorin.InputError, match="xmin and xmax: both are required"):
        quorin.solve(MORSE, points=60, mass=MASS)


def test_thermo_names_the_harmonic_reference():
    # Morse: w = beta sqrt(2 De / mu) / (2 pi c) = beta / (0.1217788 sqrt(mu / De)).
    r = quorin.solve(MORSE, xmin=0.8, xmax=3.0, points=200, mass=MASS, levels=5)
    expected = 1.8677 / (0.1217788 * math.sqrt(MASS / 37244))
    assert quorin.thermo(r, T=300).ho_frequency == pytest.approx(expected, abs=0.05)
