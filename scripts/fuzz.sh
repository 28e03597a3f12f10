#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang 14 (AddressSanitizer + UBSan) in
# build-fuzz and runs each for a bounded time from its seed corpus in fuzz/corpus/<name>/.
# Fails on any crash, timeout, memory blow-up, broken property or sanitizer report; the
# input that caused it is kept in build-fuzz/artifacts/.
#   FUZZ_SECONDS  time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

seconds="${FUZZ_SECONDS:-60}"
targets=(point_file_fuzzer column_reader_fuzzer clipboard_fuzzer number_fuzzer format_fuzzer run_fuzzer problem_file_fuzzer
         cli_args_fuzzer scan_reader_fuzzer formula_fuzzer iterative_solver_fuzzer)

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release \
  -DQUORIN_FUZZ=ON -DQUORIN_BUILD_UI=OFF -DBUILD_TESTING=OFF
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p build-fuzz/artifacts
summary=()
for t in "${targets[@]}"; do
  # New inputs go to a scratch folder; the committed seeds stay as they are.
  work="build-fuzz/corpus/$t"
  mkdir -p "$work"
  log="build-fuzz/$t.log"
  echo "== $t (${seconds} s)"
  if ! "build-fuzz/fuzz/$t" "$work" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "FAILED: $t (log: $log)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  summary+=("$t: ${runs:-?} executions, cov ${cov:-?}, ft ${ft:-?}")
done
echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
echo "fuzz: ${#targets[@]} passed, 0 failed"
