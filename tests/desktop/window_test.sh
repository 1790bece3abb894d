#!/usr/bin/env bash
# Tests of tamsel-brellan as a program: the console lines, the failure
# without a display, and the window under a virtual X server (its size,
# title and class, screenshots of the start page, the overview and the dark
# theme with their colours checked, the About window, capability pages with
# their answers (one against a reference picture), questions asked with
# --ask (against reference pictures), and that nothing is written to the
# home or working directory while the window runs).
#
# Usage: window_test.sh <tamsel-brellan> <folder for the screenshots>
set -u

app=$1
shots=$2
mkdir -p "$shots"
failures=0
tmp=$(mktemp -d)
xvfb_pid=
app_pid=

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

expect_eq() {  # what actual expected
  if [ "$2" != "$3" ]; then fail "$1: got [$2], expected [$3]"; fi
}

# --- Console lines ----------------------------------------------------------------

version='Tamsel Brellan 1.2.0 (model brellan)'
usage='usage: tamsel-brellan [--open <model>/<capability>] [--theme dark|light] [--ask "question"] | --selftest | --version'

expect_eq "--version" "$("$app" --version 2>&1)" "$version"
expect_eq "-V" "$("$app" -V 2>&1)" "$version"
expect_eq "--selftest --help" "$("$app" --selftest --help 2>&1)" "$usage"
out=$("$app" --version --selftest 2>&1); rc=$?
expect_eq "--version --selftest" "$out" "$version"
expect_eq "--version --selftest exit code" "$rc" 0
# The self-test's report: tests/desktop/selftest/program_test.sh.

# Without a display: one line on standard error, nothing on standard output.
for args in "" "--Version" "--open brellan/ --theme dark"; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY "$app" $args >"$tmp/out" 2>"$tmp/err"; rc=$?
  expect_eq "no display [$args] exit code" "$rc" 1
  expect_eq "no display [$args] standard output" "$(cat "$tmp/out")" ""
  case "$(cat "$tmp/err")" in
    "Tamsel could not open its window: "?*) ;;
    *) fail "no display [$args]: standard error [$(cat "$tmp/err")]" ;;
  esac
done

# --- A virtual X server larger than the window ----------------------------------------

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  echo "FAIL: Xvfb did not start: $(cat "$tmp/xvfb.log")" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"

# The colour of one pixel of a screenshot, as rrggbb.
pixel() {  # png x y
  convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr 'A-F' 'a-f'
}

# How many pixels of a screenshot have exactly this colour.
count_colour() {  # png rrggbb
  convert "$1" -fill black +opaque "#$2" -fill white -opaque "#$2" -format "%[fx:round(mean*w*h)]" info:
}

shoot() {  # name
  xwd -root -silent | convert xwd:- -crop 1320x860+0+0 +repage png:"$shots/$1.png"
}

# Shoots until more than `least` pixels have the colour (a computation's
# answer has arrived), for at most 30 s; the checks then judge the last shot.
shoot_when() {  # name rrggbb least
  for _ in $(seq 1 150); do
    shoot "$1"
    [ "$(count_colour "$shots/$1.png" "$2")" -gt "$3" ] && return 0
    sleep 0.2
  done
  return 0
}

# Starts the program in a home and working folder of its own and waits until
# its window shows its first frame.
start_app() {  # name args...
  local name=$1
  shift
  home="$tmp/$name-home"
  work="$tmp/$name-work"
  mkdir -p "$home" "$work"
  wid=
  # A connection the virtual server refuses now and then is tried again.
  for _attempt in 1 2 3; do
    (cd "$work" && exec env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$home/run" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
      XDG_DATA_HOME="$home/.local/share" "$app" "$@") >"$tmp/$name.out" 2>&1 &
    app_pid=$!
    for _ in $(seq 1 600); do
      wid=$(xdotool search --name '^Tamsel Brellan$' 2>/dev/null | head -n 1)
      [ -n "$wid" ] && break
      if ! kill -0 "$app_pid" 2>/dev/null; then break; fi
      sleep 0.1
    done
    [ -n "$wid" ] && break
    grep -q 'Failed to open display' "$tmp/$name.out" || break
    sleep 1
  done
  if [ -z "$wid" ]; then
    fail "$name: no window appeared; output: $(cat "$tmp/$name.out")"
    return 1
  fi
  # The first frame: the top panel's fill replaces the black of the server.
  for _ in $(seq 1 600); do
    xwd -root -silent | convert xwd:- -crop 1x1+600+20 +repage png:"$tmp/probe.png"
    [ "$(pixel "$tmp/probe.png" 0 0)" != "000000" ] && break
    sleep 0.1
  done
  sleep 1
  return 0
}

