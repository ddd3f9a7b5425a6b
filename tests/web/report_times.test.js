// report_times.test.js: the answer times on the report's page, drawn by the
// renderer from figures written by hand: the chart beside the accuracy, the
// table's column, and the first and last games by the number of pictures.
//
// Skipped when no build holds the chart library (report_page.js).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const { launchBrowser } = require('./harness');
const { chartLibrary, openReport, breaksInsideWords } = require('./report_page');

const COLUMNS = ['day', 'minute', 'seconds', 'status', 'correct', 'wrong', 'medianMs'];
const POINT_COLUMNS = ['day', 'minute', 'games', 'accuracy', 'level', 'completed', 'medianMs'];
const WEEKDAY = '일월화수목금토';
// A day of November 2026 as the figures count it, from 1970-01-01.
const november = (day) => Date.UTC(2026, 10, day) / 86400000;

// A game a day from 2 November 2026 (a Monday) at 09:00 for five minutes, one
// point each, the last completed; `times` are the median answer times in ms,
// null for a game without one. Newest first in the table, as the program
// writes it.
function section(times, options = {}) {
  const games = times.map((medianMs, i) => {
    const day = new Date(Date.UTC(2026, 10, 2 + i));
    const completed = i === times.length - 1;
    const [correct, wrong] = completed ? [90, 10] : [8 + (i % 3), 2];
    const accuracy = Math.round((1000 * correct) / (correct + wrong)) / 10;
    return {
      date: `2026년 11월 ${2 + i}일 (${WEEKDAY[day.getUTCDay()]})`,
      row: [november(2 + i), 9 * 60, 300, completed ? 1 : 0, correct, wrong, medianMs],
      point: [november(2 + i), 9 * 60, 1, accuracy, completed ? 20 : 2, completed ? 1 : 0, medianMs],
    };
  });
  const kinds = (accuracies, times) => [4, 6, 9].map((cells, i) => ({
    cells, answers: accuracies[i] == null ? 0 : 8, correct: accuracies[i] == null ? 0 : Math.round(accuracies[i] * 0.08),
    accuracy: accuracies[i], medianMs: times[i],
  }));
  const side = (accuracy, averageLevel, kindFigures) => ({
    games: [1, 2, 3].map((k) => ({ date: `2026년 11월 ${k}일 (일)`, time: '09:00', accuracy, level: averageLevel, duration: '5분' })),
    accuracy, averageLevel, averageTime: '5분', ...(kindFigures ? { kinds: kindFigures } : {}),
  });
  const timed = options.timed !== undefined ? options.timed : times.some((t) => t != null);
  const months = options.months || 1;
  const result = {
    name: 'times.csv',
    summary: {
      games: games.length, completed: 1, totalTime: '1시간 25분', days: games.length, firstDay: games[0].date,
      lastDay: games.at(-1).date, trendGames: 5, firstAccuracy: 80.6, latestAccuracy: 90.2, timedGames: times.filter((t) => t != null).length,
    },
    gameColumns: options.old ? COLUMNS.slice(0, -1) : COLUMNS,
    games: games.map((g) => (options.old ? g.row.slice(0, -1) : g.row)).reverse(),
    pointUnit: 'game',
    pointColumns: options.old ? POINT_COLUMNS.slice(0, -1) : POINT_COLUMNS,
    points: games.map((g) => (options.old ? g.point.slice(0, -1) : g.point)),
    barUnit: 'week',
    barColumns: ['start', 'end', 'minutes'],
    bars: [[november(2), november(9), 25]],
    calendar: Array.from({ length: months }, (_, k) => {
      const month = ((10 - months + 1 + k) % 12 + 12) % 12 + 1;
      return { label: `2026년 ${month}월`, year: 2026, month, firstWeekday: 0, days: 30, periodDays: [1, 30], played: [[2, 1]] };
    }),
    firstLast: {
      games: 3,
      first: side(78.5, 2, options.old ? null : kinds([87.5, 75, null], [2300, 3450, null])),
      last: side(90, 8, options.old ? null : kinds([100, 80, 62.5], [1900, null, 4100])),
      ...(options.old ? {} : { timed }),
    },
  };
  if (options.old) delete result.summary.timedGames;
  return result;
}

