#!/bin/bash
# Builds the 32-bit and the 64-bit Windows DLL and their tests with the
# MinGW-w64 cross compilers and runs each build's test suite under Wine:
# once plainly and once with Wine's heap checks, in a fresh Wine prefix with
# a private print server (see tests/win32/wine-env.sh). Then runs both
# builds on one prefix, each reading what the other set. Installs the Debian
# packages it needs when they are missing.
set -euo pipefail

cd "$(dirname "$0")/.."

source scripts/deps.sh
# Wine is installed with its recommended packages.
ensure_packages --with-recommends "${WINDOWS_PACKAGES[@]}"

for preset in windows windows64; do
  started=$(date +%s)
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  # The edit and snapshot ratios the suite measured (bench/wine_ratios.cpp).
  cat "build/$preset/tests/wine_ratios.txt"
  echo "Windows suite ($preset): $(($(date +%s) - started)) s"
done

started=$(date +%s)
bash tests/win32/cross_arch.sh build/windows build/windows64 build/wine-cross-arch
echo "32-bit and 64-bit builds on one prefix: $(($(date +%s) - started)) s"
