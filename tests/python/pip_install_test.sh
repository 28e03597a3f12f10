#!/usr/bin/env bash
# pip install --no-build-isolation . in a fresh virtual environment that sees the system's
# packages (numpy, setuptools, pybind11 through CMake), without the network; then the module
# imports from the environment, outside the source tree, and solves.
#   pip_install_test.sh PYTHON SOURCE_DIR
set -euo pipefail
python=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$work/venv/bin/python" -m pip install --no-build-isolation --quiet "$src"
cd "$work"
PYTHONPATH= "$work/venv/bin/python" - <<'PY'
import quorin
where = quorin.__file__
assert "/venv/" in where, where
r = quorin.solve(quorin.Morse(re=1.207, beta=2.3931, de=51707), xmin=0.9, xmax=1.8, points=20, mass=1.00787)
assert len(r.levels) == 6 and 0 < r.levels[0] < r.levels[1], r.levels
print("installed in", where)
PY
"$work/venv/bin/python" -m pip uninstall --yes --quiet quorin
echo "1 passed, 0 failed"
