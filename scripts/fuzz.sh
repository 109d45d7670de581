#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined-behaviour sanitizers) in
# build/fuzz and runs them all at once, each for the given time (default 60 s). The test
# command runs the same targets for 10 s each. Ends with one line per target.
#   scripts/fuzz.sh [seconds]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-60}
tree="$top/build/fuzz"
mkdir -p "$top/build"

"$top/scripts/setup.sh" || { echo "setup failed"; exit 1; }
cmake -S tests/fuzz -B "$tree" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$tree.configure.log" 2>&1 ||
  { cat "$tree.configure.log"; echo "configuring the fuzz tree failed"; exit 1; }
cmake --build "$tree" -j"$(nproc)" >"$tree.build.log" 2>&1 ||
  { grep -E -A8 'error' "$tree.build.log" | head -n 60; echo "building the fuzz targets failed"; exit 1; }

pids=() names=()
for target in "$tree"/fuzz_*; do
  name=${target##*/fuzz_}
  mkdir -p "$tree/work/$name"
  bash tests/fuzz/run_fuzzer.sh "$target" "$seconds" "tests/fuzz/corpus/$name" \
    "$tree/work/$name" >"$tree/work/$name.log" 2>&1 &
  pids+=($!) names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$tree/work/$name.log" | grep -oE '[0-9]+$')
    echo "$name: passed, ${runs:-?} inputs in ${seconds} s"
  else
    status=1
    kept=$(ls "$tree/work/$name"/crash-* "$tree/work/$name"/timeout-* "$tree/work/$name"/oom-* 2>/dev/null | head -n 1)
    echo "$name: FAILED, input kept as ${kept:-?}; log $tree/work/$name.log"
  fi
done
exit $status
