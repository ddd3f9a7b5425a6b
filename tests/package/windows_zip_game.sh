#!/usr/bin/env bash
# The Windows zip as its user gets it: unpacked into a folder named in Korean
# (like C:\Users\김영희\게임), tirrow.exe started under wine with a real window
# on a virtual display and played with real X input: the title screen shows its
# text, a click starts, Space picks, Escape leaves, the window is closed. The
# sessions file beside the program then holds the exact header and one
# "stopped" row, each ended by CR LF.
#
#   tests/package/windows_zip_game.sh DIST_FOLDER
set -euo pipefail
TEST_NAME=windows_zip_game
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=${1:?usage: windows_zip_game.sh DIST_FOLDER}

. "$here/x11_game.sh"

zips=("$dist"/tirrow-*-windows-x64.zip)
[ -f "${zips[0]}" ] || fail "no tirrow-*-windows-x64.zip in $dist (run ./package.sh)"

# What the zip holds: one folder with the program, its files and the papers.
folder="$WORK/사용자/김영희/게임"
mkdir -p "$folder"
python3 -m zipfile -e "${zips[0]}" "$folder"
program_dir=$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name 'tirrow-*-windows-x64')
[ -n "$program_dir" ] || fail "the zip has no tirrow-<version>-windows-x64 folder at its top"
for item in tirrow.exe assets/icons assets/fonts assets/app_icon/tirrow-64.png RESEARCH_BASIS.md \
  README.txt report.cmd licenses/Tirrow.txt licenses/SDL2.txt assets/LICENSES.md; do
  [ -e "$program_dir/$item" ] || fail "the zip lacks $item"
done
# The game's own licence, word for word, with the line ends Notepad reads.
sed 's/$/\r/' "$root/LICENSE" | cmp -s - "$program_dir/licenses/Tirrow.txt" \
  || fail "licenses/Tirrow.txt is not LICENSE with CR LF line ends"

# A windowed program, and nothing to install beside it: every DLL it imports
# ships with Windows.
headers=$(x86_64-w64-mingw32-objdump -p "$program_dir/tirrow.exe")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "tirrow.exe is not a windowed (GUI) program"
while read -r dll; do
  case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | \
      shell32.dll | setupapi.dll | version.dll | advapi32.dll | msvcrt.dll | api-ms-win-*) ;;
    *) fail "tirrow.exe needs $dll, which Windows does not have" ;;
  esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")

# A real window: whatever driver the caller chose for headless tests is not wanted.
unset SDL_VIDEODRIVER
start_display
say "starting tirrow.exe under wine from $program_dir"
(cd "$WORK" && exec "$root/scripts/wine.sh" "$program_dir/tirrow.exe") >"$WORK/output.txt" 2>&1 &
game_pid=$!
play_short_game "$game_pid"

# Closing the window (Alt+F4, which Windows turns into a close request) ends
# the program; the session was already written when Escape closed it.
close_game "$WORK/output.txt"

grep -q '현재 플랫폼: Windows' "$WORK/output.txt" || fail "the banner does not name Windows: $(cat "$WORK/output.txt")"
check_one_stopped_row "$program_dir/session_logs/velno_45_visual_discrimination_sessions.csv"
say "passed: one stopped row beside the program in a folder named in Korean"
