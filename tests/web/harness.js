// harness.js: what every browser test needs, a static server and Chromium.
//
//  [X] serve(root, overrides): serves a folder on 127.0.0.1 at a free port;
//      overrides put another file at a path (the fake game at /index.js)
//  [X] launchBrowser(): the machine's Debian Chromium, headless, never a
//      downloaded browser; Playwright gives it a fresh profile every launch
//  [X] openPage(browser, url, size): a page of the given viewport that fails
//      the test on any script error of the page
//  [X] useFakeGame(): the page served with the fake game, for a test file;
//      closePage(page) fails the test on the page's script errors;
//      nameWithFiles(page, name) fills the fake game's title card
'use strict';

const assert = require('node:assert/strict');

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { after, before } = require('node:test');
const { chromium } = require('playwright-core');

const REPO = path.resolve(__dirname, '..', '..');
const WEB_SOURCE = path.join(REPO, 'web');
// Another build folder may be tested by naming it in TIRROW_WEB_BUILD.
const WEB_BUILD = path.resolve(process.env.TIRROW_WEB_BUILD || path.join(REPO, 'build-web'));
const FAKE_GAME = path.join(__dirname, 'fake_game.js');

const CHROMIUM = process.env.TIRROW_CHROMIUM || '/usr/bin/chromium';
// Without the networking switches Chromium stalls on connections it may not make.
const CHROMIUM_ARGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

function serve(root, overrides = {}) {
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = overrides[urlPath] ||
      path.join(root, path.normalize(urlPath === '/' ? '/index.html' : urlPath));
    if (!file.startsWith(root) && !Object.values(overrides).includes(file)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': MIME[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        // Connections the browser keeps open are cut too: a closed server is no network.
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();
        }),
      });
    });
  });
}

function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}

async function openPage(browser, url, size = { width: 1440, height: 900 }, options = {}) {
  const context = await browser.newContext({ viewport: size, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(url);
  page.scriptErrors = errors;
  return page;
}

// For a test file that drives the page with the fake game (fake_game.js) in
// place of the real one: serves web/ and launches the browser around the
// file's tests.
function useFakeGame() {
  const fake = {
    browser: null,
    server: null,
    // A page whose fake game has sent its first state, the menu.
    async gamePage(size = { width: 1440, height: 900 }, options = {}) {
      const page = await openPage(fake.browser, fake.server.url + '?test=1', size, options);
      await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1);
      return page;
    },
  };
  before(async () => {
    fake.server = await serve(WEB_SOURCE, { '/index.js': FAKE_GAME });
    fake.browser = await launchBrowser();
  });
  after(async () => {
    await fake.browser?.close();
    await fake.server?.close();
  });
  return fake;
}

async function closePage(page) {
  assert.deepEqual(page.scriptErrors.map(String), [], 'the page raised script errors');
  await page.context().close();
}

// For a test file that plays the real web build: serves it and launches the
// browser around the file's tests. `skip` says why when there is no build.
function useWebBuild() {
  const built = fs.existsSync(path.join(WEB_BUILD, 'index.wasm'));
  const web = {
    skip: built ? false : 'build-web/ holds no web build (./web.sh --build-only makes one)',
    browser: null,
    server: null,
    // A page (in a context of its own, or the one given) on which the game has
    // started and sent its first state.
    async gamePage(size = { width: 1440, height: 900 }, context = null) {
      let page;
      if (context) {
        page = await context.newPage();
        page.scriptErrors = [];
        page.on('pageerror', (error) => page.scriptErrors.push(error));
        await page.goto(web.server.url + '?test=1');
      } else {
        page = await openPage(web.browser, web.server.url + '?test=1', size);
      }
      await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1,
        null, { timeout: 20000 });
      return page;
    },
  };
  before(async () => {
    if (!built) return;
    web.server = await serve(WEB_BUILD);
    web.browser = await launchBrowser();
  });
  after(async () => {
    await web.browser?.close();
    await web.server?.close();
  });
  return web;
}

// The latest state the real game handed its page, and the odd cell of the question shown.
const lastState = (page) => page.evaluate(() => JSON.parse(window.__tirrowTest.states.at(-1)));
const oddCell = (page) => page.evaluate(() => window.Module._tirrow_current_odd_cell());

// Waits until the game's latest state satisfies the test.
async function waitForState(page, predicate, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const state = await lastState(page);
    if (predicate(state)) return state;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}: ${JSON.stringify(state)}`);
    await page.waitForTimeout(50);
  }
}

// The centre of a cell of the 4-cell board, in CSS pixels of the page, for
// any page whose evaluate() runs a function in it.
async function cellPoint(page, cell) {
  const rect = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const x = 140 + (cell % 3) * 391 + 188;
  const y = 235 + Math.floor(cell / 3) * 307 + 146;
  return { x: rect.left + (x * rect.width) / 1440, y: rect.top + (y * rect.height) / 900 };
}

// Clicks (or with `touch`, taps) the centre of a cell of the 4-cell board.
async function clickCell(page, cell, { touch = false } = {}) {
  const { x, y } = await cellPoint(page, cell);
  await (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
}

// One pick on the 4-cell board, right or wrong as asked; waits out the toast
// and returns its text.
async function pick(page, right, timeoutMs = 10000) {
  const odd = await oddCell(page);
  assert.ok(odd >= 0, 'a question is shown');
  await clickCell(page, right ? odd : (odd + 1) % 4);
  const state = await waitForState(page, (s) => s.toastText !== '', 'the toast', timeoutMs);
  await waitForState(page, (s) => s.toastText === '', 'the end of the toast', timeoutMs);
  return state.toastText;
}

// On a page with the fake game: `name` plays, and both of their files wait
// to be downloaded (the title card at its fullest but for the records' note).
function nameWithFiles(page, name) {
  return page.evaluate((name) => {
    window.__fakeGame.addPlayers([name]);
    window.Module.ccall('tirrow_choose_player', 'number', ['string'], [name]);
    for (const kind of ['sessions', 'answers']) {
      window.__fakeGame.files.set(`/session_logs/${name}/velno_45_visual_discrimination_${kind}.csv`, 'game,status\r\nvelno,stopped\r\n');
    }
    window.__tirrowPage.followTitle(true);
    window.__tirrowPage.refreshDownload();
  }, name);
}

module.exports = {
  CHROMIUM, CHROMIUM_ARGS, REPO, WEB_SOURCE, WEB_BUILD, FAKE_GAME, serve, launchBrowser, openPage, useFakeGame, closePage, useWebBuild,
  lastState, oddCell, waitForState, cellPoint, clickCell, pick, nameWithFiles,
};
