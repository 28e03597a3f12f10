"""franck_condon(): the same doubles as the engine's C++ path and as quorin-cli fcf --format json,
the forms of the transition dipole, and the refusals with their sentences."""
import json
import os
import signal
import subprocess
import threading

import numpy as np
import pytest

import quorin

GRID = dict(xmin=0.7, xmax=2.4, points=120, mass=0.979593)
LOWER = (1.2746, 1.8677, 37244.0)
UPPER = (1.52, 1.55, 21000.0)
TE, T, FWHM, C0, C1, X0 = 24000.0, 1500.0, 60.0, 1.3, -0.4, 1.3
# Both curves list more levels than the grid holds bound; the warnings about them are not the point here.
pytestmark = pytest.mark.filterwarnings("ignore:Levels v = :UserWarning")
TABLES = ["fcf", "overlap", "r_centroid", "wavenumber", "einstein_A"]


def solve(morse, **changes):
    grid = dict(GRID, **changes)
    re, beta, de = morse
    return quorin.solve(quorin.Morse(re=re, beta=beta, de=de), **grid)


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float64).view(np.uint64)


def engine_reference():
    args = [GRID["xmin"], GRID["xmax"], GRID["points"], GRID["mass"], *LOWER, *UPPER, TE, T, FWHM, C0, C1, X0]
    out = np.frombuffer(subprocess.run([os.environ["QUORIN_ENGINE_REFERENCE"], "fcf"] + [float(v).hex() for v in args],
                                       check=True, capture_output=True).stdout, dtype=np.float64)
    rows, cols = int(out[0]), int(out[1])
    at, ref = 2, {}
    for name in TABLES:
        ref[name] = out[at:at + rows * cols].reshape(rows, cols)
        at += rows * cols
    ref["lifetime"] = out[at:at + rows]
    at += rows
    n = int(out[at])
    ref["spectrum.wavenumber"] = out[at + 1:at + 1 + n]
    ref["spectrum.intensity"] = out[at + 1 + n:at + 1 + 2 * n]
    return ref


def cli_json(tmp_path):
    files = []
    for name, (re, beta, de) in (("lower", LOWER), ("upper", UPPER)):
        path = tmp_path / f"{name}.json"
        path.write_text(json.dumps(dict(source="morse", params=dict(Re=re, beta=beta, De=de), **GRID)))
        files.append(str(path))
    run = subprocess.run([os.environ["QUORIN_CLI"], "fcf", *files, "--Te", repr(TE), "--T", repr(T), "--fwhm",
                          repr(FWHM), "--tdm", f"{C0!r},{C1!r}", "--tdm-x0", repr(X0), "--format", "json"],
                         check=True, capture_output=True, text=True)
    data = json.loads(run.stdout)
    # No r-centroid is written null: NaN, as the other two give it.
    out = {name: np.array([[np.nan if v is None else v for v in row] for row in data[name]]) for name in TABLES}
    out["lifetime"] = np.array([np.inf if v is None else v for v in data["lifetime"]])
    out["spectrum.wavenumber"] = np.array(data["spectrum"]["wavenumber"])
    out["spectrum.intensity"] = np.array(data["spectrum"]["intensity"])
    return out


def test_python_cli_and_engine_agree_bit_for_bit(tmp_path):
    fc = quorin.franck_condon(solve(LOWER), solve(UPPER), Te=TE, T=T, fwhm=FWHM, tdm=[C0, C1], tdm_x0=X0)
    ours = {name: fc[name] for name in TABLES}
    ours["lifetime"] = fc.lifetime
    ours["spectrum.wavenumber"] = fc.spectrum.wavenumber
    ours["spectrum.intensity"] = fc.spectrum.intensity
    # The bound levels of each curve, fewer than the 40 each lists.
    bound = quorin.solve(quorin.Morse(re=UPPER[0], beta=UPPER[1], de=UPPER[2]), levels="bound", **GRID)
    assert fc.fcf.shape[0] == len(bound.levels) < 40
    assert fc.unbound_left_out["upper"] == GRID["points"] - len(bound.levels)
    assert np.isnan(fc.r_centroid).any(), "the pair should have bands without an r-centroid"
    for label, other in (("engine", engine_reference()), ("quorin-cli", cli_json(tmp_path))):
        for name, expected in other.items():
            assert ours[name].shape == expected.shape, (label, name)
            differ = np.count_nonzero(bits(ours[name]) != bits(expected))
            assert differ == 0, f"{label} {name}: {differ} doubles differ"


def test_dipole_forms_give_the_same_moments(tmp_path):
    lower, upper = solve(LOWER), solve(UPPER)
    x = np.linspace(0.5, 2.6, 30)
    mu = C0 + C1 * (x - X0)
    table = tmp_path / "mu.txt"
    table.write_text("R/bohr  mu/au\n" + "".join(f"{xi / 0.529177249!r} {mi!r}\n" for xi, mi in zip(x, mu)))
    by_array = quorin.franck_condon(lower, upper, tdm=np.column_stack([x, mu]))
    by_file = quorin.franck_condon(lower, upper, tdm=str(table), tdm_unit="au")
    # The file's x in bohr comes back to angstrom within rounding; mu in au is 2.541747 debye
    # (to the seven digits written here).
    np.testing.assert_allclose(by_file.transition_moment, by_array.transition_moment * 2.541747, rtol=0, atol=2e-6)
    constant = quorin.franck_condon(lower, upper, tdm=2.0)
    np.testing.assert_array_equal(constant.transition_moment, 2.0 * constant.overlap)
    assert by_array.fcf.flags.writeable is False


