#!/usr/bin/env bash
# What a 256-colour screen really shows of a skinned window. Under Wine at 8 bits, reading
# the screen back through GDI gives the colours Wine meant, not always those the X server
# shows, so this looks at the X server's own picture: the window like the program's,
# skinned, beside an unskinned one, both kept active, on an Xvfb of its own. Below their
# captions (whose texts differ) the two must be the very same pixels.
#   screen_shot_test.sh WINE_RUN DEMO_EXE DEPTH WORK_DIR
set -u
run=$1 demo=$2 depth=$3 work=$4
mkdir -p "$work"
fifo=$(mktemp -u) && mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1000x300x"$depth" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r n <"$fifo"
rm -f "$fifo"
export DISPLAY=":$n"
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait "${pids[@]}" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  exit "$1"
}
fail() { echo "FAIL: $*" >&2; finish 1; }
[ -n "$n" ] || fail "no Xvfb at depth $depth"

# skinlib_demo SKIN AERO X Y SECONDS ACTIVE
"$run" "$demo" 9 0 20 20 60 1 >/dev/null 2>&1 & pids+=($!)
"$run" "$demo" 0 0 520 20 60 1 >/dev/null 2>&1 & pids+=($!)
for name in "skin 9" "skin 0"; do
  for _ in $(seq 120); do
    xdotool search --name "$name" >/dev/null 2>&1 && break
    sleep 0.5
  done
  xdotool search --name "$name" >/dev/null 2>&1 || fail "no window \"$name\" on the screen"
done
sleep 3  # both painted and settled
shot="$work/screen-${depth}bpp.png"
import -window root "$shot" || fail "no screenshot"
echo "screenshot: $shot"

# 373x174 windows at x 20 and 520, y 20: from 30 rows down, clear of the caption.
convert "$shot" -crop 373x144+20+50 +repage "$work/skinned.png" || fail "crop"
convert "$shot" -crop 373x144+520+50 +repage "$work/plain.png" || fail "crop"
differ=$(compare -metric AE "$work/skinned.png" "$work/plain.png" null: 2>&1)
echo "pixels differing from the unskinned window: $differ"
[ "$differ" = "0" ] || fail "the skinned window is not drawn as the system draws it"
# And that is readable: the button (client 250,60 90x40) is no dark block.
light=$(convert "$work/plain.png" -crop 80x30+258+40 -colorspace gray -format "%[fx:mean>0.5]" info:)
[ "$light" = "1" ] || fail "the button face is dark"
finish 0