const report = (...sections) => ({ madeAt: '2026년 12월 1일 (화) 10:00', sections });
const assertNear = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);
const pdfPages = (bytes) => (bytes.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;

describe('the answer times on the report\'s page', { skip: chartLibrary.skip }, () => {
  let dir;
  let browser;

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tirrow-report-times-'));
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent));
  const cellRows = (page, selector) => page.$$eval(selector, (rows) => rows.map((row) => [...row.cells].map((c) => c.textContent)));

  test('a chart beside the accuracy with a gap for a point without a time, and a column in the table', async () => {
    const page = await openReport(browser, dir, report(section([3400, null, 2950, 3450, 2800])));
    const charts = await page.$$('figure.chart');
    assert.equal(charts.length, 4);
    assert.deepEqual(await charts[1].$eval('h3', (h) => h.textContent), '답하는 데 걸린 시간 (맞힌 답, 게임마다)');
    assert.match(await charts[1].$eval('.chart-note', (p) => p.textContent), /선이 낮을수록 빨리 답한 것이며, 날마다 다를 수 있습니다/);

    // A dot each for the four timed points, the completed game a triangle, as in the accuracy chart.
    const titles = await charts[1].$$eval('svg title', (t) => t.map((n) => n.textContent));
    assert.deepEqual(titles.sort(), ['11월 2일 09:00: 3.4초', '11월 4일 09:00: 3.0초', '11월 5일 09:00: 3.5초', '11월 6일 09:00: 2.8초']);
    assert.equal(await charts[1].$$eval('svg g[aria-label="dot"] circle', (c) => c.length), 3);
    assert.equal(await charts[1].$$eval('svg g[aria-label="dot"] path', (p) => p.length), 1);
    // The untimed 3 November breaks the line in two, rather than dropping it to 0.
    const line = await charts[1].$eval('svg g[aria-label="line"] path', (p) => p.getAttribute('d'));
    assert.equal(line.match(/M/g).length, 2, line);
    const ticks = await charts[1].$$eval('g[aria-label="y-axis tick label"] text', (t) => t.map((n) => n.textContent));
    assert.equal(ticks[0], '0초');
    assert.ok(ticks.every((tick) => /^\d+(\.\d)?초$/.test(tick)), ticks.join(' '));
    // The same dates as the accuracy chart, under the same ticks.
    const xTicks = (chart) => chart.$$eval('g[aria-label="x-axis tick label"] text',
      (t) => t.map((n) => [n.textContent, n.closest('g').getAttribute('transform'), n.getAttribute('transform')].join()));
    assert.deepEqual(await xTicks(charts[1]), await xTicks(charts[0]));

    const rows = await cellRows(page, 'table.games tbody tr');
    assert.deepEqual(await texts(page, 'table.games thead th'),
      ['날짜', '시작', '걸린 시간', '결과', '맞힘 / 틀림', '정답률', '도달한 단계', '답한 시간']);
    assert.deepEqual(rows.map((row) => row.at(-1)), ['2.8초', '3.5초', '3.0초', '-', '3.4초']);
    assert.deepEqual(rows[3], ['2026년 11월 3일 (화)', '09:00', '5분', '중간에 멈춤', '9 / 2', '82%', '3단계', '-']);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('the minutes chart shows a short week as short, on whole minutes from 0 to at least 10', async () => {
    const week = (day, minutes) => [november(day), november(day + 7), minutes];
    const cases = [
      { what: 'one week of 4 seconds', minutes: [4 / 60], ticks: ['0', '5', '10'], labels: ['<1'] },
      { what: '4 seconds beside 25.5 minutes', minutes: [4 / 60, 25.5], ticks: ['0', '10', '20', '30'], labels: ['<1', '26'] },
      { what: 'a week of 100 minutes', minutes: [100, 3], ticks: ['0', '30', '60', '90', '120'], labels: ['100', '3'] },
    ];
    for (const c of cases) {
      const data = section([3400, 2950]);
      data.bars = c.minutes.map((minutes, i) => week(2 + 7 * i, minutes));
      const page = await openReport(browser, dir, report(data));
      const chart = (await page.$$('figure.chart'))[3];
      const drawn = await chart.evaluate((figure) => {
        const middle = (node) => { const r = node.getBoundingClientRect(); return (r.top + r.bottom) / 2; };
        const ticks = [...figure.querySelectorAll('g[aria-label="y-axis tick label"] text')];
        return {
          ticks: ticks.map((t) => t.textContent),
          span: middle(ticks[0]) - middle(ticks.at(-1)),
          heights: [...figure.querySelectorAll('g[aria-label="rect"] rect')].map((r) => r.getBoundingClientRect().height),
          labels: [...figure.querySelectorAll('g[aria-label="text"] text')].map((t) => t.textContent),
          titles: [...figure.querySelectorAll('g[aria-label="rect"] title')].map((t) => t.textContent),
        };
      });
      assert.deepEqual(drawn.ticks, c.ticks, c.what);
      assert.deepEqual(drawn.labels, c.labels, c.what);
      const top = Number(c.ticks.at(-1));
      c.minutes.forEach((minutes, i) => {
        // Each bar stands as high as its minutes on the scale (less its 2-pixel insets).
        assertNear(drawn.heights[i], Math.max(0, (minutes / top) * drawn.span - 4), 3, `${c.what}: bar ${i}`);
      });
      if (c.labels[0] === '<1') assert.equal(drawn.titles[0], '11월 2일 주: 1분 미만');
      await page.close();
    }
  });

  test('the first and last games by the number of pictures, in the same words on both sides', async () => {
    const page = await openReport(browser, dir, report(section([3400, null, 2950, 3450, 2800])));
    assert.deepEqual(await texts(page, '.first-last-kinds caption'), ['그림 수에 따라 본 정답률과 답한 시간 (맞힌 답의 가운데 값)']);
    assert.deepEqual(await cellRows(page, '.first-last-kinds thead tr'), [
      ['문제', '처음 3게임', '마지막 3게임'],
      ['정답률', '답한 시간', '정답률', '답한 시간'],
    ]);
    assert.deepEqual(await cellRows(page, '.first-last-kinds tbody tr'), [
      ['그림 4개', '88%', '2.3초', '100%', '1.9초'],
      ['그림 6개', '75%', '3.5초', '80%', '-'],
      ['그림 9개', '-', '-', '63%', '4.1초'],
    ]);
    // Under the first and last games, before the line that results vary.
    const order = await page.$eval('.first-last', (box) => [...box.children].map((c) => c.className));
    assert.deepEqual(order, ['', 'first-last-sides', 'table-scroll', 'chart-note']);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('records without times: one calm line for the chart, no table by pictures, "-" in the column', async () => {
    const cases = [
      { name: 'figures with no time', data: section([null, null, null], { timed: false }) },
      { name: 'figures from before the times', data: section([null, null, null], { old: true }) },
    ];
    for (const { name, data } of cases) {
      const page = await openReport(browser, dir, report(data));
      assert.equal(await page.$$eval('figure.chart', (f) => f.length), 3, name);
      assert.deepEqual(await texts(page, '.charts > p.answer-times-none'),
        ['답하는 데 걸린 시간은 새 버전의 게임부터 기록되어, 여기에는 아직 없습니다.'], name);
      assert.equal(await page.$$eval('.first-last-kinds', (t) => t.length), 0, name);
      const rows = await cellRows(page, 'table.games tbody tr');
      assert.deepEqual(rows.map((row) => row.length), [8, 8, 8], name);
      assert.deepEqual(rows.map((row) => row.at(-1)), ['-', '-', '-'], name);
      assert.deepEqual(page.problems, [], name);
      await page.close();
    }
  });

  test('printed on A4: four charts on the first page, the table by pictures on the calendar\'s', async () => {
    // The second page holds the first and last games, the table by pictures and
    // the calendar: a row of months and a short table beside them, or six
    // months with the games on a third page.
    const eight = [3400, null, 2950, 3450, 2800, 3000, 3100, 2700];
    const forty = Array.from({ length: 40 }, (_, i) => (i % 7 === 3 ? null : 2500 + (i % 5) * 300));
    // A line the program passed over is named above the summary, on the first page too.
    const skipped = { ...section(eight, { months: 3 }), skipped: 1, skippedLines: [{ line: 4, reason: '필요한 칸이 없습니다' }] };
    const cases = [
      { name: '8 games', data: report(section(eight, { months: 3 })), pages: 2 },
      { name: '8 games and a line passed over', data: report(skipped), pages: 2 },
      { name: '40 games', data: report(section(forty, { months: 6 })), pages: 3 },
      { name: '8 games without times', data: report(section(eight.map(() => null), { months: 3 })), pages: 2 },
      { name: 'two files', data: report(section(eight, { months: 3 }), section(forty, { months: 6 })), pages: 5 },
    ];
    for (const { name, data, pages } of cases) {
      const page = await openReport(browser, dir, data, { width: 690, height: 1000 });
      const pdf = await page.pdf({ format: 'A4', printBackground: true });
      assert.equal(pdfPages(pdf), pages, `${name} prints on ${pages} pages`);
      await page.close();
    }
  });

  test('no new line breaks inside a Korean word, however narrow the window', async () => {
    for (const width of [1200, 760, 390]) {
      const page = await openReport(browser, dir, report(section([3400, null, 2950, 3450, 2800])), { width, height: 900 });
      const broken = await page.evaluate(breaksInsideWords, '.chart figcaption, .first-last-kinds, table.games thead');
      assert.deepEqual(broken, [], `at ${width} px`);
      const fits = await page.$eval('.first-last .table-scroll', (box) => box.getBoundingClientRect().right <= window.innerWidth + 1);
      assert.ok(fits, `at ${width} px the table by pictures stays inside the window`);
      await page.close();
    }
  });
});
