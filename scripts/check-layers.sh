#!/usr/bin/env bash
# Fails when a layer includes a layer above it: engine/ may include only engine/ and the
# standard library (<...> headers of the C++ library, no Qt); text/ only engine/ and text/;
# gui/core/ no Qt and nothing of gui/ outside gui/core/.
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
exit $status
