// report_speed.js: how long the progress report of a large sessions file, and
// of a care centre's folder tree, takes; run by bench/report_speed.sh.
//
//   node bench/report_speed.js TIRROW_PROGRAM [ROWS]
//
// Writes a sessions file of ROWS games (default 10,000) spread over four
// years, then measures (median of five runs each):
//  - `tirrow --report FILE -o OUT.html`: the program's whole run;
//  - in headless Chromium, from the start of navigation to the report drawn
//    (the renderer's performance mark), the part of it after the document
//    was created, and the first frame after it.
// Then a centre's tree (tests/fixtures/make_centre_tree.py: 60 people, 1,000
// games each, over 4 devices, with conflict copies) and the same for it:
//  - `tirrow --report DIR -o OUT.html`;
//  - in Chromium, the first chart shown (the first frame after the first
//    section is drawn), every section drawn, and how tall the page is then.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { chromium } = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'playwright-core'));

const program = path.resolve(process.argv[2] || 'build/tirrow');
const rows = Number(process.argv[3] || 10000);
const RUNS = 5;
const HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
  'correct_actions,wrong_actions,hints_used,restarts,score\r\n';

function sessionsFile(count) {
  const lines = [HEADER];
  const start = Date.UTC(2023, 0, 2, 9, 0, 0);
  const span = 4 * 365 * 24 * 3600 * 1000;
  const iso = (ms) => new Date(ms).toISOString().slice(0, 19);
  let seed = 12345;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  for (let i = 0; i < count; i++) {
    const at = start + Math.floor((span * i) / count);
    const completed = random() < 0.3;
    const picks = completed ? 100 : 1 + Math.floor(random() * 99);
    const correct = Math.floor(picks * (0.6 + random() * 0.4));
    const seconds = 60 + Math.floor(random() * 1500);
    lines.push(`velno_45_visual_discrimination,${completed ? 'completed' : 'stopped'},${iso(at)},` +
      `${iso(at + seconds * 1000)},${seconds},ko,0,${correct},${picks - correct},0,0,${correct}\r\n`);
  }
  return lines.join('');
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

function timeProgram(args) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    const begin = process.hrtime.bigint();
    execFileSync(program, args, { stdio: 'ignore' });
    runs.push(Number(process.hrtime.bigint() - begin) / 1e6);
  }
  return median(runs);
}

// In a fresh page each run: [first section drawn, every section drawn, the
// frame after the first section, the page's height], in ms after navigation start.
async function timePage(browser, html) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    // The frame after the first section is drawn is the one that shows its charts.
    await page.addInitScript(() => {
      new PerformanceObserver((list) => {
        if (list.getEntries().some((e) => e.name === 'tirrow-first-section')) {
          requestAnimationFrame(() => performance.mark('bench-first-frame'));
        }
      }).observe({ entryTypes: ['mark'] });
    });
    await page.goto('file://' + html);
    await page.waitForSelector('[data-report-ready="true"]', { state: 'attached', timeout: 120000 });
    await page.waitForFunction(() => performance.getEntriesByName('bench-first-frame').length > 0);
    runs.push(await page.evaluate(() => {
      const at = (name) => (performance.getEntriesByName(name)[0] || { startTime: NaN }).startTime;
      return [at('tirrow-first-section'), at('tirrow-report-ready'), at('bench-first-frame'),
        document.documentElement.scrollHeight];
    }));
    await page.close();
  }
  return [0, 1, 2, 3].map((k) => median(runs.map((run) => run[k])));
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tirrow-report-speed-'));
  const csv = path.join(dir, 'sessions.csv');
  const html = path.join(dir, 'report.html');
  fs.writeFileSync(csv, sessionsFile(rows));

  const programRuns = [];
  for (let i = 0; i < RUNS; i++) {
    const begin = process.hrtime.bigint();
    execFileSync(program, ['--report', csv, '-o', html], { stdio: 'ignore' });
    programRuns.push(Number(process.hrtime.bigint() - begin) / 1e6);
  }

  const browser = await chromium.launch({
    executablePath: process.env.TIRROW_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const drawn = [];
  const own = [];
  const framed = [];
  for (let i = 0; i < RUNS; i++) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    // Marks the moment the document exists, before any of its scripts: what
    // comes after is the page's own work (its libraries, its data, drawing).
    await page.addInitScript(() => performance.mark('bench-document'));
    await page.goto('file://' + html);
    await page.waitForSelector('[data-report-ready="true"]', { state: 'attached' });
    const times = await page.evaluate(() => new Promise((resolve) => {
      const at = (name) => (performance.getEntriesByName(name)[0] || { startTime: NaN }).startTime;
      requestAnimationFrame(() => resolve([at('tirrow-report-ready'), at('bench-document'), performance.now()]));
    }));
    drawn.push(times[0]);
    own.push(times[0] - times[1]);
    framed.push(times[2]);
    await page.close();
  }

  // A centre's tree, from the fixture's generator.
  const tree = path.join(dir, 'centre');
  execFileSync('python3', [path.join(__dirname, '..', 'tests', 'fixtures', 'make_centre_tree.py'), tree],
    { stdio: 'ignore' });
  const centreHtml = path.join(dir, 'centre.html');
  const centreProgram = timeProgram(['--report', tree, '-o', centreHtml]);
  const [centreFirst, centreAll, centreFrame, centreHeight] = await timePage(browser, centreHtml);
  await browser.close();

  const size = fs.statSync(html).size;
  console.log(`sessions file          ${rows} rows, ${fs.statSync(csv).size} bytes`);
  console.log(`report file            ${size} bytes`);
  console.log(`tirrow --report        ${median(programRuns).toFixed(0)} ms (median of ${RUNS}; target under 1000 ms)`);
  console.log(`Chromium: report drawn ${median(drawn).toFixed(0)} ms after navigation start (target within 1000 ms)`);
  console.log(`          of which     ${median(own).toFixed(0)} ms the page's own work, from its document's start`);
  console.log(`          first frame  ${median(framed).toFixed(0)} ms after navigation start`);
  console.log(`centre tree            60 people, 1,000 games each, 4 devices: report file ${fs.statSync(centreHtml).size} bytes`);
  console.log(`tirrow --report DIR    ${centreProgram.toFixed(0)} ms (median of ${RUNS}; target about 1000 ms)`);
  console.log(`Chromium: first chart  ${centreFrame.toFixed(0)} ms after navigation start (target within 1500 ms;` +
    ` first section drawn at ${centreFirst.toFixed(0)} ms)`);
  console.log(`          all drawn    ${centreAll.toFixed(0)} ms; the page is then ${centreHeight} px tall`);
  console.log(`load average           ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} processors (figures grow with it)`);
  fs.rmSync(dir, { recursive: true, force: true });
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
