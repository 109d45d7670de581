#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it: under Wine on Linux, in the
# build's own Wine prefix, on the current display (or on Xvfb when there is none).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

"$top/scripts/setup.sh"
cmake --preset windows >build/configure-windows.log 2>&1 || { cat build/configure-windows.log; exit 1; }
cmake --build --preset windows -j"$(nproc)" --target quorvel >build/build-windows.log 2>&1 ||
  { grep -E -B2 -A12 'error|Error' build/build-windows.log | head -n 80; exit 1; }
echo "built dist/quorvel.exe; starting it"
# A prefix apart from the tests' one, whose registry the tests change while they run.
export QUORVEL_WINEPREFIX="$top/build/windows/run-prefix"
exec build/windows/wine-run.sh dist/quorvel.exe
