"""Refused inputs and failed runs: the exception class, its short name and the whole message,
and the warnings of the counts that are cut down as the window cuts them."""
import os
import subprocess
import warnings

import pytest

import quorin

MORSE = quorin.Morse(re=1.2746, beta=1.8677, de=37244)
GOOD = dict(potential=MORSE, xmin=0.8, xmax=3.0, points=60, mass=0.979593)
BAD_LIST = "Points: bad data list (at least two points, as many V as x, x strictly increasing)"

SOLVE_CASES = [
    # (changes to GOOD, exception, name, message)
    (dict(points=21), quorin.InputError, "odd-count", "points (21): the number of points must be even"),
    (dict(points=8), quorin.InputError, "too-few-points", "points (8): the number of points must be at least 10"),
    (dict(points=100000002), quorin.InputError, "too-many-points",
     "points (100000002): the number of points must be at most 100000000"),
    (dict(points=20.4), quorin.InputError, "fractional-points",
     "points (20.4): the number of points must be a whole number"),
    (dict(xmin=3.0), quorin.InputError, "range",
     "xmin (3) and xmax (3): the range ends must be two different finite numbers (A)"),
    (dict(mass=0), quorin.InputError, "mass", "mass (0): the mass must be a number above 0 (amu)"),
    (dict(potential=quorin.Points([1.0, 2.0, 1.5], [0, 1, 2])), quorin.InputError, "bad-point-list", BAD_LIST),
    (dict(potential=quorin.Points([1.0, 1.5, 1.5, 2.0], [0, 1, 2, 3])), quorin.InputError, "bad-point-list", BAD_LIST),
    (dict(potential=quorin.Points([1.0, 1.5, 2.0], [0, 1])), quorin.InputError, "bad-point-list", BAD_LIST),
    (dict(potential=quorin.Points([1.0], [0])), quorin.InputError, "bad-point-list", BAD_LIST),
    (dict(potential=quorin.Points([1.0, 1.5, 2.0], [0, float("nan"), 2])), quorin.InputError, "bad-point-list",
     "Points: V[1] is nan; every x and V must be a finite number"),
    (dict(levels=0), quorin.InputError, "bad-level-count",
     "levels (0): must be a count from 1 to 60 (the number of points), 'all', 'bound' or None"),
    (dict(levels="every"), quorin.InputError, "bad-level-count",
     "levels ('every'): must be a count from 1 to 60, 'all', 'bound' or None"),
    (dict(solver="lanczos"), quorin.InputError, "bad-solver",
     "solver ('lanczos'): must be 'auto', 'dense' or 'iterative'"),
    # Failed computations: exp(300) squared times 1e300, and a mass whose kinetic energy overflows.
    (dict(potential=quorin.Morse(re=1.2, beta=1000, de=1e300)), quorin.ComputationError, "potential-not-finite",
     "the run failed (potential-not-finite): The potential is not a finite number at every grid point (it leaves "
     "the range of double precision). Change the range or the parameters."),
    # The CLI's bounds on the mass: 1e-300 amu gave E0 = -6.4e291 cm-1.
    (dict(mass=1e-300), quorin.InputError, "mass", "mass (1e-300): the reduced mass must be from 1e-6 to 1e6 amu"),
    (dict(mass=1e7), quorin.InputError, "mass", "mass (1e+07): the reduced mass must be from 1e-6 to 1e6 amu"),
    (dict(xmin=0.0, xmax=1e-200), quorin.ComputationError, "matrix-not-finite",
     "the run failed (matrix-not-finite): The Hamiltonian matrix is not finite for this mass and range. "
     "Change the mass or the range."),
]


@pytest.mark.parametrize("changes, error, name, message", SOLVE_CASES)
def test_solve_refusals_and_failures(changes, error, name, message):
    with pytest.raises(error) as caught:
        quorin.solve(**{**GOOD, **changes})
    assert caught.value.name == name
    assert str(caught.value) == message
    assert isinstance(caught.value, quorin.Error)
    assert isinstance(caught.value, ValueError if error is quorin.InputError else ArithmeticError)


def test_the_mass_bounds_themselves_are_taken():
    for mass in (1e-6, 1e6):
        assert quorin.solve(**{**GOOD, "mass": mass}).problem.mass == mass


@pytest.fixture(scope="module")
def result():
    return quorin.solve(**GOOD)


