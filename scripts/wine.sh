#!/usr/bin/env bash
# Runs a Windows program under wine, quietly, in the project's own wine prefix
# (made on first use, about 10 seconds): scripts/wine.sh PROGRAM.exe ARG...
# The Windows build's CTest uses it as its emulator.
#
# The prefix lives at $TIRROW_WINEPREFIX, by default under
# ${XDG_CACHE_HOME:-$HOME/.cache}/tirrow/; programs see the Linux file system
# as drive Z:.
set -euo pipefail

export WINEPREFIX="${TIRROW_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tirrow/wine-prefix}"
export WINEDEBUG=-all
# No prompt to install Mono or Gecko: the game needs neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

command -v wine >/dev/null || { echo "error: wine not found: install Debian's wine and wine64 packages" >&2; exit 1; }

if [ ! -f "$WINEPREFIX/.tirrow-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Several tests may start at once; one of them makes the prefix.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.tirrow-ready" ]; then
    echo "wine.sh: making the wine prefix $WINEPREFIX (about 10 seconds, once)" >&2
    wineboot -i >/dev/null 2>&1 || { echo "error: wineboot could not make $WINEPREFIX" >&2; exit 1; }
    wineserver -w
    touch "$WINEPREFIX/.tirrow-ready"
  fi
  exec 9>&-
fi

exec wine "$@"
