#!/usr/bin/env bash
# Sets up the machine, builds both trees and runs every test: the host unit tests, then
# the Win32 and end-to-end tests under Wine. Ends with "N passed, N failed".
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

"$top/scripts/setup.sh" || { echo "setup failed"; exit 1; }
jobs=$(nproc)
for tree in host windows; do
  cmake --preset "$tree" >"build/configure-$tree.log" 2>&1 ||
    { cat "build/configure-$tree.log"; echo "configuring the $tree tree failed"; exit 1; }
  cmake --build --preset "$tree" -j"$jobs" >"build/build-$tree.log" 2>&1 ||
    { grep -E -B2 -A12 'error|Error' "build/build-$tree.log" | head -n 80
      echo "building the $tree tree failed"; exit 1; }
done

export QUORVEL_WINEPREFIX="$top/build/windows/wineprefix"
source "$top/scripts/display.sh"
ensure_display

passed=0; failed=0; status=0
run_ctest() { # tree, extra ctest arguments...
  local tree=$1; shift
  local log="build/test-$tree.log"
  ctest --test-dir "build/$tree" --output-on-failure "$@" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  if [ -z "$line" ]; then status=1; return; fi
  passed=$((passed + total - bad)); failed=$((failed + bad))
}
run_ctest host -j"$jobs"
run_ctest windows --timeout 300

stop_display
echo "$passed passed, $failed failed"
exit $status
