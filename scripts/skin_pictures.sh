#!/usr/bin/env bash
# Regenerates the skin library's pictures in skinlib/docs from the windows tree's demo
# (skinlib_demo, the library's test window) under Wine, on a private Xvfb display:
# skin09.png and skin09-aero.png (skin 9 without and with the glass look, on black, 10
# pixels round), and skins.png (every built-in skin, six to a row, halved).
#   scripts/skin_pictures.sh [OUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/skinlib/docs}
demo=$top/build/windows/skinlib/skinlib_demo.exe
[ -f "$demo" ] || { echo "build the windows tree first (cmake --build build/windows --target skinlib_demo)"; exit 1; }
count=$(grep -c '^QUORVEL_BUILTIN_SKIN(' "$top/resources/skins/builtin_skins.inc")

unset DISPLAY
export QUORVEL_WINEPREFIX="$top/build/windows/run-prefix"
fifo=$(mktemp -u) && mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -br -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r n <"$fifo"
rm -f "$fifo"
export DISPLAY=":$n"
work=$(mktemp -d)
finish() {
  WINEPREFIX="$QUORVEL_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# shoot SKIN AERO OUT: the demo's window at 10,10, kept active, with its black margin.
shoot() {
  "$top/build/windows/wine-run.sh" "$demo" "$1" "$2" 10 10 60 1 >/dev/null 2>&1 &
  local shown=$!
  xdotool search --sync --onlyvisible --name "skin $1\$" >/dev/null
  sleep 2  # painted and settled
  import -window root -crop 393x194+0+0 +repage "$3"
  kill "$shown" 2>/dev/null || true
  WINEPREFIX="$QUORVEL_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  wait "$shown" 2>/dev/null || true
}

shoot 9 0 "$out/skin09.png"
shoot 9 1 "$out/skin09-aero.png"
# The gallery: cells of 388 x 193 before halving, the window 4 pixels in from the corner.
sheet=(-size "$((6 * 388))x$(( (count + 5) / 6 * 193 ))" xc:black)
for number in $(seq "$count"); do
  shoot "$number" 0 "$work/$number.png"
  at=$((number - 1))
  sheet+=("$work/$number.png" -geometry "+$(( at % 6 * 388 + 4 - 10 ))+$(( at / 6 * 193 + 4 - 10 ))"
    -composite)
done
convert "${sheet[@]}" -scale 50% -depth 8 "$out/skins.png"
echo "wrote $out/skin09.png, $out/skin09-aero.png and $out/skins.png"
