// first_visit.test.js: the first moments of a visit to the real web build:
// the title screen drawn by the page before the game has arrived, nothing
// moving when it does, a press made meanwhile kept, and a slow tablet
// answering every tap.
'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { closePage, useWebBuild, waitForState, oddCell, clickCell } = require('./harness');

const web = useWebBuild();

const TITLE_PARTS = ['#menu-title', '#menu-subtitle', '#start-button', '#guide-button', '#players-button',
  '#report-button', '#device-button'];

// Every layout shift the page makes, from its first frame on.
function watchShifts() {
  window.__shifts = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.__shifts.push({ value: entry.value, from: entry.sources.map((s) => s.node && (s.node.id || s.node.nodeName)) });
    }
  }).observe({ type: 'layout-shift', buffered: true });
}

// A page whose game is held back: index.wasm is answered only once release() is called.
// `prepare(page)` runs before the page is opened.
async function heldPage(size = { width: 1440, height: 900 }, options = {}, prepare = null) {
  const context = await web.browser.newContext({ viewport: size, ...options });
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await context.route('**/index.wasm', async (route) => {
    await held;
    await route.continue();
  });
  const page = await context.newPage();
  page.scriptErrors = [];
  page.on('pageerror', (error) => page.scriptErrors.push(error));
  await page.addInitScript(watchShifts);
  if (prepare) await prepare(page);
  await page.goto(web.server.url + '?test=1');
  page.release = release;
  page.gameArrived = () => page.waitForFunction(() => window.__tirrowTest.setStateCalls >= 1, null, { timeout: 30000 });
  return page;
}

const places = (page) => page.evaluate((selectors) => selectors.map((selector) => {
  const r = document.querySelector(selector).getBoundingClientRect();
  return { selector, left: r.left, top: r.top, width: r.width, height: r.height };
}), TITLE_PARTS);

describe('the first visit', { skip: web.skip }, () => {
  test('the title screen shows before the game arrives and nothing on it moves when it does', async () => {
    for (const size of [{ width: 1440, height: 900 }, { width: 412, height: 823 }]) {
      const page = await heldPage(size);
      await page.waitForSelector('#menu', { state: 'visible' });
      assert.equal(await page.textContent('#menu-title'), 'Tirrow');
      assert.equal(await page.textContent('#start-button'), '준비하는 중…');
      assert.ok(await page.isHidden('#status'));
      assert.notEqual(await page.textContent('#device-name'), '');
      const before = await places(page);
      for (const part of before) assert.ok(part.width > 0 && part.height > 0, `${part.selector} shows`);

      page.release();
      await page.gameArrived();
      await page.waitForTimeout(300);
      assert.equal(await page.textContent('#start-button'), '시작하기');
      assert.deepEqual(await places(page), before, `${size.width}x${size.height}`);
      assert.deepEqual(await page.evaluate(() => window.__shifts), [], 'no layout shift');
      await closePage(page);
    }
  });

  test('a press made before the game arrives is acted on once it has', async () => {
    const cases = [
      { button: '#start-button', done: (page) => waitForState(page, (s) => s.hudVisible, 'the first question') },
      { button: '#report-button', done: (page) => page.waitForSelector('#report-root[data-report-ready="true"]') },
      { button: '#guide-button', done: (page) => waitForState(page, (s) => s.modalKicker === 'GUIDE', 'the guide') },
    ];
    for (const c of cases) {
      const page = await heldPage();
      await page.click(c.button);
      await page.waitForTimeout(100);
      assert.ok(await page.isVisible('#menu'), `${c.button}: the title stays until the game can act`);
      page.release();
      await page.gameArrived();
      await c.done(page);
      await closePage(page);
    }
  });

  // How long each tap waits is a figure for the bench (bench/tap_latency.sh),
  // not for a test: here every tap must be answered, and the slowest is only told.
  test('on a slow tablet every tap is answered, the first included', async (t) => {
    const page = await heldPage({ width: 1180, height: 820 }, { hasTouch: true, isMobile: true }, async (page) => {
      await page.addInitScript(() => {
        window.__taps = [];
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) if (e.interactionId) window.__taps.push({ name: e.name, duration: e.duration });
        }).observe({ type: 'event', durationThreshold: 16, buffered: true });
      });
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
    });
    // The player's first taps come while the game is still on its way.
    await page.waitForSelector('#menu-subtitle', { state: 'visible' });
    for (let i = 0; i < 3; i++) await page.tap('#menu-subtitle');
    await page.tap('#start-button');
    page.release();
    await page.gameArrived();
    await waitForState(page, (s) => s.hudVisible, 'the first question', 30000);
    for (let i = 0; i < 3; i++) {
      await page.waitForTimeout(300);
      await clickCell(page, await oddCell(page), { touch: true });
      await waitForState(page, (s) => s.toastText !== '', 'the answer', 30000);
      await waitForState(page, (s) => s.toastText === '', 'the next question', 30000);
    }
    await page.waitForTimeout(300);
    const taps = await page.evaluate(() => window.__taps);
    t.diagnostic(`slowest tap ${Math.max(0, ...taps.map((tap) => tap.duration))} ms`);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await closePage(page);
  });
});
