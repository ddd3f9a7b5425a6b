// centre.test.js: a care centre's report in Chromium. The fixture's generator
// writes a synced folder of 60 people over 4 devices (with conflict copies),
// the desktop program reports over it, and the page is read as a therapist
// would: the overview's links, the folded tables, where lines break, printing,
// and a period.
//
// Skipped when there is no desktop program (TIRROW_DESKTOP_BUILD, by default
// build-test/).
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const { REPO, launchBrowser } = require('./harness');
const { breaksInsideWords } = require('./report_page');

const DESKTOP_BUILD = path.resolve(process.env.TIRROW_DESKTOP_BUILD || path.join(REPO, 'build-test'));
const PROGRAM = path.join(DESKTOP_BUILD, 'tirrow');
const GENERATOR = path.join(REPO, 'tests', 'fixtures', 'make_centre_tree.py');
const PEOPLE = 60;
const GAMES = 50;
const SHOWN = 30;

const pdfPages = (bytes) => (bytes.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;

// A local date `days` before today, as --from and --to take it.
function dayBefore(days) {
  const d = new Date();
  d.setDate(d.getDate() - days);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

describe('a centre\'s report over its synced folder', { skip: fs.existsSync(PROGRAM) ? false : `no desktop program at ${PROGRAM}` }, () => {
  let dir;
  let tree;
  let browser;

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tirrow-centre-'));
    tree = path.join(dir, 'Tirrow기록');
    execFileSync('python3', [GENERATOR, tree, '--people', String(PEOPLE), '--games', String(GAMES)]);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  // The report of the tree, with the options given, opened once every section is drawn.
  async function open(options = [], viewport = { width: 1200, height: 900 }) {
    const out = path.join(dir, `report-${Date.now()}.html`);
    execFileSync(PROGRAM, ['--report', tree, ...options, '-o', out], { encoding: 'utf8' });
    const page = await browser.newPage({ viewport });
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    await page.goto('file://' + out);
    await page.waitForSelector('[data-report-ready="true"]', { state: 'attached', timeout: 60000 });
    page.problems = problems;
    return page;
  }

  test('the overview links to every person\'s section, and each link lands on it', async () => {
    const page = await open();
    const links = await page.$$eval('.overview-table tbody th a', (as) => as.map((a) => [a.textContent, a.getAttribute('href')]));
    // Every person, and each device's games without a name.
    assert.equal(links.length, PEOPLE + 4);
    assert.equal(new Set(links.map(([, href]) => href)).size, links.length, 'one section a link');
    for (const [name, href] of links) {
      await page.click(`.overview-table a[href="${href}"]`);
      const landed = await page.evaluate((id) => {
        const section = document.querySelector(id);
        return { top: section.getBoundingClientRect().top, title: section.querySelector('h2').textContent };
      }, href);
      assert.equal(landed.title, name);
      assert.ok(Math.abs(landed.top) < 4, `${name}'s section is at the top of the window (${landed.top})`);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('each table shows the latest 30 games and folds the rest, one press away', async () => {
    const page = await open();
    const tables = await page.$$eval('.report-section', (sections) => sections.map((section) => ({
      name: section.querySelector('h2').textContent,
      games: Number(section.querySelector('.summary-item dd').textContent.replace('회', '')),
      rows: section.querySelectorAll('table.games tbody tr').length,
      folded: [...section.querySelectorAll('details.more-games')].map((d) => [d.open, d.querySelector('summary').textContent]),
    })));
    assert.equal(tables.length, PEOPLE + 4);
    for (const table of tables) {
      assert.equal(table.rows, Math.min(SHOWN, table.games), table.name);
      assert.deepEqual(table.folded, table.games > SHOWN ? [[false, `나머지 ${table.games - SHOWN}게임 더 보기`]] : [], table.name);
    }
    // Every person played the generator's games, each once across devices and copies.
    assert.ok(tables.slice(0, PEOPLE).every((table) => table.games === GAMES));

    const first = await page.$('.report-section .more-games summary');
    await first.click();
    await page.waitForSelector('.report-section .table-block[data-all-rows="true"]', { state: 'attached' });
    assert.equal(await page.$eval('.report-section', (s) => s.querySelectorAll('table.games tbody tr').length), GAMES);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('no line of the overview breaks inside a Korean word, however narrow the window', async () => {
    for (const width of [1200, 760, 390]) {
      const page = await open([], { width, height: 900 });
      const broken = await page.evaluate(breaksInsideWords, '.report-header, .overview');
      assert.deepEqual(broken, [], `at ${width} px`);
      // A phone scrolls the table sideways rather than squeeze its words.
      const fits = await page.$eval('.overview .table-scroll', (box) => box.getBoundingClientRect().right <= window.innerWidth + 1);
      assert.ok(fits, `at ${width} px the table's box stays inside the window`);
      await page.close();
    }
  });

  test('printed: the overview, then two or three pages a person', async () => {
    const page = await open([], { width: 690, height: 1000 });
    const sections = await page.$$eval('.report-section', (s) => s.length);
    // The overview of 64 people and the list of files read take pages of their
    // own, as many as their printed height fills (an A4 page holds 273 mm).
    await page.emulateMedia({ media: 'print' });
    const around = await page.evaluate(() => ['.overview', '.files-read']
      .map((selector) => Math.ceil(document.querySelector(selector).getBoundingClientRect().height / (273 * 96 / 25.4)))
      .reduce((a, b) => a + b));
    const pages = pdfPages(await page.pdf({ format: 'A4' }));
    assert.ok(pages >= around + 2 * sections && pages <= around + 3 * sections + 1,
      `${pages} pages for ${sections} sections and ${around} pages of overview and files`);
    await page.close();
  });

  test('a period: the page names it, tables hold all its games, and a period without games says so', async () => {
    const recent = await open(['--from', dayBefore(9), '--to', dayBefore(0)]);
    const period = await recent.$eval('.report-header .period', (p) => p.textContent);
    assert.match(period, /^기간: \d{4}년 \d{1,2}월 \d{1,2}일 \(.\)부터 \d{4}년 \d{1,2}월 \d{1,2}일 \(.\)까지$/);
    assert.deepEqual(await recent.$$eval('.overview-table thead th', (ths) => ths[4].textContent), '이 기간 연습 시간');
    const tables = await recent.$$eval('.report-section', (sections) => sections.map((section) => [
      Number((section.querySelector('.summary-item dd') || { textContent: '0' }).textContent.replace('회', '')),
      section.querySelectorAll('table.games tbody tr').length,
      section.querySelectorAll('.more-games').length,
    ]));
    assert.ok(tables.some(([games]) => games > 0), 'the last ten days hold games');
    for (const [games, rows, folded] of tables) {
      assert.equal(rows, games);
      assert.equal(folded, 0);
    }
    await recent.close();

    const empty = await open(['--from', '2001-01-01', '--to', '2001-12-31']);
    const lines = await empty.$$eval('.report-section', (sections) => sections.map((s) => [...s.children].slice(1).map((c) => c.textContent)));
    for (const shown of lines) assert.equal(shown.at(-1), '이 기간에는 기록된 게임이 없습니다.');
    assert.equal(await empty.$$eval('figure.chart, .calendar-month, table.games', (n) => n.length), 0);
    assert.deepEqual(empty.problems, []);
    await empty.close();
  });
});
