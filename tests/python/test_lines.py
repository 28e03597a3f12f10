"""levels_table() and line_list(): E(v, J) as solve(..., J=) gives it, the lines' intensities
by the HITRAN convention from the arrays themselves, Q(T) as the sum over the levels, refusals."""
import numpy as np
import pytest

import quorin

GRID = dict(xmin=0.8, xmax=3.0, points=128, mass=0.979593)
HCL = quorin.Morse(1.2746, 1.8677, 42357.0)
pytestmark = pytest.mark.filterwarnings("ignore:Levels v = :UserWarning",
                                        "ignore:at .* K the highest levels:UserWarning")
C2 = 6.626176e-34 * 299792458.0 * 100 / 1.380662e-23  # h c / k, cm K, the program's constants


def test_levels_table_is_each_J_solved_alone():
    r = quorin.solve(HCL, **GRID)
    t = quorin.levels_table(r, 6, v_max=3)
    assert t.E.shape == (4, 7)
    assert not t.quasibound.any()
    for J in (0, 4, 6):
        alone = quorin.solve(HCL, J=J, **GRID)
        np.testing.assert_array_equal(t.E[:, J], alone.levels[:4])
    # E(v, 1) - E(v, 0) = 2 B_v - 4 D_v to far below a milli-wavenumber
    np.testing.assert_allclose(t.E[:, 1] - t.E[:, 0], 2 * t.B_v - 4 * t.D_v, atol=1e-5)


def test_line_list_intensities_and_partition_function():
    r = quorin.solve(HCL, **GRID)
    T = 500.0
    L = quorin.line_list(r, J_max=25, v_max=2, dipole=[1.1, 0.9], dipole_x0=1.2746, T=T,
                         spin_weights=(8, 8), pf_T=[200.0, T])
    lv, ln = L.levels, L.lines
    Q = np.sum(lv["g"] * np.exp(-C2 * lv["E"] / T))
    assert L.Q == pytest.approx(Q, rel=1e-12)
    assert L.pf.Q[1] == pytest.approx(Q, rel=1e-12)
    assert np.all(lv["g"] == 8 * (2 * lv["J"] + 1))
    nu = ln["wavenumber"]
    np.testing.assert_allclose(nu, lv["E"][ln["upper"]] - lv["E"][ln["lower"]], rtol=1e-12)
    S = ln["A"] * ln["g_upper"] * np.exp(-C2 * ln["E_lower"] / T) * (1 - np.exp(-C2 * nu / T)) \
        / (8 * np.pi * 2.99792458e10 * nu ** 2 * Q)
    np.testing.assert_allclose(ln["S"], S, rtol=1e-10)
    assert set(ln["branch"]) == {b"P", b"R"}
    assert np.all((ln["J_upper"] - ln["J_lower"] == 1) == (ln["branch"] == b"R"))
    assert np.all(np.diff(nu) >= 0)


@pytest.mark.parametrize("kwargs", [dict(J_max=-1), dict(J_max=3, T=0), dict(J_max=3, dipole=True),
                                    dict(J_max=3, spin_weights=(1,))])
def test_line_list_refusals(kwargs):
    r = quorin.solve(HCL, **GRID)
    with pytest.raises(quorin.InputError):
        quorin.line_list(r, **kwargs)
