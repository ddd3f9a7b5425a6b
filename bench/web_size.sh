#!/usr/bin/env bash
# Sizes of the web build: what a browser downloads, raw and gzip-compressed.
#
#   bench/web_size.sh [folder]    (default: build-web, made by ./web.sh --build-only)
#
# Prints a table, then the same figures as one JSON object on the last line.
set -euo pipefail
dir=${1:-"$(cd "$(dirname "$0")/.." && pwd)/build-web"}
[ -f "$dir/index.wasm" ] || { echo "no web build in $dir (run ./web.sh --build-only)" >&2; exit 1; }

printf '%-30s %12s %12s\n' file bytes gzip
json=""
total_raw=0
total_gzip=0
# Every file of the site, as the build lists it (the service worker fetches them all).
if [ -f "$dir/site_files.txt" ]; then
  names=$(cat "$dir/site_files.txt")
else
  names="index.wasm index.js index.data index.html page.js page.css"
fi
for name in $names; do
  [ -f "$dir/$name" ] || continue
  raw=$(stat -c %s "$dir/$name")
  gzipped=$(gzip -9 -c "$dir/$name" | wc -c)
  total_raw=$((total_raw + raw))
  total_gzip=$((total_gzip + gzipped))
  printf '%-30s %12d %12d\n' "$name" "$raw" "$gzipped"
  json="$json\"$name\":{\"bytes\":$raw,\"gzip\":$gzipped},"
done
printf '%-30s %12d %12d\n' total "$total_raw" "$total_gzip"
echo "{${json}\"total\":{\"bytes\":$total_raw,\"gzip\":$total_gzip}}"
