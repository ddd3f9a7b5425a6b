# shellcheck shell=bash disable=SC2034  # the option arrays are read by the sourcing scripts
# Sourced by build_web_libs.sh and build_win_libs.sh: Debian source packages
# found through apt (adding a deb-src entry when the machine has none), and
# each library built from its source package into a prefix with CMake.
#
# The sourcing script sets, before calling these:
#   SOURCES    the source package names
#   CACHE_ROOT, PREFIX, SRC_DIR, WORK_DIR, JOBS
#   CONFIGURE  the CMake configure command as an array (e.g. emcmake cmake)
#   TARGET_NAME  words for the messages ("for the web", "for Windows")
#   BUILD_TYPE   the CMake build type of the libraries

# ---------------------------------------------------------------------------
# Source package lookup
# ---------------------------------------------------------------------------

# have_deb_src: true when some apt source already lists source packages.
have_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/
}

# add_deb_src: mirrors every binary entry of the machine as a source entry,
# with the same URIs, suites, components and keys, in a file of its own.
add_deb_src() {
  [ "$(id -u)" = 0 ] || fail "no deb-src entry in the apt sources; run once as root to add it"
  local out=/etc/apt/sources.list.d/tirrow-deb-src.sources
  local f stanzas lines
  stanzas=$(mktemp) lines=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$out" ] && continue
    # deb822 stanzas are separated by blank lines; keep those of Types: deb.
    awk 'BEGIN { RS = "" }
         {
           n = split($0, line, "\n"); keep = 0; text = ""
           for (i = 1; i <= n; i++) {
             if (line[i] ~ /^Types:/ && line[i] ~ /[ \t]deb([ \t]|$)/) { line[i] = "Types: deb-src"; keep = 1 }
             text = text line[i] "\n"
           }
           if (keep) printf "%s\n", text
         }' "$f" >>"$stanzas"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$lines"
  fi
  [ -s "$stanzas" ] && install -m 644 "$stanzas" "$out"
  [ -s "$lines" ] && install -m 644 "$lines" "${out%.sources}.list"
  rm -f "$stanzas" "$lines"
  have_deb_src || fail "found no 'deb' entry in the apt sources to mirror as deb-src"
}

# source_uris: apt's download list for the source packages.
source_uris() {
  apt-get source --print-uris --download-only "${SOURCES[@]}" 2>/dev/null | grep "^'"
}

# find_sources: fills DSC[package] with the .dsc file name apt would fetch,
# adding the deb-src entry and refreshing apt's lists when needed.
declare -A DSC
find_sources() {
  local uris pkg
  uris=$(source_uris || true)
  if ! grep -q '\.dsc ' <<<"$uris"; then
    if ! have_deb_src; then
      say "Adding a deb-src entry beside the machine's apt sources"
      add_deb_src
    fi
    say "Refreshing the apt source lists (about 30 seconds)"
    apt-get update -qq >&2 || fail "apt-get update failed"
    uris=$(source_uris || true)
  fi
  grep -q '\.dsc ' <<<"$uris" || fail "apt cannot find the source packages: ${SOURCES[*]}"
  for pkg in "${SOURCES[@]}"; do
    DSC[$pkg]=$(awk -v p="$pkg" '$2 ~ ("^" p "_[^_]*\\.dsc$") { print $2; exit }' <<<"$uris")
    [ -n "${DSC[$pkg]}" ] || fail "apt lists no source package named $pkg"
  done
}

