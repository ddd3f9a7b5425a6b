// scenarios.js: what a player does with the real web build, written once for
// every browser engine. Each scenario gets a driver (engines/*.js) whose pages
// all answer the same few calls: evaluate, click, clickAt, press, type,
// reload, download. Everything else is asked of the page itself, so that one
// list runs the same in Chromium, Firefox and WebKit.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { cellPoint } = require('./harness');

const SIZE = { width: 1200, height: 800 };
const RIGHT = '찾았습니다.';
const SESSIONS_HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
  'correct_actions,wrong_actions,hints_used,restarts,score';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls the page until `fn(arg)` gives something truthy, and returns it.
async function waitFor(page, fn, arg, what, timeoutMs = 15000) {
  for (const deadline = Date.now() + timeoutMs; ;) {
    const value = await page.evaluate(fn, arg).catch(() => null);
    if (value) return value;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const lastState = (page) => page.evaluate(() => JSON.parse(window.__tirrowTest.states.at(-1)));

async function waitForState(page, predicate, what) {
  for (const deadline = Date.now() + 15000; ;) {
    const state = await lastState(page);
    if (predicate(state)) return state;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}: ${JSON.stringify(state)}`);
    await sleep(50);
  }
}

// Until the game has started and sent the page its first state.
const gameStarted = (page) => waitFor(page,
  () => Boolean(window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1), null, 'the game', 30000);

async function assertNoScriptErrors(page) {
  assert.deepEqual(await page.evaluate(() => window.__tirrowTest.errors), [], 'the page raised script errors');
}

// A file of the game's file system as text, '' when there is none.
const gameFileText = (page, call) => page.evaluate((name) => {
  try {
    const file = window.Module.UTF8ToString(window.Module[name]());
    return new TextDecoder().decode(window.Module.FS.readFile(file));
  } catch (e) {
    return '';
  }
}, call);
const rowsOf = (csv) => csv.split('\r\n').slice(1).filter(Boolean).map((row) => row.split(','));
const sessionRows = async (page) => rowsOf(await gameFileText(page, '_tirrow_sessions_file'));
const answerRows = async (page) => rowsOf(await gameFileText(page, '_tirrow_answers_file'));

async function clickCell(page, cell) {
  const { x, y } = await cellPoint(page, cell);
  await page.clickAt(x, y);
}

// The keys that move the board's focus from its first cell to `cell` (three
// above, one below the first).
const KEYS_TO_CELL = [[], ['ArrowRight'], ['ArrowRight', 'ArrowRight'], ['ArrowDown']];

// One pick, right or wrong, by the mouse or by the keys; waits out its toast
// and returns its text.
async function pick(page, right, by = 'mouse') {
  const odd = await page.evaluate(() => window.Module._tirrow_current_odd_cell());
  assert.ok(odd >= 0, 'a question is shown');
  const cell = right ? odd : (odd + 1) % 4;
  if (by === 'mouse') {
    await clickCell(page, cell);
  } else {
    for (const key of KEYS_TO_CELL[cell]) await page.press(key);
    await page.press('Enter');
  }
  const state = await waitForState(page, (s) => s.toastText !== '', 'the toast');
  await waitForState(page, (s) => s.toastText === '', 'the end of the toast');
  return state.toastText;
}

// Until the canvas shows the game's own picture, every pixel of it: the
// picture lies in the game's memory, where the canvas takes its changed parts
// from; a part left out or put in the wrong place shows as a difference.
const canvasShowsThePicture = (page, when) => waitFor(page, () => {
  const put = window.Module.tirrowCanvasPut;
  const canvas = document.getElementById('canvas');
  if (!put) return false;
  const drawn = new Uint8Array(window.Module.HEAPU8.buffer, put.pixels, canvas.width * canvas.height * 4);
  const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  for (let i = 0; i < shown.length; i += 4) {
    if (shown[i] !== drawn[i] || shown[i + 1] !== drawn[i + 1] || shown[i + 2] !== drawn[i + 2]) return false;
  }
  return true;
}, null, `the canvas showing the game's picture ${when}`);

async function startByClick(page) {
  await page.click('#start-button');
  await waitForState(page, (s) => s.hudVisible, 'the first question');
}

// One right pick, then Escape: one stopped row and one answer.
async function playOneQuestion(page) {
  await startByClick(page);
  assert.equal(await pick(page, true), RIGHT);
  await page.press('Escape');
  await waitForState(page, (s) => s.menuVisible, 'the title screen');
}

async function addPlayer(page, name) {
  await page.click('#players-button');
  await page.click('#players-add');
  await page.type(name);
  await page.click('#name-ok');
  await waitFor(page, (shown) => document.getElementById('menu-player-name').textContent === shown,
    `${name} 님`, `${name} on the title screen`);
}

// One stopped game with its one answer, then the files as the game holds them.
async function playAndKeep(page) {
  await playOneQuestion(page);
  const kept = { rows: await sessionRows(page), answers: await answerRows(page) };
  assert.deepEqual([kept.rows.length, kept.answers.length], [1, 1]);
  // Saved as the game wrote them; the page saves again when it is hidden.
  await sleep(500);
  return kept;
}

// The files once the page offers them again (read from the browser's storage after the start).
async function keptFiles(page) {
  await waitFor(page, () => !document.getElementById('download-button').hidden, null, 'the download button');
  return { rows: await sessionRows(page), answers: await answerRows(page) };
}

// Before the page's scripts: every call of navigator.storage.persist() counted.
const COUNT_PERSIST_CALLS = `(() => {
  window.__persistCalls = [];
  const storage = navigator.storage;
  if (!storage || !storage.persist) return;
  const persist = storage.persist.bind(storage);
  storage.persist = () => {
    window.__persistCalls.push(Date.now());
    return persist();
  };
})();`;

// What the title screen says of the records' safety.
const keepNote = (page) => page.evaluate(() => {
  const shown = (id) => !document.getElementById(id).hidden;
  return {
    note: shown('keep-note'),
    ask: shown('keep-ask'),
    send: shown('keep-send') ? document.getElementById('keep-send').textContent : null,
    calls: window.__persistCalls ? window.__persistCalls.length : null,
  };
});

// Each scenario: { name, run(ctx) }, where ctx.launch(options) starts the
// engine's browser on ctx's profile (the same one each time) and ctx.url is
// the served build. A scenario may say which engines cannot do it and why.
const SCENARIOS = [
  {
    name: 'the title screen: its lines and buttons, the game ready behind them',
    async run(ctx) {
      const page = await ctx.open();
      const state = await lastState(page);
      assert.equal(state.menuVisible, true);
      const shown = await page.evaluate(() => {
        const visible = (id) => document.getElementById(id).getClientRects().length > 0;
        return {
          title: document.getElementById('menu-title').textContent,
          subtitle: visible('menu-subtitle'),
          start: visible('start-button') && document.getElementById('start-button').textContent.trim(),
          guide: visible('guide-button'),
          report: visible('report-button'),
          players: visible('players-button'),
          device: document.getElementById('device-name').textContent,
        };
      });
      assert.equal(shown.title, 'Tirrow');
      assert.equal(shown.start, '시작하기');
      assert.deepEqual([shown.subtitle, shown.guide, shown.report, shown.players], [true, true, true, true]);
      assert.match(shown.device, /^[ACEFHJKMNPRTWXY34679]{4}$/);
      await assertNoScriptErrors(page);
    },
  },
  {
    name: 'a whole level by clicks, then a second level by keys alone',
    async run(ctx) {
      const page = await ctx.open();
      await startByClick(page);
      await canvasShowsThePicture(page, 'on the first question');
      for (const [k, right] of [true, false, true, true, true].entries()) {
        await pick(page, right, 'mouse');
        await canvasShowsThePicture(page, `after pick ${k + 1}`);
      }
      const first = await waitForState(page, (s) => s.modalVisible, 'the level-complete dialog');
      assert.deepEqual(first.modalLines, ['이번 단계에서 찾은 그림 4 / 5']);
      // The dialog takes the focus: Enter is its first button, the next level. Keys only from here.
      await waitFor(page, () => document.activeElement.id === 'dialog-primary', null, 'the focus on the dialog');
      await page.press('Enter');
      const level2 = await waitForState(page, (s) => s.hudVisible, 'level 2');
      assert.deepEqual(level2.leftLines, ['단계 2', '문항 1 / 5']);
      for (const right of [true, true, false, true, false]) await pick(page, right, 'keys');
      const second = await waitForState(page, (s) => s.modalVisible, 'the second level-complete dialog');
      assert.deepEqual(second.modalLines, ['이번 단계에서 찾은 그림 3 / 5']);
      // Tab stays inside the dialog: its second button, "메인으로".
      await waitFor(page, () => document.activeElement.id === 'dialog-primary', null, 'the focus on the dialog');
      await page.press('Tab');
      await waitFor(page, () => document.activeElement.id === 'dialog-secondary', null, 'the focus on 메인으로');
      await page.press('Enter');
      await waitForState(page, (s) => s.menuVisible, 'the title screen');
      await canvasShowsThePicture(page, 'back on the title');

      const answers = await answerRows(page);
      assert.deepEqual(answers.map((a) => `${a[1]} ${a[8]} ${a[10]}`), [
        '1 1 mouse', '1 0 mouse', '1 1 mouse', '1 1 mouse', '1 1 mouse',
        '2 1 keys', '2 1 keys', '2 0 keys', '2 1 keys', '2 0 keys',
      ]);
      const [row] = await sessionRows(page);
      assert.deepEqual([row[1], row[6], row[7], row[8]], ['stopped', '2', '7', '3']);
      await assertNoScriptErrors(page);
    },
  },
  {
    name: 'the rows and answers outlive a reload',
    async run(ctx) {
      const page = await ctx.open();
      const kept = await playAndKeep(page);
      await page.reload();
      await gameStarted(page);
      assert.deepEqual(await keptFiles(page), kept);
      await assertNoScriptErrors(page);
    },
  },
  {
    name: 'the rows and answers outlive the browser closed and started again',
    skip: { webkit: 'MiniBrowser under WebDriver keeps its storage in memory, for that run only' },
    async run(ctx) {
      const kept = await playAndKeep(await ctx.open());
      await ctx.restart();
      const page = await ctx.open();
      assert.deepEqual(await keptFiles(page), kept);
      await assertNoScriptErrors(page);
    },
  },
  {
    name: 'once the service worker took the site, a reload with no server starts and plays',
    async run(ctx) {
      const page = await ctx.open();
      await waitFor(page, async () => navigator.serviceWorker.controller !== null &&
        (await caches.keys()).some((name) => name.startsWith('tirrow-')), null, 'the service worker', 30000);
      await ctx.stopServer();
      await page.reload();
      await gameStarted(page);
      assert.equal((await lastState(page)).menuVisible, true);
      await startByClick(page);
      assert.equal(await pick(page, true), RIGHT);
      assert.deepEqual((await lastState(page)).leftLines, ['단계 1', '문항 2 / 5']);
      await assertNoScriptErrors(page);
    },
  },
  {
    name: 'the report view draws the game just played with its charts, and goes back',
    async run(ctx) {
      const page = await ctx.open();
      await startByClick(page);
      for (const right of [true, true, false, true, false]) await pick(page, right);
      await waitForState(page, (s) => s.modalVisible, 'the level-complete dialog');
      await page.click('#dialog-secondary');
      await waitForState(page, (s) => s.menuVisible, 'the title screen');

      await page.click('#report-button');
      await waitFor(page, () => document.querySelector('#report-root[data-report-ready="true"]') !== null,
        null, 'the report');
      const report = await page.evaluate(() => ({
        rows: [...document.querySelectorAll('#report-root table.games tbody tr')]
          .map((tr) => [...tr.cells].map((td) => td.textContent)),
        charts: [...document.querySelectorAll('#report-root figure.chart svg')].map((svg) => {
          const box = svg.getBoundingClientRect();
          return box.width > 100 && box.height > 50 && svg.querySelectorAll('path, rect, circle, line').length > 0;
        }),
      }));
      assert.equal(report.rows.length, 1);
      assert.deepEqual(report.rows[0].slice(3, 7), ['중간에 멈춤', '3 / 2', '60%', '1단계']);
      assert.deepEqual(report.charts, [true, true, true, true], 'four charts, each drawn');
      await page.click('#report-back');
      await waitFor(page, () => document.getElementById('report-view').hidden, null, 'the title screen again');
      await assertNoScriptErrors(page);
    },
  },
  {
    name: 'a Korean name typed on the players screen; the download is named for it and this device',
    async run(ctx) {
      const page = await ctx.open();
      await addPlayer(page, '김영희');
      await playOneQuestion(page);
      await waitFor(page, () => !document.getElementById('download-button').hidden, null, 'the download button');
      const device = await page.evaluate(() => document.getElementById('device-name').textContent);
      const file = await page.download('#download-button');
      assert.equal(file.name.normalize('NFC'), `김영희_${device}_기록.csv`);
      const lines = file.text.split('\r\n');
      assert.deepEqual([lines[0], lines.length], [SESSIONS_HEADER, 3]);
      assert.equal(lines[1].split(',')[1], 'stopped');
      await assertNoScriptErrors(page);
    },
  },
  {
    name: 'a whole game brings up no question of the browser\'s; where the records may go, the title says so',
    async run(ctx) {
      const { storage } = ctx.engine;
      const page = await ctx.open(storage === 'none' ? {} : { initScript: COUNT_PERSIST_CALLS });
      await startByClick(page);
      for (const right of [true, true, true, false, true]) await pick(page, right);
      await waitForState(page, (s) => s.modalVisible, 'the level-complete dialog');
      await page.click('#dialog-secondary');
      await waitForState(page, (s) => s.menuVisible, 'the title screen');
      assert.ok(await page.evaluate(() => (window.__persistCalls || []).length) <= 1, 'asked once a page at most');
      await page.reload();
      await gameStarted(page);
      await waitFor(page, () => !document.getElementById('download-button').hidden, null, 'the download button');
      await sleep(500);
      const shown = await keepNote(page);
      const persisted = await page.evaluate(async () => (navigator.storage ? navigator.storage.persisted() : null));
      const atRisk = persisted !== true;
      const DOWNLOAD = '세션 기록 내려받기';
      const expected = {
        // Firefox would put its question: nothing asks until the player presses the button that says so.
        'asks-person': { note: true, ask: true, send: DOWNLOAD, calls: 0 },
        decides: { note: atRisk, ask: false, send: atRisk ? DOWNLOAD : null, calls: 1 },
        none: { note: true, ask: false, send: DOWNLOAD, calls: null },
      }[storage];
      assert.deepEqual(shown, expected, `persisted: ${persisted}`);
      if (storage === 'asks-person') {
        await page.click('#keep-ask');
        assert.equal(await page.evaluate(() => window.__persistCalls.length), 1, 'asked on the press');
      }
      if (shown.send) {
        const file = await page.download('#keep-send');
        assert.match(file.name.normalize('NFC'), /^이름 없이_[A-Z0-9]{4}_기록\.csv$/);
        await waitFor(page, () => document.getElementById('keep-send').hidden, null, 'no offer just after a hand-over');
        assert.equal((await keepNote(page)).note, true, 'the line stays');
      }
      await assertNoScriptErrors(page);
    },
  },
  {
    name: 'saves asked for together run one at a time, and the last write is what is kept',
    async run(ctx) {
      const page = await ctx.open();
      const FILE = 'save-order.txt';
      const seen = await page.evaluate((name) => new Promise((resolve) => {
        const { FS } = window.Module;
        const file = `${window.Module.UTF8ToString(window.Module._tirrow_sessions_dir())}/${name}`;
        const result = { atOnce: 0, called: 0 };
        const count = () => { result.atOnce = Math.max(result.atOnce, FS.syncFSRequests); };
        const finished = () => {
          result.called += 1;
          if (result.called === 3) resolve(result);
        };
        FS.writeFile(file, 'first');
        FS.syncfs(false, finished);
        count();
        // The page's own save, as when the tab is left, beside the game's.
        window.dispatchEvent(new Event('pagehide'));
        count();
        FS.writeFile(file, 'last');
        FS.syncfs(false, finished);
        count();
        FS.syncfs(false, finished);
        count();
      }), FILE);
      assert.deepEqual(seen, { atOnce: 1, called: 3 }, 'one save at a time, every caller told');
      await page.reload();
      await gameStarted(page);
      const kept = await page.evaluate((name) => new TextDecoder().decode(window.Module.FS.readFile(
        `${window.Module.UTF8ToString(window.Module._tirrow_sessions_dir())}/${name}`)), FILE);
      assert.equal(kept, 'last');
      await assertNoScriptErrors(page);
    },
  },
];

function tempProfile(engine) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `tirrow-${engine}-`));
}

module.exports = { SCENARIOS, SIZE, waitFor, waitForState, lastState, gameStarted, pick, startByClick,
  playOneQuestion, assertNoScriptErrors, tempProfile };
