#!/usr/bin/env bash
# A virtual X server on a display of its own. Xvfb picks the display number
# itself (-displayfd) and holds it by its lock file before it says which, so
# that servers started at once by tests running side by side never take the
# same one (xvfb-run -a looks for a free number first and starts the server
# on it after, so two of them may pick the same number, and one fails).
#
# Sourced:  start_xvfb <log file> <Xvfb arguments...>
#   starts a server (its messages go to the log), sets and exports DISPLAY
#   and sets xvfb_pid; returns 1, the server ended, when it did not start
#   within a minute.
# Run:      xvfb.sh <screen> <program> [arguments...]
#   runs the program in a server of that screen ("1024x768x24") and ends the
#   server after it, with the program's exit status. -noreset keeps the
#   server up between a program's windows: without it the server resets when
#   a window closes, and the next window may not connect while it does.

start_xvfb() {  # log Xvfb-arguments...
  local log=$1
  shift
  : >"$log.display"
  Xvfb -displayfd 3 "$@" -nolisten tcp 3>"$log.display" 2>"$log" &
  xvfb_pid=$!
  for _ in $(seq 1 600); do
    [ -s "$log.display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$log.display" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    return 1
  fi
  DISPLAY=":$(head -n 1 "$log.display")"
  export DISPLAY
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "needs Xvfb (Debian package xvfb)" >&2
    exit 1
  fi
  screen=$1
  shift
  xvfb_tmp=$(mktemp -d)
  xvfb_pid=
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait; rm -rf "$xvfb_tmp"' EXIT
  if ! start_xvfb "$xvfb_tmp/xvfb.log" -screen 0 "$screen" -noreset; then
    echo "Xvfb did not start: $(cat "$xvfb_tmp/xvfb.log")" >&2
    exit 1
  fi
  "$@"
  exit $?
fi
