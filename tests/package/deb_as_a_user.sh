#!/usr/bin/env bash
# The Debian package as its users get it: installed with apt-get, started
# from the PATH by an ordinary (non-root) user on a virtual display and played
# with real X input (a click starts, Space picks, Escape leaves); the row lands
# in that user's data folder. Then apt-get remove leaves nothing of the package
# behind but the user's own records.
#
#   tests/package/deb_as_a_user.sh DIST_FOLDER
#
# Installing needs root; without it the test says so and is skipped (status 77).
set -euo pipefail
TEST_NAME=deb_as_a_user
here=$(cd "$(dirname "$0")" && pwd)
dist=${1:?usage: deb_as_a_user.sh DIST_FOLDER}
PLAYER=tirrowplayer

if [ "$(id -u)" != 0 ]; then
  echo "deb_as_a_user: skipped: installing a package needs root (run ./test.sh as root)"
  exit 77
fi

. "$here/x11_game.sh"

debs=("$dist"/tirrow_*_amd64.deb)
[ -f "${debs[0]}" ] || fail "no tirrow_*_amd64.deb in $dist (run ./package.sh)"
deb=$(realpath "${debs[0]}")

id "$PLAYER" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$PLAYER"
home=$(getent passwd "$PLAYER" | cut -d: -f6)
rows="$home/.local/share/tirrow/session_logs/velno_45_visual_discrimination_sessions.csv"
rm -rf "$home/.local/share/tirrow"

say "installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$WORK/apt.log" 2>&1 \
  || fail "apt-get install failed: $(tail -n 5 "$WORK/apt.log")"
[ "$(command -v tirrow)" = /usr/bin/tirrow ] || fail "tirrow is not on the PATH as /usr/bin/tirrow"
mapfile -t owned < <(dpkg -L tirrow)
grep -qxF "Copyright (c) 2026 Tirrow developers" /usr/share/doc/tirrow/copyright \
  || fail "/usr/share/doc/tirrow/copyright does not name the game's own licence"

start_display
say "starting tirrow from the PATH as $PLAYER"
# setpriv runs the program itself as the user (no child in between), with the
# environment of a plain login: no XDG_DATA_HOME, so the default data folder.
setpriv --reuid="$PLAYER" --regid="$PLAYER" --init-groups \
  env -i HOME="$home" USER="$PLAYER" LOGNAME="$PLAYER" PATH=/usr/local/bin:/usr/bin:/bin \
  DISPLAY="$DISPLAY" LANG=C.UTF-8 SDL_AUDIODRIVER=dummy \
  sh -c 'cd "$HOME" && exec tirrow' >"$WORK/output.txt" 2>&1 &
game_pid=$!
play_short_game "$game_pid"

# SDL turns SIGTERM into a quit request, as closing the window would.
kill -TERM "$game_pid"
wait "$game_pid" || fail "tirrow ended with status $? ($(tail -n 3 "$WORK/output.txt"))"
game_pid=""

check_one_stopped_row "$rows"
[ "$(stat -c %U "$rows")" = "$PLAYER" ] || fail "the sessions file does not belong to $PLAYER"
if [ -e /usr/share/tirrow/session_logs ] || [ -e /usr/bin/session_logs ]; then
  fail "the installed copy wrote beside its own files"
fi

say "removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tirrow >"$WORK/apt.log" 2>&1 \
  || fail "apt-get remove failed: $(tail -n 5 "$WORK/apt.log")"
for path in "${owned[@]}"; do
  # Folders shared with other packages (/usr/share/icons/...) stay; ours go.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == /usr/share/tirrow* ]] || [[ "$path" == /usr/share/doc/tirrow* ]]; }; then
    fail "apt-get remove left $path behind"
  fi
done
[ -f "$rows" ] || fail "apt-get remove took the user's records"
rm -rf "$home/.local/share/tirrow"
say "passed: installed, played by $PLAYER from the PATH, row in $home/.local/share/tirrow, removed cleanly"
