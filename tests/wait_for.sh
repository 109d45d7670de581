# Sourced by the test scripts. Bounded wait: runs the check every 20 ms until it holds or
# the seconds are up.
wait_for() { # seconds, command...
  local tries=$(( $1 * 50 )); shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.02
  done
}
