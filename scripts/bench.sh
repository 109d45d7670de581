#!/usr/bin/env bash
# Sets up, builds the benchmarks in build/bench-host, build/bench-win and build/bench-linux,
# runs all of them (the Win32 ones under Wine, the Linux ones natively, each part on a
# private Xvfb display of its own, and the Linux ones again on a headless sway) and writes the figures and the targets to
# bench/results/<date>-<time>.md. BENCH_RUNS sets the runs of each program (default 30);
# BENCH_PARTS chooses the parts, "windows linux" by default ("windows" takes in the host
# micro-benchmarks and the exe's size).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

"$top/scripts/setup.sh"
runs=${BENCH_RUNS:-30}
parts=" ${BENCH_PARTS:-windows linux} "
part() { [[ "$parts" == *" $1 "* ]]; }
host=build/bench-host
win=build/bench-win
lin=build/bench-linux
jobs=$(nproc)
build() { # preset tree target
  cmake --preset "$1" -B "$2" >"$2.configure.log" 2>&1 || { cat "$2.configure.log"; exit 1; }
  cmake --build "$2" -j"$jobs" --target "$3" >"$2.build.log" 2>&1 ||
    { grep -E -B2 -A12 'error|Error' "$2.build.log" | head -n 60; exit 1; }
}
part windows || part linux || { echo "BENCH_PARTS names no part (windows, linux)"; exit 2; }

