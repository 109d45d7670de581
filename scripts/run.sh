#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on the current display (or on
# Xvfb when there is none):
#   scripts/run.sh          the Windows program, under Wine, in the build's own Wine prefix
#   scripts/run.sh linux    the native Linux program, dist/linux/quorvel
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
target=${1:-windows}
case "$target" in
  windows | linux) ;;
  *) echo "usage: scripts/run.sh [linux]" >&2; exit 2 ;;
esac

"$top/scripts/setup.sh"
cmake --preset "$target" >"build/configure-$target.log" 2>&1 ||
  { cat "build/configure-$target.log"; exit 1; }
cmake --build --preset "$target" -j"$(nproc)" --target quorvel >"build/build-$target.log" 2>&1 ||
  { grep -E -B2 -A12 'error|Error' "build/build-$target.log" | head -n 80; exit 1; }

if [ "$target" = linux ]; then
  echo "built dist/linux/quorvel; starting it"
  source "$top/scripts/display.sh"
  ensure_display
  # Qt warns without a runtime folder of the user's own.
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    export XDG_RUNTIME_DIR
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/quorvel-runtime-XXXXXX)
  fi
  # The feedback method needs a session bus; start one for the program when there is none.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- dist/linux/quorvel
  fi
  exec dist/linux/quorvel
fi
echo "built dist/quorvel.exe; starting it"
# A prefix apart from the tests' one, whose registry the tests change while they run.
export QUORVEL_WINEPREFIX="$top/build/windows/run-prefix"
exec build/windows/wine-run.sh dist/quorvel.exe
