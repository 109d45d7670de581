#!/usr/bin/env bash
# Installs the package with apt, starts the installed program as a desktop does, through
# its entry's Exec line, on a screen and session bus of its own, checks its window, closes
# it by Escape and purges the package again; the purge also runs when a step fails.
#   install_test.sh DEB STATE_DIR
# STATE_DIR keeps a mark while the package is installed by this test, so that a run cut
# short is cleaned up by the next one; a quorvel installed otherwise is left alone.
set -uo pipefail
export LC_ALL=C.UTF-8
deb=$(realpath "$1") state=$2
id=org.tarnwick.Quorvel
entry=/usr/share/applications/$id.desktop
title='Quorvel   BY:Tarnwick'
mark=$state/installed-by-test

[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }

say() { echo "$*"; }
fail() { echo "FAIL: $*"; exit 1; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
source "$(dirname "$0")/../wait_for.sh"
installed() { dpkg-query -W -f='${db:Status-Status}' quorvel 2>/dev/null | grep -qvx 'not-installed'; }
apt() { env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@" >"$work/apt.log" 2>&1; }

work=$(mktemp -d /tmp/quorvel-install-XXXXXX) || exit 1
chmod 700 "$work"
# A process that has ended, whether or not it has been waited for.
ended() { local stat; stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0; [[ "${stat##*) }" == Z* ]]; }

xvfb="" program="" pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  if [ -e "$mark" ]; then
    if installed; then
      apt purge quorvel || { cat "$work/apt.log"; echo "purging quorvel failed"; }
    fi
    installed || rm -f "$mark"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$state"
if installed; then
  [ -e "$mark" ] || fail "quorvel is installed already, not by this test; purge it first \
(apt-get purge quorvel): the test would replace and remove it"
  say "purging the quorvel left by an earlier run"
  apt purge quorvel || { cat "$work/apt.log"; fail "purging the earlier quorvel failed"; }
fi

start=$(now)
touch "$mark"
apt install "$deb" || { cat "$work/apt.log"; fail "apt-get install $deb failed"; }
say "installed in $(since "$start") s"
[ -x /usr/bin/quorvel ] || fail "no /usr/bin/quorvel after the install"
[ -f "$entry" ] || fail "no $entry after the install"

# The entry's Exec line, its field codes dropped, as a launcher runs it.
exec_line=$(awk '/^\[/ { group = $0 } group == "[Desktop Entry]" && /^Exec=/ {
  sub(/^Exec=/, ""); print; exit }' "$entry")
[ -n "$exec_line" ] || fail "$entry has no Exec line"
case "$exec_line" in *[\"\'\\]*) fail "quoting in the Exec line is not understood here: $exec_line" ;; esac
exec_line=$(sed -E 's/%[fFuUdDnNickvm]//g; s/%%/%/g' <<<"$exec_line")
read -r -a command <<<"$exec_line"
launcher_path=/usr/local/bin:/usr/bin:/bin
resolved=$(PATH=$launcher_path command -v "${command[0]}") ||
  fail "the Exec line's program ${command[0]} is not on the path"
[ "$resolved" = /usr/bin/quorvel ] || fail "the Exec line starts $resolved, not /usr/bin/quorvel"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")

# A screen, runtime and home folder of its own; the session bus comes with the start.
mkdir -m 700 "$work/runtime" "$work/home"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for 10 grep -q '^[0-9][0-9]*$' "$work/display" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY

launched=$(now)
env -i PATH="$launcher_path" DISPLAY="$DISPLAY" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
  dbus-run-session -- "${command[@]}" >"$work/program.log" 2>&1 &
program=$!
find_window() { xdotool search --name "^$title\$" | head -n 1; }
has_window() { [ -n "$(find_window)" ]; }
wait_for 15 has_window ||
  { cat "$work/program.log"; fail "no window titled \"$title\" appeared"; }
window=$(find_window)
say "window after $(since "$launched") s"

# The window belongs to the installed program and has the class the entry names.
pid=$(xprop -id "$window" _NET_WM_PID | awk '{print $3}')
[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = /usr/bin/quorvel ] ||
  fail "the window's process $pid does not run /usr/bin/quorvel"
class=$(xprop -id "$window" WM_CLASS | sed -E 's/.*= "[^"]*", "([^"]*)"/\1/')
[ "$class" = "$wm_class" ] || fail "the window's class is \"$class\", the entry names \"$wm_class\""

xdotool windowfocus --sync "$window" key Escape || fail "xdotool could not send Escape"
wait_for 10 ended "$program" ||
  { cat "$work/program.log"; fail "the program did not end after Escape"; }
wait "$program"
status=$?
program="" pid=""
[ "$status" -eq 0 ] || { cat "$work/program.log"; fail "the program ended with status $status, not 0"; }

purging=$(now)
apt purge quorvel || { cat "$work/apt.log"; fail "apt-get purge quorvel failed"; }
say "purged in $(since "$purging") s"
installed && fail "quorvel is still installed after the purge"
rm -f "$mark"
for gone in /usr/bin/quorvel "$entry" /usr/share/icons/hicolor/64x64/apps/$id.png \
    /usr/share/metainfo/$id.metainfo.xml /usr/share/doc/quorvel; do
  [ ! -e "$gone" ] || fail "$gone is left after the purge"
done
say "ok: installed, started by its entry, closed with status 0 and purged in $(since "$start") s"
