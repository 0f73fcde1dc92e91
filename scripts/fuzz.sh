#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS seconds each (default 60), from its
# seed corpus in tests/fuzz/corpus/<target>, and fails on any finding. New
# corpus entries go to a scratch directory, never into the tree; a finding is
# left in FUZZ_ARTIFACTS (default build/fuzz/findings) to be added to
# tests/fuzz/findings/<target>/ with its mend, where the ordinary test run
# replays it on every build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

seconds=${FUZZ_SECONDS:-60}
artifacts=${FUZZ_ARTIFACTS:-$PWD/build/fuzz/findings}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

status=0
for target in devmode registry_values capi profile_import decode; do
  scratch=$(mktemp -d)
  mkdir -p "$artifacts/$target"
  echo "== fuzz $target for ${seconds}s"
  if ! build/fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target/" "$scratch" "tests/fuzz/corpus/$target" \
      2>"$scratch.log"; then
    status=1
    tail -n 40 "$scratch.log"
    echo "fuzz_$target found a fault; the input is in $artifacts/$target/"
  else
    grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|cov:" "$scratch.log" | tail -n 3
  fi
  rm -rf "$scratch" "$scratch.log"
done
exit $status
