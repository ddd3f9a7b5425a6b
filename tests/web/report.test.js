// report.test.js: the progress report in Chromium. The desktop program's
// `tirrow --report` writes the page from hand-checkable sessions files; the
// real web build shows the report of the games just played.
//
// Skipped when there is no desktop program (TIRROW_DESKTOP_BUILD, by default
// build-test/) or no web build.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const { REPO, launchBrowser, useWebBuild, lastState, waitForState, pick } = require('./harness');

const DESKTOP_BUILD = path.resolve(process.env.TIRROW_DESKTOP_BUILD || path.join(REPO, 'build-test'));
const PROGRAM = path.join(DESKTOP_BUILD, 'tirrow');
const HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
  'correct_actions,wrong_actions,hints_used,restarts,score\r\n';
const GAME = 'velno_45_visual_discrimination';

// Four games over four weeks, one completed, one line of garbage (line 4):
//   Mon 2 Nov  8 right 4 wrong  5 min      Wed 4 Nov 18 right 2 wrong 10 min
//   Tue 10 Nov 90 right 10 wrong 25.5 min (completed)   Tue 24 Nov 4 right 1 wrong 1.5 min
const FIXTURE = HEADER +
  `${GAME},stopped,2026-11-02T09:00:00,2026-11-02T09:05:00,300,ko,0,8,4,0,0,8\r\n` +
  `${GAME},stopped,2026-11-04T10:00:00,2026-11-04T10:10:00,600,ko,0,18,2,0,0,18\r\n` +
  'this is not a row\r\n' +
  `${GAME},completed,2026-11-10T15:30:00,2026-11-10T15:55:30,1530,ko,0,90,10,0,0,90\r\n` +
  `${GAME},stopped,2026-11-24T08:15:00,2026-11-24T08:16:30,90,ko,0,4,1,0,0,4\r\n`;

// Three games a week for three months, as a player who trains regularly leaves them.
function monthsOfPlay() {
  let text = HEADER;
  for (let day = 0; day < 91; day += 2) {
    if (day % 7 === 6) continue;
    const date = new Date(Date.UTC(2026, 8, 7 + day, 10, 0, 0)).toISOString().slice(0, 19);
    const picks = 20 + (day % 5) * 20;
    const correct = Math.floor(picks * (0.6 + day / 300));
    text += `${GAME},${picks === 100 ? 'completed' : 'stopped'},${date},${date},${300 + day * 7},ko,0,${correct},${picks - correct},0,0,${correct}\r\n`;
  }
  return text;
}

const MARKUP = [
  '<script>window.__ran = 1</script>',
  '</script><script>window.__ran = 2</script>',
  '<img src=x onerror="window.__ran = 3">',
  '"<b>bold</b>, & <!-- comment -->"',
];

function markupFile() {
  let text = HEADER;
  MARKUP.forEach((status, i) => {
    const field = status.startsWith('"') ? status : `"${status.replace(/"/g, '""')}"`;
    text += `${GAME},${field},2026-11-0${i + 2}T09:00:00,x,60,ko,0,3,2,0,0,<script>window.__ran = 9</script>\r\n`;
  });
  return text;
}

// A stopped game of 5 right and 1 wrong, started at `at`.
const game2 = (at) => `${GAME},stopped,${at},${at},120,ko,0,5,1,0,0,5\r\n`;

