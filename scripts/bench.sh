#!/usr/bin/env bash
# Sets up, builds the benchmarks in build/bench-host and build/bench-win, runs all of them
# (the Win32 ones under Wine on a private Xvfb display) and writes the figures and the
# targets to bench/results/<date>-<time>.md. BENCH_RUNS sets the runs of each program
# (default 30).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

"$top/scripts/setup.sh"
runs=${BENCH_RUNS:-30}
host=build/bench-host
win=build/bench-win
jobs=$(nproc)
build() { # preset tree target
  cmake --preset "$1" -B "$2" >"$2.configure.log" 2>&1 || { cat "$2.configure.log"; exit 1; }
  cmake --build "$2" -j"$jobs" --target "$3" >"$2.build.log" 2>&1 ||
    { grep -E -B2 -A12 'error|Error' "$2.build.log" | head -n 60; exit 1; }
}
build host "$host" bench_host
build windows "$win" bench_windows

work=$(mktemp -d /tmp/quorvel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
winpath() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }

exe="$win/bench/program/quorvel.exe"
echo "size of $exe"
"$host/bench/bench_size" "$exe" --markdown "$work/size.md" --targets "$work/size-targets.md" >/dev/null
resident=$("$host/bench/bench_size" "$exe" --resident)

echo "host micro-benchmarks"
"$host/bench/bench_micro" --markdown="$work/micro.md" --targets="$work/micro-targets.md" \
  >"$work/micro.log" 2>&1 || { cat "$work/micro.log"; exit 1; }

# A display of our own: windows of other runs must not cover the banner being watched.
unset DISPLAY
source "$top/scripts/display.sh"
ensure_display
export QUORVEL_WINEPREFIX="$top/$win/wineprefix"
"$win/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true  # makes the prefix on first use
# Without a window manager, Wine waits two seconds for one at every hidden managed window,
# which would be all that "close" measures; unmanaged windows skip that wait.
WINEPREFIX="$QUORVEL_WINEPREFIX" WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' \
  /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
WINEPREFIX="$QUORVEL_WINEPREFIX" wineserver -w
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

echo "program against baseline under Wine, $runs runs each"
status=0
"$win/wine-run.sh" "$win/bench/bench_driver.exe" --runs "$runs" --carried-resident "$resident" \
  --program "$(winpath "$exe")" --baseline "$(winpath "$win/bench/bench_baseline.exe")" \
  --phases "$(winpath "$win/bench/bench_phases.exe")" \
  --report "$(winpath "$work")\\driver.md" --targets "$(winpath "$work")\\driver-targets.md" \
  >"$work/driver.log" 2>&1 || status=$?
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
stop_display
[ -s "$work/driver.md" ] || { cat "$work/driver.log"; echo "the driver wrote no figures"; exit 1; }
[ "$status" -eq 0 ] || echo "the driver reported failed measurements (see the table)"

mkdir -p bench/results
stamp=$(date -u +%Y-%m-%d-%H%M)
out="bench/results/$stamp.md"
same="no"
[ -f dist/quorvel.exe ] && cmp -s "$exe" dist/quorvel.exe && same="yes"
{
  echo "# Benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo
  echo "| machine | |"
  echo "|---|---|"
  echo "| CPU | $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1) |"
  echo "| cores | $(nproc) |"
  echo "| RAM | $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo) |"
  echo "| kernel | $(uname -sr) |"
  echo "| Wine | $(wine --version) (prefix $win/wineprefix, unmanaged windows, Xvfb 1920x1080x24) |"
  echo "| compiler | $(i686-w64-mingw32-g++-posix --version | head -n 1) |"
  echo "| source | $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ', with uncommitted changes') |"
  echo "| load average before / after the Wine runs | $load_before / $load_after |"
  echo
  echo "## Targets"
  echo
  echo "| target | measured | limit | result |"
  echo "|---|---|---|---|"
  cat "$work/driver-targets.md" "$work/micro-targets.md" "$work/size-targets.md"
  echo
  echo "## Start-up, close, memory and the click: program against the bare Win32 baseline"
  echo
  cat "$work/driver.md"
  echo
  echo "## Micro-benchmarks of the portable pieces (host, Google Benchmark)"
  echo
  cat "$work/micro.md"
  echo
  echo "## The exe's bytes"
  echo
  echo "$exe, $(stat -c %s "$exe") bytes, linked as dist/quorvel.exe is (byte-identical to"
  echo "dist/quorvel.exe now: $same). Carried data a start needs resident (library image, applied"
  echo "skin, banner, icon, manifest): $resident bytes."
  echo
  cat "$work/size.md"
} >"$out"
echo "wrote $out"