ANALYSIS_CASES = [
    # (call on the result, name, message)
    (lambda r: quorin.fit(r, vmax=-1), "bad-vmax", "vmax (-1): Max EigenValue must be 0 or more."),
    (lambda r: quorin.fit(r, terms="xq"), "bad-terms",
     "terms ('xq'): must be some of the letters x, y and z, each once (for example 'xy', or '' for a straight "
     "line in v + 1/2)"),
    (lambda r: quorin.thermo(r, T=[300, 0]), "bad-temperature", "T (0): The temperature must be a number above 0 K."),
    (lambda r: quorin.thermo(r, T=1e308), "bad-temperature",
     "T (1e+308): The functions cannot be evaluated for these inputs (a result is out of range)."),
    (lambda r: quorin.thermo(r, T=300, max_level=0), "bad-level-count",
     "max_level (0): Max level used must be a whole number from 1 to 32767."),
    (lambda r: quorin.thermo(r, T=300, sigma=0), "bad-symmetry",
     "sigma (0): The symmetry number must be a number from 1 to 32767."),
]


@pytest.mark.parametrize("call, name, message", ANALYSIS_CASES)
def test_fit_and_thermo_refusals(result, call, name, message):
    with pytest.raises(quorin.InputError) as caught:
        call(result)
    assert caught.value.name == name
    assert str(caught.value) == message


BIG = 10**400  # beyond the double range
ARGUMENT_CASES = [
    # (call on the result of GOOD, name, message): every argument of the wrong type or out of
    # the double range, and every count that is not whole, is an InputError naming it.
    (lambda r: quorin.solve(**{**GOOD, "potential": (1.2746, 1.8677, 37244)}), "bad-argument",
     "potential ((1.2746, 1.8677, 37244)): must be a quorin.Morse, DoubleWell, CosSeries, SquareWell, Points or "
     "Formula, not of type tuple"),
    (lambda r: quorin.solve(**{**GOOD, "points": "60"}), "bad-argument",
     "points ('60'): must be a real number, not of type str"),
    (lambda r: quorin.solve(**{**GOOD, "mass": BIG}), "mass",
     "mass (" + "1" + "0" * 63 + "...): must be a number within the double range (about 1.8e308)"),
    (lambda r: quorin.solve(**{**GOOD, "xmin": [0.8]}), "range", "xmin ([0.8]): must be a real number, not of type list"),
    (lambda r: quorin.solve(**{**GOOD, "xmin": None}), "range",
     "xmin and xmax: both are required (only a CosSeries or a Formula with a period has a default range, "
     "one period)"),
    (lambda r: quorin.solve(**{**GOOD, "levels": 2**64}), "bad-level-count",
     "levels (18446744073709551616): must be a count from 1 to 60 (the number of points), 'all', 'bound' or None"),
    (lambda r: quorin.solve(**{**GOOD, "levels": 2.5}), "bad-level-count",
     "levels (2.5): must be a count from 1 to 60, 'all', 'bound' or None"),
    (lambda r: quorin.Morse(re="1.27", beta=1.87, de=37244), "bad-argument",
     "re ('1.27'): must be a real number, not of type str"),
    (lambda r: quorin.DoubleWell(c2=True), "bad-argument", "c2 (True): must be a real number, not of type bool"),
    (lambda r: quorin.CosSeries(v3=1j), "bad-argument", "v3 (1j): must be a real number, not of type complex"),
    (lambda r: quorin.SquareWell(x1=None, x2=1), "bad-argument",
     "x1 (None): must be a real number, not of type NoneType"),
    (lambda r: quorin.Points("1 2", [0, 1]), "bad-point-list",
     "Points: x must be a one-dimensional sequence of numbers, not of type str"),
    (lambda r: quorin.Points([1.0, 2.0], [0, "high"]), "bad-point-list",
     "Points: V ([0, 'high']) must be a one-dimensional sequence of numbers"),
    (lambda r: quorin.fit(r, vmax=float("nan")), "bad-vmax", "vmax (nan): must be a whole number, 0 or more"),
    (lambda r: quorin.fit(r, vmax=2.5), "bad-vmax", "vmax (2.5): must be a whole number, 0 or more"),
    (lambda r: quorin.fit(r, vmax=BIG), "bad-vmax",
     "vmax (" + "1" + "0" * 63 + "...): must be a number within the double range (about 1.8e308)"),
    (lambda r: quorin.fit(r, terms=["x"]), "bad-terms",
     "terms (['x']): must be some of the letters x, y and z, each once (for example 'xy', or '' for a straight "
     "line in v + 1/2)"),
    (lambda r: quorin.fit(r.problem), "bad-argument",
     "result (Problem(Morse(re=1.2746, beta=1.8677, de=37244), xmin=0.8, xmax=...): must be a quorin.Result, "
     "not of type quorin.Problem"),
    (lambda r: quorin.thermo(r, T=300, sigma=1.5), "bad-symmetry",
     "sigma (1.5): must be a whole number from 1 to 32767"),
    (lambda r: quorin.thermo(r, T=300, max_level=2.5), "bad-level-count",
     "max_level (2.5): must be a whole number from 1 to 32767"),
    (lambda r: quorin.thermo(r, T=300, sigma="2"), "bad-symmetry", "sigma ('2'): must be a real number, not of type str"),
    (lambda r: quorin.thermo(r, T="300"), "bad-temperature", "T ('300'): must be a number or an array of numbers (K)"),
    (lambda r: quorin.thermo(r, T=[300, "hot"]), "bad-temperature",
     "T ([300, 'hot']): must be a number or an array of numbers (K)"),
    (lambda r: quorin.check("result"), "bad-argument", "result ('result'): must be a quorin.Result, not of type str"),
]


