#!/usr/bin/env bash
# Answer times on the desktop program's real window, with real X input: a game
# is started, its first question picked with the mouse 1.5 s after the
# question's first frame reached the display, its second with the keys (Right,
# then Space 2.5 s after it appeared); the game is left and the program ended.
# The answers file then holds one row per pick, joined to the game's row by
# `started_at`, each with how it was picked and an answer time within
# -20..+150 ms of the wait the test measured (timed_picks.py says how).
#
# Why those bounds: the game notes a question's time just after presenting
# it, and the test sees the frame only once the display has it, so the game's
# time cannot start much later than the test's; and the pick's event cannot
# come before the test hands it to xdotool. Above the wait: the test looks
# every 2 or 3 ms, xdotool reads its line and sends the event, and the game
# reads its events once a frame (17 ms at 60 frames a second); on a two-core
# machine shared with builds any of these three processes may also wait tens
# of milliseconds for a core. 150 ms holds that, and still catches a time
# taken from the wrong moment (the toast alone lasts 1.2 s) or lost.
#
#   answers_x11.sh BUILD_DIR    BUILD_DIR holds the desktop program and its assets
set -euo pipefail
TEST_NAME=answers_x11
# shellcheck source=x11_game.sh
. "$(dirname "$0")/x11_game.sh"

BUILD=${1:?usage: answers_x11.sh BUILD_DIR}
# A copy of its own, so that its records go beside it, in this test's folder.
mkdir -p "$WORK/game"
cp "$BUILD/tirrow" "$WORK/game/"
cp -r "$BUILD/assets" "$WORK/game/"
LOGS="$WORK/game/session_logs"

# The suites around it run headless; this one wants the real window.
unset SDL_VIDEODRIVER
start_display

SDL_AUDIODRIVER=dummy "$WORK/game/tirrow" >"$WORK/game.log" 2>&1 &
game_pid=$!
find_window "$game_pid"

say "two picks, timed from the moment each question was on the display"
python3 "$(dirname "$0")/timed_picks.py" $GEOMETRY >"$WORK/picks.jsonl" \
  || fail "the timed picks could not be made"
cat "$WORK/picks.jsonl"

xdotool key --clearmodifiers Escape
until_screen left same_as_menu 30 || fail "Escape did not lead back to the title screen"
# The system asks the program to end, as a shutdown does.
kill "$game_pid"
wait "$game_pid" || fail "the program ended with status $? ($(tail -n 3 "$WORK/game.log"))"
game_pid=""

python3 - "$LOGS" "$WORK/picks.jsonl" <<'PY' || fail "the answers file does not hold the two picks as made"
import json, sys
logs, picks = sys.argv[1], [json.loads(line) for line in open(sys.argv[2])]
def rows(name):
    data = open(f"{logs}/velno_45_visual_discrimination_{name}.csv", "rb").read()
    assert data.endswith(b"\r\n"), f"{name}: not ended by CR LF"
    lines = data.decode("utf-8").split("\r\n")[:-1]
    return lines[0], [line.split(",") for line in lines[1:]]
_, games = rows("sessions")
header, answers = rows("answers")
# A new answers file opens with a byte-order mark, for spreadsheets to read its Korean.
assert header == ("\ufeffstarted_at,level,question,change,picture,cells,odd_cell,picked_cell,"
                  "correct,answer_ms,input"), header
assert len(games) == 1 and games[0][1] == "stopped", games
assert len(answers) == len(picks) == 2, answers
for number, (answer, pick) in enumerate(zip(answers, picks), start=1):
    late = int(answer[9]) - pick["waited_ms"]
    print(f"pick {number} ({pick['input']}): waited {pick['waited_ms']} ms, answer_ms {answer[9]}, "
          f"{late:+.1f} ms (the question seen within {pick['seen_ms']} ms)")
    assert answer[0] == games[0][2], "joined to the game's row by started_at"
    assert answer[1:3] == ["1", str(number)], "level 1, question by question"
    assert answer[10] == pick["input"], f"input {answer[10]}"
    assert answer[7] == str(pick["picked_cell"]), f"picked_cell {answer[7]}"
    assert -20 <= late <= 150, "answer_ms is not the measured wait"
PY
say "passed"
