#!/usr/bin/env bash
# The Windows installer as a user runs it, under wine in a wine prefix of its
# own made afresh (a new user's machine):
#
#   - installed silently (/S) without administrator rights: the program in
#     %LOCALAPPDATA%\Programs\Tirrow, both Start-menu shortcuts and the desktop
#     shortcut pointing at it, the entry of Settings > Apps in HKCU;
#   - the installed program plays a game in a real window, and its row lands in
#     %LOCALAPPDATA%\tirrow, not beside the program; while it is open, the
#     installer and the uninstaller leave it alone;
#   - installed again over itself: the program's files are put back, the row stays;
#   - uninstalled as Settings > Apps does it: the program, the shortcuts and the
#     entry are gone, the row stays, word for word.
#
#   tests/package/windows_installer.sh DIST_FOLDER
set -euo pipefail
TEST_NAME=windows_installer
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=${1:?usage: windows_installer.sh DIST_FOLDER}

. "$here/x11_game.sh"

setups=("$dist"/tirrow-*-windows-x64-setup.exe)
[ -f "${setups[0]}" ] || fail "no tirrow-*-windows-x64-setup.exe in $dist (run ./package.sh)"
setup=${setups[0]}
version=$(basename "$setup" | sed 's/^tirrow-\(.*\)-windows-x64-setup\.exe$/\1/')

headers=$(x86_64-w64-mingw32-objdump -p "$setup")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "the installer is not a windowed (GUI) program"

# A new machine: a prefix of its own, and a home of its own, since wine links
# the Windows desktop to the home folder. No menu entries are made on this host.
export TIRROW_WINEPREFIX="$WORK/prefix" HOME="$WORK/home"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
wine_run() { "$root/scripts/wine.sh" "$@"; }
settle() { WINEPREFIX="$TIRROW_WINEPREFIX" wineserver -w; }

install() {
  say "installing silently: $(basename "$setup") /S"
  wine_run "$setup" /S || fail "the installer ended with status $?"
  settle
}

install
windows_path() { wine_run cmd /c "echo $1" | tr -d '\r'; }
unix_path() { WINEPREFIX="$TIRROW_WINEPREFIX" winepath -u "$1" 2>/dev/null; }
local_data_windows=$(windows_path '%LOCALAPPDATA%')
local_data=$(unix_path "$local_data_windows")
programs=$(unix_path "$(windows_path '%APPDATA%')")"/Microsoft/Windows/Start Menu/Programs"
desktop=$(unix_path "$(windows_path '%USERPROFILE%')")/Desktop
[ -d "$local_data" ] || fail "no %LOCALAPPDATA% folder at $local_data"
program_dir="$local_data/Programs/Tirrow"
rows="$local_data/tirrow/session_logs/velno_45_visual_discrimination_sessions.csv"
game_link="$programs/Tirrow 다른 그림 찾기.lnk"
report_link="$programs/Tirrow 기록 보기.lnk"
desktop_link="$desktop/Tirrow 다른 그림 찾기.lnk"

for item in tirrow.exe uninstall.exe installed.txt README.txt assets/icons assets/fonts licenses/Tirrow.txt; do
  [ -e "$program_dir/$item" ] || fail "the installed folder $program_dir lacks $item"
done
[ ! -e "$program_dir/report.cmd" ] || fail "the installed folder has the zip's report.cmd; the Start menu opens the report"
grep -q 'LOCALAPPDATA%\\tirrow' "$program_dir/README.txt" || fail "the installed README does not say where the records are"

# A shortcut (.lnk) holds its target, arguments and icon as UTF-16 text.
check_link() {
  python3 - "$@" <<'PY' || fail "the shortcut $1 is not what it should be"
import sys
path, target, arguments = sys.argv[1], sys.argv[2], sys.argv[3]
data = open(path, "rb").read()
has = lambda text: text.encode("utf-16-le") in data or text.encode() in data
ok = data[:4] == b"\x4c\x00\x00\x00" and has(target)
ok = ok and (has(arguments) if arguments else b"-\x00-\x00" not in data)
sys.exit(0 if ok else 1)
PY
}
for link in "$game_link" "$report_link" "$desktop_link"; do
  [ -f "$link" ] || fail "no shortcut $link"
done
check_link "$game_link" 'Programs\Tirrow\tirrow.exe' ''
check_link "$desktop_link" 'Programs\Tirrow\tirrow.exe' ''
check_link "$report_link" 'Programs\Tirrow\tirrow.exe' '--report --open'
say "the program, both Start-menu shortcuts and the desktop shortcut are in place"

