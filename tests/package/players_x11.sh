#!/usr/bin/env bash
# Several people take turns on the desktop program, in a real window with real
# X input: two players are added by typing their names in Hangul, each plays a
# pick, and so does no one; every game lands in its player's own file, and the
# next start plays as the player chosen last. The players' screen, opened by
# mistake, is left by its "돌아가기" with a click and with the keys, and the
# title screen comes back as it was.
#
#   players_x11.sh BUILD_DIR    BUILD_DIR holds the desktop program and its assets
set -euo pipefail
TEST_NAME=players_x11
# shellcheck source=x11_game.sh
. "$(dirname "$0")/x11_game.sh"

BUILD=${1:?usage: players_x11.sh BUILD_DIR}
# A copy of its own, so that its records go beside it, in this test's folder.
mkdir -p "$WORK/game"
cp "$BUILD/tirrow" "$WORK/game/"
cp -r "$BUILD/assets" "$WORK/game/"
LOGS="$WORK/game/session_logs"
FILE=velno_45_visual_discrimination_sessions.csv

# The suites around it run headless; this one wants the real window.
unset SDL_VIDEODRIVER
start_display

launch() {
  SDL_AUDIODRIVER=dummy "$WORK/game/tirrow" >>"$WORK/game.log" 2>&1 &
  game_pid=$!
  find_window "$game_pid"
}

quit() {
  # The system asks the program to end, as a closed window or a shutdown does.
  kill "$game_pid"
  wait "$game_pid" || true
  game_pid=""
}

press() {
  xdotool key --clearmodifiers "$@"
  sleep 0.4
}

# From the title screen: the players' screen, "새 사람 추가" (after the last
# player, or alone), the name typed in Hangul, Enter.
add_player() {
  press p
  press End Down Return
  xdotool type --delay 120 "$1"
  sleep 0.4
  press Return
}

# The players' screen shows its row of three buttons; buttons.txt gets their centres.
players_buttons() {
  python3 "$SCREEN_PY" buttons "$WORK/$1.ppm" $GEOMETRY >"$WORK/buttons.txt"
  [ "$(wc -l <"$WORK/buttons.txt")" -eq 3 ]
}
same_as_title() { [ "$(differ "$1" title)" -eq 0 ]; }

# A game of one pick (the focused picture), then Escape: one "stopped" row.
play_one_pick() {
  press space
  sleep 0.6
  press space
  sleep 2
  press Escape
  sleep 0.5
}

launch
say "adding 김영희 and 박철수 by typing their names"
add_player 김영희
play_one_pick
add_player 박철수
play_one_pick

say "돌아가기 leaves the players' screen by a click, then by the keys, with nobody chosen"
shot title
press p
until_screen players players_buttons 10 || fail "the players' screen showed no row of three buttons"
read -r back_x back_y < <(tail -n 1 "$WORK/buttons.txt")
xdotool mousemove "$back_x" "$back_y" click 1
until_screen clicked_back same_as_title 10 || fail "a click on 돌아가기 did not bring the title screen back as it was"
press p
# The last player, "새 사람 추가", "이름 없이 하기", "돌아가기".
press End Down Right Right Return
until_screen keyed_back same_as_title 10 || fail "Return on 돌아가기 did not bring the title screen back as it was"

say "playing with no name"
press p
press End Down Right Return
play_one_pick
say "choosing 박철수 again, then quitting"
press p
press Home Return
quit

check_one_stopped_row "$LOGS/김영희/$FILE"
check_one_stopped_row "$LOGS/박철수/$FILE"
check_one_stopped_row "$LOGS/$FILE"
say "each game is in its player's own file"

say "the next start plays as 박철수"
launch
play_one_pick
quit
rows=$(($(wc -l <"$LOGS/박철수/$FILE") - 1))
[ "$rows" -eq 2 ] || fail "박철수's file holds $rows games after the next start, not 2"
say "passed"
