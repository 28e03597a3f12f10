"""rkr() and fit_potential(): curves from constants and potentials fitted to observed levels."""
import json
import pathlib

import numpy as np
import pytest

import quorin

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
START = str(EXAMPLES / "hcl_fitpot_start.json")
LINES = str(EXAMPLES / "hcl_lines.txt")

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


def test_fit_potential_recovers_the_example_curve():
    f = quorin.fit_potential(START, LINES, free=["Re", "beta", "De"])
    truth = {"Re": 1.2746, "beta": 1.8677, "De": 42357}
    for name, value in truth.items():
        p = f.parameters[name]
        assert p["free"]
        assert abs(p["value"] - value) < 3 * p["uncertainty"]
    assert f.correlation.shape == (3, 3)
    np.testing.assert_allclose(np.diag(f.correlation), 1, atol=1e-12)
    assert 0.5 < f.standard_error < 1.5
    np.testing.assert_allclose(f.residuals.residual, f.residuals.observed - f.residuals.calculated, atol=1e-9)
    assert isinstance(f.potential, quorin.Morse)


def test_fit_potential_takes_a_result_and_an_array_of_levels():
    # Levels of J = 0 do not depend on re: it stays fixed, and so does T.
    start = quorin.solve(quorin.Formula("De*(1-exp(-a*(x-re)))^2 + T", De=40000, a=1.8, re=1.2746, T=0),
                         xmin=0.7, xmax=3.2, points=160, mass=0.979593)
    true = quorin.solve(quorin.Morse(re=1.2746, beta=1.8677, de=42357), xmin=0.7, xmax=3.2, points=160,
                        mass=0.979593)
    data = np.array([[v, 0, true.levels[v], 0.01] for v in range(6)])
    f = quorin.fit_potential(start, data, free=["De", "a"])
    assert f.parameters["T"] == {"value": 0.0, "uncertainty": None, "free": False}
    assert f.parameters["a"]["value"] == pytest.approx(1.8677, abs=1e-6)
    assert f.parameters["De"]["value"] == pytest.approx(42357, abs=0.01)
    with pytest.raises(quorin.InputError, match="barely depend on 're'"):
        quorin.fit_potential(start, data, free=["De", "a", "re"])
    np.testing.assert_allclose(f.residuals.residual, 0, atol=1e-4)


@pytest.mark.parametrize("kwargs, words", [
    ({"free": ["re"]}, "free parameter 're' is not a parameter of the potential"),
    ({"data": np.array([[0, 0, 1500.0]])}, "must be an array of rows"),
    ({"data": np.array([[0, 0, 1500.0, 0.0]])}, "row 1: the uncertainty 0 must be above 0"),
])
def test_fit_potential_refusals(kwargs, words):
    args = {"problem": START, "data": LINES}
    args.update(kwargs)
    with pytest.raises(quorin.InputError) as e:
        quorin.fit_potential(**args)
    assert words in str(e.value)


def test_emo_with_only_b0_is_the_morse_curve():
    morse = quorin.solve(quorin.Morse(re=1.2746, beta=1.8677, de=42357), xmin=0.7, xmax=3.2, points=160,
                         mass=0.979593, levels=5)
    emo = quorin.solve(quorin.emo(42357, 1.2746, [1.8677]), xmin=0.7, xmax=3.2, points=160, mass=0.979593, levels=5)
    np.testing.assert_allclose(emo.levels, morse.levels, rtol=0, atol=1e-6)
    # MLR near re: V = De (1 - (re/x)^6 exp(-b0 yp))^2 rises as a Morse curve of exponent
    # (6 + 5 b0 / 2) / re, so that b0 = 2 (beta re - 6) / 5 gives the Morse curvature.
    b0 = 2 * (1.8677 * 1.2746 - 6) / 5
    mlr = quorin.mlr(42357, 1.2746, 2e5, [b0, 0.1])
    assert dict(mlr.params) == {"De": 42357, "re": 1.2746, "C6": 2e5, "b0": b0, "b1": 0.1}
    h = 1e-4
    near = quorin.solve(mlr, xmin=1.2746 - h, xmax=1.2746 + h, points=10, mass=1, levels=1)
    curvature = np.polyfit(near.x - 1.2746, near.V, 2)[0]
    assert curvature == pytest.approx(42357 * 1.8677 ** 2, rel=1e-3)
