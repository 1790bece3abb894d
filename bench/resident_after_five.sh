#!/usr/bin/env bash
# Resident memory of the window as a user opens five capabilities with
# figures, one after the other, through the search box: the first opened
# with --open, the next four typed into the search and opened with Enter.
# Prints "resident <step> <MiB>" at the first frame and after each
# capability's answer and figures have arrived, then the peak.
#
# Needs Xvfb and xdotool; starts a virtual X server of its own unless
# DISPLAY is set. Usage: resident_after_five.sh <tamsel-brellan> [seconds to wait per capability]
set -u

app=$1
wait_s=${2:-4}
tmp=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$tmp/display")"
fi

resident() {  # step
  local kib
  kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status")
  echo "resident $1 $((kib / 1024))"
}

mkdir -p "$tmp/home"
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache" \
  "$app" --open brellan/lorentz_factor --theme light >"$tmp/app.out" 2>&1 &
app_pid=$!
for _ in $(seq 1 300); do
  xdotool search --name '^Tamsel Brellan$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep "$wait_s"
resident lorentz_factor

for query in "rest energy" "photon energy from wavelength" "radial probability" "debye heat capacity"; do
  xdotool mousemove 150 71 click 1
  sleep 0.3
  xdotool key End; xdotool key --delay 5 --repeat 40 BackSpace
  xdotool type --delay 30 "$query"
  sleep 1
  xdotool key Return
  sleep "$wait_s"
  resident "${query// /_}"
done
echo "peak $(awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$app_pid/status")"