@pytest.mark.parametrize("call, name, message", ARGUMENT_CASES)
def test_bad_arguments_are_input_errors(result, call, name, message):
    with pytest.raises(quorin.InputError) as caught:
        call(result)
    assert caught.value.name == name
    assert str(caught.value) == message


def test_whole_numbers_given_as_floats_or_numpy_numbers_are_taken(result):
    import numpy as np
    assert len(quorin.fit(result, vmax=np.float64(5.0)).levels) == 6
    assert quorin.thermo(result, T=300, sigma=np.int32(2), max_level=4.0).levels == 4
    assert quorin.solve(**{**GOOD, "points": np.int64(60), "levels": np.int16(3)}).levels.shape == (3,)


def test_counts_past_the_levels_are_cut_with_a_warning(result):
    with pytest.warns(UserWarning, match=r"^vmax 50: Only 20 energy levels available; fitting v = 0 to 19$"):
        fit = quorin.fit(result, vmax=50)
    assert len(fit.levels) == 20
    with pytest.warns(UserWarning, match=r"^max_level 100: Only 60 energy levels available$"):
        thermo = quorin.thermo(result, T=300, max_level=100)
    assert thermo.levels == 60
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert len(quorin.fit(result, vmax=19).levels) == 20
        assert quorin.thermo(result, T=300, max_level=60).levels == 60


def analysis_rule_cases():
    """The table of the analysis rules' limits, as the engine's tests and the other front ends read it."""
    lines = subprocess.run([os.environ["QUORIN_ENGINE_REFERENCE"], "analysis-rules"], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    return [line.split() for line in lines]


RULE_NAMES = {"negative-max": "bad-vmax", "temperature": "bad-temperature", "temperature-range": "bad-temperature",
              "level-count": "bad-level-count", "symmetry": "bad-symmetry"}


def test_every_limit_of_the_analysis_rules_on_both_sides():
    # The window's and quorin-cli's start-up problem: 20 points, 6 levels listed.
    run = quorin.solve(quorin.Morse(re=1.207, beta=2.3931, de=51707), xmin=0.9, xmax=1.8, points=20, mass=1.00787)
    for case in analysis_rule_cases():
        if case[0] == "fit":
            call = lambda: quorin.fit(run, vmax=float(case[1]))
            levels, cut, refusal = int(case[2]), case[3] == "1", case[4]
        else:
            max_level = None if case[2] == "-" else float(case[2])
            call = lambda: quorin.thermo(run, T=float(case[1]), sigma=float(case[3]), max_level=max_level)
            levels, cut, refusal = int(case[4]), case[5] == "1", case[6]
        # The window rounds a count that is not whole; the module refuses it, as a refusal of
        # that count.
        fraction = {"fit": [("negative-max", case[1])]}.get(case[0], [("level-count", case[2]), ("symmetry", case[3])])
        for rule, text in fraction:
            if text != "-" and not float(text).is_integer():
                refusal = rule
                break
        if refusal != "-":
            with pytest.raises(quorin.InputError) as caught:
                call()
            assert caught.value.name == RULE_NAMES[refusal], case
            continue
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            out = call()
        assert (len(out.levels) if case[0] == "fit" else out.levels) == levels, case
        assert bool(caught) == cut, case
