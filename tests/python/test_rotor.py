"""quorin.rotor_from_scan on real scans: the fields as numpy arrays, .problem given back to
solve, .thermo against the free-rotor limit in closed form, the options and the refusals."""
import math
import os
import warnings

import numpy as np
import pytest

import quorin

SCANS = os.path.join(os.path.dirname(__file__), "..", "data", "scans")
PROPANE = os.path.join(SCANS, "gaussian", "qforce_propane_g16.out")
H2O2 = os.path.join(SCANS, "gaussian", "arc_H2O2_g03.out")
HARTREE, BOHR, AMU = 219474.63, 0.529177, 1822.888506
K_B, H_PLANCK, C_LIGHT = 1.380662e-23, 6.626176e-34, 299792458.0  # the program's constants


@pytest.fixture(scope="module")
def propane():
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # this scan is clean: no warning at all
        return quorin.rotor_from_scan(PROPANE)


def test_fields_are_the_scan_and_the_rotor(propane):
    r = propane
    assert list(r.dihedral) == [3, 1, 2, 6]
    assert r.angles_deg.shape == r.energies_cm1.shape == (36,)
    assert r.energies_cm1.min() == 0
    # The highest point (SOURCES.md): -118.961123380 against the lowest -118.965911887 hartree.
    assert r["energies_cm-1"].max() == pytest.approx((118.965911887 - 118.961123380) * HARTREE, abs=1e-6)
    assert (r.symmetry, r.symmetry_from_scan, r.symmetry_from_geometry) == (3, 3, 3)
    assert r.inertia_method == "I(2,3)" and r.inertia_amu_A2 == r.inertia_I23_amu_A2
    assert r.inertia_I23_amu_A2 < r.inertia_I21_amu_A2
    assert r.fit["residuals_cm-1"].shape == (36,) and r.fit["rms_cm-1"] < 1
    assert r.arkane.startswith("HinderedRotor(inertia=(")


def test_problem_runs_again_in_solve(propane):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # levels above the barrier are not bound: said, and true
        again = quorin.solve(**propane.problem)
    assert np.array_equal(again.levels, propane.levels)
    assert propane.problem["mass"] == propane.inertia_amu_A2


def test_thermo_reaches_the_free_rotor_when_the_barrier_is_small():
    # A two-column table of a weak V3 (1 cm-1): at 1000 K the rotor is free, Q = sqrt(pi kT / B) / 1.
    import tempfile
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("angle/deg E/cm-1\n")
        for i in range(36):
            f.write(f"{10 * i} {0.5 * (1 - math.cos(3 * math.radians(10 * i)))}\n")
    try:
        r = quorin.rotor_from_scan(f.name, moment=1.5)
    finally:
        os.unlink(f.name)
    assert r.symmetry == 3 and r.inertia_method == "given"
    t = r.thermo(np.array([1000.0]))
    b = HARTREE * BOHR ** 2 / (2 * AMU * 1.5)
    kt = 1000 * K_B / (H_PLANCK * C_LIGHT * 100)  # cm-1
    assert t["fr_Q"][0] == pytest.approx(math.sqrt(math.pi * kt / b), rel=1e-6)
    assert t["Q"][0] == pytest.approx(t["fr_Q"][0], rel=2e-3)


def test_options_and_refusals():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        r = quorin.rotor_from_scan(H2O2, inertia="21", symmetry=2, fit="spline")
    assert r.inertia_method == "I(2,1)" and r.symmetry == 2 and r.fit["kind"] == "spline"
    assert any("repeats point 1" in str(w.message) for w in caught)
    with pytest.raises(quorin.InputError, match="3 different angles: too few for a periodic fit"):
        quorin.rotor_from_scan(os.path.join(SCANS, "broken", "arc_TS_errored_g09.out"))
    with pytest.raises(quorin.InputError, match="inertia"):
        quorin.rotor_from_scan(PROPANE, inertia="22")
    with pytest.raises(quorin.InputError, match="no such file"):
        quorin.rotor_from_scan(os.path.join(SCANS, "none.out"))