# upstream_of DSC: "libsdl2_2.26.5+dfsg-1.dsc" gives "2.26.5".
upstream_of() {
  local v=${1#*_}
  v=${v%.dsc}
  v=${v#*:}
  v=${v%-*}
  echo "${v%%[+~]*}"
}

# sources_key: the four library versions for a prefix's name,
# e.g. "sdl2.26.5-ft2.12.1-ttf2.20.1-img2.6.3".
sources_key() {
  echo "sdl$(upstream_of "${DSC[libsdl2]}")-ft$(upstream_of "${DSC[freetype]}")-ttf$(upstream_of "${DSC[libsdl2-ttf]}")-img$(upstream_of "${DSC[libsdl2-image]}")"
}

# ---------------------------------------------------------------------------
# One library
# ---------------------------------------------------------------------------

# build_cmake_project NAME MINUTES SOURCE_DIR CMAKE_OPTION...: configures,
# builds and installs SOURCE_DIR into the prefix, and leaves a stamp so the
# next run skips it.
build_cmake_project() {
  local name=$1 minutes=$2 src=$3
  shift 3
  local build="$WORK_DIR/$name-build"
  rm -rf "$build"
  mkdir -p "$WORK_DIR"
  say "Building $name $TARGET_NAME (about $minutes on $JOBS cores)"
  local log="$WORK_DIR/$name.log"
  {
    "${CONFIGURE[@]}" -S "$src" -B "$build" \
      -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
      -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" \
      -DCMAKE_PREFIX_PATH="$PREFIX" \
      -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
      "$@" &&
      cmake --build "$build" -j "$JOBS" &&
      cmake --install "$build"
  } >"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    fail "building $name failed; the full log is $log"
  }
  touch "$PREFIX/.built-$name"
  rm -rf "$build" "$log"
}

# build_lib NAME PACKAGE MINUTES CMAKE_OPTION...: unpacks the Debian source
# package PACKAGE and builds it as build_cmake_project does.
build_lib() {
  local name=$1 pkg=$2 minutes=$3
  shift 3
  [ -f "$PREFIX/.built-$name" ] && return 0

  if [ ! -f "$SRC_DIR/${DSC[$pkg]}" ]; then
    say "Downloading the Debian sources of $pkg (a few seconds)"
    mkdir -p "$SRC_DIR"
    (cd "$SRC_DIR" && apt-get source --download-only "$pkg" >/dev/null 2>&1) \
      || fail "could not download the source package $pkg"
  fi

  local src="$WORK_DIR/$name-src"
  rm -rf "$src"
  mkdir -p "$WORK_DIR"
  dpkg-source --no-check -x "$SRC_DIR/${DSC[$pkg]}" "$src" >/dev/null 2>&1 \
    || fail "could not unpack $SRC_DIR/${DSC[$pkg]}"
  build_cmake_project "$name" "$minutes" "$src" "$@"
  rm -rf "$src"
}

# Options of SDL2 shared by every target: static only, and the subsystems the
# game never touches are off (video, events, timers and surfaces stay), which
# shortens the build.
SDL2_OPTIONS=(
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF
  -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
)
# Options of SDL2_image shared by every target: the stb backend reads the PNGs,
# every other format is off.
SDL2_IMAGE_OPTIONS=(
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF
  -DSDL2IMAGE_DEPS_SHARED=OFF
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNG=ON
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF
  -DSDL2IMAGE_XV=OFF
)
FREETYPE_OPTIONS=(
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
)
SDL2_TTF_OPTIONS=(-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF)

# ---------------------------------------------------------------------------
# The installed package files, made usable for a static-only install
# ---------------------------------------------------------------------------

# SDL2_image and SDL2_ttf name their static targets with a -static suffix and,
# unlike SDL2, give no plain name; and SDL2_image asks for libpng even when
# the stb backend reads its PNGs. Both are mended in the installed files.
mend_static_configs() {
  [ -f "$PREFIX/.mended-configs" ] && return 0
  local image_config="$PREFIX/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
  local ttf_config="$PREFIX/lib/cmake/SDL2_ttf/SDL2_ttfConfig.cmake"
  [ -f "$image_config" ] && [ -f "$ttf_config" ] || fail "the prefix $PREFIX lacks the SDL2_image or SDL2_ttf package files"
  sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    "$image_config"
  local lib
  for lib in SDL2_image SDL2_ttf; do
    cat >>"$PREFIX/lib/cmake/$lib/${lib}Config.cmake" <<CMAKE

# Added when this prefix was built: the plain target name for a static-only install.
if(TARGET $lib::$lib-static AND NOT TARGET $lib::$lib)
  add_library($lib::$lib INTERFACE IMPORTED)
  set_target_properties($lib::$lib PROPERTIES INTERFACE_LINK_LIBRARIES "$lib::$lib-static")
endif()
CMAKE
  done
  touch "$PREFIX/.mended-configs"
}
