// idle_cpu.js: how much of one processor core the real web build costs in
// headless Chromium while nothing happens: on the menu and on a question
// waiting for a pick, against the same browser showing a static page. The
// time of every Chromium process is summed (browser, renderer, GPU and
// utility processes). Then how long a pick made on a resting game waits for
// its answer: from the press to the state with the toast handed to the page.
// A measurement, not a test.
//
//   node tests/web/idle_cpu.js [seconds per screen]   (default 10, about 2 minutes in all; needs ./web.sh --build-only)
//
// Prints one JSON object on its last line.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { WEB_BUILD, launchBrowser, serve, oddCell, clickCell } = require('./harness');

const TICKS_PER_SECOND = 100;  // USER_HZ on Linux
// About half a minute after a page loads, Chromium does a burst of its own
// housekeeping (the browser process and a collection in the page's), once.
// Both pages are measured after it: the state a player meets over minutes.
const PAGE_SETTLE_MS = 35000;

// Every process descended from this one: the browser Playwright started and its children.
function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // The process ended while the list was read.
    }
  }
  const found = [];
  const queue = [root];
  while (queue.length) {
    for (const child of children.get(queue.shift()) || []) {
      found.push(child);
      queue.push(child);
    }
  }
  return found;
}

// Processor ticks (user + system) each process has used so far.
function ticks(pids) {
  const result = new Map();
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      result.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // Gone.
    }
  }
  return result;
}

// Percent of one core that the browser's processes use over the next `seconds`.
async function measure(seconds) {
  const before = ticks(descendants(process.pid));
  const start = process.hrtime.bigint();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  const after = ticks(descendants(process.pid));
  let used = 0;
  for (const [pid, value] of after) used += value - (before.get(pid) || 0);
  return Math.round((used / TICKS_PER_SECOND / elapsed) * 1000) / 10;
}

// Until the game has slowed to its heartbeat (a build without one: a while).
async function settle(page) {
  if (await page.evaluate(() => typeof window.Module._tirrow_resting === 'function')) {
    await page.waitForFunction(() => window.Module._tirrow_resting() === 1, null, { timeout: 10000 });
  }
  await page.waitForTimeout(2000);
}

// Milliseconds from the press on the odd cell to the state that shows the toast,
// for picks each made once the game rests.
async function answerTimes(page, picks) {
  await page.evaluate(() => {
    window.__answerMs = [];
    window.addEventListener('pointerdown', () => { window.__pressedAt = performance.now(); }, true);
    const ui = window.__tesselGameUi;
    const setState = ui.setState.bind(ui);
    ui.setState = (text) => {
      if (window.__pressedAt != null && JSON.parse(text).toastText) {
        window.__answerMs.push(performance.now() - window.__pressedAt);
        window.__pressedAt = null;
      }
      setState(text);
    };
  });
  for (let i = 0; i < picks; i++) {
    await settle(page);
    await clickCell(page, await oddCell(page));
    await page.waitForFunction((n) => window.__answerMs.length > n, i, { timeout: 10000 });
    await page.waitForFunction(() => !JSON.parse(window.__tirrowTest.states.at(-1)).toastText, null, { timeout: 10000 });
  }
  const times = (await page.evaluate(() => window.__answerMs)).sort((a, b) => a - b);
  return {
    median: Math.round(times[Math.floor(times.length / 2)] * 10) / 10,
    max: Math.round(times.at(-1) * 10) / 10,
  };
}

async function main() {
  if (os.platform() !== 'linux') throw new Error('reads /proc: Linux only');
  if (!fs.existsSync(path.join(WEB_BUILD, 'index.wasm'))) {
    console.error(`no web build in ${WEB_BUILD} (run ./web.sh --build-only)`);
    process.exit(1);
  }
  const seconds = Number(process.argv[2] || 10);
  const server = await serve(WEB_BUILD);
  const browser = await launchBrowser();
  const result = { seconds };
  try {
    const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    const page = await context.newPage();

    await page.setContent('<!doctype html><title>static</title><p>A page that does nothing.</p>');
    console.log(`a static page, settling (${PAGE_SETTLE_MS / 1000} s)`);
    await page.waitForTimeout(PAGE_SETTLE_MS);
    console.log(`static page (${seconds} s)`);
    result.static_page_cpu_pct = await measure(seconds);

    await page.goto(server.url + '?test=1');
    const loadedAt = Date.now();
    await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1,
      null, { timeout: 30000 });
    // The site is kept for offline play once, after the first start: not part of resting.
    await page.evaluate(() => 'serviceWorker' in navigator && window.isSecureContext &&
      navigator.serviceWorker.ready.then(() => true));
    console.log('the game, settling (about half a minute)');
    await page.waitForTimeout(Math.max(0, loadedAt + PAGE_SETTLE_MS - Date.now()));
    await settle(page);
    console.log(`menu (${seconds} s)`);
    result.menu_cpu_pct = await measure(seconds);

    await page.click('#start-button');
    await page.waitForFunction(() => JSON.parse(window.__tirrowTest.states.at(-1)).hudVisible,
      null, { timeout: 10000 });
    await settle(page);
    console.log(`a question waiting for a pick (${seconds} s)`);
    const calls = await page.evaluate(() => window.__tirrowTest.setStateCalls);
    result.question_waiting_cpu_pct = await measure(seconds);
    result.set_state_calls_while_waiting = await page.evaluate(() => window.__tirrowTest.setStateCalls) - calls;

    console.log('picks made on a resting game');
    result.answer_after_rest_ms = await answerTimes(page, 4);
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(JSON.stringify(result));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
