# Sourced by the scripts: gives Wine a display, starting Xvfb only when none answers.
started_xvfb=""
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local fifo
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  started_xvfb=$!
  local n
  read -r n <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$n"
}
stop_display() {
  [ -n "$started_xvfb" ] || return 0
  WINEPREFIX="${QUORVEL_WINEPREFIX:-}" wineserver -k >/dev/null 2>&1
  kill "$started_xvfb" 2>/dev/null
  wait "$started_xvfb" 2>/dev/null
  started_xvfb=""
}
