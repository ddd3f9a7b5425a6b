#!/usr/bin/env bash
# Builds the web flavour of the game into build-web/ and serves it at
# http://127.0.0.1:8000/ (open that address in a browser).
#
#   ./web.sh               install what is missing, build, serve
#   ./web.sh --build-only  the same without serving
#   ./web.sh --port 8080   serve on another port
#
# The first run installs Debian's Emscripten and builds SDL2, FreeType,
# SDL2_ttf and SDL2_image for the web (about 6 minutes); later runs reuse them
# from the cache outside the clone and take seconds.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

serve=1
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port)
      [ $# -ge 2 ] || fail "--port needs a number"
      port=$2
      shift
      ;;
    -h | --help)
      sed -n '2,12s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *) fail "unknown option $1 (try --help)" ;;
  esac
  shift
done

packages=(emscripten cmake make dpkg-dev python3)
# Emscripten runs on node; a node that is already there is kept.
command -v node >/dev/null || packages+=(nodejs)
# npm installs the progress report's chart library into the build.
command -v npm >/dev/null || packages+=(npm)
ensure_packages "${packages[@]}"

# emcc's optimizer runs under node and needs Debian's own node modules (acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

prefix=$(scripts/build_web_libs.sh) || exit 1
say "Web libraries ready in $prefix"

# Configure again only when there is no build yet or the libraries moved.
# TIRROW_WERROR=ON (as ./test.sh sets it) makes compiler warnings errors.
werror=${TIRROW_WERROR:-OFF}
if [ "$(cat build-web/.web-libs 2>/dev/null)" != "$prefix $werror" ]; then
  say "Configuring the web build in build-web/ (about 30 seconds)"
  rm -rf build-web
  log=$(mktemp)
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel -DTIRROW_TESTS=OFF -DTIRROW_WERROR="$werror" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >"$log" 2>&1 \
    || { tail -n 30 "$log" >&2; fail "cmake could not configure the web build (full log: $log)"; }
  rm -f "$log"
  echo "$prefix $werror" >build-web/.web-libs
else
  # A build made before a new target was added must learn of it first.
  emcmake cmake -S . -B build-web >/dev/null 2>&1 || fail "cmake could not configure the web build"
fi

say "Building the web game (about 2 minutes the first time, seconds after that)"
cmake --build build-web --target tirrow_web_site -j "$(jobs_count)" || fail "the web build failed"

say "Download size of build-web/ (raw and gzip bytes)"
while read -r f; do
  printf '  %-28s %9d %9d\n' "$f" "$(wc -c <"build-web/$f")" "$(gzip -9c "build-web/$f" | wc -c)"
done <build-web/site_files.txt

[ "$serve" = 1 ] || exit 0

command -v python3 >/dev/null || fail "python3 is missing: install Debian's python3"
say "Open http://127.0.0.1:$port/ in a browser"
exec python3 scripts/serve_web.py build-web "$port"
