#!/usr/bin/env bash
# Builds and runs the benchmarks (one thread for OpenBLAS, so the comparison is fair), then
# the Python module's benchmark. iterative_bench times the matrix-free solver against dsyevr
# and dsyevd up to 10,000 points and then 100,000 points alone (time and peak memory); it
# takes several minutes, most of them LAPACK's at 10,000 points. A first argument that names a
# benchmark runs that one alone: "scripts/bench.sh iterative" prints the iterative solver's
# times and its ratios to dsyevr and dsyevd, then the time and peak memory of 100,000 points.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUORIN_BUILD_UI=OFF -DQUORIN_BUILD_BENCH=ON
cmake --build build-bench -j"$(nproc)"
export OPENBLAS_NUM_THREADS=1
if [ $# -gt 0 ] && [ -x "build-bench/bench/$1_bench" ]; then
  name=$1
  shift
  echo "== build-bench/bench/${name}_bench"
  exec "build-bench/bench/${name}_bench" "$@"
fi
for b in build-bench/bench/*_bench; do
  echo "== $b"
  "$b" "$@"
done
# The Python module against numpy.linalg.eigh, when the module is built (QUORIN_BUILD_PYTHON).
if grep -q '^QUORIN_BUILD_PYTHON:BOOL=ON' build-bench/CMakeCache.txt; then
  echo "== python/quorin.solve against numpy.linalg.eigh"
  cmake --build build-bench --target python_bench
  echo "== python/quorin.solve: how soon Ctrl+C stops a run of 5000 points"
  cmake --build build-bench --target python_interrupt_bench
fi
