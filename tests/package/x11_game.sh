# shellcheck shell=bash
# Sourced by the package tests: a virtual display (Xvfb) and one short game
# played on the real window with real X input (xdotool), checked on
# screenshots (ImageMagick's import).
#
#   start_display             starts Xvfb, exports DISPLAY
#   play_short_game PID       the title screen shows its text, a click starts,
#                             Space picks the focused picture, Escape leaves
#   close_game LOG            closes the game's window (Alt+F4) and waits for
#                             game_pid to end with status 0 (LOG: its output)
#   check_one_stopped_row F   F holds the exact header and one "stopped" row, CR LF
#   stop_display              ends Xvfb (also done when the test ends)
#
# Sourcing it makes WORK, a scratch folder; when the test ends, the game
# (game_pid, once the test sets it), the display and WORK go.

WORK=$(mktemp -d)
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  stop_display
  rm -rf "$WORK"
}
trap cleanup EXIT

SCREEN_PY="$(dirname "${BASH_SOURCE[0]}")/screen.py"
HEADER='game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,wrong_actions,hints_used,restarts,score'

say() { printf '%s: %s\n' "${TEST_NAME:-package test}" "$*"; }
fail() { printf '%s: FAILED: %s\n' "${TEST_NAME:-package test}" "$*" >&2; exit 1; }

XVFB_PID=""
start_display() {
  local n
  for n in $(seq 91 130); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # -ac: the test may play as another user on this display.
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -ac >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    local tries
    for tries in $(seq 1 50); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.2
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  fail "could not start Xvfb"
}

stop_display() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

# shot NAME: a screenshot of the whole display, $WORK/NAME.ppm
shot() { import -display "$DISPLAY" -window root -depth 8 "ppm:$WORK/$1.ppm" 2>/dev/null || fail "import could not take a screenshot"; }

# until_screen NAME TEST SECONDS: takes screenshots until TEST (a command given
# the screenshot's name) holds; fails after SECONDS.
until_screen() {
  local name=$1 test=$2 seconds=$3 start=$SECONDS
  while :; do
    shot "$name"
    "$test" "$name" && return 0
    [ $((SECONDS - start)) -ge "$seconds" ] && return 1
    sleep 0.5
  done
}

ink() { python3 "$SCREEN_PY" ink "$WORK/$1.ppm" $GEOMETRY; }
differ() { python3 "$SCREEN_PY" differ "$WORK/$1.ppm" "$WORK/$2.ppm" $GEOMETRY; }

# The title screen: its text is drawn, and it stays put (the first frames are over).
menu_drawn() {
  local inked
  inked=$(ink "$1")
  [ "$inked" -gt 2000 ] || return 1
  [ -f "$WORK/previous.ppm" ] && [ "$(differ "$1" previous)" -eq 0 ] && return 0
  cp "$WORK/$1.ppm" "$WORK/previous.ppm"
  return 1
}
differs_from_menu() { [ "$(differ "$1" menu)" -gt 5000 ]; }
differs_from_question() { [ "$(differ "$1" question)" -gt 2000 ]; }
# The title screen again: its upper quarter (title, line, buttons) as it was;
# below it the week may now show the day just played.
same_as_menu() {
  [ "$(python3 "$SCREEN_PY" differ "$WORK/$1.ppm" "$WORK/menu.ppm" $X $Y $WIDTH $((HEIGHT / 4)))" -eq 0 ]
}

# find_window PID: waits for the game's window and its title screen; sets
# WINDOW and GEOMETRY (X Y W H of the window on the display).
find_window() {
  local pid=$1 start=$SECONDS
  WINDOW=""
  while [ -z "$WINDOW" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window opened"
    [ $((SECONDS - start)) -ge 120 ] && fail "no window named Tirrow after 120 seconds"
    WINDOW=$(xdotool search --onlyvisible --name '^Tirrow$' 2>/dev/null | head -n 1 || true)
    [ -n "$WINDOW" ] || sleep 0.5
  done
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  GEOMETRY="$X $Y $WIDTH $HEIGHT"
  say "window $WINDOW at ${WIDTH}x${HEIGHT}+$X+$Y"
  xdotool windowfocus "$WINDOW" 2>/dev/null || true
  rm -f "$WORK/previous.ppm"
  until_screen menu menu_drawn 60 || fail "the title screen showed no text within 60 seconds"
  say "title screen drawn ($(ink menu) dark pixels of text)"
}

play_short_game() {
  find_window "$1"
  local window=$WINDOW

  xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
  until_screen question differs_from_menu 30 || fail "a click on the title screen did not start a game"
  sleep 1
  shot question
  say "a click started the game"

  xdotool key --clearmodifiers space
  until_screen answered differs_from_question 30 || fail "Space did not answer the question"
  say "Space answered the question"

  xdotool key --clearmodifiers Escape
  until_screen left same_as_menu 30 || fail "Escape did not lead back to the title screen"
  say "Escape led back to the title screen"
}

# Alt+F4, which Windows turns into a close request, must end the program.
close_game() {
  local log=$1
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 1 60); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    fail "the program did not end when its window was closed"
  fi
  wait "$game_pid" || fail "the program ended with status $? ($(tail -n 3 "$log"))"
  game_pid=""
}

check_one_stopped_row() {
  local file=$1
  [ -f "$file" ] || fail "no sessions file at $file"
  python3 - "$file" "$HEADER" <<'PY' || fail "the sessions file $file is not the header and one stopped row"
import re, sys
data = open(sys.argv[1], "rb").read()
lines = data.split(b"\r\n")
ok = (
    data.endswith(b"\r\n")
    and len(lines) == 3
    and lines[0] == sys.argv[2].encode()
    and b"\n" not in lines[0] + lines[1]
    and re.fullmatch(rb"velno_45_visual_discrimination,stopped,\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,"
                     rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,\d+,ko,0,([01]),([01]),0,0,\d+", lines[1])
)
if ok:
    m = re.fullmatch(rb".*,ko,0,([01]),([01]),0,0,(\d+)", lines[1])
    ok = int(m.group(1)) + int(m.group(2)) == 1 and m.group(3) == m.group(1)
print(data.decode("utf-8", "replace"))
sys.exit(0 if ok else 1)
PY
}
