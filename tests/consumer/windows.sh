#!/bin/bash
# Packs a Windows build into its zip, unpacks it, and builds the host project
# against the unpacked tree with the cross compilers through every route the
# README names: find_package, pkg-config from a Makefile, and a plain
# compiler command. Each route builds the C++ class's host and the C
# interface's hosts in C89 and in C++ (linked against the C interface's
# import library, whose 32-bit names carry their @N); each host runs under
# Wine (in the prefix of tests/win32/wine-env.sh) against the print server's
# printer, with the DLL from the zip beside it.
#   windows.sh BUILD_DIR TOOLCHAIN_FILE WORK_DIR WINE_STATE
set -euo pipefail
build=${1:?build directory}
toolchain=${2:?toolchain file}
work=${3:?work directory}
state=${4:?Wine state directory}
here=$(cd "$(dirname "$0")" && pwd)
wine_env=$here/../win32/wine-env.sh

rm -rf "$work"
mkdir -p "$work/unpacked"
cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null
zip=$(ls "$work"/packages/printer-settings-*.zip)
echo "== $(basename "$zip")"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
tree=$(ls -d "$work"/unpacked/printer-settings-*)
missing=0
for file in bin/printersettings.dll bin/printer-settings.exe lib/libprintersettings.dll.a \
  lib/printersettings_c.lib include/printer_settings.h include/printer_settings_c.h \
  lib/printer_settings_c.def lib/cmake/PrinterSettings/PrinterSettingsConfig.cmake \
  lib/pkgconfig/printersettings.pc lib/pkgconfig/printersettings-c.pc \
  python/pyproject.toml python/printer_settings/__init__.py python/printer_settings/py.typed \
  python/printer_settings/printersettings.dll README.md LICENSE; do
  [ -f "$tree/$file" ] || { echo "the zip lacks $file" >&2; missing=1; }
done
[ $missing = 0 ]
(cd "$tree" && find . -type f | sort | sed 's|^\./|  |')

# The print server's queue, when the run has one.
printer=$(sed -n 's/^PS_SERVER_PRINTER=//p' "$state/env" 2>/dev/null || true)
printer=${printer:-ps-print-server}

run_host() {
  cp "$tree/bin/printersettings.dll" "$(dirname "$1")/"
  bash "$wine_env" run "$state" "$1" "$printer"
}

compiler() { sed -n "s/^set(CMAKE_$1_COMPILER \(.*\))\$/\1/p" "$toolchain"; }
cc=$(compiler C)
cxx=$(compiler CXX)

echo "== find_package"
# A cross toolchain searches packages under its own root only; the package
# directory is named outright.
cmake -S "$here" -B "$work/cmake-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DPrinterSettings_DIR="$tree/lib/cmake/PrinterSettings" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
for host in consumer_host consumer_c_host consumer_cxx_c_host; do
  run_host "$work/cmake-build/$host.exe"
done

echo "== pkg-config"
# Only the zip's .pc files; -static links the hosts' own C++ runtime in, so
# the .pc files name the import libraries by their paths.
mkdir -p "$work/make-build"
PKG_CONFIG_LIBDIR="$tree/lib/pkgconfig" PKG_CONFIG_PATH="" \
  make -s -C "$work/make-build" -f "$here/Makefile" VPATH="$here" CC="$cc" CXX="$cxx" \
  EXE=.exe RPATH= LDFLAGS=-static
for host in host host_c host_cxx_c; do
  run_host "$work/make-build/$host.exe"
done

echo "== compiler command"
mkdir -p "$work/plain"
# -static links the host's own C++ runtime in; with it -l finds static
# archives only, so the import library is named by its path.
"$cxx" -std=c++20 -I"$tree/include" "$here/host.cpp" "$tree/lib/libprintersettings.dll.a" \
  -static -o "$work/plain/host.exe"
"$cc" -std=c89 -pedantic-errors -I"$tree/include" "$here/host_c.c" \
  "$tree/lib/printersettings_c.lib" -o "$work/plain/host_c.exe"
"$cxx" -std=c++20 -I"$tree/include" "$here/host_c.cpp" "$tree/lib/printersettings_c.lib" \
  -static -o "$work/plain/host_cxx_c.exe"
for host in host host_c host_cxx_c; do
  run_host "$work/plain/$host.exe"
done
echo "every route's hosts ran"
