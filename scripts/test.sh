#!/usr/bin/env bash
# Sets up the machine, builds the three trees and runs every test: the host unit tests, the
# Win32 and end-to-end tests under Wine, side by side, each in a Wine lane of its own
# (prefix, wineserver and Xvfb: see cmake/wine-run.sh.in), and the Linux program's
# end-to-end tests, each on a screen and a session bus of its own. Ends with
# "N passed, N failed".
#   scripts/test.sh [REGEX]    only the tests whose names match the CTest regular
#                              expression, in every tree; the set-up and the build of all
#                              three trees still run (with none, every test, as CI runs)
#
# The windows tree is the longest to build and to test, so it builds first, at full
# priority; the Linux and host trees build beside it at lower ones, on what it and then
# the Windows tests leave (those mostly wait on Wine and the X server). The lanes'
# template Wine prefix boots while the trees build. Each tree's tests start as soon as it
# is built, the Linux ones once the windows tree is built too (one of them drives its
# exe); the lanes stop once the Windows and the Linux tests are done.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
select=()
[ $# -gt 0 ] && select=(-R "$1")

t0=$(date +%s)
now() { echo $(( $(date +%s) - t0 )); }
"$top/scripts/setup.sh" || { echo "setup failed"; exit 1; }
echo "set up in $(now) s"
jobs=$(nproc)
# Tests side by side, in Wine lanes and in Linux sessions: they wait more than they
# compute, so two a core, at least four and at most sixteen, as far as memory allows
# (half a GiB each).
side=$((jobs * 2))
[ "$side" -lt 4 ] && side=4
[ "$side" -gt 16 ] && side=16
memory=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 524288 ))
[ "$side" -gt "$memory" ] && side=$memory
[ "$side" -lt 1 ] && side=1

mkdir -p build
marks=build/test-marks
rm -rf "$marks" && mkdir -p "$marks"
mark() { echo "$2" >"$marks/$1"; }  # name, text
wait_mark() { while [ ! -e "$marks/$1" ]; do sleep 0.2; done; }
background=()
# Should the run be cut short, what it started ends with it, the lanes' Wine and screens too.
finish() {
  local pid
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null; done
  [ -x build/windows/wine-run.sh ] && build/windows/wine-run.sh --stop-lanes >/dev/null 2>&1
}
trap finish EXIT

configuring=()
for tree in host windows linux; do
  cmake --preset "$tree" >"build/configure-$tree.log" 2>&1 &
  configuring[${#configuring[@]}]=$!
done
for i in 0 1 2; do
  wait "${configuring[$i]}" || {
    tree=$(sed -n "$((i + 1))p" <<<$'host\nwindows\nlinux')
    cat "build/configure-$tree.log"; echo "configuring the $tree tree failed"; exit 1; }
done
echo "configured the three trees by $(now) s"

build() { # tree, niceness: builds it and leaves a mark, "failed" or its times
  local tree=$1 start=$(now)
  if nice -n "$2" cmake --build --preset "$tree" -j"$jobs" >"build/build-$tree.log" 2>&1; then
    mark "built-$tree" "built the $tree tree in $(( $(now) - start )) s (from $start s to $(now) s)"
  else
    mark "built-$tree" failed
  fi
}
built() { [ "$(cat "$marks/built-$1")" != failed ]; }
test_tree() { # tree, label, extra ctest arguments...: runs its tests into its log
  local tree=$1 label=$2 start=$(now); shift 2
  ctest --test-dir "build/$tree" --output-on-failure "${select[@]}" "$@" \
    >"build/test-$tree.log" 2>&1
  echo "$?" >"$marks/status-$tree"
  mark "tested-$tree" "$label: $(( $(now) - start )) s (from $start s to $(now) s)"
}

# The lanes' template prefix boots while the trees build; the lanes come up as the tests
# take them.
( build/windows/wine-run.sh --boot >build/lanes.log 2>&1 ) &
boot_pid=$!
background+=("$boot_pid")
# The other trees build on what the windows tree and its tests leave, the Linux tree first.
( build host 10
  built host && test_tree host "the host tests" -j"$side" ) &
background+=("$!")
( build linux 5
  wait_mark built-windows
  built linux && built windows && test_tree linux "the Linux tests" -j"$side" --timeout 120 ) &
background+=("$!")
build windows 0
if built windows; then
  wait "$boot_pid"
  # The lanes stop once the Linux tests, which use them too, are done.
  test_tree windows "the Windows tests ($side side by side)" -j"$side" --timeout 300 \
    -E '^wine_lanes_stop$' -FC '^(wine_lanes|e2e_mounts)$'
fi
for pid in "${background[@]}"; do wait "$pid"; done
background=()

status=0
for tree in host windows linux; do
  if ! built "$tree"; then
    grep -E -B2 -A12 'error|Error' "build/build-$tree.log" | head -n 80
    echo "building the $tree tree failed"; exit 1
  fi
done
# The lanes' Wine and screens end: the test that does so counts with the Windows tests.
if [ -e "$marks/tested-windows" ] && ! grep -q '^No tests were found' build/test-windows.log; then
  ctest --test-dir build/windows -R '^wine_lanes_stop$' >build/test-lanes-stop.log 2>&1 ||
    status=1
  cat build/test-lanes-stop.log >>build/test-windows.log
fi

passed=0; failed=0
count() { # tree: adds up the summary lines of its log
  local log="build/test-$1.log" line total bad
  cat "$log"
  [ "$(cat "$marks/status-$1")" -eq 0 ] || status=1
  while read -r line; do
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  done < <(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log")
  if ! grep -qE 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log"; then
    # A pattern may match no test of one tree; anything else without a summary failed.
    grep -q '^No tests were found' "$log" && [ ${#select[@]} -gt 0 ] || status=1
  fi
}
for tree in host windows linux; do count "$tree"; done

for tree in host windows linux; do cat "$marks/built-$tree"; done
for tree in host windows linux; do cat "$marks/tested-$tree"; done
echo "all in $(now) s"
echo "$passed passed, $failed failed"
exit $status
