#!/usr/bin/env bash
# Builds the project's test suites and runs them with CTest.
# The last line printed is CTest's summary; the exit status is non-zero on any failure.
#
#   ./test.sh          everything, as CI runs it: the format check, the web build
#                      and its browser tests, both packages, the Windows suites
#                      under wine, the sanitizer build with the random-input soak,
#                      the fuzz targets, then every suite (about 16 minutes; 45
#                      the first time on a fresh machine)
#   ./test.sh --quick  the desktop build in build-test/ and its own suites only:
#                      no web build, no packages, no Windows, no sanitizers, no
#                      fuzzing (a few minutes the first time, about a minute after
#                      an edit)
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  -h | --help)
    sed -n '2,13s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
  *) fail "unknown option $1 (try --help)" ;;
esac
[ $# -le 1 ] || fail "one option at most (try --help)"

# The CTest labels of the tests that need another build (tests/CMakeLists.txt):
# the quick run leaves them out even in a build-test/ that a full run set up.
OTHER_BUILD_LABELS='^(web|windows|package)$'

configure_test_build() {
  if [ ! -f build-test/CMakeCache.txt ]; then
    say "Configuring the test build in build-test/ (about 10 seconds)"
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRROW_WERROR=ON >/dev/null \
      || fail "cmake could not configure the test build"
  fi
}

build_test_build() {
  say "Building the game and its tests (about 2 minutes the first time)"
  cmake --build build-test -j "$(jobs_count)" || fail "the build failed"
}

if [ "$quick" = 1 ]; then
  ensure_packages "${DESKTOP_PACKAGES[@]}" libgtest-dev fonts-noto-cjk
  configure_test_build
  build_test_build
  say "Running the desktop suites (under a minute)"
  cd build-test
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  ctest --output-on-failure -j "$(jobs_count)" -LE "$OTHER_BUILD_LABELS"
  exit
fi

ensure_packages "${DESKTOP_PACKAGES[@]}" libgtest-dev fonts-noto-cjk "${BROWSER_TEST_PACKAGES[@]}" \
  clang clang-format libclang-rt-14-dev nlohmann-json3-dev \
  "${WINDOWS_BUILD_PACKAGES[@]}" "${WINDOWS_INSTALLER_PACKAGES[@]}" "${DEB_BUILD_PACKAGES[@]}" \
  "${PACKAGE_TEST_PACKAGES[@]}"

say "Checking that the C++ sources follow .clang-format (a few seconds)"
scripts/check_format.sh

# The browser tests play the real web build in Debian's Chromium, Firefox and WebKit.
say "Building the web flavour (about 8 minutes the first time, seconds after that)"
TIRROW_WERROR=ON ./web.sh --build-only || fail "the web build failed"
tests/web/run.sh --install-only || fail "could not install the browser test driver"

# The packages people get, and the Windows build's suites to run under wine.
say "Building the packages into dist/ (about 15 minutes the first time, 2 after that)"
./package.sh
say "Building the Windows test suites in build-win/ (about 5 minutes the first time)"
cmake -S . -B build-win -DTIRROW_TESTS=ON >/dev/null || fail "cmake could not configure build-win/"
cmake --build build-win -j "$(jobs_count)" || fail "the Windows build of the tests failed"

configure_test_build
cmake -S . -B build-test -DTIRROW_WEB_TESTS="$PWD/build-web" -DTIRROW_WINDOWS_TESTS="$PWD/build-win" \
  -DTIRROW_PACKAGES="$PWD/dist" >/dev/null || fail "cmake could not configure the test build"
build_test_build

# The same suites under AddressSanitizer and UndefinedBehaviorSanitizer (clang),
# with the random-input soak, and every fuzz target for a few seconds. They run
# before the main suite, so that the last line stays its summary; a failure
# here stops the script with that run's own summary.
if [ ! -f build-asan/CMakeCache.txt ]; then
  say "Configuring the sanitizer build in build-asan/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer)"
  CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRROW_SANITIZE=ON \
    -DTIRROW_WERROR=ON >/dev/null || fail "cmake could not configure the sanitizer build"
fi
say "Building the tests with the sanitizers (about 3 minutes the first time)"
cmake --build build-asan -j "$(jobs_count)" || fail "the sanitizer build failed"
fuzz/build.sh
say "Running each fuzz target briefly, over its seeds and kept failing inputs"
(cd build-fuzz && ctest --output-on-failure -j "$(jobs_count)")
say "Running the tests and the random-input soak under the sanitizers (about 5 minutes)"
(cd build-asan && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j "$(jobs_count)")

say "Running the tests"
cd build-test
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --output-on-failure -j "$(jobs_count)"
