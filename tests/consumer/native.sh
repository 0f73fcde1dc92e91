#!/bin/bash
# Installs a build of the library into a fresh prefix, moves the prefix (the
# installed tree is relocatable), and builds and runs the host project
# against it: with find_package, and with pkg-config from a Makefile; each
# route builds the C++ class's host and the C interface's hosts in C89 and
# in C++.
#   native.sh BUILD_DIR WORK_DIR [CXX [CC]]
set -euo pipefail
build=${1:?build directory}
work=${2:?work directory}
cxx=${3:-c++}
cc=${4:-cc}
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
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
for host in consumer_host consumer_c_host consumer_cxx_c_host consumer_stand_in; do
  "$work/cmake-build/$host"
done

echo "== pkg-config"
mkdir -p "$work/make-build"
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name printersettings.pc)") \
  make -s -C "$work/make-build" -f "$here/Makefile" VPATH="$here" CXX="$cxx" CC="$cc"
for host in host host_c host_cxx_c; do
  "$work/make-build/$host"
done