// Pages of a PDF that Chromium printed.
const pdfPages = (bytes) => (bytes.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;

const built = fs.existsSync(PROGRAM);

describe('the report that tirrow --report writes', { skip: built ? false : `no desktop program at ${PROGRAM}` }, () => {
  let dir;
  let browser;

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tirrow-report-'));
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  // Writes the files, runs the program and opens its page; fails the test on
  // any script error or any request beyond the page itself.
  async function report(files, options = {}) {
    const paths = Object.entries(files).map(([name, text]) => {
      const file = path.join(dir, name);
      fs.writeFileSync(file, text);
      return file;
    });
    const out = path.join(dir, `report-${Object.keys(files).length}-${Date.now()}.html`);
    const printed = execFileSync(PROGRAM, ['--report', ...paths, '-o', out], { encoding: 'utf8' });
    assert.equal(printed.trim(), out, 'the program prints the path it wrote');
    const page = await browser.newPage({ viewport: options.viewport || { width: 1200, height: 900 } });
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('request', (request) => {
      if (request.url() !== 'file://' + out) problems.push('request ' + request.url());
    });
    await page.goto('file://' + out);
    await page.waitForSelector('[data-report-ready="true"]');
    page.problems = problems;
    return page;
  }

  const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent));

  test('summary, charts and table carry the fixture\'s figures', async () => {
    const page = await report({ 'sessions.csv': FIXTURE });
    const summary = await page.$$eval('.summary-item', (items) =>
      items.map((item) => [item.querySelector('dt').textContent, item.querySelector('dd').textContent]));
    assert.deepEqual(summary, [
      ['게임 횟수', '4회'],
      ['끝까지 마친 게임', '1회'],
      ['모두 합한 시간', '42분'],
      ['연습한 날', '4일'],
      ['처음 한 날', '2026년 11월 2일 (월)'],
      ['마지막으로 한 날', '2026년 11월 24일 (화)'],
      ['정답률의 변화', '처음 2게임 81% → 최근 2게임 90% (9%p 높아졌습니다)'],
    ]);
    assert.deepEqual(await texts(page, '.skipped'), ['읽을 수 없는 줄 1개는 건너뛰었습니다 (줄 4: 필요한 칸이 없습니다).']);

    const charts = await page.$$('figure.chart');
    assert.equal(charts.length, 3);
    const titles = async (chart) => (await chart.$$eval('svg title', (t) => t.map((n) => n.textContent))).sort();
    assert.deepEqual(await titles(charts[0]), [
      '11월 10일 15:30: 정답률 90%', '11월 24일 08:15: 정답률 80%', '11월 2일 09:00: 정답률 67%', '11월 4일 10:00: 정답률 90%',
    ]);
    assert.deepEqual(await titles(charts[1]), [
      '11월 10일 15:30: 20단계까지 (끝까지 마침)', '11월 24일 08:15: 1단계까지', '11월 2일 09:00: 3단계까지', '11월 4일 10:00: 4단계까지',
    ]);
    assert.deepEqual(await titles(charts[2]), ['11월 16일 주: 0분', '11월 23일 주: 2분', '11월 2일 주: 15분', '11월 9일 주: 26분']);
    // The completed game is a different shape, not only another colour: one
    // triangle (a path) in each of the first two charts, three open circles.
    for (const chart of charts.slice(0, 2)) {
      assert.equal(await chart.$$eval('svg g[aria-label="dot"] circle', (c) => c.length), 3);
      assert.equal(await chart.$$eval('svg g[aria-label="dot"] path', (p) => p.length), 1);
    }

    const rows = await page.$$eval('table.games tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    // A sessions file alone holds no answer times.
    assert.deepEqual(rows, [
      ['2026년 11월 24일 (화)', '08:15', '1분 30초', '중간에 멈춤', '4 / 1', '80%', '1단계', '-'],
      ['2026년 11월 10일 (화)', '15:30', '25분 30초', '끝까지 마침', '90 / 10', '90%', '20단계', '-'],
      ['2026년 11월 4일 (수)', '10:00', '10분', '중간에 멈춤', '18 / 2', '90%', '4단계', '-'],
      ['2026년 11월 2일 (월)', '09:00', '5분', '중간에 멈춤', '8 / 4', '67%', '3단계', '-'],
    ]);
    assert.deepEqual(await texts(page, '.answer-times-none'), ['답하는 데 걸린 시간은 새 버전의 게임부터 기록되어, 여기에는 아직 없습니다.']);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('the table writes each game\'s date, start, time taken, accuracy and level from its figures', async () => {
    // Each game with the cells its row must show, oldest first.
    const cases = [
      { what: 'a half that rounds up, on a leap day', row: ['stopped', '2024-02-29T07:01:00', 61, 1, 7],
        cells: ['2024년 2월 29일 (목)', '07:01', '1분 1초', '중간에 멈춤', '1 / 7', '13%', '2단계', '-'] },
      { what: 'across midnight, on its starting day', row: ['stopped', '2025-12-31T23:50:00', 1200, 7, 3],
        cells: ['2025년 12월 31일 (수)', '23:50', '20분', '중간에 멈춤', '7 / 3', '70%', '2단계', '-'] },
      { what: 'under a minute', row: ['stopped', '2026-01-01T00:05:00', 45, 2, 1],
        cells: ['2026년 1월 1일 (목)', '00:05', '45초', '중간에 멈춤', '2 / 1', '67%', '1단계', '-'] },
      { what: 'an hour long', row: ['completed', '2026-01-05T09:00:00', 3600, 99, 1],
        cells: ['2026년 1월 5일 (월)', '09:00', '1시간', '끝까지 마침', '99 / 1', '99%', '20단계', '-'] },
      { what: 'an hour and minutes, its seconds left out', row: ['stopped', '2026-01-06T13:07:00', 3725, 1, 15],
        cells: ['2026년 1월 6일 (화)', '13:07', '1시간 2분', '중간에 멈춤', '1 / 15', '6%', '4단계', '-'] },
      { what: 'no picks', row: ['stopped', '2026-02-28T18:30:00', 0, 0, 0],
        cells: ['2026년 2월 28일 (토)', '18:30', '0초', '중간에 멈춤', '0 / 0', '-', '0단계', '-'] },
    ];
    const file = HEADER + cases.map(({ row: [status, at, seconds, right, wrong] }) =>
      `${GAME},${status},${at},${at},${seconds},ko,0,${right},${wrong},0,0,${right}\r\n`).join('');
    const page = await report({ 'edges.csv': file });
    const rows = await page.$$eval('table.games tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    assert.deepEqual(rows, cases.map((c) => c.cells).reverse(), cases.map((c) => c.what).join('; '));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('the time chart\'s first date stays clear of the y axis\'s 0', async () => {
    for (const [name, text] of [['sessions.csv', FIXTURE], ['three-months.csv', monthsOfPlay()]]) {
      const page = await report({ [name]: text });
      const charts = await page.$$('figure.chart');
      const boxes = await charts[2].evaluate((chart) => {
        const box = (node) => {
          const r = node.getBoundingClientRect();
          return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, text: node.textContent };
        };
        const zero = [...chart.querySelectorAll('g[aria-label="y-axis tick label"] text')].find((t) => t.textContent === '0');
        return { zero: box(zero), first: box(chart.querySelector('g[aria-label="x-axis tick label"] text')) };
      });
      const apart = boxes.first.left >= boxes.zero.right + 4 || boxes.first.top >= boxes.zero.bottom + 4;
      assert.ok(apart, `${name}: ${JSON.stringify(boxes)}`);
      await page.close();
    }
  });

  test('each date on the axes is named once, where its day begins', async () => {
    // Three games over two days: a tick at noon would name a day twice.
    const text = HEADER +
      `${GAME},stopped,2026-12-01T09:00:00,2026-12-01T09:05:00,300,ko,0,8,4,0,0,8\r\n` +
      `${GAME},completed,2026-12-02T09:00:00,2026-12-02T09:20:00,1200,ko,20,90,10,0,0,90\r\n` +
      `${GAME},stopped,2026-12-03T09:00:00,2026-12-03T09:12:00,720,ko,3,30,4,0,0,30\r\n`;
    const page = await report({ 'three-days.csv': text });
    const charts = await page.$$('figure.chart');
    for (const chart of charts.slice(0, 2)) {
      const labels = await chart.$$eval('g[aria-label="x-axis tick label"] text', (t) => t.map((n) => n.textContent));
      assert.ok(labels.length >= 1, 'the axis names a date');
      assert.deepEqual(labels, [...new Set(labels)], `labels: ${labels}`);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('printed on A4: summary and charts on one page, the calendar on the next, then the games', async () => {
    // A few games share the calendar's page; many have a page of their own.
    for (const [name, text, pages] of [['sessions.csv', FIXTURE, 2], ['three-months.csv', monthsOfPlay(), 3]]) {
      const page = await report({ [name]: text });
      const pdf = await page.pdf({ format: 'A4', printBackground: true });
      assert.equal(pdfPages(pdf), pages, `${name} prints on ${pages} pages`);
      await page.close();
    }
  });

  test('the calendar marks each day played with its games in words, Monday first', async () => {
    // November 2026 begins on a Sunday; the fixture's games are on the 2nd,
    // 4th, 10th and 24th, one each; two more on the 2nd make three that day.
    const twice = HEADER + game2('2026-11-02T11:00:00') + game2('2026-11-02T15:00:00');
    const page = await report({ 'sessions.csv': FIXTURE + twice.slice(HEADER.length) });
    const months = await page.$$eval('.calendar-month', (tables) => tables.map((table) => ({
      caption: table.caption.textContent,
      head: [...table.tHead.rows[0].cells].map((c) => c.textContent),
      weeks: [...table.tBodies[0].rows].map((row) => [...row.cells].map((c) => c.textContent)),
      played: [...table.querySelectorAll('td.played')].map((c) => c.getAttribute('aria-label')),
    })));
    assert.equal(months.length, 1);
    assert.equal(months[0].caption, '2026년 11월 (연습한 날 4일)');
    assert.deepEqual(months[0].head, ['월', '화', '수', '목', '금', '토', '일']);
    assert.deepEqual(months[0].weeks.slice(0, 5), [
      ['', '', '', '', '', '', '1'],
      ['23회', '3', '41회', '5', '6', '7', '8'],
      ['9', '101회', '11', '12', '13', '14', '15'],
      ['16', '17', '18', '19', '20', '21', '22'],
      ['23', '241회', '25', '26', '27', '28', '29'],
    ]);
    assert.deepEqual(months[0].played, ['11월 2일, 3회', '11월 4일, 1회', '11월 10일, 1회', '11월 24일, 1회']);

    // Six games with picks: the first three beside the last three, in the same words.
    const sides = await page.$$eval('.first-last-side', (tables) => tables.map((table) =>
      [table.caption.textContent, ...[...table.tBodies[0].rows].map((row) => row.cells[1].textContent)]));
    assert.deepEqual(sides, [['처음 3게임', '67%', '83%', '83%'], ['마지막 3게임', '90%', '90%', '80%']]);
    // 18 of 24 picks, then 112 of 125.
    assert.deepEqual(await texts(page, '.first-last > .chart-note'),
      ['정답률은 처음 3게임에서 75%, 마지막 3게임에서 90%입니다. 연습 결과는 그날그날 다를 수 있습니다.']);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('markup in fields and file names is shown as text and never runs', async () => {
    const page = await report({ 'player <img src=x onerror=window.__ran=4>.csv': markupFile(), 'player two.csv': FIXTURE });
    assert.equal(await page.evaluate(() => window.__ran), undefined);
    assert.equal(await page.$$eval('img, b, main script', (n) => n.length), 0);
    // One section per file, headed by the file name.
    assert.deepEqual(await texts(page, '.report-section > h2'), ['player <img src=x onerror=window.__ran=4>.csv', 'player two.csv']);
    const statuses = await page.$$eval('.report-section:first-of-type table.games tbody tr',
      (trs) => trs.map((tr) => tr.cells[3].textContent));
    assert.deepEqual(statuses.slice().reverse(), [
      '<script>window.__ran = 1</script>',
      '</script><script>window.__ran = 2</script>',
      '<img src=x onerror="window.__ran = 3">',
      '<b>bold</b>, & <!-- comment -->',
    ]);
    const pdf = await page.pdf({ format: 'A4' });
    assert.equal(pdfPages(pdf), 4, 'each file starts a new page');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a file of 100,000 rows with garbage shows every good row', async () => {
    const good = [];
    for (let i = 0; i < 100000; i++) {
      const at = new Date(Date.UTC(2020, 0, 1) + i * 1800000).toISOString().slice(0, 19);
      good.push(`${GAME},stopped,${at},${at},60,ko,0,4,1,0,0,4\r\n`);
    }
    const text = '\ufeff' + HEADER + good.slice(0, 50000).join('') + '"garbage\r\n\r\n,,,\r\nnonsense\r\n' + good.slice(50000).join('');
    const page = await report({ 'big.csv': text });
    // The latest 30 are shown; the rest wait, folded, one press away.
    assert.equal(await page.$$eval('table.games tbody tr', (trs) => trs.length), 30);
    assert.deepEqual(await texts(page, '.more-games summary'), ['나머지 99970게임 더 보기']);
    await page.click('.more-games summary');
    await page.waitForSelector('.table-block[data-all-rows="true"]', { state: 'attached', timeout: 60000 });
    assert.equal(await page.$$eval('table.games tbody tr', (trs) => trs.length), 100000);
    assert.deepEqual(await texts(page, '.skipped'), ['읽을 수 없는 줄 2개는 건너뛰었습니다 (줄 50002: 따옴표가 닫히지 않았습니다; 줄 50005: 필요한 칸이 없습니다).']);
    assert.equal(await page.$eval('.summary-item dd', (dd) => dd.textContent), '100000회');
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

// ---------------------------------------------------------------------------
// The report of every player of a copy
// ---------------------------------------------------------------------------

// A date `days` before today at hh:mm, local time, as the sessions file holds it.
function daysAgo(days, hh = 9, mm = 0) {
  const d = new Date();
  d.setHours(hh, mm, 0, 0);
  d.setDate(d.getDate() - days);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(hh)}:${two(mm)}:00`;
}
function koreanDate(days) {
  const d = new Date();
  d.setDate(d.getDate() - days);
  return `${d.getFullYear()}년 ${d.getMonth() + 1}월 ${d.getDate()}일 (${'일월화수목금토'[d.getDay()]})`;
}
const game = (status, at, seconds, right, wrong) =>
  `${GAME},${status},${at},${at},${seconds},ko,0,${right},${wrong},0,0,${right}\r\n`;

describe('the report of every player of a copy', { skip: built ? false : `no desktop program at ${PROGRAM}` }, () => {
  // A copy of the program in a folder of its own, as an unpacked zip is: its
  // sessions folder lies beside it. Two players, and games played without a name:
  //   김영희   40, 20, 3 and 0 days ago: 5, 10, 25.5 and 1.5 minutes; the last
  //            four weeks hold the last three (37 minutes)
  //   박철수   28 and 27 days ago: 1 and 2 minutes; only the second is recent
  //   이름 없이 5 days ago: 3 minutes
  let copy;
  let browser;
  const sessions = () => path.join(copy, 'session_logs');
  const FILE = `${GAME}_sessions.csv`;

  before(async () => {
    copy = fs.mkdtempSync(path.join(os.tmpdir(), 'tirrow-copy-'));
    fs.copyFileSync(PROGRAM, path.join(copy, 'tirrow'));
    fs.chmodSync(path.join(copy, 'tirrow'), 0o755);
    fs.symlinkSync(path.join(DESKTOP_BUILD, 'assets'), path.join(copy, 'assets'));
    const write = (relative, text) => {
      fs.mkdirSync(path.dirname(path.join(sessions(), relative)), { recursive: true });
      fs.writeFileSync(path.join(sessions(), relative), text);
    };
    write(`김영희/${FILE}`, HEADER + game('stopped', daysAgo(40), 300, 8, 4) + game('stopped', daysAgo(20), 600, 18, 2) +
      game('completed', daysAgo(3), 1530, 90, 10) + game('stopped', daysAgo(0, 0, 0), 90, 4, 1));
    write(`박철수/${FILE}`, HEADER + game('stopped', daysAgo(28, 23, 59), 60, 3, 2) + game('stopped', daysAgo(27, 0, 0), 120, 4, 1));
    write(FILE, HEADER + game('stopped', daysAgo(5), 180, 5, 5));
    write('players.tsv', 'tirrow players 1\nchosen\t김영희\nplayer\t0\t김영희\nplayer\t1\t박철수\n');
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    fs.rmSync(copy, { recursive: true, force: true });
  });

  async function open(args, written) {
    const printed = execFileSync(path.join(copy, 'tirrow'), ['--report', ...args], { encoding: 'utf8' });
    assert.equal(printed.trim(), written, 'the program prints the path it wrote');
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    await page.goto('file://' + written);
    await page.waitForSelector('[data-report-ready="true"]');
    page.problems = problems;
    return page;
  }
  const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent));

  test('an overview of everyone, then each player on pages of their own', async () => {
    const page = await open([], path.join(sessions(), 'report.html'));
    assert.deepEqual(await texts(page, 'h1'), ['Tirrow 연습 기록']);
    const rows = await page.$$eval('.overview-table tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
    assert.deepEqual(rows, [
      ['김영희', '4회', '4일', koreanDate(0), '37분', '81% (2게임)', '90% (2게임)'],
      ['박철수', '2회', '2일', koreanDate(27), '2분', '60% (1게임)', '80% (1게임)'],
      ['이름 없이', '1회', '1일', koreanDate(5), '3분', '-', '-'],
    ]);
    assert.deepEqual(await texts(page, '.report-section > h2'), ['김영희', '박철수', '이름 없이']);
    assert.equal(await page.$$eval('.file-name', (n) => n.length), 0);
    const pdf = await page.pdf({ format: 'A4' });
    assert.equal(pdfPages(pdf), 1 + 3 * 2, 'the overview alone, then two pages each');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('--player reports one player, titled with the name, into their folder', async () => {
    const page = await open(['--player', '박철수'], path.join(sessions(), '박철수', 'report.html'));
    assert.deepEqual(await texts(page, 'h1'), ['박철수 님의 연습 기록']);
    assert.equal(await page.$$eval('.overview-table', (n) => n.length), 0);
    assert.deepEqual(await texts(page, '.report-section > h2'), ['연습 요약']);
    assert.equal(await page.$eval('.summary-item dd', (dd) => dd.textContent), '2회');
    const pdf = await page.pdf({ format: 'A4' });
    assert.equal(pdfPages(pdf), 2);
    await page.close();

    let failure;
    try {
      execFileSync(path.join(copy, 'tirrow'), ['--report', '--player', '최민수'], { encoding: 'utf8', stdio: 'pipe' });
    } catch (error) {
      failure = error;
    }
    assert.equal(failure?.status, 2, 'an unknown player is a mistake on the command line');
    const lines = failure.stderr.trim().split('\n');
    assert.equal(lines.length, 1);
    assert.match(lines[0], /최민수/);
  });

  test('printed, one person of a centre with files from many devices keeps to three A4 pages', async () => {
    // A thousand games over four devices, and the same file copied to four more:
    // more files read than the printed list shows.
    const centre = path.join(copy, 'many-devices');
    execFileSync('python3', [path.join(REPO, 'tests', 'fixtures', 'make_centre_tree.py'),
      '--people', '1', '--games', '1000', '--devices', '4', centre]);
    const own = fs.readdirSync(path.join(centre, '태블릿1', 'session_logs'))
      .find((name) => fs.statSync(path.join(centre, '태블릿1', 'session_logs', name)).isDirectory());
    for (let k = 4; k <= 7; k++) {
      const folder = path.join(centre, `기기${k}`, 'session_logs', own);
      fs.mkdirSync(folder, { recursive: true });
      fs.copyFileSync(path.join(centre, '태블릿1', 'session_logs', own, FILE), path.join(folder, FILE));
    }
    const page = await open([centre, '--player', own], path.join(centre, `report-${own}.html`));
    const listed = await page.$$eval('.files-read-list li', (items) => items.length);
    assert.ok(listed > 6, `${listed} files read`);
    assert.equal(pdfPages(await page.pdf({ format: 'A4', preferCSSPageSize: true })), 3);
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.$$eval('.files-read-list li', (items) => items.filter((li) => li.getClientRects().length).length), 6);
    assert.deepEqual(await texts(page, '.files-read-more'), [`이 밖에 파일 ${listed - 6}개를 더 읽었습니다. 화면에서 모두 볼 수 있습니다.`]);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('over a folder tree, folders that spell one name differently are one person, and it says which', async () => {
    const centre = path.join(copy, '센터');
    for (const [device, folder, days] of [['태블릿1', 'Bada', 9], ['태블릿2', 'bada', 2]]) {
      const folderPath = path.join(centre, device, 'session_logs', folder);
      fs.mkdirSync(folderPath, { recursive: true });
      fs.writeFileSync(path.join(folderPath, FILE), HEADER + game('stopped', daysAgo(days), 300, 8, 4));
    }
    const page = await open([centre, '--player', 'BADA'], path.join(centre, 'report-bada.html'));
    assert.deepEqual(await texts(page, 'h1'), ['bada 님의 연습 기록'], 'named as the latest game\'s folder spells it');
    assert.equal(await page.$eval('.summary-item dd', (dd) => dd.textContent), '2회');
    const notes = (await texts(page, '.file-name')).join('\n');
    assert.match(notes, /센터\/태블릿1\/session_logs\/Bada, 센터\/태블릿2\/session_logs\/bada/);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('over a folder tree, every file found is named: read, with its lines passed over, or why not', async () => {
    const up = path.join(copy, '올린 기록');
    fs.mkdirSync(up, { recursive: true });
    const start = daysAgo(2);
    // Named on a Mac: decomposed.
    fs.writeFileSync(path.join(up, '김영희_A7K3_기록.csv'.normalize('NFD')), HEADER + game('stopped', start, 300, 3, 0));
    fs.writeFileSync(path.join(up, '김영희_A7K3_답변.csv'),
      'started_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,answer_ms,input\r\n' +
      `${start},1,1,mirrored,주전자,4,1,1,1,1500,touch\r\n${start},1,2,mirrored,주전자,4,1,1,네,1500,touch\r\n`);
    fs.writeFileSync(path.join(up, '메모.txt'), '다음 주 화요일');
    const page = await open([up], path.join(up, 'report.html'));
    const lists = await page.$$eval('.files-read ul', (uls) => uls.map((ul) => [...ul.children].map((li) => li.textContent.normalize('NFC'))));
    assert.deepEqual(lists, [
      ['올린 기록/김영희_A7K3_기록.csv (A7K3, 김영희: 게임 1개)',
        '올린 기록/김영희_A7K3_답변.csv (A7K3, 김영희: 답변 시간, 읽을 수 없는 줄 1개는 건너뛰었습니다 (줄 3: 맞았는지를 읽을 수 없습니다))'],
      ['올린 기록/메모.txt (올린 기록): Tirrow가 쓰는 파일의 이름이 아닙니다'],
    ]);
    assert.deepEqual(await texts(page, '.files-read h3'), ['읽지 않은 파일']);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

// ---------------------------------------------------------------------------
// The web build's "기록 보기"
// ---------------------------------------------------------------------------

const web = useWebBuild();

describe('기록 보기 in the web build', { skip: web.skip }, () => {
  test('shows the games just played, prints, and goes back to the title screen', async () => {
    const page = await web.gamePage({ width: 1200, height: 800 });
    await page.click('#start-button');
    await waitForState(page, (s) => s.hudVisible, 'the first question');
    for (const right of [true, true, false, true, false]) await pick(page, right);
    await waitForState(page, (s) => s.modalVisible, 'the level-complete dialog');
    await page.click('#dialog-secondary');  // 메인으로: the game's row is written
    await waitForState(page, (s) => s.menuVisible, 'the menu');

    await page.click('#report-button');
    await page.waitForSelector('#report-root[data-report-ready="true"]');
    const rows = await page.$$eval('#report-root table.games tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    assert.equal(rows.length, 1);
    assert.deepEqual(rows[0].slice(3, 7), ['중간에 멈춤', '3 / 2', '60%', '1단계']);
    // The median time of its three right picks (each timed: the page kept
    // the focus), and the chart of it beside the accuracy.
    assert.match(rows[0][7], /^\d+\.\d초$/);
    assert.equal(await page.$eval('.summary-item dd', (dd) => dd.textContent), '1회');
    assert.equal(await page.$$eval('#report-root figure.chart svg', (s) => s.length), 4);

    const pdf = await page.pdf({ format: 'A4' });
    assert.equal(pdfPages(pdf), 2, 'the report alone is printed');

    // Escape leaves the report; the game under it never saw the key.
    await page.keyboard.press('Escape');
    assert.equal(await page.isHidden('#report-view'), true);
    assert.equal((await lastState(page)).menuVisible, true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'report-button');

    // By keyboard: Enter on the focused button opens it, 돌아가기 closes it,
    // and no game starts behind it.
    await page.keyboard.press('Enter');
    await page.waitForSelector('#report-root[data-report-ready="true"]');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'report-back');
    await page.keyboard.press('Enter');
    assert.equal(await page.isHidden('#report-view'), true);
    await page.waitForTimeout(300);
    assert.equal((await lastState(page)).menuVisible, true);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });
});

describe('기록 보기 over a period in the web build', { skip: web.skip }, () => {
  // One stopped game on each day that a period's edge falls on or beside,
  // told apart by its right picks (the table's "4 / 1").
  // Today at midnight, as the day counts below are: from the time of day, an
  // afternoon's run would round the three months up by a day.
  const today = new Date();
  today.setHours(0, 0, 0, 0);
  // The same day three months back, or that month's last day when it is shorter.
  const threeMonthsBack = Math.round((today - new Date(today.getFullYear(), today.getMonth() - 3,
    Math.min(today.getDate(), new Date(today.getFullYear(), today.getMonth() - 2, 0).getDate()))) / 86400000);
  const DAYS = { 1: 0, 2: 27, 3: 28, 4: threeMonthsBack, 5: threeMonthsBack + 1, 6: 400 };
  const ROWS = HEADER + Object.entries(DAYS).map(([right, days]) => game('stopped', daysAgo(days, 0, 0), 60, right, 1)).join('');
  const iso = (days) => daysAgo(days).slice(0, 10);

  async function reportPage() {
    const page = await web.gamePage({ width: 1200, height: 800 });
    await page.evaluate((text) => {
      const file = window.Module.ccall('tirrow_sessions_file', 'string', [], []);
      window.Module.FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
      window.Module.FS.writeFile(file, text);
    }, ROWS);
    await page.click('#report-button');
    await page.waitForSelector('#report-root[data-report-ready="true"]');
    return page;
  }
  // The period the report names, and its games by their right picks, once drawn for `period`.
  async function shown(page, period) {
    await page.waitForFunction((text) => {
      const line = document.querySelector('#report-root[data-report-ready="true"] .report-header .period');
      return line && line.textContent === text;
    }, `기간: ${period}`, { timeout: 5000 });
    return page.$$eval('#report-root table.games tbody tr', (trs) => trs.map((tr) => Number(tr.cells[4].textContent.split(' / ')[0])));
  }
  const pressed = (page) => page.$$eval('#report-period [aria-pressed="true"]', (b) => b.map((n) => n.textContent));

  test('each choice shows the games of its days, newest first', async () => {
    const page = await reportPage();
    assert.deepEqual(await pressed(page), ['전체'], 'the whole record, as before');
    assert.deepEqual(await shown(page, '모든 기록'), [1, 2, 3, 4, 5, 6]);
    const cases = [
      { choice: '최근 4주', period: `${koreanDate(27)}부터 ${koreanDate(0)}까지`, games: [1, 2] },
      { choice: '최근 3개월', period: `${koreanDate(threeMonthsBack)}부터 ${koreanDate(0)}까지`, games: [1, 2, 3, 4] },
      { choice: '전체', period: '모든 기록', games: [1, 2, 3, 4, 5, 6] },
      { choice: '기간 정하기', from: iso(28), to: iso(27), period: `${koreanDate(28)}부터 ${koreanDate(27)}까지`, games: [2, 3] },
      { choice: '기간 정하기', from: '', to: iso(28), period: `${koreanDate(28)}까지`, games: [3, 4, 5, 6] },
      { choice: '기간 정하기', from: iso(3), to: '', period: `${koreanDate(3)}부터`, games: [1] },
      { choice: '기간 정하기', from: iso(10), to: iso(5), period: `${koreanDate(10)}부터 ${koreanDate(5)}까지`, games: [] },
    ];
    for (const c of cases) {
      await page.click(`#report-period button:text-is("${c.choice}")`);
      if (c.from !== undefined) {
        assert.ok(await page.isVisible('#report-dates'));
        await page.fill('#report-from', c.from);
        await page.fill('#report-to', c.to);
        await page.click('#report-dates-show');
      } else {
        assert.ok(await page.isHidden('#report-dates'));
      }
      assert.deepEqual(await shown(page, c.period), c.games, c.choice + (c.from === undefined ? '' : ` ${c.from}..${c.to}`));
      assert.deepEqual(await pressed(page), [c.choice]);
      if (!c.games.length) {
        assert.deepEqual(await page.$$eval('#report-root .empty', (p) => p.map((n) => n.textContent)), ['이 기간에는 기록된 게임이 없습니다.']);
      }
    }
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('four weeks and three months count back over the ends of months and years', async () => {
    const page = await web.gamePage({ width: 1200, height: 800 });
    // [today, the last four weeks' first day, the last three months' first day]
    const cases = [
      ['2026-12-15', '2026-11-18', '2026-09-15'],
      ['2027-01-05', '2026-12-09', '2026-10-05'],
      ['2026-05-31', '2026-05-04', '2026-02-28'],
      ['2028-05-31', '2028-05-04', '2028-02-29'],
      ['2026-12-31', '2026-12-04', '2026-09-30'],
      ['2026-03-01', '2026-02-02', '2025-12-01'],
    ];
    for (const [today, weeks, months] of cases) {
      const got = await page.evaluate((day) => {
        const [y, m, d] = day.split('-').map(Number);
        const dates = (kind) => window.__tirrowPage.reportPeriodDates(kind, new Date(y, m - 1, d));
        return [dates('weeks'), dates('months'), dates('all')];
      }, today);
      assert.deepEqual(got, [{ from: weeks, to: today }, { from: months, to: today }, null], today);
    }
    await page.context().close();
  });

  test('a first day after the last is said in one line, and the report shown stays', async () => {
    const page = await reportPage();
    await page.click('#report-period button:text-is("최근 4주")');
    const weeks = `${koreanDate(27)}부터 ${koreanDate(0)}까지`;
    assert.deepEqual(await shown(page, weeks), [1, 2]);

    await page.click('#report-period button:text-is("기간 정하기")');
    // The dates start as the period shown.
    assert.deepEqual([await page.inputValue('#report-from'), await page.inputValue('#report-to')], [iso(27), iso(0)]);
    await page.fill('#report-from', iso(0));
    await page.fill('#report-to', iso(27));
    await page.click('#report-dates-show');
    await page.waitForFunction(() => document.getElementById('report-period-problem').textContent !== '');
    assert.equal(await page.textContent('#report-period-problem'), '처음 날이 마지막 날보다 뒤에 있습니다. 날짜를 다시 골라 주세요.');
    assert.equal(await page.getAttribute('#report-from', 'aria-invalid'), 'true');
    await page.waitForTimeout(200);
    assert.deepEqual(await shown(page, weeks), [1, 2], 'the last four weeks are still shown');

    // Mended, the line goes and the period is drawn.
    await page.fill('#report-from', iso(28));
    await page.click('#report-dates-show');
    assert.deepEqual(await shown(page, `${koreanDate(28)}부터 ${koreanDate(27)}까지`), [2, 3]);
    assert.equal(await page.textContent('#report-period-problem'), '');
    assert.ok(await page.isHidden('#report-period-problem'));
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('the choices are large, reached with the keys, and the print names the period chosen', async () => {
    const page = await reportPage();
    for (const box of await page.$$eval('#report-period button, #report-period input', (nodes) =>
      nodes.filter((n) => n.offsetParent).map((n) => n.getBoundingClientRect().height))) {
      assert.ok(box >= 44, `a choice ${box}px high`);
    }
    // From 돌아가기: 인쇄하기, then the choices in their order.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '최근 4주');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.deepEqual(await shown(page, `${koreanDate(threeMonthsBack)}부터 ${koreanDate(0)}까지`), [1, 2, 3, 4]);

    // Typed dates, shown with Enter in the field.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'report-from');
    await page.fill('#report-from', iso(400));
    await page.fill('#report-to', iso(28));
    await page.focus('#report-to');
    await page.keyboard.press('Enter');
    const chosen = `${koreanDate(400)}부터 ${koreanDate(28)}까지`;
    assert.deepEqual(await shown(page, chosen), [3, 4, 5, 6]);
    assert.equal((await lastState(page)).menuVisible, true, 'no key reached the game');

    await page.emulateMedia({ media: 'print' });
    assert.ok(await page.isHidden('#report-period'));
    assert.ok(await page.isHidden('.report-toolbar'));
    assert.equal(await page.textContent('#report-root .report-header .period'), `기간: ${chosen}`);
    assert.ok(await page.isVisible('#report-root .report-header .period'));
    const pdf = await page.pdf({ format: 'A4' });
    assert.equal(pdfPages(pdf), 2, 'the report of the period alone is printed');
    await page.emulateMedia({ media: 'screen' });

    // Left and opened again, the report keeps the period chosen.
    await page.keyboard.press('Escape');
    await page.click('#report-button');
    assert.deepEqual(await shown(page, chosen), [3, 4, 5, 6]);
    assert.deepEqual(await pressed(page), ['기간 정하기']);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });
});
