#!/bin/bash
# Builds the Windows DLL and its tests with the MinGW-w64 cross compiler and
# runs the test suite under Wine: once plainly and once with Wine's heap
# checks, in a fresh Wine prefix with a private print server (see
# tests/win32/wine-env.sh). Installs the Debian packages it needs when they
# are missing.
set -euo pipefail

cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++-mingw-w64-i686 googletest wine wine32:i386 wine64 cups
  cups-client cups-daemon)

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

started=$(date +%s)
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
echo "Windows suite: $(($(date +%s) - started)) s"
