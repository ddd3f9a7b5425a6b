#!/usr/bin/env bash
# How fast the progress report is for a sessions file of 10,000 games, and for
# a care centre's folder tree of 60 people with 1,000 games each: the program's
# `tirrow --report` run, and the report drawn in headless Chromium.
#
#   bench/report_speed.sh [PROGRAM] [ROWS]   (default: build/tirrow, 10000 rows)
#
# Needs the program built (./play.sh or cmake --build build --target tirrow),
# Debian's Chromium and the browser test driver (tests/web/run.sh --install-only).
# Needs python3 for the centre's tree (tests/fixtures/make_centre_tree.py).
# Targets: the file's report written and drawn under one second each; the
# centre's written in about a second, its first chart shown within 1.5 seconds.
# About a minute and a half.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

program=${1:-build/tirrow}
rows=${2:-10000}
[ -x "$program" ] || fail "$program is missing: build it first (./play.sh, or cmake --build build --target tirrow)"
[ -x /usr/bin/chromium ] || ensure_packages chromium
tests/web/run.sh --install-only >/dev/null || fail "could not install the browser test driver"
say "Timing the report of $rows games and of a centre's tree (five runs each, about 90 seconds)"
node bench/report_speed.js "$program" "$rows"
