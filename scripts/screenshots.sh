#!/usr/bin/env bash
# Builds Quorin and renders the README's pictures into docs/images: the main window after a
# run, the plot as a figure with eigenvectors, the level check, the thermodynamic table and the
# Franck-Condon window.
# The windows are drawn offscreen (no display needed); the script fails when a picture cannot
# be made. BUILD_DIR names the build folder (default build-screenshots); a folder that is
# configured already is used as it is, so CI renders from the build its tests made.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-screenshots}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUORIN_BUILD_PYTHON=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target quorin_screenshots
QT_QPA_PLATFORM=offscreen "$build/scripts/screenshots/quorin_screenshots" docs/images
