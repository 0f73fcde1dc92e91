#!/usr/bin/env bash
# Builds the library and runs the printer-settings tool with the arguments
# given ("show" when there are none), on Linux over the stand-in machine.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
source scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}"
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" >/dev/null
[ $# -eq 0 ] && set -- show
exec "$here/build/native/tools/printer-settings/printer-settings" "$@"
