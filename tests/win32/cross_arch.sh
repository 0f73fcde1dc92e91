#!/bin/bash
# Runs the 32-bit and the 64-bit build of one host program on one Wine
# prefix, with the stand-in driver installed for both environments: each
# reads back what the other stored, in every store.
#   cross_arch.sh BUILD32 BUILD64 STATE
set -euo pipefail
absolute() { mkdir -p "$1" && cd "$1" && pwd; }
build32=$(absolute "${1:?32-bit build directory}")
build64=$(absolute "${2:?64-bit build directory}")
state=$(absolute "${3:?state directory}")
env=$(dirname "$0")/wine-env.sh
printer="Cross Arch Printer"

bash "$env" setup "$state"
trap 'bash "$env" teardown "$state"' EXIT

run() {
  local build=$1
  shift
  WINEPATH="Z:$build" bash "$env" run "$state" "$build/tests/ps_cross_arch.exe" "$@"
}

run "$build32" setup "$printer"
run "$build64" setup "$printer"
run "$build32" set "$printer" A
run "$build64" check "$printer" A
run "$build64" set "$printer" B
run "$build32" check "$printer" B
run "$build32" teardown "$printer"
