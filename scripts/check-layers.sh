#!/usr/bin/env bash
# Fails when a layer includes a layer above it: engine/ may include only engine/ and the
# standard library (<...> headers of the C++ library, no Qt); text/ only engine/ and text/;
# gui/core/ no Qt and nothing of gui/ outside gui/core/; cli/ only engine/, text/ and cli/, no
# Qt; python/ only engine/, text/ and python/, no Qt. The compiler keeps the same boundaries
# (each layer's include folder); this check names every stray line at once.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
check() { # folder, allowed quoted-include prefix regex, forbidden angle-include regex
  local folder=$1 allowed=$2 forbidden=$3
  while IFS= read -r line; do
    echo "layering: $line"
    status=1
  done < <(grep -HnE '^\s*#\s*include\s*"' "$folder"/*.h "$folder"/*.cpp | grep -vE "#\s*include\s*\"($allowed)" || true)
  while IFS= read -r line; do
    echo "layering: $line"
    status=1
  done < <(grep -HnE "^\s*#\s*include\s*<($forbidden)" "$folder"/*.h "$folder"/*.cpp || true)
}
check engine 'engine/' 'Q|qt|nlohmann|CLI|gtest|benchmark'
check text 'engine/|text/' 'Q|qt|CLI|gtest|benchmark'
check gui/core 'engine/|text/|gui/core/' 'Q|qt|CLI|gtest|benchmark'
check cli 'engine/|text/|cli/' 'Q|qt|pybind|gtest|benchmark'
check python 'engine/|text/|python/' 'Q|qt|CLI|gtest|benchmark'
exit $status
