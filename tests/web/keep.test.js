// keep.test.js: the real web build kept by the browser. Offline play after a
// first visit, a new build taken up without breaking the game in progress, a
// game cut off by a closed tab or a killed browser written at the next start
// with the answers of its picks,
// the page's buttons by keyboard, the page's Hangul in the game's own face,
// and each player's rows in a file of their own across a reload.
//
// Skipped when there is no build; ./web.sh --build-only makes one.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { describe, test } = require('node:test');
const { chromium } = require('playwright-core');

const { REPO, WEB_BUILD, serve, useWebBuild, lastState, waitForState: waitFor, pick: pickCell } = require('./harness');

const web = useWebBuild();
const { skip } = web;

const SESSIONS_NAME = 'velno_45_visual_discrimination_sessions.csv';
const SESSIONS_FILE = `/session_logs/${SESSIONS_NAME}`;
const ANSWERS_FILE = '/session_logs/velno_45_visual_discrimination_answers.csv';
// A build from before players has no players calls.
const hasPlayers = !skip && fs.readFileSync(path.join(WEB_BUILD, 'index.js'), 'utf8').includes('_tirrow_players_json');
const CHROMIUM = process.env.TIRROW_CHROMIUM || '/usr/bin/chromium';

// These games run beside a browser writing its storage: their states may come later.
const waitForState = (page, predicate, what) => waitFor(page, predicate, what, 15000);
const pick = (page, right) => pickCell(page, right, 15000);

// A page of the given context on which the game has started.
async function startedPage(context, url) {
  const page = await context.newPage();
  page.scriptErrors = [];
  page.on('pageerror', (error) => page.scriptErrors.push(error));
  await page.goto(url + '?test=1');
  await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1,
    null, { timeout: 20000 });
  return page;
}

async function startGame(page) {
  await page.click('#start-button');
  return waitForState(page, (s) => s.hudVisible, 'the first question');
}

// The rows of a sessions file (or another CSV file) in the game's file
// system, split into fields.
function sessionRows(page, file = SESSIONS_FILE) {
  return page.evaluate((at) => {
    try {
      return new TextDecoder().decode(window.Module.FS.readFile(at));
    } catch (e) {
      return '';
    }
  }, file).then((csv) => csv.split('\r\n').slice(1).filter(Boolean).map((row) => row.split(',')));
}

// The answers of a game cut off after its picks, right or wrong as given: one
// row each, joined to the game's row by its start, timed, picked by the mouse.
async function assertAnswersKept(page, sessionsRow, picks) {
  const answers = await sessionRows(page, ANSWERS_FILE);
  assert.deepEqual(answers.map((a) => [a[0], a[2], a[8], a[10]]),
    picks.map((right, k) => [sessionsRow[2], String(k + 1), right ? '1' : '0', 'mouse']));
  for (const answer of answers) assert.match(answer[9], /^\d+$/, 'timed');
}

// Until the service worker has the whole site and answers for this page.
async function waitUntilKept(page) {
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null,
    null, { timeout: 30000 });
  return page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('tirrow-')));
}

function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `tirrow-${name}-`));
}

// A copy of the site, as a host would serve it.
function copySite(dir) {
  for (const file of fs.readFileSync(path.join(WEB_BUILD, 'site_files.txt'), 'utf8').split('\n').filter(Boolean)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.copyFileSync(path.join(WEB_BUILD, file), path.join(dir, file));
  }
}

