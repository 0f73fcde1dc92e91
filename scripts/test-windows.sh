#!/bin/bash
# Builds the 32-bit and the 64-bit Windows DLL and their tests with the
# MinGW-w64 cross compilers and runs each build's test suite under Wine:
# once plainly and once with Wine's heap checks, in a fresh Wine prefix with
# a private print server (see tests/win32/wine-env.sh). Then runs both
# builds on one prefix, each reading what the other set. Installs the Debian
# packages it needs when they are missing.
set -euo pipefail

cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 llvm googletest wine wine32:i386
  wine64 cups cups-client cups-daemon)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    "${missing[@]}"
fi

for preset in windows windows64; do
  started=$(date +%s)
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  echo "Windows suite ($preset): $(($(date +%s) - started)) s"
done

started=$(date +%s)
bash tests/win32/cross_arch.sh build/windows build/windows64 build/wine-cross-arch
echo "32-bit and 64-bit builds on one prefix: $(($(date +%s) - started)) s"
