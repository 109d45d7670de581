#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the built program's window on a private 1920 x 1080
# Xvfb display, cropped to the window's outer frame.
#   scripts/screenshot.sh [OUT [EXE]]     the Windows program under Wine
#   scripts/screenshot.sh linux [OUT]     the Linux program (docs/screenshot-linux.png), in
#                                         its skin, which draws the frame too
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = linux ]; then
  out=${2:-$top/docs/screenshot-linux.png}
  program=$top/dist/linux/quorvel
  [ -x "$program" ] || { echo "build the program first (scripts/run.sh linux or scripts/test.sh)"; exit 1; }
  unset DISPLAY WAYLAND_DISPLAY  # the picture is taken on a private X screen
  source "$top/scripts/display.sh"
  ensure_display
  trap stop_display EXIT
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d)
  xdotool mousemove 0 0  # nothing of the window hot
  "$program" &
  shown=$!
  xdotool search --sync --onlyvisible --name '^Quorvel   BY:Tarnwick$' >/dev/null
  sleep 1  # let the first paint finish
  # The skin draws the frame itself: the window is all there is, 373 x 174, centred as the
  # Windows one is.
  import -window root -crop 373x174+773+453 +repage "$out"
  kill "$shown" 2>/dev/null || true
  wait "$shown" 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
  echo "wrote $out"
  exit 0
fi
out=${1:-$top/docs/screenshot.png}
exe=${2:-$top/dist/quorvel.exe}
[ -f "$exe" ] || { echo "build the program first (scripts/run.sh or scripts/test.sh)"; exit 1; }

unset DISPLAY
export QUORVEL_WINEPREFIX="$top/build/windows/run-prefix"
source "$top/scripts/display.sh"
ensure_display
trap stop_display EXIT
folder=$(mktemp -d)
cp "$exe" "$folder/quorvel.exe"
"$top/build/windows/wine-run.sh" "$folder/quorvel.exe" &
xdotool search --sync --onlyvisible --name 'Quorvel' >/dev/null
sleep 2  # let the first paint finish
# The window is centred: (1920 - 373) / 2 = 773, (1080 - 174) / 2 = 453.
import -window root -crop 373x174+773+453 +repage "$out"
WINEPREFIX="$QUORVEL_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
wait || true
rm -rf "$folder"
echo "wrote $out"
