# Shared by play.sh, test.sh and web.sh: messages, timing and Debian packages.

say() { printf '\n==> %s\n' "$*"; }
fail() { printf 'error: %s\n' "$*" >&2; exit 1; }

# ensure_packages PKG...: installs the Debian packages that are missing.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  command -v apt-get >/dev/null || fail "missing packages (${missing[*]}) and no apt-get to install them"
  local sudo=""
  if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null || fail "missing packages (${missing[*]}); run as root or install them"
    sudo=sudo
  fi
  say "Installing Debian packages: ${missing[*]} (a few minutes the first time)"
  $sudo apt-get update -qq || fail "apt-get update failed"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || fail "could not install: ${missing[*]}"
}

DESKTOP_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev)
# The Windows build: mingw-w64 (posix threads), GoogleTest's sources, and
# dpkg-dev to unpack Debian's source packages.
WINDOWS_BUILD_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix googletest dpkg-dev)
# Making the Windows installer (CPack's NSIS generator runs makensis).
WINDOWS_INSTALLER_PACKAGES=(nsis)
# Making and checking the .deb (dpkg-shlibdeps is in dpkg-dev).
DEB_BUILD_PACKAGES=(dpkg-dev lintian desktop-file-utils)
# Running the Windows build and playing the packages on a virtual display.
# libx11-6: the answer-time test reads the display through it, from python3.
PACKAGE_TEST_PACKAGES=(wine wine64 xvfb xdotool imagemagick python3 libx11-6)
# The browser tests: Debian's Chromium, Firefox ESR and WebKitGTK's WebDriver
# (MiniBrowser), the last on a virtual display.
BROWSER_TEST_PACKAGES=(chromium firefox-esr webkit2gtk-driver xvfb xauth)
# The build installs the progress report's chart library with npm; an npm
# that is already there (with its own node) is kept.
command -v npm >/dev/null || DESKTOP_PACKAGES+=(npm)

jobs_count() { nproc 2>/dev/null || echo 2; }

# The game's version, from the one place it is set (CMakeLists.txt).
project_version() { sed -n 's/^project(tirrow VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt; }
