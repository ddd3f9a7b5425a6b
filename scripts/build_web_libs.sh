#!/usr/bin/env bash
# Builds SDL2, FreeType, SDL2_ttf and SDL2_image for the web (Emscripten) as
# static libraries, from Debian's source packages, into a prefix outside the
# clone. The prefix is keyed by the source versions, the compiler version and
# the build recipe below, so a second run (or another clone) finds it ready.
#
# Progress goes to standard error; the prefix path alone is printed on
# standard output, so callers write: prefix=$(scripts/build_web_libs.sh)
#
# Needs Debian's emscripten, cmake, make and dpkg-dev (web.sh installs them).
# Without root it cannot add the deb-src entry; everything else works as a user.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

# Messages of this script go to standard error (see above).
say() { printf '\n==> %s\n' "$*" >&2; }

# Raise when a flag below changes, so that old prefixes are not reused.
RECIPE=1
SOURCES=(libsdl2 freetype libsdl2-ttf libsdl2-image)

CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/tirrow"
JOBS="${TIRROW_WEB_JOBS:-$(jobs_count)}"

# emcc's optimizer runs under node and needs Debian's own node modules (acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

command -v emcmake >/dev/null || fail "emcmake not found: install Debian's emscripten package"
command -v dpkg-source >/dev/null || fail "dpkg-source not found: install Debian's dpkg-dev package"

. scripts/deb_source_libs.sh
CONFIGURE=(emcmake cmake)
TARGET_NAME="for the web"
BUILD_TYPE=MinSizeRel

find_sources

emcc_version=$(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
[ -n "$emcc_version" ] || fail "emcc does not report its version"

full_key="recipe$RECIPE emcc$emcc_version ${DSC[*]}"
hash=$(printf '%s' "$full_key" | sha256sum | cut -c1-8)
KEY="em$emcc_version-$(sources_key)-$hash"
PREFIX="$CACHE_ROOT/web-libs-$KEY"
SRC_DIR="$CACHE_ROOT/web-src-$KEY"
WORK_DIR="$CACHE_ROOT/web-work-$KEY"

# ---------------------------------------------------------------------------
# The four libraries, each built against the ones before it
# ---------------------------------------------------------------------------

if [ ! -f "$PREFIX/.built-all" ]; then
  mkdir -p "$PREFIX"

  # The page runs the game on one thread.
  build_lib SDL2 libsdl2 "4 minutes" "${SDL2_OPTIONS[@]}" -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF

  build_lib FreeType freetype "40 seconds" "${FREETYPE_OPTIONS[@]}"
  build_lib SDL2_ttf libsdl2-ttf "20 seconds" "${SDL2_TTF_OPTIONS[@]}"
  build_lib SDL2_image libsdl2-image "30 seconds" "${SDL2_IMAGE_OPTIONS[@]}"

  printf '%s\n' "$full_key" >"$PREFIX/.built-all"
  rm -rf "$WORK_DIR"
fi

mend_static_configs

echo "$PREFIX"
