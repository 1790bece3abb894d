#!/usr/bin/env bash
# Tests of tamsel-brellan as a program: the console lines, the failure
# without a display, and the window under a virtual X server (its size,
# title and class, screenshots of the start page, the overview and the dark
# theme with their colours checked, the About window in both themes with its
# shadow (against reference pictures) and Escape closing it, capability pages
# with their answers (one against a reference picture), the search hits moved
# by the mouse wheel, a long topic-tree name cut with "…" and its tooltip,
# values typed with their own units, an out-of-date answer dimmed while a
# computation runs and Escape ending the wait, an answer under other inputs
# after Cancel naming the inputs it was computed from, a refused value quoted
# as typed, Tab from the search into the form, Ctrl+Tab held on a page with
# figures, combo lists opened, closed and picked from with Enter, Space and
# Escape, arrow keys that never bring Enter to Reset nor Space to a link to
# another reading, Tab kept inside the About window, Tab and Enter on a Copy
# button, questions asked with --ask (against reference pictures; a slow one
# leaves the window drawing and typing), the window on a screen of 120 dots
# per inch, editing keys that once stopped the program and keys sent at once
# with a click or Ctrl+K, and that nothing is written to the home or
# working directory while the window runs).
#
# The program of a build with the tests writes "frame" to its output after
# each frame it presents (TAMSEL_FRAME_LOG): after each input the test waits
# for the frames that show it, not for a time, so it holds on a loaded
# machine.
#
# Each group of checks runs in a virtual X server of its own, so that CTest
# runs the groups side by side as tests of their own (test_desktop_window_*).
#
# Usage: window_test.sh <tamsel-brellan> <folder for the screenshots> [group...]
# (every group, one after the other, when none is named; the groups are
# listed at the end of this file)
set -u
. "$(dirname "$0")/../needs.sh"
. "$(dirname "$0")/xvfb.sh"
needs Xvfb:xvfb xdotool:xdotool xwd:x11-apps convert:imagemagick compare:imagemagick xprop:x11-utils

app=$1
shots=$2
mkdir -p "$shots"
failures=0
tmp=$(mktemp -d)
xvfb_pid=
app_pid=
app_name=
app_out=/dev/null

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

# A line as each group of checks starts, with the seconds since the start, so
# that a long run shows where it is.
group() {  # what
  echo "window test: $* (${SECONDS} s)"
}

# --- A virtual X server larger than the window, one for each group --------------------

# Starts a virtual X server of the screen given (and the arguments after it)
# for the group, in DISPLAY.
open_display() {  # screen Xvfb-arguments...
  local screen=$1
  shift
  start_xvfb "$tmp/xvfb.log" -screen 0 "$screen" "$@" && return 0
  fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  return 1
}

close_display() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
  unset DISPLAY
}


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

# How many frames the running program has presented.
frames() {
  grep -c '^frame$' "$app_out" 2>/dev/null || true
}

