#!/usr/bin/env bash
# Builds the printer-settings tool (and the library it needs, nothing else)
# and runs it with the arguments given ("show" when there are none), on Linux
# over the stand-in machine.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
source scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}"
log="$here/build/run-build.log"
mkdir -p build
if ! { cmake --preset native && cmake --build --preset native -j "$(nproc)" --target printer-settings; } \
  >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "error: building the tool failed; the build's output is in $log" >&2
  exit 1
fi
[ $# -eq 0 ] && set -- show
exec "$here/build/native/tools/printer-settings/printer-settings" "$@"