// Makes the copy a new build: a changed page, and the service worker the build
// writes for it (a new cache name).
function rebuildSite(dir) {
  const page = path.join(dir, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<head>', '<head>\n  <meta name="tirrow-build" content="2">'));
  const files = fs.readFileSync(path.join(WEB_BUILD, 'site_files.txt'), 'utf8').split('\n')
    .filter((file) => file && file !== 'sw.js');
  execFileSync('cmake', [`-DDIR=${dir}`, `-DTEMPLATE=${path.join(REPO, 'web', 'sw.js')}`,
    `-DFILES=${files.join(',')}`, '-P', path.join(REPO, 'cmake', 'web_site.cmake')]);
}

describe('the web build kept by the browser', { skip }, () => {
  test('after a first visit the game starts and plays with no network', async () => {
    const server = await serve(WEB_BUILD);
    const context = await web.browser.newContext({ viewport: { width: 1200, height: 800 } });
    try {
      const page = await startedPage(context, server.url);
      assert.equal((await waitUntilKept(page)).length, 1);

      await server.close();
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1,
        null, { timeout: 20000 });
      assert.ok((await lastState(page)).menuVisible, 'the title screen');
      await startGame(page);
      await pick(page, true);
      assert.deepEqual((await lastState(page)).leftLines, ['단계 1', '문항 2 / 5']);
      assert.deepEqual(page.scriptErrors.map(String), []);
    } finally {
      await context.close();
    }
  });

  test('a new build is used from the next load; the game in progress plays on', async () => {
    const dir = tempDir('site');
    copySite(dir);
    const server = await serve(dir);
    const context = await web.browser.newContext({ viewport: { width: 1200, height: 800 } });
    try {
      const page = await startedPage(context, server.url);
      const [first] = await waitUntilKept(page);
      await page.evaluate(() => { window.sameDocument = true; });
      await startGame(page);
      await pick(page, true);

      rebuildSite(dir);
      // What the page does now and then, and whenever it is shown again.
      await page.evaluate(() => { navigator.serviceWorker.getRegistration().then((found) => found.update()); });
      // The check and the fetch run beside a running game, which may hold them
      // back for a while on a busy machine.
      for (const deadline = Date.now() + 150000; ;) {
        const names = await page.evaluate(() => caches.keys());
        if (names.length === 1 && names[0] !== first) break;
        assert.ok(Date.now() < deadline, `the new build was not taken up: ${names}`);
        await page.waitForTimeout(500);
      }

      // The game in progress was not touched: same document, same game, next pick.
      assert.equal(await page.evaluate(() => window.sameDocument), true);
      await pick(page, false);
      const state = await lastState(page);
      assert.deepEqual([state.leftLines, state.rightLines], [['단계 1', '문항 3 / 5'], ['점수 1']]);
      assert.equal(await page.evaluate(() => document.querySelector('meta[name="tirrow-build"]')), null);

      const next = await startedPage(context, server.url);
      assert.equal(await next.evaluate(() => document.querySelector('meta[name="tirrow-build"]')?.content), '2');
      assert.deepEqual([...page.scriptErrors, ...next.scriptErrors].map(String), []);
    } finally {
      await context.close();
      await server.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a tab closed after two picks leaves one stopped row with them at the next start', async () => {
    const context = await web.browser.newContext({ viewport: { width: 1200, height: 800 } });
    try {
      const page = await startedPage(context, web.server.url);
      await startGame(page);
      await pick(page, true);
      await pick(page, false);
      assert.equal(await page.evaluate(() => window.__tirrowTest.persistAsked), 0, 'no row yet to keep');
      await page.close();

      const next = await startedPage(context, web.server.url);
      const rows = await sessionRows(next);
      assert.equal(rows.length, 1);
      assert.deepEqual([rows[0][1], rows[0][7], rows[0][8], rows[0][11]], ['stopped', '1', '1', '1']);
      await assertAnswersKept(next, rows[0], [true, false]);
      // With a first row there, the page asks the browser to keep its storage, once.
      await next.waitForFunction(() => window.__tirrowTest.persistAsked === 1, null, { timeout: 5000 });
      // The start after that adds nothing.
      await next.reload();
      await next.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1);
      assert.equal((await sessionRows(next)).length, 1);
      assert.equal((await sessionRows(next, ANSWERS_FILE)).length, 2);
    } finally {
      await context.close();
    }
  });

  test('a browser killed after two picks leaves one stopped row with them at the next start', async () => {
    const profile = tempDir('profile');
    // The browser is started here, as a user's would be, so that it can be killed.
    const launch = async () => {
      const child = spawn(CHROMIUM, ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
        '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--remote-debugging-port=0', `--user-data-dir=${profile}`, 'about:blank'],
      { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
      const endpoint = await new Promise((resolve, reject) => {
        let said = '';
        child.stderr.on('data', (chunk) => {
          said += chunk;
          const found = /DevTools listening on (ws:\S+)/.exec(said);
          if (found) resolve(found[1]);
        });
        child.on('exit', () => reject(new Error(`chromium ended: ${said}`)));
      });
      const browser = await chromium.connectOverCDP(endpoint);
      return { child, browser, context: browser.contexts()[0] };
    };
    let first = null;
    let second = null;
    try {
      first = await launch();
      const page = await startedPage(first.context, web.server.url);
      await startGame(page);
      await pick(page, false);
      await pick(page, true);
      process.kill(-first.child.pid, 'SIGKILL');
      await new Promise((resolve) => first.child.once('exit', resolve));

      second = await launch();
      const next = await startedPage(second.context, web.server.url);
      const rows = await sessionRows(next);
      assert.equal(rows.length, 1);
      assert.deepEqual([rows[0][1], rows[0][7], rows[0][8], rows[0][11]], ['stopped', '1', '1', '1']);
      assert.ok(rows[0][3] >= rows[0][2], 'ended no earlier than it started');
      await assertAnswersKept(next, rows[0], [false, true]);
    } finally {
      await second?.browser.close().catch(() => {});
      for (const run of [first, second]) {
        try {
          if (run) process.kill(-run.child.pid, 'SIGKILL');
        } catch (e) {
          // already gone
        }
      }
      fs.rmSync(profile, { recursive: true, force: true });
    }
  });

  test('Tab goes round the title screen\'s buttons and the canvas; Enter on a button acts once', async () => {
    const page = await web.gamePage({ width: 1200, height: 800 });
    const focused = () => page.evaluate(() => document.activeElement.id);
    // The page gives the canvas the focus in a task after the game's first frame.
    await page.waitForFunction(() => document.activeElement.id === 'canvas');
    // Every button shown on the title screen, in page order, then the canvas again.
    const buttons = await page.evaluate(() => [...document.querySelectorAll('button')]
      .filter((b) => b.getClientRects().length > 0).map((b) => b.id));
    assert.equal(buttons[0], 'start-button');
    const ring = [...buttons, 'canvas'];
    const forward = [];
    for (let i = 0; i < ring.length; i++) {
      await page.keyboard.press('Tab');
      forward.push(await focused());
    }
    assert.deepEqual(forward, ring);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), buttons.at(-1));
    const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.equal(outline, 'solid', 'the focus is visible');

    // Enter on the start button starts the game, and the game sees no Enter:
    // no cell is picked.
    while (await focused() !== 'start-button') await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await waitForState(page, (s) => s.hudVisible, 'the first question');
    await page.waitForTimeout(600);
    const state = await lastState(page);
    assert.deepEqual([state.leftLines, state.rightLines, state.toastText], [['단계 1', '문항 1 / 5'], ['점수 0'], '']);
    assert.equal(await focused(), 'canvas', 'the keys are the game\'s again');
    await page.keyboard.press('Space');
    await waitForState(page, (s) => s.toastText !== '', 'a pick by Space on the canvas');
    await page.context().close();
  });

  test('the level-complete dialog takes the focus, keeps Tab inside, and Enter acts once', async () => {
    const page = await web.gamePage({ width: 1200, height: 800 });
    const focused = () => page.evaluate(() => document.activeElement.id);
    await startGame(page);
    for (let i = 0; i < 5; i++) await pick(page, true);
    await waitForState(page, (s) => s.modalVisible, 'the level-complete dialog');
    assert.equal(await focused(), 'dialog-primary');
    const seen = [];
    for (const key of ['Tab', 'Tab', 'Shift+Tab']) {
      await page.keyboard.press(key);
      seen.push(await focused());
    }
    assert.deepEqual(seen, ['dialog-secondary', 'dialog-primary', 'dialog-secondary']);
    assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid');

    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');  // 다음 단계
    await waitForState(page, (s) => s.hudVisible, 'level 2');
    await page.waitForTimeout(600);
    const state = await lastState(page);
    assert.deepEqual([state.leftLines, state.toastText], [['단계 2', '문항 1 / 5'], ''], 'one step, no pick');
    assert.equal(await focused(), 'canvas', 'the dialog gave the focus back');
    await page.context().close();
  });

  test('the page shows its Hangul in the game\'s own face on a machine with no Korean font', async () => {
    // A font configuration with Latin faces only.
    const dir = tempDir('fonts');
    fs.writeFileSync(path.join(dir, 'fonts.conf'), `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>${dir}/cache</cachedir></fontconfig>`);
    const browser = await chromium.launch({
      executablePath: CHROMIUM, headless: true,
      args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'],
      env: { ...process.env, FONTCONFIG_FILE: path.join(dir, 'fonts.conf') },
    });
    try {
      const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
      const requests = [];
      context.on('request', (request) => requests.push(new URL(request.url()).pathname));
      const page = await startedPage(context, web.server.url);
      await page.waitForFunction(() => [...document.fonts].some((f) => f.family === 'Tirrow Hangul'));
      await page.evaluate(() => document.fonts.ready);
      const session = await context.newCDPSession(page);
      await session.send('DOM.enable');
      await session.send('CSS.enable');
      const { root } = await session.send('DOM.getDocument');
      const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#start-button' });
      const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
      const hangul = fonts.filter((f) => f.glyphCount >= 4);
      assert.ok(hangul.some((f) => f.isCustomFont), `"시작하기" drawn in the game's face: ${JSON.stringify(fonts)}`);
      // Nothing but the site itself was fetched: no second copy of the face.
      const site = new Set(['/', ...fs.readFileSync(path.join(WEB_BUILD, 'site_files.txt'), 'utf8')
        .split('\n').filter(Boolean).map((f) => '/' + f)]);
      assert.deepEqual(requests.filter((p) => !site.has(p)), []);
    } finally {
      await browser.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('each player\'s records in the real web build', { skip: skip || (hasPlayers ? false : 'the web build has no players calls') }, () => {
  // What the title screen says of who plays: "<이름> 님", or '' for no name.
  const titlePlayer = (page) => page.evaluate(() => (document.getElementById('menu-player').getClientRects().length > 0
    ? document.getElementById('menu-player-name').textContent : ''));

  async function addByTouch(page, name) {
    await page.tap('#players-button');
    await page.tap('#players-add');
    await page.keyboard.type(name);
    await page.tap('#name-ok');
    await page.waitForFunction((shown) => document.getElementById('menu-player-name').textContent === shown,
      `${name} 님`, { timeout: 5000 });
  }

  async function chooseByTouch(page, name) {
    await page.tap('#players-button');
    if (name === null) await page.tap('#players-unnamed');
    else await page.locator('#players-list .player-choose', { hasText: name }).tap();
    await page.waitForSelector('#menu', { state: 'visible' });
  }

  // One right pick, then Escape: one "stopped" row in the current player's file.
  async function playOneQuestion(page) {
    await startGame(page);
    await pick(page, true);
    await page.keyboard.press('Escape');
    await waitForState(page, (s) => s.menuVisible, 'the title screen');
  }

  test('by touch on a tablet: rows land in each player\'s file, kept across a reload, which preselects the last player', async () => {
    const context = await web.browser.newContext({
      viewport: { width: 820, height: 1180 }, hasTouch: true, isMobile: true, acceptDownloads: true,
    });
    try {
      const page = await startedPage(context, web.server.url);
      assert.equal(await titlePlayer(page), '', 'no player yet: no name');
      await addByTouch(page, '김영희');
      await playOneQuestion(page);
      await addByTouch(page, '박철수');
      await playOneQuestion(page);
      await chooseByTouch(page, null);
      assert.equal(await titlePlayer(page), '');
      await playOneQuestion(page);
      await chooseByTouch(page, '박철수');
      assert.equal(await titlePlayer(page), '박철수 님');
      const device = await page.textContent('#device-name');

      await page.waitForTimeout(500);
      await page.reload();
      await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1, null, { timeout: 20000 });
      assert.equal(await titlePlayer(page), '박철수 님', 'the last player is preselected');
      for (const file of [`/session_logs/김영희/${SESSIONS_NAME}`, `/session_logs/박철수/${SESSIONS_NAME}`, SESSIONS_FILE]) {
        const rows = await sessionRows(page, file);
        assert.deepEqual(rows.map((row) => [row[1], row[7]]), [['stopped', '1']], file);
      }

      await page.waitForSelector('#download-button', { state: 'visible', timeout: 10000 });
      const [download] = await Promise.all([page.waitForEvent('download'), page.tap('#download-button')]);
      assert.equal(download.suggestedFilename(), `박철수_${device}_기록.csv`, 'named for the player and this device');
      const saved = fs.readFileSync(await download.path(), 'utf8');
      assert.equal(saved.split('\r\n').filter(Boolean).length, 2, 'the header and 박철수\'s one row');
      assert.deepEqual(page.scriptErrors.map(String), []);
    } finally {
      await context.close();
    }
  });
});