stop_app() {  # name
  if ! kill -0 "$app_pid" 2>/dev/null; then fail "$1: the program ended while its window was expected"; fi
  # Nothing may be written to disk while the window runs.
  local written
  written=$(find "$home" "$work" -mindepth 1 2>/dev/null)
  [ -z "$written" ] || fail "$1: files were created: $written"
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
  wid=
}

# Start page, light theme.
if start_app start --theme light; then
  expect_eq "window title" "$(xdotool getwindowname "$wid")" "Tamsel Brellan"
  expect_eq "window size" "$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')" "1320x860"
  [ -n "$(xdotool search --classname '^tamsel-brellan$' 2>/dev/null)" ] || fail "window class is not tamsel-brellan"
  shoot start
  expect_eq "start: top panel" "$(pixel "$shots/start.png" 1140 20)" "eeecf3"
  expect_eq "start: side panel" "$(pixel "$shots/start.png" 100 500)" "eeecf3"
  expect_eq "start: page" "$(pixel "$shots/start.png" 336 500)" "f5f4f8"
  [ "$(count_colour "$shots/start.png" ffffff)" -gt 100000 ] || fail "start: no white cards"
  [ "$(count_colour "$shots/start.png" e0306f)" -gt 100 ] || fail "start: no accent text"
  [ "$(count_colour "$shots/start.png" 1d1b26)" -gt 100 ] || fail "start: no body text"

  # The About window opens over the page.
  xdotool mousemove 1290 23 click 1
  sleep 1
  shoot about
  [ "$(count_colour "$shots/about.png" bebebe)" -gt 400 ] || fail "about: no window outline"
  if cmp -s "$shots/start.png" "$shots/about.png"; then fail "about: the window did not open"; fi
  stop_app start
fi

# The overview page of --open brellan/ (the system's theme: light here).
if start_app overview --open brellan/; then
  shoot overview
  expect_eq "overview: page" "$(pixel "$shots/overview.png" 336 500)" "f5f4f8"
  [ "$(count_colour "$shots/overview.png" e0306f)" -gt 100 ] || fail "overview: no accent text"
  stop_app overview
fi

# The dark theme.
if start_app dark --theme dark; then
  shoot dark
  expect_eq "dark: top panel" "$(pixel "$shots/dark.png" 1140 20)" "17161d"
  expect_eq "dark: side panel" "$(pixel "$shots/dark.png" 100 500)" "17161d"
  expect_eq "dark: page" "$(pixel "$shots/dark.png" 336 500)" "121117"
  [ "$(count_colour "$shots/dark.png" 1d1c25)" -gt 100000 ] || fail "dark: no cards"
  [ "$(count_colour "$shots/dark.png" ff5c93)" -gt 100 ] || fail "dark: no accent text"
  [ "$(count_colour "$shots/dark.png" ffffff)" -lt 1000 ] || fail "dark: light cards"
  stop_app dark
fi

# --- Capability pages ---------------------------------------------------------------

# --open brellan/lorentz_factor computes its worked example at once; the page
# matches its reference picture but for the timing line, which varies.
if start_app lorentz --open brellan/lorentz_factor --theme light; then
  shoot_when lorentz 128a5e 50
  sleep 1
  shoot lorentz
  reference="$(dirname "$0")/lorentz_factor_light.png"
  differ=$(compare -metric AE -fuzz 8% "$reference" "$shots/lorentz.png" null: 2>&1)
  [ "${differ%%.*}" -lt 2500 ] 2>/dev/null || fail "lorentz: [$differ] pixels differ from $reference"
  [ "$(count_colour "$shots/lorentz.png" 128a5e)" -gt 50 ] || fail "lorentz: no answer caption in good"
  stop_app lorentz
fi

