#!/usr/bin/env bash
# How much of one processor core the real program uses in a real X window
# (Xvfb, a 1920x1080 screen, so the game opens at 1440x900) while nothing
# happens: first on the menu, then on a question waiting for a pick. Prints
# one JSON object on its last line; the X server's share is given beside the
# game's.
#
#   bench/idle_window.sh [program] [seconds per screen]   (build/tirrow, 10)
#
# Needs Xvfb and xdotool (Debian packages xvfb and xdotool).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

program=${1:-build/tirrow}
seconds=${2:-10}
[ -x "$program" ] || fail "no program at $program; build it first (./play.sh builds build/tirrow)"
ensure_packages xvfb xdotool

display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game=
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; kill "$xvfb" 2>/dev/null' EXIT
sleep 1

# Processor ticks (user + system) that a process has used so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Percent of one core that the game and the X server use over the next $seconds.
measure() {
  local g0 x0 g1 x1 hz
  hz=$(getconf CLK_TCK)
  g0=$(ticks "$game"); x0=$(ticks "$xvfb")
  sleep "$seconds"
  g1=$(ticks "$game"); x1=$(ticks "$xvfb")
  printf '{"game_cpu_pct": %s, "x_server_cpu_pct": %s}' \
    "$(awk -v a="$g0" -v b="$g1" -v hz="$hz" -v s="$seconds" 'BEGIN{printf "%.2f", (b-a)/hz/s*100}')" \
    "$(awk -v a="$x0" -v b="$x1" -v hz="$hz" -v s="$seconds" 'BEGIN{printf "%.2f", (b-a)/hz/s*100}')"
}

say "Starting the game on $display and letting it settle (3 seconds)"
DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" >/dev/null 2>&1 &
game=$!
sleep 3
say "Measuring the menu ($seconds seconds)"
menu=$(measure)
# Any press on the menu starts a game; its first question then waits.
DISPLAY=$display xdotool mousemove 720 450 click 1
sleep 2
say "Measuring a question waiting for a pick ($seconds seconds)"
playing=$(measure)
echo "{\"menu\": $menu, \"playing\": $playing}"
