#!/usr/bin/env bash
# Builds what is handed to the people who play, into dist/:
#
#   tirrow-<version>-windows-x64-setup.exe
#                                     for Windows 10/11: installs for the one
#                                     user, no administrator rights needed
#   tirrow-<version>-windows-x64.zip  for Windows 10/11: unpack and start
#                                     tirrow.exe; nothing else to install
#   tirrow_<version>_amd64.deb        for Debian and Ubuntu:
#                                     sudo apt-get install ./tirrow_<version>_amd64.deb
#   tirrow-<version>-web.zip          the web app, when scripts/package_web.sh is there
#
# The version is the one in CMakeLists.txt. The first run builds the Windows
# libraries (about 10 minutes on 2 cores) into ~/.cache/tirrow/ and reuses them
# afterwards; a later run takes a minute or two.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

case "${1:-}" in
  "") ;;
  -h | --help)
    sed -n '2,16s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
  *) fail "unknown option $1 (try --help)" ;;
esac

version=$(project_version)
[ -n "$version" ] || fail "no version in CMakeLists.txt (project(tirrow VERSION x.y.z ...))"

ensure_packages "${DESKTOP_PACKAGES[@]}" "${WINDOWS_BUILD_PACKAGES[@]}" "${WINDOWS_INSTALLER_PACKAGES[@]}" \
  "${DEB_BUILD_PACKAGES[@]}"
mkdir -p dist

# ---------------------------------------------------------------------------
# The Debian package
# ---------------------------------------------------------------------------

if [ ! -f build-deb/CMakeCache.txt ]; then
  say "Configuring the package build in build-deb/ (about 10 seconds)"
  # Debian's own compiler and linker flags (hardening), as a Debian package has them.
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DTIRROW_TESTS=OFF -DTIRROW_WERROR=ON >/dev/null \
    || fail "cmake could not configure build-deb/"
fi
cmake -S . -B build-deb >/dev/null || fail "cmake could not configure build-deb/"
say "Building the game for the Debian package (about 2 minutes the first time)"
cmake --build build-deb --target tirrow -j "$(jobs_count)" || fail "the build in build-deb/ failed"
say "Making tirrow_${version}_amd64.deb (about 20 seconds)"
rm -f build-deb/packages/tirrow_*.deb dist/tirrow_*_amd64.deb
(cd build-deb && cpack -G DEB >cpack.log 2>&1) || fail "cpack could not make the .deb (see build-deb/cpack.log)"
cp build-deb/packages/tirrow_"${version}"_amd64.deb dist/ || fail "cpack made no tirrow_${version}_amd64.deb"

say "Checking the .deb with lintian and the desktop entries with desktop-file-validate"
lintian_output=$(lintian --fail-on error "dist/tirrow_${version}_amd64.deb" 2>&1) \
  || fail "lintian found errors in the .deb: $lintian_output"
[ -z "$lintian_output" ] || printf '%s\n' "$lintian_output"
for entry in packaging/linux/*.desktop; do
  # Hints (two main categories: Game and Education) are not faults.
  problems=$(desktop-file-validate "$entry" 2>&1 | grep -v ': hint: ' || true)
  [ -z "$problems" ] || fail "desktop-file-validate: $problems"
done

# ---------------------------------------------------------------------------
# The Windows zip
# ---------------------------------------------------------------------------

say "Building the Windows libraries (about 10 minutes the first time, then cached)"
win_prefix=$(scripts/build_win_libs.sh) || fail "the Windows libraries could not be built"

# The licences of everything linked into tirrow.exe: Debian's copyright files
# of the very source packages it is built from.
licenses=build-win/licenses
rm -rf "$licenses"
mkdir -p "$licenses"
while read -r name package; do
  [ -f "/usr/share/doc/$package/copyright" ] || fail "/usr/share/doc/$package/copyright is missing (install $package)"
  cp "/usr/share/doc/$package/copyright" "$licenses/$name.txt"
done <<'LIST'
SDL2 libsdl2-2.0-0
FreeType libfreetype6
SDL2_ttf libsdl2-ttf-2.0-0
SDL2_image libsdl2-image-2.0-0
mingw-w64-runtime mingw-w64-common
gcc-runtime gcc-mingw-w64-base
LIST

say "Configuring the Windows build in build-win/ (about 20 seconds)"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DTIRROW_WERROR=ON \
  -DCMAKE_PREFIX_PATH="$win_prefix" -DCMAKE_FIND_ROOT_PATH="$win_prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/wine.sh" \
  -DTIRROW_LICENSES_DIR="$PWD/$licenses" >/dev/null || fail "cmake could not configure build-win/"
say "Building tirrow.exe (about 2 minutes the first time)"
cmake --build build-win --target tirrow -j "$(jobs_count)" || fail "the build in build-win/ failed"
say "Making tirrow-${version}-windows-x64.zip (about 10 seconds)"
rm -f build-win/packages/tirrow-*.zip dist/tirrow-*-windows-x64.zip
(cd build-win && cpack -G ZIP >cpack.log 2>&1) || fail "cpack could not make the zip (see build-win/cpack.log)"
cp "build-win/packages/tirrow-${version}-windows-x64.zip" dist/ || fail "cpack made no tirrow-${version}-windows-x64.zip"
say "Making tirrow-${version}-windows-x64-setup.exe (about 10 seconds)"
rm -f build-win/packages/tirrow-*-setup.exe dist/tirrow-*-windows-x64-setup.exe
(cd build-win && cpack -G NSIS >cpack-nsis.log 2>&1) \
  || fail "cpack could not make the installer (see build-win/cpack-nsis.log)"
cp "build-win/packages/tirrow-${version}-windows-x64-setup.exe" dist/ \
  || fail "cpack made no tirrow-${version}-windows-x64-setup.exe"

# ---------------------------------------------------------------------------
# The web app
# ---------------------------------------------------------------------------

if [ -f scripts/package_web.sh ]; then
  say "Packaging the web app"
  bash scripts/package_web.sh || fail "scripts/package_web.sh failed"
fi

say "Ready in dist/:"
ls -l dist/
