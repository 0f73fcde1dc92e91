#!/usr/bin/env bash
# Builds and runs every test: native over the stand-in machine, again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the benchmarks once in a
# short mode, each fuzz target for a short while, and the Windows build under
# Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}"

echo "== format"
scripts/check-format.sh

jobs=$(nproc)
for preset in native sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
done

echo "== the README's run command"
run_dir=$(mktemp -d)
PRINTER_SETTINGS_MACHINE="$run_dir/machine.db" scripts/run.sh show >/dev/null
rm -rf "$run_dir"

if [ -x build/native/bench/ps_bench ]; then
  echo "== benchmarks (short)"
  build/native/bench/ps_bench --benchmark_min_time=0.01
  bench/tool_growth.py --short --tool build/native/tools/printer-settings/printer-settings
fi

if [ "${PS_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzz (short)"
  FUZZ_SECONDS=${FUZZ_SECONDS:-30} scripts/fuzz.sh
fi

if [ "${PS_SKIP_WINDOWS:-0}" != 1 ] && [ -x scripts/test-windows.sh ]; then
  echo "== windows"
  scripts/test-windows.sh
fi
