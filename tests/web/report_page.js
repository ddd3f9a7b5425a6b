// report_page.js: the report's page for figures written by hand, for tests of
// the renderer that need no desktop program.
//
//  [X] reportHtml(data): one self-contained page as `tirrow --report` writes
//      it (no request allowed, the figures in a JSON script, the styles and
//      scripts inline), with the renderer and its styles from assets/report/
//      as they are in the source tree
//  [X] the chart library from a build (the desktop's assets/report/, or the
//      web build's report/): `chartLibrary.skip` says why when there is none
//  [X] openReport(browser, dir, data, viewport): the page written into dir
//      and opened, once drawn; page.problems holds its script errors and any
//      request it made
//  [X] breaksInsideWords(selector), run in the page: where a line of its text
//      breaks inside a word
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const { REPO, WEB_BUILD } = require('./harness');

const RENDERER = path.join(REPO, 'assets', 'report');
const DESKTOP_BUILD = path.resolve(process.env.TIRROW_DESKTOP_BUILD || path.join(REPO, 'build-test'));
const LIBRARY_FILES = ['d3.min.js', 'plot.umd.min.js'];
// The renderer's parts, in the order the program's page holds them.
const RENDERER_FILES = ['report_common.js', 'report_charts.js', 'report_calendar.js', 'report_first_last.js',
  'report_tables.js', 'report.js'];

function findChartLibrary() {
  const places = [path.join(DESKTOP_BUILD, 'assets', 'report'), path.join(WEB_BUILD, 'report')];
  const dir = places.find((place) => LIBRARY_FILES.every((name) => fs.existsSync(path.join(place, name))));
  return dir
    ? { dir, skip: false }
    : { dir: null, skip: `no chart library in ${places.join(' or ')} (a desktop or web build copies it there)` };
}

const chartLibrary = findChartLibrary();

// As the program writes them: "</" and "<!--" cannot end a script early, and
// the JSON's <, > and & are escapes inside its strings.
const inlineScript = (text) => text.replace(/<\//g, '<\\/').replace(/<!--/g, '<\\!--');
const scriptSafe = (data) => JSON.stringify(data).replace(/</g, '\\u003c').replace(/>/g, '\\u003e').replace(/&/g, '\\u0026');

function reportHtml(data) {
  const read = (dir, name) => fs.readFileSync(path.join(dir, name), 'utf8');
  const scripts = [...LIBRARY_FILES.map((name) => read(chartLibrary.dir, name)),
    ...RENDERER_FILES.map((name) => read(RENDERER, name))];
  return '<!doctype html>\n<html lang="ko">\n<head>\n<meta charset="utf-8">\n' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
    '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; ' +
    'script-src \'unsafe-inline\'; style-src \'unsafe-inline\'">\n' +
    `<title>Tirrow 기록 보고서</title>\n<style>\n${inlineScript(read(RENDERER, 'report.css'))}\n</style>\n</head>\n<body>\n` +
    '<main id="report" class="tirrow-report"></main>\n' +
    `<script type="application/json" id="tirrow-report-data">${scriptSafe(data)}</script>\n` +
    scripts.map((script) => `<script>\n${inlineScript(script)}\n</script>\n`).join('') +
    '</body>\n</html>\n';
}

let written = 0;

async function openReport(browser, dir, data, viewport = { width: 1200, height: 900 }) {
  const file = path.join(dir, `report-${++written}.html`);
  fs.writeFileSync(file, reportHtml(data));
  const page = await browser.newPage({ viewport });
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('request', (request) => {
    if (request.url() !== 'file://' + file) problems.push('request ' + request.url());
  });
  await page.goto('file://' + file);
  await page.waitForSelector('[data-report-ready="true"]', { state: 'attached' });
  page.problems = problems;
  return page;
}

// In the page: every place inside `selector` where a line of text breaks
// after a character that is not a space, i.e. inside a word, as "before|after".
function breaksInsideWords(selector) {
  const found = [];
  const range = document.createRange();
  for (const root of document.querySelectorAll(selector)) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent;
      let lastTop = null;
      for (let i = 0; i < text.length; i++) {
        if (/\s/.test(text[i])) continue;
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rect = range.getClientRects()[0];
        if (!rect) continue;
        if (lastTop != null && rect.top > lastTop + 2 && !/\s/.test(text[i - 1])) {
          found.push(`${text.slice(Math.max(0, i - 5), i)}|${text.slice(i, i + 5)}`);
        }
        lastTop = rect.top;
      }
    }
  }
  return found;
}

module.exports = { chartLibrary, reportHtml, openReport, breaksInsideWords };
