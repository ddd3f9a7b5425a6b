#!/usr/bin/env bash
# The first visit on a slow network: Lighthouse's default mobile run (a slow
# phone on a slow 4G line, simulated) against the web build, served with gzip
# as a real host serves it.
#
#   bench/first_visit.sh [--runs N] [folder]   (default: 3 runs of build-web,
#                                               made by ./web.sh --build-only)
#
# Prints each run's figures, then the median of every figure as one JSON
# object on the last line. Targets: performance >= 95, largest contentful
# paint <= 2.5 s, accessibility, best practices and SEO 100.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=3
dir="$here/../build-web"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift ;;
    *) dir=$1 ;;
  esac
  shift
done
dir=$(cd "$dir" && pwd)
[ -f "$dir/index.wasm" ] || { echo "no web build in $dir (run ./web.sh --build-only)" >&2; exit 1; }
chrome=${CHROME_PATH:-/usr/bin/chromium}
[ -x "$chrome" ] || { echo "no Chromium at $chrome (install Debian's chromium)" >&2; exit 1; }

# Lighthouse is pinned by the lock file beside this script (12.2.3; 13 needs a newer node).
tools="$here/lighthouse"
if ! cmp -s "$tools/package-lock.json" "$tools/node_modules/.installed-lock" 2>/dev/null; then
  (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error) >&2
  cp "$tools/package-lock.json" "$tools/node_modules/.installed-lock"
fi

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

node "$tools/serve_gzip.js" "$dir" 0 >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^ready ' "$work/server.log" && break
  sleep 0.1
done
url=$(sed -n 's/^ready //p' "$work/server.log")
[ -n "$url" ] || { cat "$work/server.log" >&2; echo "the compressing server did not start" >&2; exit 1; }

for run in $(seq "$runs"); do
  CHROME_PATH=$chrome "$tools/node_modules/.bin/lighthouse" "$url" --quiet \
    --chrome-flags="--headless=new --no-sandbox" \
    --output=json --output-path="$work/run-$run.json" >&2
done

node "$tools/summary.js" "$work"/run-*.json
