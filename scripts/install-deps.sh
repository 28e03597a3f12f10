#!/usr/bin/env bash
# Installs the Debian 12 packages Quorin needs to build, test, fuzz and benchmark; only what is
# missing, so a second call costs nothing. Run as root.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev                    # the windows
  qt6-svg-dev                               # the plot saved as SVG
  libgtest-dev libgmock-dev                 # tests
  libcli11-dev nlohmann-json3-dev           # quorin-cli: options and JSON
  libeigen3-dev libspectra-dev libkissfft-dev   # the matrix-free solver for large grids
  libmuparser-dev                           # potentials typed as formulas
  libcerf-dev                               # the Voigt line shape of line-list spectra (MIT)
  pybind11-dev python3-dev python3-numpy python3-pytest   # the Python module and its tests
  python3-pandas python3-venv python3-setuptools python3-pip   # files read by pandas; pip install into a venv
  xvfb xauth x11-apps imagemagick           # a display for the screenshot test, and for xvfb-run
  libbenchmark-dev liblapacke-dev libopenblas-dev   # benchmarks only: the program never links LAPACK
  clang-14 libclang-rt-14-dev               # the fuzzers (libFuzzer and the sanitizer runtimes)
  librsvg2-bin help2man dpkg-dev file       # the package: PNG icons, manual pages, shlibdeps
  lintian appstream desktop-file-utils python3-xlib  # package checks; python3-xlib sends a window close
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