# The entry of Settings > Apps, as regedit exports it (UTF-16).
uninstall_key='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tirrow'
apps_entry() {
  rm -f "$WORK/entry.reg"
  wine_run regedit /E 'Z:\'"${WORK//\//\\}"'\entry.reg' "$uninstall_key" >/dev/null 2>&1 || true
  settle
  [ -s "$WORK/entry.reg" ] && iconv -f UTF-16 -t UTF-8 "$WORK/entry.reg" | tr -d '\r'
}
entry=$(apps_entry) || fail "no entry for Settings > Apps under $uninstall_key"
for line in '"DisplayName"="Tirrow 다른 그림 찾기"' "\"DisplayVersion\"=\"$version\"" \
  '"DisplayIcon"="C:\\users\\' '\\AppData\\Local\\Programs\\Tirrow\\tirrow.exe,0"' \
  '"Publisher"="' '"UninstallString"="\"C:\\users\\' '\\Tirrow\\uninstall.exe\""'; do
  grep -qF "$line" <<<"$entry" || fail "the Settings > Apps entry lacks $line: $entry"
done
size=$(sed -n 's/^"EstimatedSize"=dword:\([0-9a-f]*\)$/\1/p' <<<"$entry")
[ -n "$size" ] && [ $((16#$size)) -gt 1000 ] || fail "the Settings > Apps entry has no size in KiB: $entry"
say "Settings > Apps lists the game, version $version, $((16#$size)) KiB"

# The installed program plays in a real window; its row goes to the user's folder.
unset SDL_VIDEODRIVER
start_display
say "starting the installed tirrow.exe"
(cd "$WORK" && exec "$root/scripts/wine.sh" "$program_dir/tirrow.exe") >"$WORK/output.txt" 2>&1 &
game_pid=$!
play_short_game "$game_pid"

# While the game is open neither the installer nor the uninstaller touches it.
# A spoiled README shows whether either of them ran: one would put it back,
# the other take it away.
echo "spoiled while the game is open" >"$program_dir/README.txt"
if wine_run "$setup" /S; then fail "the installer ran over the open game"; fi
# (In place, so that it ends before the check: Settings > Apps' way copies it
# away first, and waiting for that would wait for the game too.)
if wine_run "$program_dir/uninstall.exe" /S "_?=$local_data_windows\Programs\Tirrow"; then
  fail "the uninstaller ran over the open game"
fi
grep -q 'spoiled while the game is open' "$program_dir/README.txt" && [ -f "$program_dir/tirrow.exe" ] \
  && [ -f "$program_dir/uninstall.exe" ] && [ -f "$game_link" ] || fail "installing or uninstalling changed the program while it was open"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended while the installer ran"
say "the installer and the uninstaller left the open game alone"

close_game "$WORK/output.txt"
stop_display
check_one_stopped_row "$rows"
[ ! -e "$program_dir/session_logs" ] || fail "the installed program wrote records beside itself"
cp "$rows" "$WORK/rows-after-game.csv"
say "the game's row is in %LOCALAPPDATA%\\tirrow"

# The report the Start menu opens reads that row.
wine_run "$program_dir/tirrow.exe" --report -o 'Z:\'"${WORK//\//\\}"'\report.html' >"$WORK/report.txt" 2>&1 \
  || fail "tirrow.exe --report failed: $(cat "$WORK/report.txt")"
# The page's data: one game, not completed: a stopped row of its one pick, right or wrong.
grep -q '"summary":{"games":1,"completed":0,' "$WORK/report.html" \
  && grep -Eq '"games":\[\[[0-9]+,[0-9]+,[0-9]+,0,(0,1|1,0),' "$WORK/report.html" \
  || fail "the installed copy's report does not hold the game just played"

# Installed again over itself, with one of its files spoiled: the file comes
# back, the row stays.
echo "spoiled" >"$program_dir/README.txt"
install
cmp -s "$rows" "$WORK/rows-after-game.csv" || fail "installing again changed the records"
grep -q 'LOCALAPPDATA%\\tirrow' "$program_dir/README.txt" || fail "installing again did not put the program's files back"
[ -f "$program_dir/installed.txt" ] && [ -f "$game_link" ] && [ -f "$report_link" ] \
  || fail "installing again lost the note or a shortcut"
say "installing again replaced the program and kept the row"

# Uninstalled as Settings > Apps does it. The uninstaller copies itself away
# and runs from there; wineserver -w waits for it.
say "uninstalling silently"
wine_run "$program_dir/uninstall.exe" /S || fail "the uninstaller ended with status $?"
settle
[ ! -e "$program_dir" ] || fail "uninstalling left $(find "$program_dir" | head -n 5)"
for link in "$game_link" "$report_link" "$desktop_link"; do
  [ ! -e "$link" ] || fail "uninstalling left the shortcut $link"
done
if apps_entry >/dev/null; then fail "uninstalling left the entry in Settings > Apps"; fi
cmp -s "$rows" "$WORK/rows-after-game.csv" || fail "uninstalling changed or removed the records"
say "passed: uninstalling removed the program, its shortcuts and its entry, and kept the row"
