// tap_latency.js: how long a tap waits for its answer on a slow tablet, from
// the first moment of a visit to the third answered question; run by
// bench/tap_latency.sh.
//
//   node bench/tap_latency.js SITE_FOLDER [--runs N] [--why]
//
// The tablet: Chromium at 1180x820 with touch, its processor slowed six times,
// on a slow 4G line (150 ms round trip, 1.6 Mbit/s down), the site served with
// gzip. Each run is a first visit in a fresh profile:
//  - "loading": a tap on the title's line every 50 ms from the title's first
//    paint until the game has taken the title and a second more;
//  - then start, and a tap every 50 ms beside the board until the first
//    question shows and a second more ("first question");
//  - then three questions answered by tapping the odd picture ("play").
// A second kind of run presses start before the game has arrived ("start
// early"), then taps on as above.
//
// A tap's wait is the browser's own measure (Event Timing): from the touch to
// the first frame painted after its handlers ran. Prints each run's slowest
// tap per phase, then one JSON object on the last line: the slowest tap of
// all runs, and the median of the runs' slowest. Target: no tap over 100 ms.
// With --why, every frame of the runs that kept the page busy over 50 ms,
// with the scripts in it.
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');

const { chromium } = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'playwright-core'));
const { cellPoint, waitForState } = require(path.join(__dirname, '..', 'tests', 'web', 'harness'));

const waitFor = (page, predicate, what) => waitForState(page, predicate, what, 60000);

const args = process.argv.slice(2);
const site = path.resolve(args.find((a) => !a.startsWith('--') && !/^\d+$/.test(a)) || 'build-web');
const runsAt = args.indexOf('--runs');
const RUNS = runsAt >= 0 ? Number(args[runsAt + 1]) : 5;
const WHY = args.includes('--why');

const CHROMIUM = process.env.TIRROW_CHROMIUM || '/usr/bin/chromium';
const TABLET = { viewport: { width: 1180, height: 820 }, hasTouch: true, isMobile: true };
const TAP_EVERY_MS = 50;
const TARGET_MS = 100;
const TELL_OVER_MS = Number(process.env.TELL_OVER_MS || TARGET_MS);

// In the page before any of its own scripts: every interaction's wait, the
// moments the phases change, and the frames that kept the page busy.
function watchTaps() {
  window.__bench = { taps: [], frames: [], marks: {} };
  const bench = window.__bench;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      if (e.interactionId) {
        bench.taps.push({
          id: e.interactionId, name: e.name, at: e.startTime, duration: e.duration,
          // waiting for the page, its own handlers, and the frame after them
          parts: [e.processingStart - e.startTime, e.processingEnd - e.processingStart,
            e.startTime + e.duration - e.processingEnd].map(Math.round),
        });
      }
    }
  }).observe({ type: 'event', durationThreshold: 16, buffered: true });
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        bench.frames.push({
          at: e.startTime,
          duration: e.duration,
          blocking: e.blockingDuration,
          scripts: e.scripts.map((s) => ({
            what: `${s.invoker || s.invokerType} ${s.sourceFunctionName || ''} ${(s.sourceURL || '').split('/').pop()}`.trim(),
            duration: Math.round(s.duration),
            layout: Math.round(s.forcedStyleAndLayoutDuration || 0),
          })),
        });
      }
    }).observe({ type: 'long-animation-frame', buffered: true });
  } catch (e) {
    // an engine without it: no reasons told
  }
  const mark = (name) => {
    if (!(name in bench.marks)) bench.marks[name] = performance.now();
  };
  new MutationObserver(() => {
    const start = document.getElementById('start-button');
    const hud = document.getElementById('hud');
    if (start && start.textContent === '시작하기') mark('ready');
    if (hud && !hud.hidden) mark('question');
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(__dirname, 'lighthouse', 'serve_gzip.js'), site, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /^ready (\S+)/m.exec(out);
      if (m) resolve({ url: m[1], stop: () => server.kill() });
    });
    server.on('exit', () => reject(new Error('the compressing server did not start')));
  });
}