@pytest.mark.parametrize("changes, kwargs, name, message", [
    (dict(points=100), {}, "different-grid",
     "The two curves must be solved on the same grid: the lower state has 120 points, the upper state 100."),
    (dict(mass=1.0), {}, "different-mass",
     "The two curves must have the same mass: 0.979593 amu for the lower state, 1 amu for the upper state."),
    ({}, dict(levels="all", vmax_upper=120), "bad-vmax",
     "The highest upper level must be from v' = 0 to 119 (the upper state has 120 levels), not 120."),
    ({}, dict(fwhm=1e-9), "spectrum-too-large", None),
    ({}, dict(fwhm=1e300), "bad-fwhm", "The line width (FWHM) must be at most 100000 cm-1, not 1e+300."),
    ({}, dict(T=-1), "bad-temperature", "The temperature must be a number of K, 0 or above, not -1."),
    ({}, dict(spectrum="raman"), "bad-spectrum", "spectrum ('raman'): must be 'absorption' or 'emission'"),
    ({}, dict(tdm_unit="D"), "bad-dipole", "tdm_unit ('D'): must be 'debye' or 'au'"),
])
def test_refusals(changes, kwargs, name, message):
    with pytest.raises(quorin.InputError) as e:
        quorin.franck_condon(solve(LOWER), solve(UPPER, **changes), **kwargs)
    assert e.value.name == name
    if message is None:
        assert str(e.value).startswith("The spectrum with lines of FWHM 1e-09 cm-1 across the bands from ")
    else:
        assert str(e.value) == message


@pytest.mark.parametrize("kwargs, name, message", [
    (dict(upper="b"), "bad-argument", "upper ('b'): must be a quorin.Result"),
    (dict(tdm=bytearray(b"1")), "bad-dipole", "tdm (bytearray(b'1')): must be a number"),
    (dict(tdm=b"1"), "bad-dipole", "tdm (b'1'): must be a number"),
    (dict(tdm=["1", "2"]), "bad-dipole", "tdm (['1', '2']): must be a number"),
    (dict(tdm=float("nan")), "bad-dipole", "tdm (nan): must be a finite number"),
    (dict(tdm=[1.0, 2.0], tdm_x0="1"), "bad-dipole", "tdm_x0 ('1'): must be a real number"),
    (dict(T="300"), "bad-temperature", "T ('300'): must be a real number"),
    (dict(fwhm=None), "bad-fwhm", "fwhm (None): must be a real number"),
    (dict(Te=b"1"), "bad-te", "Te (b'1'): must be a real number"),
    (dict(shape=1), "bad-shape", "shape (1): must be 'gaussian' or 'lorentzian'"),
    (dict(levels=0), "bad-levels", "levels (0): must be 'bound', 'all', 'listed', a count of 1 or more, or None"),
])
def test_every_argument_is_checked_and_named(kwargs, name, message):
    args = dict(lower=solve(LOWER), upper=solve(UPPER))
    args.update(kwargs)
    lower, upper = args.pop("lower"), args.pop("upper")
    with pytest.raises(quorin.InputError) as e:
        quorin.franck_condon(lower, upper, **args)
    assert e.value.name == name
    assert str(e.value).startswith(message)


def test_levels_and_the_area_of_a_narrow_profile():
    lower, upper = solve(LOWER), solve(UPPER)
    every = quorin.franck_condon(lower, upper, levels="all", Te=TE)
    assert every.fcf.shape == (120, 120) and every.unbound_left_out == {"lower": 0, "upper": 0}
    # A display cut leaves the lifetimes and populations as they are.
    cut = quorin.franck_condon(lower, upper, Te=TE, vmax_lower=1, T=3000)
    full = quorin.franck_condon(lower, upper, Te=TE, T=3000)
    np.testing.assert_array_equal(cut.lifetime, full.lifetime)
    np.testing.assert_array_equal(cut.populations, full.populations[:2])
    # Lines far narrower than the old profile step keep their area.
    fc = quorin.franck_condon(lower, upper, Te=TE, levels=2, fwhm=0.02)
    assert fc.area_check["ratio"] == pytest.approx(1, abs=1e-9)
    assert quorin.franck_condon(lower, upper, Te=TE).area_check is None


def test_ctrl_c_stops_franck_condon_and_the_module_goes_on():
    # A real SIGINT during a long analysis (every level of two 710-point runs, all populated,
    # broadened by Lorentzians: seconds when left to run).
    grid = dict(GRID, points=710, xmax=3.0)
    lower, upper = solve(LOWER, **grid), solve(UPPER, **grid)
    timer = threading.Timer(0.5, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        quorin.franck_condon(lower, upper, Te=TE, levels="all", T=1e6, spectrum="emission", shape="lorentzian",
                             fwhm=100)
    timer.join()
    assert quorin.franck_condon(solve(LOWER), solve(UPPER), Te=TE).fcf.shape[1] > 0
