#!/usr/bin/env bash
# Builds SDL2, FreeType, SDL2_ttf, SDL2_image and GoogleTest for 64-bit
# Windows with mingw-w64 as static libraries, from the same Debian source
# packages as the web build (GoogleTest from Debian's googletest package), into
# a prefix outside the clone. The prefix is keyed by the source versions, the
# compiler version and the build recipe below, so a second run (or another
# clone) finds it ready.
#
# Progress goes to standard error; the prefix path alone is printed on
# standard output, so callers write: prefix=$(scripts/build_win_libs.sh)
#
# Needs mingw-w64, g++-mingw-w64-x86-64-posix, googletest, cmake, make and
# dpkg-dev (package.sh and test.sh install them). Without root it cannot add
# the deb-src entry; everything else works as a user.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

# Messages of this script go to standard error (see above).
say() { printf '\n==> %s\n' "$*" >&2; }

# Raise when a flag below changes, so that old prefixes are not reused.
RECIPE=1
SOURCES=(libsdl2 freetype libsdl2-ttf libsdl2-image)
GTEST_SOURCE=/usr/src/googletest
TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"

CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/tirrow"
JOBS="${TIRROW_WIN_JOBS:-$(jobs_count)}"

command -v x86_64-w64-mingw32-g++-posix >/dev/null \
  || fail "x86_64-w64-mingw32-g++-posix not found: install Debian's g++-mingw-w64-x86-64-posix package"
command -v dpkg-source >/dev/null || fail "dpkg-source not found: install Debian's dpkg-dev package"
[ -f "$GTEST_SOURCE/CMakeLists.txt" ] || fail "$GTEST_SOURCE is missing: install Debian's googletest package"

. scripts/deb_source_libs.sh
CONFIGURE=(cmake -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE")
TARGET_NAME="for Windows"
BUILD_TYPE=Release

find_sources

gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || true)
[ -n "$gcc_version" ] || fail "x86_64-w64-mingw32-g++-posix does not report its version"
gtest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown)

full_key="recipe$RECIPE mingw-gcc$gcc_version gtest$gtest_version ${DSC[*]} $(sha256sum "$TOOLCHAIN_FILE" | cut -c1-16)"
hash=$(printf '%s' "$full_key" | sha256sum | cut -c1-8)
KEY="mingw$gcc_version-$(sources_key)-gtest${gtest_version%%-*}-$hash"
PREFIX="$CACHE_ROOT/win-libs-$KEY"
SRC_DIR="$CACHE_ROOT/win-src-$KEY"
WORK_DIR="$CACHE_ROOT/win-work-$KEY"

# ---------------------------------------------------------------------------
# The libraries, each built against the ones before it
# ---------------------------------------------------------------------------

if [ ! -f "$PREFIX/.built-all" ]; then
  mkdir -p "$PREFIX"

  build_lib SDL2 libsdl2 "4 minutes" "${SDL2_OPTIONS[@]}"

  build_lib FreeType freetype "1 minute" "${FREETYPE_OPTIONS[@]}"
  build_lib SDL2_ttf libsdl2-ttf "20 seconds" "${SDL2_TTF_OPTIONS[@]}"
  # WIC would read the PNGs through Windows; stb reads them the same way on
  # every platform.
  build_lib SDL2_image libsdl2-image "30 seconds" "${SDL2_IMAGE_OPTIONS[@]}" \
    -DSDL2IMAGE_BACKEND_WIC=OFF

  if [ ! -f "$PREFIX/.built-GoogleTest" ]; then
    build_cmake_project GoogleTest "1 minute" "$GTEST_SOURCE" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
  fi

  printf '%s\n' "$full_key" >"$PREFIX/.built-all"
  rm -rf "$WORK_DIR"
fi

mend_static_configs

echo "$PREFIX"
