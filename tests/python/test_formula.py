"""quorin.Formula: a potential typed as an expression in x, solved like the built-in Morse,
with its refusals as quorin.InputError."""
import numpy as np
import pytest

import quorin

GRID = dict(xmin=0.8, xmax=3.0, points=60, mass=0.979593)


def test_morse_formula_gives_the_morse_levels():
    f = quorin.Formula("De*(1-exp(-a*(x-re)))^2", De=37244, a=1.8677, re=1.2746)
    assert repr(f) == "Formula('De*(1-exp(-a*(x-re)))^2', De=37244, a=1.8677, re=1.2746)"
    assert f.params == {"De": 37244.0, "a": 1.8677, "re": 1.2746}
    typed = quorin.solve(f, **GRID)
    built_in = quorin.solve(quorin.Morse(re=1.2746, beta=1.8677, de=37244), **GRID)
    np.testing.assert_allclose(typed.levels, built_in.levels, rtol=1e-9)
    assert typed.problem.potential is f


@pytest.mark.parametrize("make, exception, message", [
    (lambda: quorin.Formula("De*x", D=1), quorin.InputError,
     'Formula: the formula uses "De" at character 1, which is not x, pi or a parameter with a value; '
     'did you mean "D"?'),
    (lambda: quorin.Formula("sign(x)"), quorin.InputError,
     'Formula: the formula calls "sign" at character 1, which is not one of its functions (exp, log, sqrt, sin, '
     'cos, tanh, abs, pow, min and max); did you mean "sin"?'),
    (lambda: quorin.Formula("k*x^2", k=1, c=2), quorin.InputError,
     "Formula: parameter c is not a name the formula uses (k)"),
    (lambda: quorin.Formula("k*x^2", k="1"), quorin.InputError,
     "Formula: parameter k ('1'): must be a real number, not of type str"),
    (lambda: quorin.Formula(2.5), quorin.InputError, "Formula: expr (2.5) must be a text, not of type float"),
    # A NUL ran "x\0+1" as x.
    (lambda: quorin.Formula("x\0+1"), quorin.InputError,
     "Formula: the formula holds a control character (U+0000) at character 2; a formula is one line of plain text"),
    (lambda: quorin.Formula("k*x^2", **{"k\0": 1}), quorin.InputError,
     'Formula: parameter "k\\0" holds a control character (U+0000) at character 2'),
    (lambda: quorin.Formula("k*x^2", k=float("nan")), quorin.InputError,
     "Formula: parameter k (nan): must be a finite number"),
    (lambda: quorin.Morse(re=1.2, beta=float("inf"), de=1000), quorin.InputError, "beta (inf): must be a finite number"),
    (lambda: quorin.solve(quorin.Formula("1/x"), xmin=0, xmax=1, points=20, mass=1), quorin.InputError,
     "Formula: the formula is not a finite number (inf) at grid point 1, x = 0: change the formula, its "
     "parameters or the range"),
])
def test_refusals(make, exception, message):
    with pytest.raises(exception) as caught:
        make()
    assert str(caught.value) == message
    if exception is quorin.InputError and message.startswith("Formula"):
        assert caught.value.name == "bad-formula"


def test_a_torsion_with_a_period_runs_and_checks_as_the_cosine_series():
    torsion = quorin.Formula("V3/2*(1-cos(3*x))", V3=373.554)
    r = quorin.solve(torsion, points=120, mass=0.609749, levels=12, period=2 * np.pi)
    series = quorin.solve(quorin.CosSeries(v3=373.554), points=120, mass=0.609749, levels=12)
    np.testing.assert_allclose(r.levels, series.levels, atol=1e-6)
    assert r.x[0] == 0 and r.x[-1] == pytest.approx(2 * np.pi * 119 / 120, abs=1e-12)
    check = quorin.check(r)
    assert check.status == ("converged",) * 12  # levels above the 374 cm-1 barrier are bound
    assert np.isnan(check.energy_wide).all()
    assert check.sentence == "Level check: levels v = 0 to 11 are converged."
    with pytest.raises(quorin.InputError, match="period: a period is for a quorin.Formula"):
        quorin.solve(quorin.Morse(re=1, beta=2, de=1000), xmin=0.5, xmax=3, points=40, mass=1, period=6.28)
