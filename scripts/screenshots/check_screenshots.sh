#!/usr/bin/env bash
# Renders the README's pictures into a fresh folder and checks each: written, not empty, and
# as large as the one in the committed folder (a window that lost or gained a control, or did
# not open at all, changes its size; the pixels themselves are not compared).
#   check_screenshots.sh RENDERER COMMITTED_IMAGES_FOLDER
set -euo pipefail
renderer=$1
committed=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$renderer" "$out"
size() { # width x height from the PNG header (bytes 16..23, big-endian)
  od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}
status=0
for name in main_window figure level_check thermo_table franck_condon; do
  png=$out/$name.png
  if [[ ! -s $png ]]; then
    echo "$name.png was not written"; status=1; continue
  fi
  if [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    echo "$name.png is not a PNG file"; status=1; continue
  fi
  if [[ ! -f $committed/$name.png ]]; then
    echo "docs/images/$name.png is missing: run scripts/screenshots.sh and commit it"; status=1; continue
  fi
  if [[ $(size "$png") != $(size "$committed/$name.png") ]]; then
    echo "$name.png is $(size "$png"), docs/images/$name.png is $(size "$committed/$name.png"): run scripts/screenshots.sh"
    status=1
  fi
done
[[ $status == 0 ]] && echo "5 passed, 0 failed"
exit $status