// Taps `where(shown)` every TAP_EVERY_MS until `done()` is true, then for
// `afterMs` more; `shown` tells whether it is. Each look into the page is a
// task of its own there, and on a slowed processor a long one: the page is
// asked only every fourth tap.
async function tapUntil(page, where, done, afterMs) {
  let doneAt = null;
  let count = 0;
  for (;;) {
    if (doneAt === null && count % 4 === 0 && (await done())) doneAt = Date.now();
    if (doneAt !== null && Date.now() - doneAt >= afterMs) return count;
    const point = where(doneAt !== null);
    await page.touchscreen.tap(point.x, point.y);
    count += 1;
    await page.waitForTimeout(TAP_EVERY_MS);
  }
}

const centreOf = (page, selector) => page.evaluate((selector) => {
  const element = document.querySelector(selector);
  if (!element || element.offsetParent === null) return null;
  const r = element.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
}, selector);

// Beside the board: the canvas's lower left corner, which no cell covers.
const besideBoard = (page) => page.evaluate(() => {
  const r = document.getElementById('canvas').getBoundingClientRect();
  return { x: r.left + r.width * 0.03, y: r.top + r.height * 0.97 };
});

async function oneRun(browser, url, startEarly) {
  const context = await browser.newContext(TABLET);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript(watchTaps);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: (1.6 * 1024 * 1024) / 8, uploadThroughput: (750 * 1024) / 8,
  });
  await page.goto(url + '?test=1', { waitUntil: 'commit' });
  // A player taps what they see: from the first paint of the title on.
  await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0 &&
    document.getElementById('menu-subtitle').offsetParent !== null, null, { timeout: 60000, polling: 20 });

  const ready = () => page.evaluate(() => 'ready' in window.__bench.marks);
  const question = () => page.evaluate(() => 'question' in window.__bench.marks);
  // Where the taps go, found once: the title's line, and beside the board.
  const line = await centreOf(page, '#menu-subtitle');
  const beside = await besideBoard(page);
  let taps = 0;
  if (!startEarly) {
    taps += await tapUntil(page, () => line, ready, 1000);
    await page.evaluate(() => { window.__bench.marks.start = performance.now(); });
  }
  await page.tap('#start-button');
  taps += 1;
  taps += await tapUntil(page, (shown) => (shown ? beside : line), question, 1000);
  await page.evaluate(() => { window.__bench.marks.play = performance.now(); });
  for (let i = 0; i < 3; i++) {
    await waitFor(page, (s) => s.hudVisible && s.toastText === '', 'a question');
    await page.waitForTimeout(300);
    const odd = await page.evaluate(() => window.Module._tirrow_current_odd_cell());
    const point = await cellPoint(page, odd);
    await page.touchscreen.tap(point.x, point.y);
    taps += 1;
    await waitFor(page, (s) => s.toastText !== '', 'the answer');
    await waitFor(page, (s) => s.toastText === '', 'the next question');
  }
  await page.waitForTimeout(500);
  const result = await page.evaluate(() => {
    const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/index.wasm'));
    return { ...window.__bench, arrived: wasm ? wasm.responseEnd : null };
  });
  await context.close();
  if (errors.length) throw new Error(`the page raised script errors: ${errors.join('; ')}`);

  // The phase of a tap: by when it came.
  const { marks } = result;
  const phaseOf = (at) => {
    if (at >= marks.play) return 'play';
    // Pressed early, start acts the moment the game has taken the title.
    const start = startEarly ? marks.ready : marks.start;
    if (start !== undefined && at >= start) return 'first question';
    if (marks.ready !== undefined && at >= marks.ready) return 'title ready';
    if (result.arrived !== null && at >= result.arrived) return 'game starting';
    return 'loading';
  };
  // One wait per interaction: its slowest event.
  const byId = new Map();
  for (const tap of result.taps) {
    if (!byId.has(tap.id) || byId.get(tap.id).duration < tap.duration) byId.set(tap.id, tap);
  }
  const slowest = {};
  for (const tap of byId.values()) {
    const phase = phaseOf(tap.at);
    slowest[phase] = Math.max(slowest[phase] || 0, tap.duration);
  }
  return {
    waits: [...byId.values()].map((t) => t.duration),
    kind: startEarly ? 'start early' : 'tap while loading',
    taps,
    measured: byId.size,
    slowest,
    worst: Math.max(0, ...Object.values(slowest)),
    over: [...byId.values()].filter((t) => t.duration > TELL_OVER_MS).map((t) => ({ at: Math.round(t.at), duration: t.duration, event: t.name, waited: t.parts, phase: phaseOf(t.at) })),
    frames: result.frames.filter((f) => f.blocking > 0 || f.duration > 50),
    allFrames: result.frames,
    marks: { arrived: result.arrived, ...marks },
  };
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const server = await startServer();
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const runs = [];
  try {
    for (let i = 0; i < RUNS; i++) {
      for (const startEarly of [false, true]) {
        const run = await oneRun(browser, server.url, startEarly);
        runs.push(run);
        const phases = Object.entries(run.slowest).map(([phase, ms]) => `${phase} ${ms}`).join(', ');
        console.error(`run ${i + 1}, ${run.kind}: ${run.taps} taps; slowest ms: ${phases}` +
          (run.over.length ? `; over ${TARGET_MS} ms: ${JSON.stringify(run.over)}` : ''));
        if (WHY) {
          const at = (ms) => (ms === undefined || ms === null ? '-' : Math.round(ms));
          console.error(`  arrived ${at(run.marks.arrived)}, ready ${at(run.marks.ready)}, question ${at(run.marks.question)}, play ${at(run.marks.play)}`);
          for (const tap of run.over) {
            console.error(`  tap at ${tap.at} ms waited ${tap.duration} ms (${tap.waited.join(' + ')}), behind:`);
            for (const f of run.allFrames.filter((f) => f.at < tap.at + tap.duration && f.at + f.duration > tap.at)) {
              console.error(`    frame at ${Math.round(f.at)} ms: ${Math.round(f.duration)} ms, blocking ${Math.round(f.blocking)};` +
                ` ${f.scripts.map((s) => `${s.what} ${s.duration}${s.layout ? ` (layout ${s.layout})` : ''}`).join(' | ')}`);
            }
          }
          for (const f of run.frames) {
            console.error(`  frame at ${Math.round(f.at)} ms: ${Math.round(f.duration)} ms, blocking ${Math.round(f.blocking)};` +
              ` ${f.scripts.map((s) => `${s.what} ${s.duration}${s.layout ? ` (layout ${s.layout})` : ''}`).join(' | ')}`);
          }
        }
      }
    }
  } finally {
    await browser.close();
    server.stop();
  }
  const worsts = runs.map((r) => r.worst);
  // Taps answered within 16 ms are not told by the browser: they count as 0.
  const taps = runs.reduce((n, r) => n + r.taps, 0);
  const waits = runs.flatMap((r) => r.waits).sort((a, b) => b - a);
  const percentile = (p) => waits[Math.floor(taps * (1 - p))] || 0;
  console.log(JSON.stringify({
    runs: runs.length,
    slowest_tap_ms: Math.max(...worsts),
    median_slowest_tap_ms: median(worsts),
    p99_tap_ms: percentile(0.99),
    p95_tap_ms: percentile(0.95),
    taps_over_100_ms: waits.filter((ms) => ms > TARGET_MS).length,
    taps,
  }));
}

main().catch((error) => {
  console.error(error.message || error);
  process.exit(1);
});
