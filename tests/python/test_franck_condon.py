"""franck_condon(): the same doubles as the engine's C++ path and as quorin-cli fcf --format json,
the forms of the transition dipole, and the refusals with their sentences."""
import json
import os
import subprocess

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
    assert fc.fcf.shape == (40, 40)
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
    ({}, dict(vmax_upper=120), "bad-vmax",
     "The highest upper level must be from v' = 0 to 119 (the upper state has 120 levels), not 120."),
    ({}, dict(T=-1), "bad-temperature", "The temperature must be a number of K, 0 or above, not -1."),
    ({}, dict(spectrum="raman"), "bad-spectrum", "spectrum ('raman'): must be 'absorption' or 'emission'"),
    ({}, dict(tdm_unit="D"), "bad-dipole", "tdm_unit ('D'): must be 'debye' or 'au'"),
])
def test_refusals(changes, kwargs, name, message):
    with pytest.raises(quorin.InputError) as e:
        quorin.franck_condon(solve(LOWER), solve(UPPER, **changes), **kwargs)
    assert e.value.name == name
    assert str(e.value) == message
