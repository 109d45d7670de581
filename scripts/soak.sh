#!/usr/bin/env bash
# The long runs of the reliability tests at their full counts, on demand (about an hour
# under Wine): 10,000 feedback requests from another process, 1,000 clicks and 1,000
# feedback requests in one run, 100 starts in one folder, and a 1 MiB pasted text (Wine's
# edit control takes a quarter of an hour to take it). The test command runs the same
# tests with smaller counts. Ends with GoogleTest's summary.
#   scripts/soak.sh [GoogleTest filter]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
filter=${1:-*}

"$top/scripts/setup.sh" || { echo "setup failed"; exit 1; }
cmake --preset windows >build/configure-windows.log 2>&1 ||
  { cat build/configure-windows.log; echo "configuring the windows tree failed"; exit 1; }
cmake --build --preset windows -j"$(nproc)" >build/build-windows.log 2>&1 ||
  { grep -E -B2 -A12 'error|Error' build/build-windows.log | head -n 80
    echo "building the windows tree failed"; exit 1; }

# In a Wine lane, as the tests run: a prefix and a screen of its own.
unset QUORVEL_WINEPREFIX DISPLAY

export QUORVEL_SOAK_FEEDBACK_REQUESTS=10000
export QUORVEL_SOAK_LONG_USE_REQUESTS=1000
export QUORVEL_SOAK_RESTARTS=100
export QUORVEL_SOAK_LONG_TEXT_BYTES=1048576
build/windows/wine-run.sh build/windows/tests/e2e/quorvel_reliability_e2e_tests.exe \
  --gtest_filter="$filter" 2>&1 | tee build/soak.log
status=${PIPESTATUS[0]}
build/windows/wine-run.sh --stop-lanes
exit "$status"