work=$(mktemp -d /tmp/quorvel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$top/scripts/display.sh"
status=0

if part windows; then
  build host "$host" bench_host
  build windows "$win" bench_windows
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
  "$win/wine-run.sh" "$win/bench/bench_driver.exe" --runs "$runs" --carried-resident "$resident" \
    --program "$(winpath "$exe")" --baseline "$(winpath "$win/bench/bench_baseline.exe")" \
    --bare-baseline "$(winpath "$win/bench/bench_baseline_bare.exe")" \
    --phases "$(winpath "$win/bench/bench_phases.exe")" \
    --report "$(winpath "$work")\\driver.md" --targets "$(winpath "$work")\\driver-targets.md" \
    >"$work/driver.log" 2>&1 || status=$?
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  stop_display
  [ -s "$work/driver.md" ] || { cat "$work/driver.log"; echo "the driver wrote no figures"; exit 1; }
  [ "$status" -eq 0 ] || echo "the driver reported failed measurements (see the table)"
fi
if part linux; then
  build linux "$lin" bench_qt
  built_program="$lin/bench/qt/program/quorvel"
  # Measured from a copy taken now: another build rewriting the program meanwhile cannot
  # touch what runs. The program reads nothing beside itself.
  mkdir -p "$work/linux" "$work/linux-lazy" && cp "$built_program" "$work/linux/quorvel"
  cp "$lin/bench/qt/program-lazy/quorvel" "$work/linux-lazy/quorvel"
  mkdir -m 700 "$work/runtime"

  # A display of our own again, and a session bus of our own for the Qt programs; no
  # compositor the caller may have, which Qt's Wayland plugin would take first.
  unset DISPLAY WAYLAND_DISPLAY
  ensure_display
  linux_load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  echo "Linux program against the Qt and Xlib baselines, $runs runs each"
  linux_status=0
  XDG_RUNTIME_DIR="$work/runtime" dbus-run-session -- "$lin/bench/qt/bench_driver_linux" \
    --runs "$runs" --program "$work/linux/quorvel" --lazy-program "$work/linux-lazy/quorvel" \
    --qt-baseline "$lin/bench/qt/bench_qt_baseline" --xlib-baseline "$lin/bench/qt/bench_xlib_baseline" \
    --phases "$lin/bench/qt/bench_phases_qt" \
    --report "$work/linux.md" --targets "$work/linux-targets.md" --log "$work/linux-programs.log" \
    >"$work/linux.log" 2>&1 || linux_status=$?
  linux_load_after=$(cut -d' ' -f1-3 /proc/loadavg)

  # Instructions to the first complete frame, counted by callgrind on the same display: the
  # same count on every run, whatever else the machine does. A window's first frame ends
  # with its backing store's first paint and flush (the program's: the skin, the controls and
  # the banner).
  first_frame_instructions() { # exe label -> the count, or nothing
    local out="$work/callgrind-$2"
    XDG_RUNTIME_DIR="$work/runtime" dbus-run-session -- valgrind --tool=callgrind \
      --dump-after='QWidgetRepaintManager::paintAndFlush()' --callgrind-out-file="$out" "$1" \
      >/dev/null 2>&1 &
    local started=$!
    for _ in $(seq 1200); do grep -q '^totals:' "$out.1" 2>/dev/null && break; sleep 0.1; done
    pkill -f -- "--callgrind-out-file=$out" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
    sed -n 's/^totals: //p' "$out.1" 2>/dev/null
  }
  if command -v valgrind >/dev/null; then
    echo "instructions to the first frame (callgrind)"
    program_ir=$(first_frame_instructions "$work/linux/quorvel" program)
    qt_ir=$(first_frame_instructions "$lin/bench/qt/bench_qt_baseline" qt)
    if [ -n "$program_ir" ] && [ -n "$qt_ir" ]; then
      {
        echo
        echo "Instructions executed from the start of the process to the end of its first frame, counted by callgrind (valgrind $(valgrind --version | sed 's/valgrind-//')) on the same display: the program $program_ir, the Qt baseline $qt_ir."
      } >>"$work/linux.md"
      awk -v p="$program_ir" -v q="$qt_ir" 'BEGIN { printf "| instructions to the first complete frame (program - Qt baseline, callgrind) | %.2f million | (reference) | - |\n", (p - q) / 1e6 }' \
        >>"$work/linux-targets.md"
    fi
  fi
  kill "$started_xvfb" 2>/dev/null; wait "$started_xvfb" 2>/dev/null || true; started_xvfb=""
  [ -s "$work/linux.md" ] || { cat "$work/linux.log"; echo "the Linux driver wrote no figures"; exit 1; }
  [ "$linux_status" -eq 0 ] || echo "the Linux driver reported failed measurements (see the table)"

  # The same program and Qt baseline on a Wayland compositor of their own (headless sway).
  echo "Linux program on Wayland against the Qt baseline there, $runs runs each"
  wayland_status=0
  XDG_RUNTIME_DIR="$work/runtime" dbus-run-session -- python3 "$top/bench/qt/driver_wayland.py" \
    --runs "$runs" --program "$work/linux/quorvel" --qt-baseline "$lin/bench/qt/bench_qt_baseline" \
    --report "$work/wayland.md" --targets "$work/wayland-targets.md" --x11-report "$work/linux.md" \
    >"$work/wayland.log" 2>&1 || wayland_status=$?
  linux_load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  [ -s "$work/wayland.md" ] || { cat "$work/wayland.log"; echo "the Wayland driver wrote no figures"; exit 1; }
  [ "$wayland_status" -eq 0 ] || echo "the Wayland driver reported failed measurements (see the table)"
fi
mkdir -p bench/results
stamp=$(date -u +%Y-%m-%d-%H%M)
out="bench/results/$stamp.md"
{
  echo "# Benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo
  echo "| machine | |"
  echo "|---|---|"
  echo "| CPU | $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1) |"
  echo "| cores | $(nproc) of $(nproc --all) given to the run |"
  echo "| RAM | $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo) |"
  echo "| kernel | $(uname -sr) |"
  if part windows; then
    echo "| Wine | $(wine --version) (prefix $win/wineprefix, unmanaged windows, Xvfb 1920x1080x24) |"
    echo "| compiler | $(i686-w64-mingw32-g++-posix --version | head -n 1) |"
  fi
  if part linux; then
    echo "| Qt | $(dpkg-query -W -f='${Version}' libqt6widgets6) (Debian), Xvfb $(dpkg-query -W -f='${Version}' xvfb) 1920x1080x24 -noreset, no window manager, a session bus of its own |"
    echo "| Wayland | sway $(dpkg-query -W -f='${Version}' sway) headless, pixman renderer, 1920x1080, no XWayland, no borders; qt6-wayland $(dpkg-query -W -f='${Version}' qt6-wayland) |"
    echo "| compiler, Linux | $(g++ --version | head -n 1) |"
  fi
  echo "| source | $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ', with uncommitted changes') |"
  part windows && echo "| load average before / after the Wine runs | $load_before / $load_after |"
  part linux && echo "| load average before / after the Linux runs (X11 and Wayland) | $linux_load_before / $linux_load_after |"
  [ -n "${QUORVEL_RESERVED:-}" ] && echo "| pinned to cores | $(taskset -pc $$ | sed "s/.*: //") (QUORVEL_RESERVED: cores kept for timing) |"
  echo
  echo "## Targets"
  echo
  echo "| target | measured | limit | result |"
  echo "|---|---|---|---|"
  part windows && cat "$work/driver-targets.md" "$work/micro-targets.md" "$work/size-targets.md"
  part linux && cat "$work/linux-targets.md" "$work/wayland-targets.md"
  if part windows; then
    echo
    echo "## Start-up, close, memory and the click: program against the bare Win32 baseline"
    echo
    cat "$work/driver.md"
  fi
  if part linux; then
    echo
    echo "## Linux: start-up, close and memory of the program against bare Qt and Xlib windows"
    echo
    linux_same="no"
    [ -f dist/linux/quorvel ] || linux_same="not built"
    [ -f dist/linux/quorvel ] && cmp -s "$work/linux/quorvel" dist/linux/quorvel && linux_same="yes"
    echo "$built_program, $(stat -c %s "$work/linux/quorvel") bytes, linked as dist/linux/quorvel is"
    echo "(byte-identical to dist/linux/quorvel now: $linux_same); the libraries it names:"
    echo "$(readelf -d "$work/linux/quorvel" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | paste -sd ' ')."
    echo
    cat "$work/linux.md"
    echo
    echo "## Linux on Wayland: start-up and close of the program against the bare Qt window"
    echo
    cat "$work/wayland.md"
  fi
  if part windows; then
    same="no"
    [ -f dist/quorvel.exe ] && cmp -s "$exe" dist/quorvel.exe && same="yes"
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
  fi
} >"$out"
echo "wrote $out"
