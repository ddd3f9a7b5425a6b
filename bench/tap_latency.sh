#!/usr/bin/env bash
# How long a tap waits for its answer on a slow tablet (processor slowed six
# times, a slow 4G line), from the first paint of a first visit to the third
# answered question, taps every 50 ms throughout; see bench/tap_latency.js.
#
#   bench/tap_latency.sh [--runs N] [--why] [folder]   (default: 5 runs of each
#                                                      kind, build-web made by
#                                                      ./web.sh --build-only)
#
# Needs Debian's Chromium and the browser test driver (tests/web/run.sh
# --install-only). Target: no tap waits over 100 ms. About 25 seconds a run
# (one visit of each kind).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

dir=build-web
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) [ $# -ge 2 ] || fail "--runs needs a number"; options+=(--runs "$2"); shift ;;
    --why) options+=(--why) ;;
    *) dir=$1 ;;
  esac
  shift
done
[ -f "$dir/index.wasm" ] || fail "no web build in $dir (run ./web.sh --build-only)"
[ -x /usr/bin/chromium ] || ensure_packages chromium
tests/web/run.sh --install-only >/dev/null || fail "could not install the browser test driver"
say "Tapping through first visits on a slow tablet (about 25 seconds a run)"
node bench/tap_latency.js "$dir" "${options[@]}"
