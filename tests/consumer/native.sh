#!/bin/bash
# Installs a build of the library into a fresh prefix, moves the prefix (the
# installed tree is relocatable), and builds and runs the host project
# against it: with find_package, and with pkg-config from a Makefile.
#   native.sh BUILD_DIR WORK_DIR [CXX]
set -euo pipefail
build=${1:?build directory}
work=${2:?work directory}
cxx=${3:-c++}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/moved"
prefix=$work/moved
# The library's default machine for the host: a fresh one in the work tree.
export PRINTER_SETTINGS_MACHINE=$work/machine.db

echo "== find_package"
cmake -S "$here" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
"$work/cmake-build/consumer_host"
"$work/cmake-build/consumer_stand_in"

echo "== pkg-config"
mkdir -p "$work/make-build"
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name printersettings.pc)") \
  make -s -C "$work/make-build" -f "$here/Makefile" VPATH="$here" CXX="$cxx" host
"$work/make-build/host"
