// answers.test.js: the answers file of the real web build. Each pick's time
// as the browser saw it, from the frame that showed the question to the
// press; a question during which the player was away from the game (the
// window gave its focus to another, the page was hidden) untimed; the page's
// own elements taking the keys from the canvas is no leaving.
//
// Skipped when there is no build; ./web.sh --build-only makes one.
'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { useWebBuild, oddCell, clickCell, waitForState: waitFor } = require('./harness');

const web = useWebBuild();
const { skip } = web;

// The frames before and after a press: the machine running the tests is busy.
const TOLERANCE_MS = 120;
const ANSWER_MS = 9;
const QUESTION = 2;

const waitForState = (page, predicate, what) => waitFor(page, predicate, what, 15000);

// Stamps, on the page's clock, every state the game hands the page and every
// press that reaches the canvas. The game looks the page's object up at every
// call, so a wrapped setState sees the frame that showed each question; the
// stamp is taken once the page has shown the state, as the game's own is
// (the board and the page's text appear together, when the frame's work ends).
function stampFrames(page) {
  return page.evaluate(() => {
    const ui = window.__tesselGameUi;
    const setState = ui.setState;
    const stamps = { states: [], presses: [] };
    window.__stamps = stamps;
    ui.setState = (text) => {
      const shown = setState.call(ui, text);
      stamps.states.push([performance.now(), JSON.parse(text)]);
      return shown;
    };
    // Before the game's own listener on the canvas, in the same task.
    window.addEventListener('mousedown', () => stamps.presses.push(performance.now()), true);
  });
}

// When the frame that first showed question `number` of the level was handed
// to the page: its first state with that question and no toast.
async function questionShown(page, number) {
  const line = `문항 ${number} / 5`;
  await waitForState(page, (s) => s.hudVisible && s.leftLines[1] === line && s.toastText === '', line);
  return page.evaluate((wanted) => window.__stamps.states
    .find(([, s]) => s.hudVisible && s.leftLines[1] === wanted && s.toastText === '')[0], line);
}

// Picks the odd cell by a click; returns when the press reached the page.
async function pickRight(page) {
  const pressed = await page.evaluate(() => window.__stamps.presses.length);
  await clickCell(page, await oddCell(page));
  await waitForState(page, (s) => s.toastText !== '', 'the toast');
  return page.evaluate((at) => window.__stamps.presses[at], pressed);
}

// The answers file of whoever plays now, where the game says it is, split into fields.
function answerRows(page) {
  return page.evaluate(() => {
    const game = window.Module;
    return new TextDecoder().decode(game.FS.readFile(game.UTF8ToString(game._tirrow_answers_file())));
  }).then((csv) => csv.split('\r\n').slice(1).filter(Boolean).map((row) => row.split(',')));
}

// Plays the page's hiding and showing as the browser announces it. Headless
// Chromium keeps every page visible (another page in front, a minimised
// window, a frozen page all left "visible" here), so the two properties SDL
// reads are set and the event sent.
function hideAndShow(page, hiddenMs) {
  return page.evaluate(async (ms) => {
    const announce = (hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    announce(true);
    await new Promise((resolve) => setTimeout(resolve, ms));
    announce(false);
    delete document.hidden;
    delete document.visibilityState;
  }, hiddenMs);
}

describe('answer times in the browser', { skip }, () => {
  test('each pick is timed from the frame that showed its question; away from the game, untimed', async () => {
    const context = await web.browser.newContext({ viewport: { width: 1200, height: 800 } });
    try {
      const page = await web.gamePage(null, context);
      await stampFrames(page);
      await page.click('#start-button');

      // Two waits of the test's own, told apart by a second.
      const timed = [];
      for (const [number, waitMs] of [[1, 1500], [2, 2500]]) {
        const shown = await questionShown(page, number);
        await page.waitForTimeout(waitMs);
        const pressed = await pickRight(page);
        assert.ok(pressed - shown >= waitMs, `question ${number} waited ${pressed - shown} ms`);
        timed.push(pressed - shown);
      }

      // Ways of leaving the game, or not, during one question each.
      const cdp = await context.newCDPSession(page);
      const other = await context.newPage();
      const away = [
        ['another page in front takes the window\'s focus', false, async () => {
          // Playwright tells every page it has the focus; the browser's own account instead.
          await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
          await other.bringToFront();
          await page.waitForFunction(() => !document.hasFocus());
          await page.waitForTimeout(300);
          await page.bringToFront();
          await page.waitForFunction(() => document.hasFocus());
          await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
        }],
        ['the page is hidden and shown again', false, () => hideAndShow(page, 300)],
        ['the page takes the keys from the canvas', true, async () => {
          await page.evaluate(() => document.getElementById('canvas').blur());
          assert.equal(await page.evaluate(() => document.activeElement.id), '', 'the canvas gave up the keys');
          await page.waitForTimeout(300);
        }],
      ];
      for (const [number, [, , leave]] of away.entries()) {
        await questionShown(page, number + 3);
        await page.waitForTimeout(300);
        await leave();
        await pickRight(page);
      }
      await waitForState(page, (s) => s.modalVisible, 'the level-complete dialog');

      const rows = await answerRows(page);
      assert.deepEqual(rows.map((row) => row[QUESTION]), ['1', '2', '3', '4', '5']);
      for (const [k, expected] of timed.entries()) {
        const written = Number(rows[k][ANSWER_MS]);
        assert.ok(Math.abs(written - expected) <= TOLERANCE_MS,
          `question ${k + 1}: written ${written} ms, the browser saw ${Math.round(expected)} ms`);
      }
      for (const [k, [what, stillTimed]] of away.entries()) {
        assert.equal(/^\d+$/.test(rows[k + 2][ANSWER_MS]), stillTimed, `${what}: "${rows[k + 2][ANSWER_MS]}"`);
      }
      assert.deepEqual(page.scriptErrors.map(String), []);
    } finally {
      await context.close();
    }
  });
});
