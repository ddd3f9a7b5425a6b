#!/usr/bin/env bash
# Runs the browser tests of the host page. The last lines printed are node's
# summary; the exit status is non-zero on any failure.
#
#   run.sh                    every suite (tests/web/*.test.js) in Debian's headless Chromium
#   run.sh --engine firefox   the scenarios of scenarios.js in Debian's Firefox ESR
#   run.sh --engine webkit    the same in WebKitGTK's MiniBrowser, on a virtual display
#   run.sh --install-only     installs the drivers and the browsers, and stops
set -euo pipefail
cd "$(dirname "$0")"
. ../../scripts/common.sh

engine=chromium
install_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --install-only) install_only=1 ;;
    --engine)
      engine="${2:-}"
      shift
      ;;
    *) fail "unknown option $1" ;;
  esac
  shift
done
case "$engine" in
  chromium | firefox | webkit) ;;
  *) fail "unknown engine '$engine' (chromium, firefox or webkit)" ;;
esac

if [ "$install_only" = 1 ]; then
  ensure_packages "${BROWSER_TEST_PACKAGES[@]}"
else
  case "$engine" in
    chromium) ensure_packages chromium ;;
    firefox) ensure_packages firefox-esr ;;
    webkit) ensure_packages webkit2gtk-driver xvfb xauth ;;
  esac
fi
command -v node >/dev/null || fail "node is missing: install Debian's nodejs"
command -v npm >/dev/null || ensure_packages npm

# Only the drivers come from npm; the browsers are Debian's.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1
# node_modules/.installed-lock is the lock file of the last install.
if ! cmp -s package-lock.json node_modules/.installed-lock 2>/dev/null; then
  say "Installing the test drivers into tests/web/node_modules (about 20 seconds)"
  npm ci --no-audit --no-fund --loglevel=error || fail "npm ci failed in tests/web"
  cp package-lock.json node_modules/.installed-lock
fi

[ "$install_only" = 1 ] && exit 0

say "Running the browser tests in $engine"
case "$engine" in
  chromium) node --test --test-reporter=spec ./*.test.js ;;
  firefox) TIRROW_ENGINE=firefox node --test --test-reporter=spec engines.test.js ;;
  # MiniBrowser needs a display; -a picks a free one.
  webkit) TIRROW_ENGINE=webkit xvfb-run -a -s '-screen 0 1600x1000x24' \
    node --test --test-reporter=spec engines.test.js ;;
esac