# Waits until the program has presented `count` frames, for at most 60 s.
wait_frames() {  # count
  for _ in $(seq 1 600); do
    [ "$(frames)" -ge "$1" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$app_name: frame $1 never came (the program has shown $(frames))"
  return 1
}

# Waits until no frame has come for a quarter of a second, for at most half
# a second (a turning spinner or a blinking caret brings frames without end).
quiet() {
  local last count
  last=$(frames)
  for _ in 1 2; do
    sleep 0.25
    count=$(frames)
    [ "$count" = "$last" ] && return 0
    last=$count
  done
  return 0
}

# Gives the window an input (an xdotool command) and waits until the frames
# it brings have been presented.
act() {  # xdotool arguments...
  local mark
  quiet
  mark=$(frames)
  xdotool "$@"
  wait_frames $((mark + 3))
}

# A key pressed and let go, then the frames it brings until the window is
# idle. The program holds a release back until a frame has seen the press,
# so a tap is never lost; a key held down over frames could repeat where
# frames are slow (a sanitizer build on busy cores): X repeats a key held
# past its delay (Tab steps on at each repeat), and the toolkit repeats a
# key held across a frame longer than its own delay.
hold_key() {  # key
  local mark
  quiet
  mark=$(frames)
  xdotool key "$1"
  wait_frames $((mark + 3))
  quiet
}

# Starts the program in a home and working folder of its own and waits until
# its window shows its first frame and settles.
start_app() {  # name args...
  local name=$1
  shift
  app_name=$name
  app_out="$tmp/$name.out"
  home="$tmp/$name-home"
  work="$tmp/$name-work"
  mkdir -p "$home" "$work"
  wid=
  # A connection the virtual server refuses now and then is tried again.
  for _attempt in 1 2 3; do
    (cd "$work" && exec env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$home/run" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
      XDG_DATA_HOME="$home/.local/share" TAMSEL_FRAME_LOG=1 "$app" "$@") >"$tmp/$name.out" 2>&1 &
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
  # The first frame, and those that follow it until the window is idle.
  wait_frames 1 || return 1
  quiet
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

# A region of a screenshot against a reference picture.
match_area() {  # shot reference least-differing geometry
  convert "$shots/$1.png" -crop "$4" +repage png:"$tmp/$1-area.png"
  local reference differ
  reference="$(dirname "$0")/$2"
  differ=$(compare -metric AE -fuzz 8% "$reference" "$tmp/$1-area.png" null: 2>&1)
  [ "${differ%%.*}" -lt "$3" ] 2>/dev/null || fail "$1: [$differ] pixels differ from $reference"
}

# How many pixels of a screenshot are within 8% of a colour (small text is
# mostly antialiased).
count_near() {  # png rrggbb
  convert "$1" -fuzz 8% -fill black +opaque "#$2" -fill white -opaque "#$2" -format "%[fx:round(mean*w*h)]" info:
}

# How many pixels of a region differ between two screenshots.
area_differ() {  # shot shot geometry
  convert "$shots/$1.png" -crop "$3" +repage png:"$tmp/area-a.png"
  convert "$shots/$2.png" -crop "$3" +repage png:"$tmp/area-b.png"
  local differ
  differ=$(compare -metric AE -fuzz 8% "$tmp/area-a.png" "$tmp/area-b.png" null: 2>&1)
  echo "${differ%%.*}"
}

# Fails with the message unless more (or fewer) pixels than the limit differ.
expect_area() {  # shot shot geometry more|fewer limit message
  local differ
  differ=$(area_differ "$1" "$2" "$3")
  if [ "$4" = more ]; then [ "$differ" -gt "$5" ]; else [ "$differ" -lt "$5" ]; fi 2>/dev/null ||
    fail "$6 [$differ pixels differ]"
}
whole=1320x860+0+0

tab_times() {  # count
  for _ in $(seq 1 "$1"); do hold_key Tab; done
}

# --- Console lines ----------------------------------------------------------------
group_console() {
  group "console lines"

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
}

group_start() {
  # Start page, light theme.
  group "start page and About window"
  open_display 1600x1000x24 || return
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

    # The About window opens over the page, with its shadow below and to the
    # right, and the About button in its hovered outline; Escape closes it.
    act mousemove 1290 23 click 1
    shoot about
    [ "$(count_colour "$shots/about.png" bebebe)" -gt 400 ] || fail "about: no window outline"
    if cmp -s "$shots/start.png" "$shots/about.png"; then fail "about: the window did not open"; fi
    match_area about about_light.png 1600 "470x330+440+280"
    act key Escape
    act mousemove 700 845
    shoot about_closed
    differ=$(compare -metric AE -fuzz 8% "$shots/start.png" "$shots/about_closed.png" null: 2>&1)
    [ "${differ%%.*}" -lt 300 ] 2>/dev/null || fail "about: Escape did not close it ([$differ] pixels differ from the start page)"
    stop_app start
  fi
}

group_overview() {
  # The overview page of --open brellan/ (the system's theme: light here).
  group "overview page"
  open_display 1600x1000x24 || return
  if start_app overview --open brellan/; then
    shoot overview
    expect_eq "overview: page" "$(pixel "$shots/overview.png" 336 500)" "f5f4f8"
    [ "$(count_colour "$shots/overview.png" e0306f)" -gt 100 ] || fail "overview: no accent text"
    stop_app overview
  fi
}

group_dark() {
  # The dark theme.
  group "dark theme"
  open_display 1600x1000x24 || return
  if start_app dark --theme dark; then
    shoot dark
    expect_eq "dark: top panel" "$(pixel "$shots/dark.png" 1140 20)" "17161d"
    expect_eq "dark: side panel" "$(pixel "$shots/dark.png" 100 500)" "17161d"
    expect_eq "dark: page" "$(pixel "$shots/dark.png" 336 500)" "121117"
    [ "$(count_colour "$shots/dark.png" 1d1c25)" -gt 100000 ] || fail "dark: no cards"
    [ "$(count_colour "$shots/dark.png" ff5c93)" -gt 100 ] || fail "dark: no accent text"
    [ "$(count_colour "$shots/dark.png" ffffff)" -lt 1000 ] || fail "dark: light cards"
    # The About window of the dark theme: its darker shadow and outline.
    act mousemove 1290 23 click 1
    shoot about_dark
    match_area about_dark about_dark.png 1600 "470x330+440+280"
    act key Escape
    stop_app dark
  fi
}

# --- Capability pages ---------------------------------------------------------------
group_pages() {
  group "capability pages"
  open_display 1600x1000x24 || return

  # --open brellan/lorentz_factor computes its worked example at once; the page
  # matches its reference picture but for the timing line, which varies.
  if start_app lorentz --open brellan/lorentz_factor --theme light; then
    shoot_when lorentz 128a5e 50
    quiet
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
        act mousemove 540 375 click 1
        act key End
        act key --delay 60 --repeat 24 BackSpace
        act type -- "-1"
        hold_key Return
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
}

# --- Searching --------------------------------------------------------------------
group_search() {
  group "search hits"
  open_display 1600x1000x24 || return

  # The hits for "energy" with the second one chosen by the arrow key: the side
  # panel against its reference picture, and the chosen hit's fill (the accent
  # scaled to a tenth, over the panel) on the second row, not the first.
  if start_app search --theme light; then
    act mousemove 150 71 click 1
    act type --delay 60 "energy"
    act key Down
    shoot_when search ecd9e5 2000
    quiet
    shoot search
    [ "$(count_colour "$shots/search.png" ecd9e5)" -gt 2000 ] || fail "search: no fill of the chosen hit"
    fill_top=$(convert "$shots/search.png" -fill black +opaque "#ecd9e5" -fill white -opaque "#ecd9e5" -trim -format "%Y" info:)
    [ "${fill_top#+}" -gt 130 ] 2>/dev/null || fail "search: the fill starts at [$fill_top], on the first hit"
    convert "$shots/search.png" -crop 330x813+0+47 +repage png:"$tmp/search-side.png"
    reference="$(dirname "$0")/search_energy_light.png"
    differ=$(compare -metric AE -fuzz 8% "$reference" "$tmp/search-side.png" null: 2>&1)
    [ "${differ%%.*}" -lt 1500 ] 2>/dev/null || fail "search: [$differ] pixels differ from $reference"
    # Dragging the scrollbar's grab scrolls the hits: the chosen one leaves the
    # view and stays out of it; the wheel brings it back and takes it away.
    act mousemove 311 150 mousedown 1
    for y in 250 350 450 550 650; do
      act mousemove 311 "$y"
    done
    act mouseup 1
    shoot search_drag
    [ "$(count_colour "$shots/search_drag.png" ecd9e5)" -lt 200 ] || fail "search: dragging the scrollbar did not scroll the hits"
    act mousemove 150 500
    act click --repeat 30 --delay 40 4
    shoot search_top
    [ "$(count_colour "$shots/search_top.png" ecd9e5)" -gt 2000 ] || fail "search: the wheel did not scroll the hits back"
    act click --repeat 6 --delay 80 5
    shoot search_wheel
    [ "$(count_colour "$shots/search_wheel.png" ecd9e5)" -lt 200 ] || fail "search: the wheel did not scroll the hits"
    convert "$shots/search_wheel.png" -crop 330x813+0+47 +repage png:"$tmp/search-wheel-side.png"
    if cmp -s "$tmp/search-side.png" "$tmp/search-wheel-side.png"; then fail "search: the list did not move"; fi
    stop_app search
  fi
}

# --- Asking in words ---------------------------------------------------------------
group_ask() {
  group "questions asked with --ask"
  open_display 1600x1000x24 || return

  # The central panel and the top bar of a screenshot against a reference
  # picture, so that the side panel's contents do not matter here.
  match_reference() {  # shot reference least-differing
    match_area "$1" "$2" "$3" 990x860+330+0
  }

  # A worked question: its capability computed, under the read-as card.
  if start_app ask-read --theme light --ask "Velocity addition: u_prime = 0.5 c, v = 0.5 c"; then
    shoot_when ask_read 128a5e 50
    quiet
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
}

# --- Topic tree -------------------------------------------------------------------
group_tree() {
  group "topic tree"
  open_display 1600x1000x24 || return

  # A name longer than the panel is wide ends with "…" and shows whole as a
  # tooltip once the pointer rests on it.
  # The tooltip's white over the panel, right of where the pointer rests.
  tooltip_white() {  # shot
    convert "$shots/$1.png" -crop 140x24+182+173 +repage png:"$tmp/tip.png"
    count_colour "$tmp/tip.png" ffffff
  }

  if start_app tree --theme light; then
    act mousemove 90 143 click 1
    rested=$(date +%s%N)
    act mousemove 150 163
    shoot tree_at_once
    # Half a second passes before the tooltip shows: a shot taken sooner has
    # none (a machine too busy to take it sooner cannot tell).
    if [ $(( ($(date +%s%N) - rested) / 1000000 )) -lt 400 ]; then
      [ "$(tooltip_white tree_at_once)" -lt 100 ] || fail "tree: the tooltip showed at once"
    fi
    for _ in $(seq 1 50); do
      shoot tree_tooltip
      [ "$(tooltip_white tree_tooltip)" -gt 2000 ] && break
      sleep 0.2
    done
    [ "$(tooltip_white tree_tooltip)" -gt 2000 ] || fail "tree: no tooltip after the delay"
    match_area tree_tooltip tree_tooltip_light.png 1500 "660x200+0+100"
    stop_app tree
  fi
}

# --- Values typed with their units ----------------------------------------------------
group_units() {
  group "values typed with their units"
  open_display 1600x1000x24 || return

  # Each kind of input takes a value written with its unit while the unit box
  # holds another unit of the kind: the answer comes, no refusal. Tab from the
  # page reaches the value fields in order (value, unit, value, ...).
  for case in "lorentz_factor|1|0.8 c|m/s" "photon_energy|1|500 nm|m" "photoelectric_effect|3|2.3 eV|J" \
              "compton_scattering|3|90 deg|rad"; do
    IFS='|' read -r key tabs typed unit_box <<<"$case"
    if start_app "unit-$key" --open "brellan/$key" --theme light; then
      shoot_when "unit_$key" 128a5e 50
      act mousemove 1000 333 click 1
      act key --delay 120 --repeat "$tabs" Tab
      act type --delay 60 -- "$typed"
      act key Tab
      act type --delay 60 -- "$unit_box"
      hold_key Return
      shoot_when "unit_$key" 128a5e 50
      [ "$(count_colour "$shots/unit_$key.png" 128a5e)" -gt 50 ] || fail "unit $key: no answer for [$typed] with the box at [$unit_box]"
      [ "$(count_near "$shots/unit_$key.png" b43a2a)" -lt 20 ] || fail "unit $key: [$typed] with the box at [$unit_box] was refused"
      stop_app "unit-$key"
    fi
  done
}

# --- A computation that takes a while ---------------------------------------------------
group_busy() {
  group "a computation that takes a while"
  open_display 1600x1000x24 || return

  # Every compute job waits 10 s. After the first answer, Reset starts a job:
  # the answer is dimmed under "computing…" with a spinner and Cancel beside
  # it; Escape gives up the wait and the answer shows as current again. (A
  # wait of 4 s ran out before the shot on two cores busy with the other
  # groups.)
  export TAMSEL_COMPUTE_DELAY_MS=10000
  if start_app busy --open brellan/lorentz_factor --theme light; then
    shoot_when busy_answer 128a5e 50
    # The pointer leaves only once frames have seen the click: a click and a
    # move in one frame (a busy machine) would land where the pointer went.
    act mousemove 530 448 click 1
    act mousemove 1000 333
    shoot busy
    [ "$(count_colour "$shots/busy.png" 128a5e)" -lt 20 ] || fail "busy: the old answer is not dimmed"
    [ "$(count_near "$shots/busy.png" a0d0be)" -gt 50 ] || fail "busy: no dimmed answer"
    match_area busy busy_light.png 2000 "920x260+358+309"
    act key Escape
    shoot busy_cancelled
    [ "$(count_colour "$shots/busy_cancelled.png" 128a5e)" -gt 50 ] || fail "busy: Escape did not end the wait"
    match_area busy_cancelled busy_answer_light.png 1500 "920x260+358+309"
    stop_app busy
  fi

  # v changed from the worked example to 0.9 c, computed, then Escape: the
  # example's answer stays, dimmed under the inputs it was computed from,
  # never as the answer to the form. Jobs wait 10 s here, so that the second
  # one is still waiting when Escape comes, however slow the machine.
  export TAMSEL_COMPUTE_DELAY_MS=10000
  if start_app cancel --open brellan/lorentz_factor --theme light; then
    shoot_when cancel_answer 128a5e 50
    act mousemove 540 405 click 1
    act key ctrl+a
    act type "0.9 c"
    hold_key Return
    act mousemove 1000 333
    act key Escape
    shoot cancelled
    [ "$(count_colour "$shots/cancelled.png" 128a5e)" -lt 20 ] || fail "cancel: the example's answer reads as current"
    [ "$(count_near "$shots/cancelled.png" a0d0be)" -gt 50 ] || fail "cancel: no dimmed answer"
    convert "$shots/cancelled.png" -crop 920x60+358+500 +repage png:"$tmp/note.png"
    [ "$(count_near "$tmp/note.png" e0306f)" -gt 10 ] || fail "cancel: no note above the answer"
    stop_app cancel
  fi

  # A question whose solve is slow (and its job waits five minutes besides,
  # so that it still runs however long the start took on a loaded machine):
  # the window keeps drawing (the spinner turns) and takes typing while the
  # page computes it.
  export TAMSEL_COMPUTE_DELAY_MS=300000
  if start_app ask-slow --theme light --ask "Clebsch-Gordan coefficient: j1 = 5000, m1 = 0, j2 = 5000, m2 = 0, J = 5000, M = 0"; then
    # The spinner asks for a frame every 1/30 s.
    mark=$(frames)
    wait_frames $((mark + 10)) || fail "ask slow: no new frame while it computes"
    act mousemove 150 71 click 1
    act type --delay 40 "qqqzzz"
    shoot ask_slow_typed
    convert "$shots/ask_slow_typed.png" -crop 300x22+14+60 +repage png:"$tmp/typed.png"
    # The text's own colour, darker than the hint's.
    ink=$(convert "$tmp/typed.png" -colorspace Gray -threshold 25% -negate -format "%[fx:round(mean*w*h)]" info:)
    [ "$ink" -gt 15 ] || fail "ask slow: the typing did not show [$ink]"
    convert "$shots/ask_slow_typed.png" -crop 300x30+12+95 +repage png:"$tmp/nothing.png"
    [ "$(count_near "$tmp/nothing.png" 6b6878)" -gt 100 ] || fail "ask slow: the search did not answer the typing"
    stop_app ask-slow
  fi
  unset TAMSEL_COMPUTE_DELAY_MS
}

# --- Keys and refusals ---------------------------------------------------------------------
group_keys() {
  group "keys and refusals"
  open_display 1600x1000x24 || return

  # Ctrl held down with Tab pressed twice and held 1.5 s, as a student
  # reaching for the toolkit's window switcher would, on a page with figures:
  # nothing opens or dims, and the program goes on with the inputs as they
  # were.
  if start_app ctrl-tab --open brellan/relativistic_doppler --theme light; then
    shoot_when ctrl_tab_before 128a5e 50
    quiet
    shoot ctrl_tab_before
    xdotool keydown ctrl key Tab Tab
    sleep 1.5  # how long the keys are held
    shoot ctrl_tab_held
    act keyup ctrl
    shoot ctrl_tab_after
    kill -0 "$app_pid" 2>/dev/null || fail "ctrl-tab: the program ended: $(grep -v '^frame$' "$app_out")"
    for shot in ctrl_tab_held ctrl_tab_after; do
      differ=$(compare -metric AE -fuzz 8% "$shots/ctrl_tab_before.png" "$shots/$shot.png" null: 2>&1)
      [ "${differ%%.*}" -lt 300 ] 2>/dev/null || fail "ctrl-tab: [$differ] pixels changed in $shot"
    done
    stop_app ctrl-tab
  fi

  # Ctrl+K, "doppler" and Enter open the capability from the search; Tab then
  # goes on into its form, whose first field takes what is typed next.
  if start_app tab-search --theme light; then
    act key ctrl+k
    act type --delay 60 "doppler"
    hold_key Return
    shoot_when tab_search 128a5e 50
    act key Tab
    act type "abc"
    hold_key Return
    shoot_when tab_search_typed b43a2a 50
    [ "$(count_colour "$shots/tab_search_typed.png" b43a2a)" -gt 50 ] || fail "tab from search: the typing did not reach the form"
    stop_app tab-search
  fi

  # A value written with a unit the engine does not know, its unit box at nm:
  # the refusal quotes the value as it was typed, without the box's unit (the
  # message line under the caption in bad, against its reference picture).
  if start_app quoted --open brellan/barrier_transmission --theme light; then
    shoot_when quoted 128a5e 50
    act key ctrl+k
    # E, its unit, V0, its unit, then a.
    act key --delay 120 --repeat 5 Tab
    act type "5 angstrom"
    act key Tab
    act type "nm"
    hold_key Return
    shoot_when quoted b43a2a 50
    caption=$(convert "$shots/quoted.png" -fill black +opaque "#b43a2a" -fill white -opaque "#b43a2a" -trim -format "%Y %h" info:)
    read -r caption_top caption_height <<<"${caption//+/}"
    match_area quoted quoted_light.png 150 "900x22+373+$((caption_top + caption_height + 4))"
    stop_app quoted
  fi
}

# --- Combo lists by the keyboard ------------------------------------------------------
group_lists() {
  group "combo lists by the keyboard"
  open_display 1600x1000x24 || return

  # The motion list of relativistic_doppler by the keyboard alone: Tab to it;
  # Enter opens the list, Escape closes it as it was; Enter, Down and Enter
  # pick the next entry.
  motion_box=400x24+374+474
  below_motion=440x95+370+500
  if start_app list-keys --open brellan/relativistic_doppler --theme light; then
    shoot_when list_keys 128a5e 50
    act mousemove 1000 333 click 1
    tab_times 5
    shoot list_focused
    hold_key Return
    shoot list_open
    expect_area list_focused list_open "$below_motion" more 1000 "list keys: Enter did not open the list"
    hold_key Escape
    shoot list_escaped
    expect_area list_focused list_escaped "$whole" fewer 300 "list keys: Escape did not close the list as it was"
    hold_key Return
    hold_key Down
    hold_key Return
    shoot list_picked
    expect_area list_focused list_picked "$motion_box" more 100 "list keys: Enter, Down, Enter did not pick the next entry"
    expect_area list_focused list_picked "$below_motion" fewer 300 "list keys: the list stayed open after the pick"
    stop_app list-keys
  fi

  # nuclide_decay's list opened with Space shows I-131, the choice, highlighted:
  # Enter keeps it.
  if start_app list-choice --open brellan/nuclide_decay --theme light; then
    shoot_when list_choice 128a5e 50
    hold_key ctrl+k
    hold_key Tab
    shoot list_choice_focused
    hold_key space
    shoot list_choice_open
    expect_area list_choice_focused list_choice_open 440x120+370+414 more 1000 "list choice: Space did not open the list"
    hold_key Return
    shoot list_choice_kept
    expect_area list_choice_focused list_choice_kept "$whole" fewer 300 "list choice: Enter on the opened list changed I-131"
    stop_app list-choice
  fi
}

# --- Arrow keys on a form and on other readings ----------------------------------------
group_arrows() {
  group "arrow keys on a form and on other readings"
  open_display 1600x1000x24 || return

  # f of relativistic_doppler typed over with "abc", then arrows from the
  # motion box or from Compute (reached by Tab) and Enter: no arrow reaches
  # Reset, so the form keeps "abc", which Ctrl+Enter computes into a refusal.
  # Tab to Reset and Enter still give back the worked example and its answer.
  for case in "box|4|Down Right|b43a2a|128a5e" "compute|5|Right|b43a2a|128a5e" "reset|6||128a5e|b43a2a"; do
    IFS='|' read -r name tabs arrows wanted unwanted <<<"$case"
    if start_app "arrow-$name" --open brellan/relativistic_doppler --theme light; then
      shoot_when "arrow_$name" 128a5e 50
      act mousemove 540 426 click 1
      act key ctrl+a
      act type "abc"
      tab_times "$tabs"
      for arrow in $arrows; do hold_key "$arrow"; done
      hold_key Return
      hold_key Escape
      hold_key ctrl+Return
      shoot_when "arrow_$name" "$wanted" 50
      quiet
      shoot "arrow_$name"
      if [ "$(count_colour "$shots/arrow_$name.png" "$wanted")" -le 50 ] ||
         [ "$(count_colour "$shots/arrow_$name.png" "$unwanted")" -ge 20 ]; then
        if [ -n "$arrows" ]; then
          fail "arrow $name: $arrows and Enter reset the form: its typed value is gone"
        else
          fail "arrow $name: Tab to Reset and Enter did not give back the worked example"
        fi
      fi
      stop_app "arrow-$name"
    fi
  done

  # A question read with other readings offered as links: a value typed into
  # the form and kept by Tab, then Escape twice (nothing has the focus), Right
  # and Space. No arrow reaches an "Or read as" link, so the page stays as it
  # was, the typed value with it.
  box_question="probability that a particle in the ground state of a box is found between 0.25 L and 0.75 L"
  if start_app read-as-keys --theme light --ask "$box_question"; then
    # The page points to the missing mass: its field has the focus.
    act type --delay 60 "2e-30"
    hold_key Tab
    hold_key Escape
    hold_key Escape
    shoot read_as_typed
    hold_key Right
    hold_key space
    shoot read_as_keys
    expect_area read_as_typed read_as_keys 990x813+330+47 fewer 300 \
      "read-as keys: Right and Space left the page and its typed value"
    stop_app read-as-keys
  fi
}

# --- The About window and Copy by the keyboard ----------------------------------------
group_about_copy() {
  group "the About window and Copy by the keyboard"
  open_display 1600x1000x24 || return

  # The About window over a page: Tab, Tab and Shift+Tab then a typed 9 reach
  # nothing behind it; Escape closes it and leaves the page as it was.
  if start_app about-keys --open brellan/lorentz_factor --theme light; then
    shoot_when about_keys 128a5e 50
    act mousemove 700 845
    shoot about_keys_page
    act mousemove 1290 23 click 1
    act mousemove 700 845
    shoot about_keys_open
    hold_key Tab
    hold_key Tab
    hold_key shift+Tab
    hold_key 9
    shoot about_keys_tabbed
    expect_area about_keys_open about_keys_tabbed "$whole" fewer 300 "about keys: Tab and Shift+Tab reached the page behind the About window"
    hold_key Escape
    shoot about_keys_closed
    expect_area about_keys_page about_keys_closed "$whole" fewer 300 "about keys: Escape did not close it and leave the page as it was"
    stop_app about-keys
  fi

  # From lorentz_factor's Reset, Tab reaches the first Copy button (gamma's),
  # and Enter copies 1.25: pasted into the search box, it finds nothing.
  if start_app copy-keys --open brellan/lorentz_factor --theme light; then
    shoot_when copy_keys 128a5e 50
    hold_key ctrl+k
    tab_times 5
    hold_key Return
    hold_key ctrl+k
    hold_key ctrl+v
    shoot copy_keys_pasted
    convert "$shots/copy_keys_pasted.png" -crop 300x30+12+95 +repage png:"$tmp/pasted.png"
    [ "$(count_near "$tmp/pasted.png" 6b6878)" -gt 100 ] || fail "copy keys: Tab and Enter after Reset did not copy the first value"
    stop_app copy-keys
  fi
}

# --- A screen of 120 dots per inch ------------------------------------------------------
group_dense() {
  group "a screen of 120 dots per inch"
  open_display 2000x1400x24 -noreset || return

  # The desktop's Xft.dpi of 120 is a content scale of 1.25: the window opens
  # 1.25 times as large, with every size and font grown (the panels' edges
  # where the scale puts them) and the pointer read in the same measure (the
  # Compute button's tooltip shows where the grown button is).
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi: 120"
  if start_app dense --open brellan/lorentz_factor --theme light; then
    expect_eq "dense: window size" "$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')" "1650x1075"
    xwd -root -silent | convert xwd:- -crop 1650x1075+0+0 +repage png:"$shots/dense.png"
    expect_eq "dense: side panel" "$(pixel "$shots/dense.png" 400 900)" "eeecf3"
    expect_eq "dense: page" "$(pixel "$shots/dense.png" 425 900)" "f5f4f8"
    expect_eq "dense: top panel" "$(pixel "$shots/dense.png" 1425 50)" "eeecf3"
    act mousemove 530 560
    # Below the buttons, where only the card's white is without the tooltip
    # (which shows once the pointer has rested half a second).
    for _ in $(seq 1 50); do
      xwd -root -silent | convert xwd:- -crop 1650x1075+0+0 +repage png:"$shots/dense_tooltip.png"
      convert "$shots/dense_tooltip.png" -crop 75x20+575+580 +repage png:"$tmp/dense-tip.png"
      ink=$(convert "$tmp/dense-tip.png" -colorspace Gray -threshold 25% -negate -format "%[fx:round(mean*w*h)]" info:)
      [ "$ink" -gt 20 ] && break
      sleep 0.2
    done
    [ "$ink" -gt 20 ] || fail "dense: no tooltip over the grown Compute button [$ink]"
    stop_app dense
  fi
}

# --- Editing keys ---------------------------------------------------------------------
group_editing() {
  group "editing keys"
  open_display 1600x1000x24 || return
  local margin="mousemove 340 500" search_box=300x22+14+60

  # Keys as typed, one by one: an xdotool key, "type:" and a text, "click"
  # (on the page's margin) or "mousemove x y" (a click there); the program
  # must outlive each of them.
  replay() {  # name keys...
    local name=$1 token
    shift
    for token in "$@"; do
      case "$token" in
        type:*) act type --delay 20 -- "${token#type:}" ;;
        click) act $margin click 1 ;;
        mousemove*) act $token click 1 ;;
        *) act key "$token" ;;
      esac
      if ! kill -0 "$app_pid" 2>/dev/null; then
        fail "$name: the program ended after [$token]: $(grep -v '^frame$' "$app_out" | tail -n 3)"
        app_pid=
        return 1
      fi
    done
  }

  # Ctrl+K, "abcdefghij", Escape (the box empties and lets the focus go),
  # "xy" (which reaches no field), a click on the page, Ctrl+K, Delete and
  # Ctrl+Z: the box shows what it showed after the first Ctrl+K, empty,
  # never the letters that Escape emptied it of. Then the two sequences that
  # once stopped the program, each after keys that the report leaves out, as
  # a student might have typed them: a query that opened the page, then the
  # search box taken again.
  if start_app edit-keys --theme light; then
    act $margin
    hold_key ctrl+k
    shoot edit_focused
    replay edit-keys type:abcdefghij Escape type:xy click ctrl+k Delete ctrl+z &&
      shoot edit_undone &&
      expect_area edit_focused edit_undone "$search_box" fewer 60 "edit keys: Ctrl+Z after Escape brought back text" &&
      replay edit-keys ctrl+k type:semi-empirical Return ctrl+k "type: mass" \
        Escape Prior shift+Home type:CNOT01 alt+Return F1 ctrl+v alt+Return shift+Home click Down Prior ctrl+z \
        Delete alt+Return ctrl+k Delete ctrl+z &&
      replay edit-keys ctrl+k "type:thermal de broglie wavelength" Return \
        ctrl+k Escape End ctrl+a type:wavelength F1 alt+Return Prior ctrl+Return ctrl+x "type:-273.149999 degC" \
        ctrl+k ctrl+Return Delete space ctrl+c ctrl+z ctrl+z Delete space ctrl+k BackSpace ctrl+z ctrl+k &&
      stop_app edit-keys
  fi

  # rest_energy's m edited past the end of the worked example, then the
  # page of relativistic_momentum_energy (whose m field has the same place)
  # opened from the topic tree, its m reached by Tab from a click above the
  # form, End, and Ctrl+Z: the field keeps the text it shows.
  if start_app edit-page --open brellan/rest_energy --theme light; then
    shoot_when edit_page 128a5e 50
    replay edit-page "mousemove 540 375" End "type: and a tail of twenty" "mousemove 340 500" \
      "mousemove 135 443" "mousemove 340 120" Tab End &&
      shoot edit_page_tabbed &&
      replay edit-page ctrl+z ctrl+z &&
      shoot edit_page_undone &&
      expect_area edit_page_tabbed edit_page_undone 990x440+330+47 fewer 100 "edit page: Ctrl+Z changed the new page's field" &&
      stop_app edit-page
  fi

  # Input sent while the program is stopped reaches it at once, between two
  # frames, as on a machine too busy to draw a frame between the keys.
  all_at_once() {  # xdotool arguments...
    quiet
    kill -STOP "$app_pid"
    xdotool "$@"
    kill -CONT "$app_pid"
    quiet
  }

  # A click on the ask box, Ctrl+A and a new question, all at once, then
  # Enter: the page reads the new question whole, as the page of that
  # question started with --ask shows it. Then Ctrl+K and a query at once:
  # the box holds the query whole, as when it is typed key by key.
  local question="Photon energy: lam = 405 nm" top=1320x150+0+0
  if start_app edit-click-ref --theme light --ask "$question"; then
    shoot_when edit_click_ref 128a5e 50
    act mousemove 700 845
    shoot edit_click_ref
    stop_app edit-click-ref
  fi
  if start_app edit-click --theme light --ask "Photon energy: lam = 404 nm"; then
    shoot_when edit_click 128a5e 50
    all_at_once mousemove 600 23 click 1 key ctrl+a type --delay 0 "$question"
    hold_key Return
    act mousemove 700 845
    shoot_when edit_click 128a5e 50
    expect_area edit_click_ref edit_click "$top" fewer 30 "edit click: keys typed with the click did not all reach the ask box"
    all_at_once key ctrl+k type --delay 0 "doppler"
    hold_key Tab
    shoot edit_query_fast
    replay edit-click ctrl+k ctrl+a BackSpace type:doppler Tab &&
      shoot edit_query_slow &&
      expect_area edit_query_slow edit_query_fast "$search_box" fewer 60 "edit click: keys typed with Ctrl+K did not all reach the box" &&
      stop_app edit-click
  fi
}

# --- The groups, each a CTest test of its own (tests/desktop/deps.cmake) ---------------
all_groups=(console start overview dark pages search ask tree units busy keys lists arrows about_copy dense editing)
selected=("${@:3}")
[ ${#selected[@]} -gt 0 ] || selected=("${all_groups[@]}")
for name in "${selected[@]}"; do
  case " ${all_groups[*]} " in
    *" $name "*) ;;
    *) echo "no group [$name]; the groups: ${all_groups[*]}" >&2; exit 2 ;;
  esac
done
for name in "${selected[@]}"; do
  "group_$name"
  close_display
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed; screenshots in $shots" >&2
  exit 1
fi
echo "window tests passed (${selected[*]}); screenshots in $shots"
