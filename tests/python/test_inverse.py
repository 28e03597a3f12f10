"""rkr() and fit_potential(): curves from constants and potentials fitted to observed levels."""
import json

import numpy as np
import pytest

import quorin

HCL = {"mass": 0.979593, "Te": 100, "vmax": 10,
       "terms": {"we": 2989.0, "wexe": 52.05, "Be": 10.59, "alphae": 0.307}}


def test_rkr_from_a_dict_and_from_a_file_agree(tmp_path):
    path = tmp_path / "hcl.json"
    path.write_text(json.dumps(HCL))
    a = quorin.rkr(HCL, check=False)
    b = quorin.rkr(path, check=False)
    np.testing.assert_array_equal(a.x, b.x)
    np.testing.assert_array_equal(a.V, b.V)
    u = a.turning_points.v + 0.5
    np.testing.assert_allclose(a.turning_points.energy, 100 + 2989.0 * u - 52.05 * u * u, rtol=0, atol=1e-9)
    assert a.check is None


def test_rkr_points_solve_to_the_constants_spacing():
    c = quorin.rkr(HCL, check=300)
    assert c.check.points == 300
    r = quorin.solve(c.points, xmin=c.x[0], xmax=c.x[-1], points=300, mass=0.979593, levels=3)
    assert r.levels[1] - r.levels[0] == pytest.approx(2989.0 - 2 * 52.05, abs=0.5)


@pytest.mark.parametrize("constants, words", [
    ({"mass": 1, "terms": {"we": 2000, "Be": 5}}, "give \"vmax\""),
    ({"mass": 1, "terms": {"we": 2000, "Be": 5, "alpha": 1}}, "did you mean \"alphae\"?"),
    ([1, 2], "must be a dict"),
])
def test_rkr_refusals_name_the_cause(constants, words):
    with pytest.raises(quorin.InputError, match=None) as e:
        quorin.rkr(constants)
    assert words in str(e.value)