# rest_energy in both themes: the header, the form, the answer in good.
for theme in light dark; do
  if start_app "rest-$theme" --open brellan/rest_energy --theme "$theme"; then
    if [ "$theme" = light ]; then good=128a5e; accent=e0306f; card=ffffff; else good=3dd69b; accent=ff5c93; card=1d1c25; fi
    shoot_when "rest_$theme" "$good" 50
    [ "$(count_colour "$shots/rest_$theme.png" "$good")" -gt 50 ] || fail "rest $theme: no answer caption in good"
    [ "$(count_colour "$shots/rest_$theme.png" "$accent")" -gt 100 ] || fail "rest $theme: no accent (symbols)"
    [ "$(count_colour "$shots/rest_$theme.png" e0306f)" -gt 2000 ] || fail "rest $theme: no Compute button"
    [ "$(count_colour "$shots/rest_$theme.png" "$card")" -gt 100000 ] || fail "rest $theme: no cards"
    if [ "$theme" = light ]; then
      # m = -1 kg: refused, captioned in bad.
      xdotool mousemove 540 375 click 1
      sleep 0.5
      xdotool key End
      xdotool key --delay 60 --repeat 24 BackSpace
      xdotool type -- "-1"
      # Held over a few frames: a slow (sanitizer) build draws a frame in
      # longer than a tap lasts.
      xdotool keydown Return
      sleep 0.4
      xdotool keyup Return
      shoot_when rest_refused b43a2a 50
      [ "$(count_colour "$shots/rest_refused.png" b43a2a)" -gt 50 ] || fail "rest refused: no caption in bad"
      [ "$(count_colour "$shots/rest_refused.png" 128a5e)" -lt 20 ] || fail "rest refused: still the answer"
      convert "$shots/rest_refused.png" -crop 900x40+360+510 +repage "$tmp/message.png"
      dark_ink=$(convert "$tmp/message.png" -colorspace Gray -threshold 50% -negate -format "%[fx:round(mean*w*h)]" info:)
      [ "$dark_ink" -gt 300 ] || fail "rest refused: no message under the caption"
    fi
    stop_app "rest-$theme"
  fi
done

# --- Searching --------------------------------------------------------------------

# The hits for "energy" with the second one chosen by the arrow key: the side
# panel against its reference picture, and the chosen hit's fill (the accent
# scaled to a tenth, over the panel) on the second row, not the first.
if start_app search --theme light; then
  xdotool mousemove 150 71 click 1
  sleep 0.5
  xdotool type --delay 60 "energy"
  sleep 0.5
  xdotool key Down
  shoot_when search ecd9e5 2000
  sleep 1
  shoot search
  [ "$(count_colour "$shots/search.png" ecd9e5)" -gt 2000 ] || fail "search: no fill of the chosen hit"
  fill_top=$(convert "$shots/search.png" -fill black +opaque "#ecd9e5" -fill white -opaque "#ecd9e5" -trim -format "%Y" info:)
  [ "${fill_top#+}" -gt 130 ] 2>/dev/null || fail "search: the fill starts at [$fill_top], on the first hit"
  convert "$shots/search.png" -crop 330x813+0+47 +repage png:"$tmp/search-side.png"
  reference="$(dirname "$0")/search_energy_light.png"
  differ=$(compare -metric AE -fuzz 8% "$reference" "$tmp/search-side.png" null: 2>&1)
  [ "${differ%%.*}" -lt 1500 ] 2>/dev/null || fail "search: [$differ] pixels differ from $reference"
  stop_app search
fi

# --- Asking in words ---------------------------------------------------------------

# How many pixels of a screenshot are within 8% of a colour (small text is
# mostly antialiased).
count_near() {  # png rrggbb
  convert "$1" -fuzz 8% -fill black +opaque "#$2" -fill white -opaque "#$2" -format "%[fx:round(mean*w*h)]" info:
}

# The central panel and the top bar of a screenshot against a reference
# picture, so that the side panel's contents do not matter here.
match_reference() {  # shot reference least-differing
  convert "$shots/$1.png" -crop 990x860+330+0 +repage png:"$tmp/$1-central.png"
  local reference differ
  reference="$(dirname "$0")/$2"
  differ=$(compare -metric AE -fuzz 8% "$reference" "$tmp/$1-central.png" null: 2>&1)
  [ "${differ%%.*}" -lt "$3" ] 2>/dev/null || fail "$1: [$differ] pixels differ from $reference"
}

# A worked question: its capability computed, under the read-as card.
if start_app ask-read --theme light --ask "Velocity addition: u_prime = 0.5 c, v = 0.5 c"; then
  shoot_when ask_read 128a5e 50
  sleep 1
  shoot ask_read
  [ "$(count_colour "$shots/ask_read.png" 128a5e)" -gt 50 ] || fail "ask read: no answer caption in good"
  [ "$(count_near "$shots/ask_read.png" b43a2a)" -lt 20 ] || fail "ask read: a message in bad"
  match_reference ask_read ask_read_light.png 2500
  stop_app ask-read
fi

# A question nothing reads: the notice card above the start page.
if start_app ask-notice --theme light --ask "Spacetime interval: dt = 5 s"; then
  shoot ask_notice
  [ "$(count_near "$shots/ask_notice.png" b43a2a)" -gt 100 ] || fail "ask notice: no message in bad"
  [ "$(count_colour "$shots/ask_notice.png" 128a5e)" -lt 20 ] || fail "ask notice: an answer"
  match_reference ask_notice ask_notice_light.png 1500
  stop_app ask-notice
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed; screenshots in $shots" >&2
  exit 1
fi
echo "window tests passed; screenshots in $shots"
