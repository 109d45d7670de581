#!/usr/bin/env bash
# Sets up the machine, builds the three trees and runs every test: the host unit tests, the
# Win32 and end-to-end tests under Wine, side by side, each in a Wine lane of its own
# (prefix, wineserver and Xvfb: see cmake/wine-run.sh.in), and the Linux program's
# end-to-end tests, each on a screen and a session bus of its own. Ends with
# "N passed, N failed".
#   scripts/test.sh [REGEX]    only the tests whose names match the CTest regular
#                              expression, in every tree; the set-up and the build of all
#                              three trees still run (with none, every test, as CI runs)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
select=()
[ $# -gt 0 ] && select=(-R "$1")

"$top/scripts/setup.sh" || { echo "setup failed"; exit 1; }
jobs=$(nproc)
# Wine lanes side by side: one a core, as far as memory allows (half a GiB each).
lanes=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 524288 ))
[ "$lanes" -gt "$jobs" ] && lanes=$jobs
[ "$lanes" -lt 1 ] && lanes=1

seconds_since() { echo $(( $(date +%s) - $1 )); }
for tree in host windows linux; do
  start=$(date +%s)
  cmake --preset "$tree" >"build/configure-$tree.log" 2>&1 ||
    { cat "build/configure-$tree.log"; echo "configuring the $tree tree failed"; exit 1; }
  cmake --build --preset "$tree" -j"$jobs" >"build/build-$tree.log" 2>&1 ||
    { grep -E -B2 -A12 'error|Error' "build/build-$tree.log" | head -n 80
      echo "building the $tree tree failed"; exit 1; }
  echo "built the $tree tree in $(seconds_since "$start") s"
done
# Should the run be cut short, the lanes' Wine and screens end with it.
trap 'build/windows/wine-run.sh --stop-lanes >/dev/null 2>&1' EXIT

passed=0; failed=0; status=0; times=()
run_ctest() { # tree, label, extra ctest arguments...
  local tree=$1 label=$2; shift 2
  local log="build/test-$tree.log" start
  start=$(date +%s)
  ctest --test-dir "build/$tree" --output-on-failure "${select[@]}" "$@" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  times+=("$label: $(seconds_since "$start") s")
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    # A pattern may match no test of one tree; anything else without a summary failed.
    grep -q '^No tests were found' "$log" && [ ${#select[@]} -gt 0 ] || status=1
    return
  fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad)); failed=$((failed + bad))
}
run_ctest host "the host tests" -j"$jobs"
run_ctest windows "the Windows tests ($lanes side by side)" -j"$lanes" --timeout 300
run_ctest linux "the Linux tests" -j"$jobs" --timeout 120

for t in "${times[@]}"; do echo "$t"; done
echo "$passed passed, $failed failed"
exit $status
