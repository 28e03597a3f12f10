#!/usr/bin/env bash
# Peak memory (and time) of quorin-cli on the inputs that once cost the most, measured with
# /usr/bin/time -v and printed as a table. Not a test: the numbers depend on the machine.
#   - solve --levels all --vectors at 4000 points, in each format (the matrix alone is 128 MB;
#     the table output is some 160 MB): every output streams, so the peak stays near the
#     solver's own;
#   - a scan of 20,000 combinations of a 700-point list (combinations are made one at a time);
#   - the refusal of a 5 MB problem file (an unknown key of 5 MB).
# Usage: scripts/memory-check.sh [BUILD_DIR]   (default build; builds quorin-cli there)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUORIN_BUILD_UI=OFF
fi
cmake --build "$build" --target quorin-cli -j2 >/dev/null
cli="$build/cli/quorin-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Large grids: allowed by an option in some versions, by default in others.
large=()
if "$cli" help solve | grep -q -- --allow-large-grid; then
  large=(--allow-large-grid)
fi

printf '%-52s %12s %10s %6s\n' "run" "peak (MB)" "time (s)" "exit"
measure() { # NAME OUTPUT COMMAND...
  local name="$1" output="$2"
  shift 2
  local status=0
  /usr/bin/time -v -o "$work/time" "$@" >"$output" 2>"$work/err" || status=$?
  local kb seconds
  kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time")
  seconds=$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
  printf '%-52s %12.1f %10s %6s\n' "$name" "$(echo "$kb / 1024" | bc -l)" "$seconds" "$status"
}

solve=(solve --points 4000 "${large[@]}" --xmin 0.5 --xmax 4 --levels all --vectors)
for format in table csv json; do
  measure "solve 4000 points, all levels, vectors, $format" /dev/null "$cli" "${solve[@]}" --format "$format"
done
measure "the same, table, to an -o file" /dev/null "$cli" "${solve[@]}" --format table -o "$work/levels.txt"
echo "  (table output: $(du -m "$work/levels.txt" | cut -f1) MB)"
rm -f "$work/levels.txt"

# A Morse curve of 700 points, and 100 masses x 200 upper ends: 20,000 combinations.
awk 'BEGIN { print 700; for (i = 0; i < 700; i++) { x = 0.6 + i * 0.005; e = 1 - exp(-1.87 * (x - 1.27)); printf "%.6f %.6f\n", x, 37244 * e * e } }' >"$work/curve.txt"
printf '{"source": "points", "data_file": "curve.txt", "xmin": 0.8, "xmax": 2.5, "points": 20}\n' >"$work/scan.json"
masses=$(seq -s, 0.90 0.001 0.999)
ends=$(seq -s, 2.0 0.002 2.398)
measure "scan of 20,000 combinations (700-point list), csv" /dev/null \
  "$cli" scan "$work/scan.json" --vary "mass=$masses" --vary "xmax=$ends" --format csv -j 2

# A problem file of 5 MB: one unknown key.
{ printf '{"'; head -c 5000000 /dev/zero | tr '\0' k; printf '": 1}\n'; } >"$work/big.json"
measure "refusing a 5 MB problem file" /dev/null "$cli" solve "$work/big.json"
echo "  (its sentence: $(cut -c 1-120 "$work/err"))"
