"""The files Save Results and Save Eigenvectors write, read by numpy and pandas with nothing but
the separator and the comment character: column names from the first line, every row, no
comment taken for data. The helper result_files_writer (built with the tests) writes them for
the start-up Morse problem on 60 points; quorin.solve gives the same run to compare with."""
import json
import os
import subprocess

import numpy as np
import pandas as pd
import pytest

import quorin

LEVELS = 20


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("files")
    subprocess.run([os.environ["QUORIN_RESULT_FILES_WRITER"], str(folder)], check=True)
    return folder


@pytest.fixture(scope="module")
def run():
    return quorin.solve(quorin.Morse(re=1.207, beta=2.3931, de=51707), xmin=0.9, xmax=1.8, points=60, mass=1.00787)


@pytest.mark.parametrize("name,sep", [("levels.csv", ","), ("levels.tsv", "\t")])
def test_results_file_reads_in_pandas_and_numpy(files, run, name, sep):
    path = files / name
    # round_trip: pandas' default parser may miss the last bit of a 17-digit number.
    table = pd.read_csv(path, sep=sep, comment="#", float_precision="round_trip")
    assert list(table.columns) == ["v", "E(v)", "E(v)-E(0)", "E(v)-E(v-1)", "<x>", "sqrt<x^2>", "Calc E(v)", "Diff", "status"]
    assert len(table) == LEVELS
    assert list(table["v"]) == list(range(LEVELS))
    np.testing.assert_array_equal(table["E(v)"].to_numpy(), run.levels[:LEVELS])
    np.testing.assert_array_equal(table["<x>"].to_numpy(), run.x_mean[:LEVELS])
    assert np.isnan(table["E(v)-E(v-1)"][0]) and np.isnan(table["Calc E(v)"][3])
    assert set(table["status"]) <= {"confined", "touches-edge", "not-bound"}

    array = np.genfromtxt(path, delimiter=sep, names=True)
    assert len(array) == LEVELS
    # numpy keeps only the letters and digits of a name.
    assert array.dtype.names[:4] == ("v", "Ev", "EvE0", "EvEv1")
    np.testing.assert_array_equal(array["Ev"], run.levels[:LEVELS])


def test_eigenvector_files_in_both_normalisations(files, run):
    total = pd.read_csv(files / "vectors_sum.csv", comment="#", float_precision="round_trip")
    integral = np.genfromtxt(files / "vectors_integral.csv", delimiter=",", names=True)
    assert list(total.columns[:3]) == ["x (A)", "V (cm-1)", "psi_0"]
    assert len(total) == len(integral) == 60
    np.testing.assert_array_equal(total["x (A)"].to_numpy(), run.x)
    np.testing.assert_array_equal(total["psi_0"].to_numpy(), run.vectors[:, 0])
    dx = (1.8 - 0.9) / 59
    for v in range(LEVELS):
        psi = total[f"psi_{v}"].to_numpy()
        phi = integral[f"psi_{v}"]
        assert np.sum(psi**2) == pytest.approx(1, abs=1e-12)
        assert np.sum(phi**2) * dx == pytest.approx(1, abs=1e-12)
        np.testing.assert_allclose(phi, psi / np.sqrt(dx), rtol=1e-14, atol=1e-15)
    notes = [line for line in (files / "vectors_integral.csv").read_text().splitlines() if line.startswith("#")]
    assert notes[-1] == "# normalisation: integral of psi^2 dx = 1 with x in angstrom (psi in angstrom^-1/2)"


def test_vectors_normalized_agree_with_each_other_and_the_files(files, run):
    total = run.vectors_normalized()
    integral = run.vectors_normalized("integral")
    dx = (1.8 - 0.9) / 59
    assert total.shape == integral.shape == (60, LEVELS)
    np.testing.assert_array_equal(total, run.vectors)
    np.testing.assert_allclose(integral * np.sqrt(dx), total, rtol=1e-14, atol=1e-15)
    np.testing.assert_allclose(np.sum(integral**2, axis=0) * dx, 1, atol=1e-12)
    # The file's columns are the same doubles, and the arrays are the caller's to change.
    written = np.genfromtxt(files / "vectors_integral.csv", delimiter=",", names=True)
    for v in range(LEVELS):
        np.testing.assert_array_equal(written[f"psi_{v}"], integral[:, v])
    integral[0, 0] = 0
    with pytest.raises(quorin.InputError, match="normalization"):
        run.vectors_normalized("max")


def test_cli_csv_with_vectors_reads_as_two_single_tables(tmp_path, run):
    # quorin-cli writes the levels to -o FILE.csv and the eigenvectors to FILE.vectors.csv: each
    # file one table that pandas reads unaided, the same doubles as the run.
    levels = tmp_path / "levels.csv"
    subprocess.run([os.environ["QUORIN_CLI"], "solve", "--points", "60", "--levels", str(LEVELS), "--format",
                    "csv", "--vectors", "--rotational", "-o", str(levels)], check=True, capture_output=True)
    table = pd.read_csv(levels, comment="#", float_precision="round_trip")
    assert len(table) == LEVELS and list(table.columns[:2]) == ["v", "E_cm-1"]
    assert list(table.columns[-3:]) == ["B_v", "B_v_MHz", "D_v"]
    np.testing.assert_array_equal(table["E_cm-1"].to_numpy(), run.levels[:LEVELS])
    vectors = pd.read_csv(tmp_path / "levels.vectors.csv", comment="#", float_precision="round_trip")
    assert list(vectors.columns) == ["x_A", "V_cm-1"] + [f"psi_{v}" for v in range(LEVELS)]
    assert len(vectors) == 60
    np.testing.assert_array_equal(vectors["x_A"].to_numpy(), run.x)
    np.testing.assert_array_equal(vectors["psi_3"].to_numpy(), run.vectors[:, 3])


def test_double_well_shift_is_the_same_in_python_json_and_csv():
    # The shift is the polynomial's lowest grid value, computed here on the grid rule
    # x(i) = xmin + i step (the same doubles): 5000 (dx/2)^2 on this grid symmetric about 0.
    # E(0) + shift is the harmonic w / 2 (w from C2 and the mass in the program's constants).
    c2, points = 5000.0, 100
    r = quorin.solve(quorin.DoubleWell(c2=c2), xmin=-1.5, xmax=1.5, points=points, mass=1.0)
    x = -1.5 + np.arange(points) * (3.0 / (points - 1))
    assert r.shift == np.min((x * x) * c2)
    w = np.sqrt(2 * c2 / 219474.63 * 0.529177**2 / 1822.888506) * 219474.63
    assert r.levels[0] + r.shift == pytest.approx(w / 2, abs=1e-3)
    assert abs(r.levels[0] - w / 2) > 1
    args = [os.environ["QUORIN_CLI"], "solve", "--source", "double-well", "--param", f"C2={c2}", "--xmin", "-1.5",
            "--xmax", "1.5", "--points", str(points), "--mass", "1"]
    as_json = json.loads(subprocess.run(args + ["--format", "json"], check=True, capture_output=True, text=True).stdout)
    assert as_json["shift"] == r.shift
    as_csv = subprocess.run(args + ["--format", "csv"], check=True, capture_output=True, text=True).stdout
    line = next(l for l in as_csv.splitlines() if l.startswith("# shift_cm-1 = "))
    assert float(line.split()[3]) == r.shift
    assert quorin.solve(quorin.Morse(re=1.207, beta=2.3931, de=51707), xmin=0.9, xmax=1.8, points=20, mass=1.0).shift == 0
