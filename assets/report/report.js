// report.js: Tirrow's progress report, drawn in the page from the figures the
// program computed (the desktop's `tirrow --report` and the web page's
// "기록 보기" give it the same JSON).
//
//  [X] per sessions file: the summary, the charts and the table of games
//  [X] the answer times: the median time of the right answers per point
//      beside the accuracy (a point without one is a gap, never 0), per game
//      in the table, and per number of pictures for the first and last games;
//      records older than the times get one line instead of the chart
//  [X] charts drawn as SVG by Observable Plot (window.Plot, on window.d3);
//      shapes and words tell completed and stopped games apart, never colour
//      alone; every point and bar carries its value in a <title>
//  [X] every text from the file reaches the page through textContent only
//  [X] the lines the program could not read are counted and named, with the
//      reason for each
//  [X] several people: an overview table with a row each (games, days, last
//      day, minutes in the last four weeks, accuracy of the first and the
//      latest games), then each person's section titled with the name
//  [X] a report over several devices' folders: how many devices and files
//      each person's games came from, the folders taken as one person
//      although they spell the name differently, and the list of the files read
//  [X] a period: the page names it; a period without games says so in one line
//  [X] the calendar of the days played (Monday first), each day with its number
//      of games in words, and the first games beside the last, worded neutrally
//  [X] the overview links to each person's section; a table shows the period's
//      games, or the latest SHOWN_GAMES with the rest folded under one button
//  [X] A4 print: summary and charts on the first page, the first and last games
//      and the calendar on the second, the latest games after them (on the
//      second page too when they are few); the overview has its own page, and
//      each section (a person's or a file's) starts a new one
//  [X] many people: the first section is drawn at once, the others one by one
//      after it; a link followed, or printing, draws what it needs first; a
//      page may hold the other sections' figures after this script, in parts
//      it hands over with TirrowReport.partsRead()
//
// The last of the renderer's scripts: report_common.js, report_charts.js,
// report_calendar.js, report_first_last.js and report_tables.js come before
// it, in this order, and hand it their parts through window.__tirrowReport.
//
// TirrowReport.render(root, data, options) fills root and marks it with
// data-report-ready="true" once every section is drawn. A page that holds the
// data in <script type="application/json" id="tirrow-report-data"> and an
// element #report is rendered on load.
(function () {
  'use strict';

  const shared = window.__tirrowReport;
  const { CHART_FONT, CHART_HEIGHT, CHART_WIDTH, INK, accuracyChart, answerTimeChart, byColumns, calendarBlock,
    dayTime, el, filesReadBlock, firstLastBlock, gamesTable, legend, levelChart, list, number, overviewBlock,
    percent, periodLabel, skippedWhere, text, timeChart } = shared;

  // ---------------------------------------------------------------------------
  // Summary
  // ---------------------------------------------------------------------------

  function trendText(summary) {
    const games = number(summary.trendGames) || 0;
    const first = number(summary.firstAccuracy);
    const latest = number(summary.latestAccuracy);
    if (!games || first == null || latest == null) {
      return '정답률을 비교하려면 두 번 이상 게임을 해야 합니다.';
    }
    const change = Math.round(latest) - Math.round(first);
    const how = change > 0 ? `${change}%p 높아졌습니다` : change < 0 ? `${-change}%p 낮아졌습니다` : '같습니다';
    return `처음 ${games}게임 ${percent(first)} → 최근 ${games}게임 ${percent(latest)} (${how})`;
  }

  function summaryBlock(summary) {
    const items = [
      ['게임 횟수', `${number(summary.games) || 0}회`],
      ['끝까지 마친 게임', `${number(summary.completed) || 0}회`],
      ['모두 합한 시간', text(summary.totalTime) || '0초'],
      ['연습한 날', `${number(summary.days) || 0}일`],
      ['처음 한 날', text(summary.firstDay) || '없음'],
      ['마지막으로 한 날', text(summary.lastDay) || '없음'],
    ];
    const list = el('dl', 'summary');
    for (const [label, value] of items) {
      const item = el('div', 'summary-item');
      item.append(el('dt', null, label), el('dd', null, value));
      list.append(item);
    }
    const trend = el('div', 'summary-item wide');
    trend.append(el('dt', null, '정답률의 변화'), el('dd', 'trend', trendText(summary)));
    list.append(trend);
    return list;
  }

  // ---------------------------------------------------------------------------
  // Sections and the whole report
  // ---------------------------------------------------------------------------

  function skippedNote(section) {
    const skipped = number(section.skipped) || 0;
    if (!skipped) return null;
    const note = el('p', 'skipped', `읽을 수 없는 줄 ${skipped}개는 건너뛰었습니다${skippedWhere(skipped, section.skippedLines)}.`);
    note.setAttribute('role', 'note');
    return note;
  }

  // A section's frame: its heading, with the id the overview links to. What is
  // inside comes with fillSection.
  function sectionShell(section, named, id) {
    const box = el('section', 'report-section');
    box.id = id;
    box.append(el('h2', null, named ? text(section.name) : '연습 요약'));
    return box;
  }

  function fillSection(box, section, named, period) {
    if (!named && section.name && section.player !== true) {
      box.append(el('p', 'file-name', `파일: ${text(section.name)}`));
    }
    if (number(section.files) != null) {
      box.append(el('p', 'file-name', `기기 ${number(section.devices) || 0}대의 파일 ${number(section.files)}개에서 가져온 기록입니다.`));
    }
    // Folders whose names differ only in capitals or in characters that show
    // nothing were taken as one person: the reader sees which.
    const joined = list(section.joined).map(text).filter((place) => place !== '');
    if (joined.length) {
      box.append(el('p', 'file-name', `이름이 대소문자나 보이지 않는 글자만 다른 폴더를 한 사람의 기록으로 모았습니다: ${joined.join(', ')}`));
    }
    const skipped = skippedNote(section);
    if (skipped) box.append(skipped);

    const summary = section.summary && typeof section.summary === 'object' ? section.summary : {};
    const games = byColumns(section.gameColumns, section.games);
    if (!games.length) {
      box.append(el('p', 'empty', period ? '이 기간에는 기록된 게임이 없습니다.' : '아직 기록된 게임이 없습니다.'));
      return;
    }
    box.append(summaryBlock(summary));

    const years = number(section.pointYears) || 1;
    const points = byColumns(section.pointColumns, section.points).map((p) => {
      const date = dayTime(p.day, p.minute);
      return {
        date,
        label: date ? periodLabel(date, section.pointUnit, years) : '',
        games: number(p.games) || 0,
        accuracy: number(p.accuracy),
        medianMs: number(p.medianMs),
        level: number(p.level) || 0,
        completed: p.completed === 1,
      };
    }).filter((p) => p.date);

    const plotOptions = {
      width: CHART_WIDTH,
      height: CHART_HEIGHT,
      marginLeft: 78,
      marginRight: 30,
      marginTop: 34,
      marginBottom: 44,
      style: { fontSize: CHART_FONT, fontFamily: 'inherit', color: INK, background: 'transparent', overflow: 'visible' },
    };
    const charts = el('div', 'charts');
    charts.append(legend());
    for (const chart of [accuracyChart(section, points, plotOptions), answerTimeChart(section, points, plotOptions),
      levelChart(section, points, plotOptions), timeChart(section, plotOptions)]) {
      if (chart) charts.append(chart);
    }
    // Printed, four charts are each drawn a little lower to share the first page.
    if (charts.querySelectorAll('figure.chart').length > 3) charts.classList.add('four-charts');
    box.append(charts, firstLastBlock(section.firstLast));
    const calendar = calendarBlock(section);
    if (calendar) box.append(calendar);
    box.append(gamesTable(games, Boolean(period)));
  }

  // A page of several sections holds the first with the report's figures and
  // each other one in a part after the renderer (a title with `part`, its
  // place, until then), so the browser shows the first while it reads the rest.
  // The page calls partsRead() once it has read them all.
  let partElements = null;
  let resumeFilling = null;
  function partsRead() {
    partElements = [...document.querySelectorAll('script.tirrow-report-part')];
    if (resumeFilling) resumeFilling();
  }

  // The section's figures, from its part when it has one; null until read.
  function sectionData(section) {
    const part = number(section.part);
    if (part == null) return section;
    if (!partElements) return null;
    try {
      const data = JSON.parse((partElements[part - 1] || {}).textContent);
      return data && typeof data === 'object' ? data : {};
    } catch (error) {
      return {};
    }
  }

  // The report's title (one person's is titled with their name), when it was
  // made, the period it shows and, on its own page, a button that prints it.
  function reportHeader(sections, data, period, options) {
    const header = el('header', 'report-header');
    const only = sections.length === 1 ? sections[0] : null;
    const title = only && only.player === true && text(only.name)
      ? `${text(only.name)} 님의 연습 기록` : 'Tirrow 연습 기록';
    header.append(el('h1', null, title));
    if (data && data.madeAt) header.append(el('p', 'made-at', `만든 때: ${text(data.madeAt)}`));
    header.append(el('p', 'period', `기간: ${period ? text(period.text) : '모든 기록'}`));
    if (options.printButton) {
      const print = el('button', 'print-button no-print', '인쇄하기');
      print.type = 'button';
      print.addEventListener('click', () => window.print());
      header.append(print);
    }
    return header;
  }

  const mark = (name) => { if (window.performance && performance.mark) performance.mark(name); };

  // The sections after the first, one a task after the first frame, so the
  // page answers in between; printing needs every section, so whatever is
  // left is then drawn at once. fill(i) is false while section i's part is not
  // read yet; root is marked ready once every section is drawn.
  function fillInTurn(root, token, filled, fill) {
    const finish = () => {
      window.removeEventListener('beforeprint', fillAll);
      root.dataset.reportReady = 'true';
      mark('tirrow-report-ready');
    };
    function fillAll() {
      const all = filled.map((done, i) => fill(i)).every(Boolean);
      if (all && root.__tirrowRender === token && !root.dataset.reportReady) finish();
    }
    if (filled.length <= 1) {
      finish();
      return;
    }
    window.addEventListener('beforeprint', fillAll);
    let next = 1;
    const fillNext = () => {
      if (root.__tirrowRender !== token) return;
      while (next < filled.length && filled[next]) next++;
      if (next >= filled.length) {
        if (!root.dataset.reportReady) finish();
      } else if (fill(next)) {
        next++;
        setTimeout(fillNext, 0);
      } else {
        resumeFilling = () => {
          resumeFilling = null;
          setTimeout(fillNext, 0);
        };
      }
    };
    requestAnimationFrame(() => setTimeout(fillNext, 0));
  }

  function render(root, data, options = {}) {
    const sections = list(data && data.sections).map((s) => (s && typeof s === 'object' ? s : {}));
    const overview = list(data && data.overview);
    const period = data && data.period && typeof data.period === 'object' ? data.period : null;
    const parts = [reportHeader(sections, data, period, options)];
    const named = sections.length > 1;
    // The sections' frames first, so that every link of the overview has its
    // place; each is filled once, in order, or sooner when asked for.
    const token = {};
    root.__tirrowRender = token;
    delete root.dataset.reportReady;
    const shells = sections.map((section, i) => sectionShell(section, named, `tirrow-person-${i + 1}`));
    const filled = sections.map(() => false);
    // False while the section's part is not read yet.
    const fill = (i) => {
      if (i < 0 || filled[i] || root.__tirrowRender !== token) return true;
      const section = sectionData(sections[i]);
      if (!section) return false;
      filled[i] = true;
      fillSection(shells[i], section, named, period);
      return true;
    };
    const anchors = new Map();
    sections.forEach((section, i) => {
      const name = text(section.name);
      if (!anchors.has(name)) anchors.set(name, []);
      anchors.get(name).push(shells[i].id);
    });
    const follow = (id) => fill(shells.findIndex((shell) => shell.id === id));
    if (overview.length) parts.push(overviewBlock(overview, anchors, period, follow));
    parts.push(...shells);
    if (!sections.length) parts.push(el('p', 'empty', period ? '이 기간에는 기록된 게임이 없습니다.' : '아직 기록된 게임이 없습니다.'));
    const filesRead = list(data && data.filesRead);
    if (filesRead.length) parts.push(filesReadBlock(filesRead));
    root.replaceChildren(...parts);

    if (sections.length) fill(0);
    mark('tirrow-first-section');
    fillInTurn(root, token, filled, fill);
  }

  window.TirrowReport = { render, partsRead };

  const dataElement = document.getElementById('tirrow-report-data');
  const reportRoot = document.getElementById('report');
  if (dataElement && reportRoot) {
    let data = null;
    try {
      data = JSON.parse(dataElement.textContent);
    } catch (error) {
      data = { sections: [] };
    }
    render(reportRoot, data, { printButton: true });
  }

})();
