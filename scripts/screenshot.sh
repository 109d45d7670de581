#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the built program's window on a private 1920 x 1080
# Xvfb display, cropped to the window's outer frame.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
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
