#!/usr/bin/env bash
# Builds the web game and packs its static site into dist/tirrow-<version>-web.zip,
# ready for any static web host (see docs/WEB.md).
#
#   scripts/package_web.sh      (the web build itself is ./web.sh --build-only)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

ensure_packages zip
./web.sh --build-only

version=$(project_version)
[ -n "$version" ] || fail "no version in CMakeLists.txt (project(tirrow VERSION x.y.z ...))"
[ -s build-web/site_files.txt ] || fail "build-web/site_files.txt is missing: the web build did not finish"

zip_path="dist/tirrow-$version-web.zip"
say "Packing the web site into $zip_path (a few seconds)"
mkdir -p dist
rm -f "$zip_path"
# Every file the service worker keeps, and the worker itself, with their folders.
(cd build-web && zip -q -X -9 "../$zip_path" $(cat site_files.txt)) || fail "zip could not write $zip_path"
printf '  %s: %d files, %d bytes\n' "$zip_path" "$(wc -l <build-web/site_files.txt)" "$(wc -c <"$zip_path")"
