#!/usr/bin/env bash
# Runs one end-to-end test in a desktop session of its own, so that tests run side by side
# without meeting: its own Xvfb screen (1920x1080, a free display) or, when
# QUORVEL_E2E_DISPLAY=wayland, its own headless sway of the same size, its session bus,
# accessibility bus, runtime and home folders, temporary folder, and a stand-in xdg-open
# first on PATH that records the bytes of its arguments and its environment. Everything goes
# when the test ends.
#   session.sh RECORDER COMMAND...
# The command sees DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR, HOME, TMPDIR,
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, QUORVEL_E2E_SESSION (the session's folder) and
# QUORVEL_E2E_OPENED (where each start of xdg-open leaves its record); on Wayland
# WAYLAND_DISPLAY (a path) and SWAYSOCK in place of DISPLAY.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
say() { echo "session: $*" >&2; }
source "$here/../../wait_for.sh"

if [ "${1:-}" = --inner ]; then
  # Inside dbus-run-session: the accessibility bus, then the test.
  shift
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  # Until the launcher owns its name, a program asking for the bus would have the session
  # bus start a second launcher.
  wait_for 10 bash -c 'gdbus call --session --dest org.freedesktop.DBus \
      --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner \
      org.a11y.Bus | grep -q true' || { say "the accessibility bus did not start"; exit 1; }
  "$@"
  status=$?
  kill "$launcher" 2>/dev/null
  wait "$launcher" 2>/dev/null
  exit "$status"
fi

recorder=${1:?usage: session.sh RECORDER COMMAND...}
shift
[ $# -gt 0 ] || { say "no command"; exit 2; }

session=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-e2e.XXXXXX") || exit 1
chmod 700 "$session"
mkdir -m 700 "$session/runtime" "$session/home" "$session/tmp" "$session/bin" "$session/opened"
cp "$recorder" "$session/bin/xdg-open" || exit 1

server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

if [ "${QUORVEL_E2E_DISPLAY:-x11}" = wayland ]; then
  # sway refuses to run as root: as root it runs as nobody, in a runtime folder of its own
  # that the session's folder lets it reach. Headless, drawn in software, no X server.
  compositor="$session/compositor"
  mkdir -m 700 "$compositor"
  chmod 711 "$session"
  cat >"$compositor/config" <<'CONFIG'
output HEADLESS-1 resolution 1920x1080 position 0 0
xwayland disable
CONFIG
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$compositor"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$compositor" XDG_RUNTIME_DIR="$compositor" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    WLR_LIBINPUT_NO_DEVICES=1 sway --config "$compositor/config" >"$session/sway.log" 2>&1 &
  server=$!
  wait_for 10 bash -c "ls '$compositor'/sway-ipc.*.sock && test -S '$compositor/wayland-1'" \
    >/dev/null 2>&1 || { say "sway did not start"; cat "$session/sway.log" >&2; exit 1; }
  export WAYLAND_DISPLAY="$compositor/wayland-1"
  SWAYSOCK=$(ls "$compositor"/sway-ipc.*.sock)
  export SWAYSOCK QUORVEL_E2E_DISPLAY=wayland
  unset DISPLAY
else
  # Xvfb takes the first free display and writes its number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp \
    3>"$session/display" >"$session/xvfb.log" 2>&1 &
  server=$!
  wait_for 10 grep -q '^[0-9][0-9]*$' "$session/display" ||
    { say "Xvfb did not start"; cat "$session/xvfb.log" >&2; exit 1; }
  DISPLAY=":$(cat "$session/display")"
  export DISPLAY QUORVEL_E2E_DISPLAY=x11
  unset WAYLAND_DISPLAY
fi
export XDG_RUNTIME_DIR="$session/runtime" HOME="$session/home" TMPDIR="$session/tmp"
export PATH="$session/bin:$PATH"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QUORVEL_E2E_SESSION="$session" QUORVEL_E2E_OPENED="$session/opened"
export LC_ALL=C.UTF-8
# A portal would take the openings away from xdg-open; none is wanted here.
unset SNAP

dbus-run-session -- bash "$here/session.sh" --inner "$@"
