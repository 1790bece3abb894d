#!/usr/bin/env bash
# Resident memory of the window as a user opens five capabilities with
# figures, one after the other, through the search box: the first opened
# with --open, the next four typed into the emptied search and opened with
# Enter. Before each reading the page's title is checked against the title
# the program shows for --open of the same capability, so a query that opens
# another page (or none) stops the run instead of measuring the wrong thing.
# Prints "resident <capability> <MiB>" at the first page and after each
# capability's answer and figures have arrived, then the peak.
#
# Starts a virtual X server of its own unless DISPLAY is set.
# Usage: resident_after_five.sh <tamsel-brellan> [seconds to wait per capability]
set -u
. "$(dirname "$0")/../tests/needs.sh"
needs Xvfb:xvfb xdotool:xdotool xwd:x11-apps convert:imagemagick compare:imagemagick awk:mawk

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

# The capabilities in the order they are opened, each with the query that
# finds it as the first hit (the first is opened with --open).
steps=(
  "lorentz_factor|"
  "rest_energy|rest energy"
  "photon_energy|photon energy from wavelength"
  "hydrogen_radial_probability|radial probability"
  "debye_heat_capacity|debye heat capacity"
)

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  DISPLAY=":$(head -n 1 "$tmp/display")"
  export DISPLAY
fi

# Starts the program with these arguments and waits for its window.
start_app() {  # args...
  mkdir -p "$tmp/home"
  HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache" \
    "$app" "$@" --theme light >"$tmp/app.out" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 300); do
    xdotool search --name '^Tamsel Brellan$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "FAIL: no window appeared: $(cat "$tmp/app.out")" >&2
  exit 1
}

stop_app() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
}

# The page's title line, from a screenshot of the window.
shoot_title() {  # png
  xwd -root -silent | convert xwd:- -crop 880x34+370+90 +repage png:"$1"
}

# Holds a key over a few frames: the window reads a key that is pressed and
# released within one frame as never pressed.
hold_key() {  # key
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
}

# The title each later capability's page shows when the program opens it
# (the first one is the page the measured run opens with).
for step in "${steps[@]:1}"; do
  key=${step%%|*}
  start_app --open "brellan/$key"
  sleep 2
  shoot_title "$tmp/$key-title.png"
  stop_app
done

resident() {  # capability
  local kib
  kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status")
  echo "resident $1 $((kib / 1024))"
}

# Stops the run unless the page shows the capability's title.
check_title() {  # capability
  shoot_title "$tmp/now.png"
  local differ
  differ=$(compare -metric AE -fuzz 8% "$tmp/$1-title.png" "$tmp/now.png" null: 2>&1)
  if ! [ "${differ%%.*}" -lt 50 ] 2>/dev/null; then
    echo "FAIL: the page open is not $1 ([$differ] pixels of its title differ)" >&2
    exit 1
  fi
}

first=${steps[0]%%|*}
start_app --open "brellan/$first"
sleep "$wait_s"
resident "$first"

for step in "${steps[@]:1}"; do
  key=${step%%|*}
  query=${step#*|}
  # Escape in the focused search box empties it; the query then opens its
  # first hit with Enter.
  xdotool mousemove 150 71 click 1
  sleep 0.3
  hold_key Escape
  xdotool mousemove 150 71 click 1
  sleep 0.3
  xdotool type --delay 60 "$query"
  sleep 1
  hold_key Return
  sleep "$wait_s"
  check_title "$key"
  resident "$key"
done
echo "peak $(awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$app_pid/status")"
