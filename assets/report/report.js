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
// TirrowReport.render(root, data, options) fills root and marks it with
// data-report-ready="true" once every section is drawn. A page that holds the
// data in <script type="application/json" id="tirrow-report-data"> and an
// element #report is rendered on load.
(function () {
  'use strict';

  const INK = '#1c2329';
  const LINE = '#0f5b52';
  const PRINTED_ROWS = 28;
  const PRINTED_FILES = 6;
  // Without a period a table shows the latest games; the rest wait, folded.
  const SHOWN_GAMES = 30;
  // Printed tables this short share the page of the calendar.
  const SHORT_TABLE_ROWS = 8;
  const LABELLED_BARS = 26;
  const CHART_WIDTH = 920;
  const CHART_HEIGHT = 220;
  const CHART_FONT = '20px';

  const STATUS_TEXT = { completed: '끝까지 마침', stopped: '중간에 멈춤' };
  const UNIT_TEXT = {
    game: '게임마다',
    day: '하루씩 묶음',
    week: '한 주씩 묶음',
    month: '한 달씩 묶음',
    year: '한 해씩 묶음',
  };
  const BAR_TITLE = { week: '주마다 연습한 시간', month: '달마다 연습한 시간', year: '해마다 연습한 시간' };

  // A run of several years a point or bar, when the games span too many years
  // for one each.
  function unitText(section) {
    const years = number(section.pointYears) || 1;
    if (section.pointUnit === 'year' && years > 1) return `${years}년씩 묶음`;
    return UNIT_TEXT[section.pointUnit] || '게임마다';
  }
  function barTitle(section) {
    const years = number(section.barYears) || 1;
    if (section.barUnit === 'year' && years > 1) return `${years}년마다 연습한 시간`;
    return BAR_TITLE[section.barUnit] || '주마다 연습한 시간';
  }

  // ---------------------------------------------------------------------------
  // Small helpers
  // ---------------------------------------------------------------------------

  function el(tag, className, text) {
    const element = document.createElement(tag);
    if (className) element.className = className;
    if (text != null) element.textContent = String(text);
    return element;
  }

  const number = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : null);
  const list = (value) => (Array.isArray(value) ? value : []);
  const text = (value) => (value == null ? '' : String(value));
  const percent = (value) => `${Math.round(value)}%`;
  // An answer time in milliseconds as seconds with one decimal, rounded half
  // up as people round: 3450 ms is "3.5초".
  const seconds = (ms) => `${(Math.round(ms / 100) / 10).toFixed(1)}초`;
  // What a table shows where it has no figure.
  const MISSING = '-';

  // "YYYY-MM-DDTHH:MM:SS" local time, kept as the same wall time in UTC so that
  // no time zone moves a game to another day.
  function wallTime(iso) {
    const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$/.exec(text(iso));
    if (!m) return null;
    return new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]));
  }

  const dayTick = (d) => `${d.getUTCMonth() + 1}월 ${d.getUTCDate()}일`;
  const monthTick = (d) => `${d.getUTCFullYear()}년 ${d.getUTCMonth() + 1}월`;

  // At most MAX_TICKS date ticks, so the large labels never run into each other:
  // days over a short span, months or years over longer ones. The axis is
  // padded so that the first and last marks stay whole.
  const MAX_TICKS = 6;
  function timeAxis(dates) {
    const times = dates.map((d) => d.getTime());
    const first = new Date(times.length ? Math.min(...times) : 0);
    const last = new Date(times.length ? Math.max(...times) : 0);
    const day = 24 * 3600 * 1000;
    const span = last - first;
    let ticks = [];
    for (let asked = MAX_TICKS; asked >= 1; asked--) {
      ticks = d3.scaleUtc().domain([first, last]).ticks(asked);
      if (ticks.length <= MAX_TICKS) break;
    }
    // A tick names a whole day, month or year, so it stands where that begins:
    // over two or three days d3 would also tick at noon, and two ticks would
    // read the same day.
    const unit = span > 3 * 365 * day ? d3.utcYear : span > 120 * day ? d3.utcMonth : d3.utcDay;
    ticks = ticks.filter((t) => +unit.floor(t) === +t);
    if (!ticks.length || span < day) ticks = [first];
    const tickFormat = span > 3 * 365 * day ? (d) => `${d.getUTCFullYear()}년` : span > 120 * day ? monthTick : dayTick;
    return { type: 'utc', ticks, tickFormat, inset: 24 };
  }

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
  // Charts
  // ---------------------------------------------------------------------------

  function figure(title, note, svg, description) {
    const box = el('figure', 'chart');
    box.setAttribute('role', 'group');
    box.setAttribute('aria-label', `${title}. ${description}`);
    const caption = el('figcaption');
    caption.append(el('h3', null, title));
    if (note) caption.append(el('p', 'chart-note', note));
    box.append(caption, svg);
    return box;
  }

  // Filled triangles for completed games, open circles for the others; the
  // legend says so in words.
  function legend() {
    const p = el('p', 'chart-note legend');
    p.append(el('span', 'mark-completed', '▲'), ' 끝까지 마친 게임   ',
      el('span', 'mark-stopped', '○'), ' 중간에 멈춘 게임');
    return p;
  }

  function gameMarks(points, y, title) {
    const completed = points.filter((p) => p.completed);
    const stopped = points.filter((p) => !p.completed);
    return [
      Plot.dot(stopped, { x: 'date', y, r: 7, symbol: 'circle', fill: 'white', stroke: INK, strokeWidth: 2.5, title }),
      Plot.dot(completed, { x: 'date', y, r: 9, symbol: 'triangle', fill: INK, stroke: INK, title }),
    ];
  }

  function accuracyChart(section, points, plotOptions) {
    const shown = points.filter((p) => p.accuracy != null);
    if (!shown.length) return null;
    const title = (p) => `${p.label}: 정답률 ${percent(p.accuracy)}` + (p.games > 1 ? ` (${p.games}게임)` : '');
    const svg = Plot.plot({
      ...plotOptions,
      x: { ...timeAxis(shown.map((p) => p.date)), label: null },
      y: { domain: [0, 100], ticks: [0, 25, 50, 75, 100], tickFormat: (v) => `${v}%`, grid: true, label: '정답률' },
      marks: [
        Plot.ruleY([0]),
        Plot.line(shown, { x: 'date', y: 'accuracy', stroke: LINE, strokeWidth: 2 }),
        ...gameMarks(shown, 'accuracy', title),
      ],
    });
    const last = shown[shown.length - 1];
    return figure(`정답률 (${unitText(section)})`, '고른 답 가운데 맞힌 비율입니다.', svg,
      `점 ${shown.length}개, 처음 ${percent(shown[0].accuracy)}, 마지막 ${percent(last.accuracy)}`);
  }

  // The right answers' median time over the accuracy chart's own points and
  // dates. A point with too few timed answers is a gap in the line, never 0;
  // with none at all (games from before the times were kept) one line says so.
  function answerTimeChart(section, points, plotOptions) {
    const shown = points.filter((p) => p.accuracy != null);
    if (!shown.length) return null;
    const timed = shown.filter((p) => p.medianMs != null);
    if (!timed.length) {
      return el('p', 'chart-note answer-times-none', '답하는 데 걸린 시간은 새 버전의 게임부터 기록되어, 여기에는 아직 없습니다.');
    }
    const time = (p) => (p.medianMs == null ? NaN : p.medianMs / 1000);
    const title = (p) => `${p.label}: ${seconds(p.medianMs)}` + (p.games > 1 ? ` (${p.games}게임)` : '');
    const slowest = Math.max(1, ...timed.map(time));
    const svg = Plot.plot({
      ...plotOptions,
      x: { ...timeAxis(shown.map((p) => p.date)), domain: d3.extent(shown, (p) => p.date), label: null },
      y: {
        domain: [0, slowest], nice: true, ticks: 4, grid: true, label: '걸린 시간',
        tickFormat: (v) => `${Number.isInteger(v) ? v : v.toFixed(1)}초`,
      },
      marks: [
        Plot.ruleY([0]),
        Plot.line(shown, { x: 'date', y: time, stroke: LINE, strokeWidth: 2 }),
        ...gameMarks(timed, time, title),
      ],
    });
    const last = timed[timed.length - 1];
    const gaps = shown.length - timed.length;
    return figure(`답하는 데 걸린 시간 (맞힌 답, ${unitText(section)})`,
      '맞힌 답에 걸린 시간의 가운데 값입니다. 선이 낮을수록 빨리 답한 것이며, 날마다 다를 수 있습니다.', svg,
      `점 ${timed.length}개, 처음 ${seconds(timed[0].medianMs)}, 마지막 ${seconds(last.medianMs)}` +
      (gaps ? `, 시간이 없는 점 ${gaps}개` : ''));
  }

  function levelChart(section, points, plotOptions) {
    if (!points.length) return null;
    const title = (p) => `${p.label}: ${p.level}단계까지` + (p.completed ? ' (끝까지 마침)' : '');
    const svg = Plot.plot({
      ...plotOptions,
      x: { ...timeAxis(points.map((p) => p.date)), label: null },
      y: { domain: [0, 20], ticks: [0, 5, 10, 15, 20], tickFormat: (v) => `${v}단계`, grid: true, label: null },
      marks: [
        Plot.ruleY([0]),
        Plot.ruleX(points, { x: 'date', y1: 0, y2: 'level', stroke: LINE, strokeWidth: 2 }),
        ...gameMarks(points, 'level', title),
      ],
    });
    const best = Math.max(...points.map((p) => p.level));
    return figure(`도달한 단계 (${unitText(section)})`,
      '한 단계는 5문제, 모두 20단계입니다.', svg, `가장 멀리 간 단계 ${best}단계`);
  }

  // The minutes' scale reaches at least MIN_TOP_MINUTES, so a week of a few
  // seconds stands as the sliver it is, never as a full bar; its marks fall on
  // whole minutes, on a step that gives at most four of them above 0.
  const MIN_TOP_MINUTES = 10;
  const MINUTE_STEPS = [1, 2, 5, 10, 15, 20, 30, 60, 90, 120, 180, 240, 300, 600, 1200, 3000, 6000];
  function minuteScale(most) {
    const wanted = Math.max(MIN_TOP_MINUTES, most);
    const step = MINUTE_STEPS.find((s) => wanted / s <= 4) || Math.ceil(wanted / 4 / 6000) * 6000;
    const top = Math.ceil(wanted / step) * step;
    const ticks = [];
    for (let v = 0; v <= top; v += step) ticks.push(v);
    return { domain: [0, top], ticks };
  }
  // Whole minutes; a bar of less than one says so rather than "0".
  const minutesText = (minutes) => (minutes > 0 && minutes < 0.5 ? '<1' : `${Math.round(minutes)}`);

  function timeChart(section, plotOptions) {
    const bars = list(section.bars).map((b) => ({
      start: wallTime(b.start), end: wallTime(b.end), label: text(b.label), minutes: Math.max(0, number(b.minutes) || 0),
    })).filter((b) => b.start && b.end);
    if (!bars.length) return null;
    const title = (b) => `${b.label}: ${minutesText(b.minutes) === '<1' ? '1분 미만' : `${Math.round(b.minutes)}분`}`;
    const marks = [
      Plot.rectY(bars, { x1: 'start', x2: 'end', y: 'minutes', fill: LINE, inset: 2, title }),
      Plot.ruleY([0]),
    ];
    // With few bars each is labelled with its minutes, so no value rests on colour or height alone.
    if (bars.length <= LABELLED_BARS) {
      marks.push(Plot.text(bars.filter((b) => b.minutes > 0), {
        x: (b) => new Date((b.start.getTime() + b.end.getTime()) / 2),
        y: 'minutes', text: (b) => minutesText(b.minutes), dy: -14, fontSize: 18, fill: INK,
      }));
    }
    // Ticks on the first days of the bars (Mondays for weeks), every k-th when
    // many. Each date is written from its tick to the right, under the bar it
    // begins: the first one then stays clear of the y axis's "0".
    const step = Math.ceil(bars.length / MAX_TICKS);
    const barTicks = bars.filter((b, i) => i % step === 0).map((b) => b.start);
    // Monthly bars are named by their month, so two ticks never read the same year.
    const axis = timeAxis(bars.map((b) => b.start));
    const tickFormat = section.barUnit === 'month' ? monthTick
      : section.barUnit === 'year' ? (d) => `${d.getUTCFullYear()}년` : axis.tickFormat;
    marks.push(Plot.axisX({ ticks: barTicks, tickFormat, textAnchor: 'start', dx: 4, label: null }));
    const svg = Plot.plot({
      ...plotOptions,
      x: { type: axis.type, inset: 0 },
      y: { grid: true, label: '분', ...minuteScale(Math.max(...bars.map((b) => b.minutes))), tickFormat: (v) => `${v}` },
      marks,
    });
    const total = Math.round(bars.reduce((sum, b) => sum + b.minutes, 0));
    return figure(`${barTitle(section)} (분)`,
      section.barUnit === 'week' ? '막대 하나가 월요일부터 일요일까지입니다.' : null, svg,
      `막대 ${bars.length}개, 모두 ${total}분`);
  }

  // ---------------------------------------------------------------------------
  // Table of games
  // ---------------------------------------------------------------------------

  const COLUMNS = ['날짜', '시작', '걸린 시간', '결과', '맞힘 / 틀림', '정답률', '도달한 단계', '답한 시간'];

  function gameRow(game, index) {
    const row = document.createElement('tr');
    if (index >= PRINTED_ROWS) row.className = 'screen-only';
    const status = text(game.status);
    const accuracy = number(game.accuracy);
    const answerTime = number(game.medianMs);
    const cells = [
      text(game.date),
      text(game.time),
      text(game.duration),
      STATUS_TEXT[status] || status || '-',
      `${number(game.correct) || 0} / ${number(game.wrong) || 0}`,
      accuracy == null ? MISSING : percent(accuracy),
      `${number(game.level) || 0}단계`,
      answerTime == null ? MISSING : seconds(answerTime),
    ];
    for (const value of cells) {
      const cell = document.createElement('td');
      cell.textContent = value;
      row.append(cell);
    }
    if (status === 'completed') row.classList.add('completed');
    return row;
  }

  // Column widths shared by every part of the table, so the parts line up.
  const COLUMN_WIDTHS = ['23%', '8%', '12%', '14%', '12%', '8%', '12%', '11%'];

  function tablePart(games, from, to, withHead) {
    const table = el('table', 'games');
    const columns = document.createElement('colgroup');
    for (const width of COLUMN_WIDTHS) {
      const column = document.createElement('col');
      column.style.width = width;
      columns.append(column);
    }
    table.append(columns);
    if (withHead) {
      const head = document.createElement('thead');
      const headRow = document.createElement('tr');
      for (const name of COLUMNS) {
        const th = el('th', null, name);
        th.scope = 'col';
        headRow.append(th);
      }
      head.append(headRow);
      table.append(head);
    } else {
      table.setAttribute('aria-label', `게임 기록 ${from + 1}번째부터`);
    }
    const body = document.createElement('tbody');
    for (let i = from; i < to; i++) body.append(gameRow(games[i] || {}, i));
    table.append(body);
    return table;
  }

  // The first rows are drawn at once; the rest follow in parts between frames,
  // each laid out only when scrolled near, so a file of many thousand games
  // opens as fast as a short one and every game still ends up in the table.
  const FIRST_ROWS = 60;
  const PART_ROWS = 400;

  // Rows from..games.length added to `into` in parts; `done` when all are there.
  function addRowsInParts(into, games, from, done) {
    let next = from;
    function addPart() {
      if (next >= games.length || !into.isConnected) return;
      const to = Math.min(games.length, next + PART_ROWS);
      const part = el('div', 'table-part screen-only');
      part.style.containIntrinsicSize = `auto ${(to - next) * 44}px`;
      part.append(tablePart(games, next, to, false));
      into.append(part);
      next = to;
      if (next < games.length) setTimeout(addPart, 0);
      else done();
    }
    // The parts begin after the first frame, so the report shows before them.
    if (next < games.length) requestAnimationFrame(() => setTimeout(addPart, 0));
    else done();
  }

  // A period's games are all shown; without one, the latest SHOWN_GAMES, and
  // the rest are one press away, drawn when first unfolded.
  function gamesTable(games, inPeriod) {
    const block = el('div', 'table-block');
    if (games.length <= SHORT_TABLE_ROWS) block.classList.add('short');
    block.append(el('h3', null, `게임 기록 (최근 것부터, ${games.length}회)`));
    if (games.length > PRINTED_ROWS) {
      block.append(el('p', 'print-only chart-note',
        `인쇄에는 최근 ${PRINTED_ROWS}게임만 넣었습니다. 나머지 ${games.length - PRINTED_ROWS}게임은 화면에서 볼 수 있습니다.`));
    }
    const allDone = () => { block.dataset.allRows = 'true'; };
    if (inPeriod) {
      const first = Math.min(games.length, Math.max(FIRST_ROWS, PRINTED_ROWS));
      block.append(tablePart(games, 0, first, true));
      addRowsInParts(block, games, first, allDone);
      return block;
    }
    const shown = Math.min(games.length, SHOWN_GAMES);
    block.append(tablePart(games, 0, shown, true));
    if (shown >= games.length) {
      allDone();
      return block;
    }
    const more = el('details', 'more-games no-print');
    const label = el('summary', null, `나머지 ${games.length - shown}게임 더 보기`);
    more.append(label);
    more.addEventListener('toggle', () => {
      if (!more.open || more.dataset.filled) return;
      more.dataset.filled = 'true';
      addRowsInParts(more, games, shown, allDone);
    });
    block.append(more);
    return block;
  }

  // ---------------------------------------------------------------------------
  // First games beside the last, and the calendar of the days played
  // ---------------------------------------------------------------------------

  const firstLastColumns = ['날짜', '정답률', '도달한 단계', '걸린 시간'];

  function sideTable(caption, side) {
    const table = el('table', 'first-last-side');
    table.append(el('caption', null, caption));
    const head = document.createElement('thead');
    const headRow = document.createElement('tr');
    for (const name of firstLastColumns) {
      const th = el('th', null, name);
      th.scope = 'col';
      headRow.append(th);
    }
    head.append(headRow);
    const body = document.createElement('tbody');
    for (const game of list(side.games)) {
      const item = game && typeof game === 'object' ? game : {};
      const row = document.createElement('tr');
      const accuracy = number(item.accuracy);
      for (const value of [`${text(item.date)} ${text(item.time)}`, accuracy == null ? MISSING : percent(accuracy),
        `${number(item.level) || 0}단계`, text(item.duration)]) {
        row.append(el('td', null, value));
      }
      body.append(row);
    }
    const foot = document.createElement('tfoot');
    const footRow = document.createElement('tr');
    const all = el('th', null, '모두');
    all.scope = 'row';
    const level = number(side.averageLevel) || 0;
    footRow.append(all, el('td', null, percent(number(side.accuracy) || 0)),
      el('td', null, `평균 ${Number.isInteger(level) ? level : level.toFixed(1)}단계`),
      el('td', null, `평균 ${text(side.averageTime)}`));
    foot.append(footRow);
    table.append(head, body, foot);
    return table;
  }

  const KIND_CELLS = [4, 6, 9];

  // The first and the last games by the number of pictures a question showed:
  // the accuracy and the right answers' median time of each, in one table.
  function kindsTable(count, first, last) {
    const table = el('table', 'first-last-kinds');
    table.append(el('caption', null, '그림 수에 따라 본 정답률과 답한 시간 (맞힌 답의 가운데 값)'));
    const head = document.createElement('thead');
    const sidesRow = document.createElement('tr');
    const kind = el('th', null, '문제');
    kind.scope = 'col';
    kind.rowSpan = 2;
    sidesRow.append(kind);
    const figuresRow = document.createElement('tr');
    for (const caption of [`처음 ${count}게임`, `마지막 ${count}게임`]) {
      const side = el('th', null, caption);
      side.scope = 'colgroup';
      side.colSpan = 2;
      sidesRow.append(side);
      for (const name of ['정답률', '답한 시간']) {
        const th = el('th', null, name);
        th.scope = 'col';
        figuresRow.append(th);
      }
    }
    head.append(sidesRow, figuresRow);
    const body = document.createElement('tbody');
    for (const cells of KIND_CELLS) {
      const row = document.createElement('tr');
      const name = el('th', null, `그림 ${cells}개`);
      name.scope = 'row';
      row.append(name);
      for (const side of [first, last]) {
        const found = list(side.kinds).find((k) => k && number(k.cells) === cells) || {};
        const accuracy = number(found.accuracy);
        const answerTime = number(found.medianMs);
        row.append(el('td', null, accuracy == null ? MISSING : percent(accuracy)),
          el('td', null, answerTime == null ? MISSING : seconds(answerTime)));
      }
      body.append(row);
    }
    table.append(head, body);
    return table;
  }

  // Side by side and in the same words: no colour or arrow says better or worse.
  function firstLastBlock(firstLast) {
    const box = el('section', 'first-last');
    const count = number(firstLast && firstLast.games) || 0;
    if (!count) {
      box.append(el('h3', null, '처음 게임과 마지막 게임'));
      box.append(el('p', 'chart-note', '처음과 마지막을 나란히 보려면 답을 고른 게임이 두 번 이상 있어야 합니다.'));
      return box;
    }
    const first = firstLast.first && typeof firstLast.first === 'object' ? firstLast.first : {};
    const last = firstLast.last && typeof firstLast.last === 'object' ? firstLast.last : {};
    box.append(el('h3', null, `처음 ${count}게임과 마지막 ${count}게임`));
    const sides = el('div', 'first-last-sides');
    sides.append(sideTable(`처음 ${count}게임`, first), sideTable(`마지막 ${count}게임`, last));
    box.append(sides);
    // Left out for a person whose first and last games are all from before the answers were kept.
    if (firstLast.timed === true) {
      const scroller = el('div', 'table-scroll');
      scroller.append(kindsTable(count, first, last));
      box.append(scroller);
    }
    box.append(el('p', 'chart-note',
      `정답률은 처음 ${count}게임에서 ${percent(number(first.accuracy) || 0)}, 마지막 ${count}게임에서 ` +
      `${percent(number(last.accuracy) || 0)}입니다. 연습 결과는 그날그날 다를 수 있습니다.`));
    return box;
  }

  const WEEKDAYS = ['월', '화', '수', '목', '금', '토', '일'];

  // A month as a grid of weeks from Monday. A day played has a thick frame and
  // its number of games written under it, so it reads the same in black and white.
  function calendarMonth(month) {
    const year = number(month.year) || 0;
    const monthNumber = number(month.month) || 0;
    const days = number(month.days) || 0;
    const firstWeekday = number(month.firstWeekday) || 0;
    const inPeriod = list(month.periodDays);
    const periodFirst = number(inPeriod[0]) || 1;
    const periodLast = number(inPeriod[1]) || days;
    const played = new Map(list(month.played).filter(Array.isArray).map(([day, games]) => [number(day), number(games) || 0]));

    const table = el('table', 'calendar-month');
    table.append(el('caption', null, `${text(month.label)} (연습한 날 ${played.size}일)`));
    const head = document.createElement('thead');
    const headRow = document.createElement('tr');
    for (const name of WEEKDAYS) {
      const th = el('th', null, name);
      th.scope = 'col';
      headRow.append(th);
    }
    head.append(headRow);
    const body = document.createElement('tbody');
    let row = null;
    for (let cell = 0; cell < firstWeekday + days; cell++) {
      if (cell % 7 === 0) {
        row = document.createElement('tr');
        body.append(row);
      }
      const day = cell - firstWeekday + 1;
      const td = document.createElement('td');
      if (day >= 1) {
        td.append(el('span', 'day', day));
        const games = played.get(day);
        if (games) {
          td.className = 'played';
          td.append(el('span', 'count', `${games}회`));
          td.setAttribute('aria-label', `${monthNumber}월 ${day}일, ${games}회`);
        } else if (day < periodFirst || day > periodLast) {
          td.className = 'outside';
        }
      }
      row.append(td);
    }
    // Every month keeps six rows, so the grids line up side by side.
    while (body.rows.length < 6) {
      const filler = document.createElement('tr');
      filler.className = 'filler';
      for (let k = 0; k < 7; k++) filler.append(document.createElement('td'));
      body.append(filler);
    }
    const trailing = body.rows[Math.floor((firstWeekday + days - 1) / 7)];
    while (trailing && trailing.cells.length < 7) trailing.append(document.createElement('td'));
    table.append(head, body);
    table.dataset.month = `${year}-${String(monthNumber).padStart(2, '0')}`;
    return table;
  }

  function calendarBlock(section) {
    const months = list(section.calendar).filter((m) => m && typeof m === 'object');
    if (!months.length) return null;
    const box = el('section', 'calendar-block');
    box.append(el('h3', null, '연습한 날'));
    box.append(el('p', 'chart-note', '굵은 테두리의 날이 연습한 날이고, 날짜 아래 숫자는 그날 한 게임 수입니다.'));
    const leftOut = number(section.calendarLeftOut) || 0;
    if (leftOut) {
      box.append(el('p', 'chart-note', `달력에는 마지막 ${months.length}개월만 넣었습니다. 그 앞의 ${leftOut}개월은 그래프와 표에 있습니다.`));
    }
    const grid = el('div', 'calendar-months');
    for (const month of months) grid.append(calendarMonth(month));
    box.append(grid);
    return box;
  }

  // ---------------------------------------------------------------------------
  // Overview of several people
  // ---------------------------------------------------------------------------

  const overviewColumns = (period) => ['이름', '게임 횟수', '연습한 날', '마지막으로 한 날',
    period ? '이 기간 연습 시간' : '최근 4주 연습 시간', '처음 정답률', '최근 정답률'];

  // The accuracies are those of the summary's trend: the same few games at
  // each end, so a person with one game has none yet. Over a period the time
  // is the period's.
  function overviewCells(row, sources, period) {
    const trend = number(row.trendGames) || 0;
    const first = number(row.firstAccuracy);
    const latest = number(row.latestAccuracy);
    const accuracy = (value) => (trend && value != null ? `${percent(value)} (${trend}게임)` : '-');
    const from = sources ? [`기기 ${number(row.devices) || 0}대, 파일 ${number(row.files) || 0}개`] : [];
    return [
      text(row.name),
      `${number(row.games) || 0}회`,
      `${number(row.days) || 0}일`,
      text(row.lastDay) || '없음',
      `${number(period ? row.totalMinutes : row.recentMinutes) || 0}분`,
      accuracy(first),
      accuracy(latest),
      ...from,
    ];
  }

  // Each name links to its person's section (`anchors`: the section's id by
  // name, each used once); `follow(id)` draws it first when it is not yet.
  function overviewBlock(rows, anchors, period, follow) {
    const box = el('section', 'overview');
    box.append(el('h2', null, '한눈에 보기'));
    box.append(el('p', 'chart-note', `${rows.length}명의 기록입니다. 이름을 누르면 그 사람의 자세한 기록으로 갑니다. 인쇄하면 한 사람씩 다음 쪽부터 나옵니다.`));
    const scroller = el('div', 'table-scroll');
    const table = el('table', 'overview-table');
    const head = document.createElement('thead');
    const headRow = document.createElement('tr');
    // A report over several devices' folders says where each person's games came from.
    const sources = rows.some((row) => row && number(row.files) != null);
    const columns = overviewColumns(period);
    for (const name of sources ? [...columns, '가져온 곳'] : columns) {
      const th = el('th', null, name);
      th.scope = 'col';
      headRow.append(th);
    }
    head.append(headRow);
    const body = document.createElement('tbody');
    for (const row of rows) {
      const tr = document.createElement('tr');
      overviewCells(row && typeof row === 'object' ? row : {}, sources, period).forEach((value, i) => {
        const cell = el(i === 0 ? 'th' : 'td', null, i === 0 ? null : value);
        if (i === 0) {
          cell.scope = 'row';
          const queue = anchors.get(value);
          const id = queue && queue.shift();
          if (id) {
            const link = el('a', null, value);
            link.href = `#${id}`;
            link.addEventListener('click', () => follow(id));
            cell.append(link);
          } else {
            cell.textContent = value;
          }
        }
        tr.append(cell);
      });
      body.append(tr);
    }
    table.append(head, body);
    scroller.append(table);
    box.append(scroller);
    return box;
  }

  // The files a report over folders read, each with whose games (or answer
  // times) it held; then the files it found and did not read, with why.
  // Printed, the first PRINTED_FILES read and a count of the rest, so that the
  // list shares the last games' page rather than start another.
  function filesReadBlock(files) {
    const box = el('section', 'files-read');
    box.append(el('h2', null, '읽은 파일'));
    const items = el('ul', 'files-read-list');
    const notRead = el('ul', 'files-read-list');
    let shown = 0;
    for (const item of files) {
      const read = item && typeof item === 'object' ? item : {};
      const whose = [text(read.device), text(read.player)].filter(Boolean).join(', ');
      if (text(read.notRead)) {
        notRead.append(el('li', null, `${text(read.file)}${whose ? ` (${whose})` : ''}: ${text(read.notRead)}`));
        continue;
      }
      const games = number(read.games) || 0;
      const repeated = number(read.repeated) || 0;
      const skipped = number(read.skipped) || 0;
      const what = read.unreadable === true ? '읽을 수 없었습니다'
        : read.answers === true
          ? `답변 시간${skipped ? `, 읽을 수 없는 줄 ${skipped}개는 건너뛰었습니다${skippedWhere(skipped, read.skippedLines)}` : ''}`
          : `게임 ${games}개${repeated ? `, 그중 ${repeated}개는 다른 파일과 같아 한 번만 셌습니다` : ''}`;
      items.append(el('li', shown >= PRINTED_FILES ? 'screen-only' : null, `${text(read.file)} (${whose}: ${what})`));
      shown += 1;
    }
    box.append(items);
    if (shown > PRINTED_FILES) {
      box.append(el('p', 'print-only files-read-more',
        `이 밖에 파일 ${shown - PRINTED_FILES}개를 더 읽었습니다. 화면에서 모두 볼 수 있습니다.`));
    }
    if (notRead.children.length) box.append(el('h3', null, '읽지 않은 파일'), notRead);
    return box;
  }

  // ---------------------------------------------------------------------------
  // Sections and the whole report
  // ---------------------------------------------------------------------------

  // The named lines of the skipped gathered by their reason, in the order the
  // reasons first come: " (줄 2, 7: 시작 시각이 미래입니다; 줄 3: 필요한 칸이 없습니다)".
  function skippedWhere(skipped, lines) {
    const byReason = new Map();
    let named = 0;
    for (const item of list(lines)) {
      const line = number(item && item.line);
      if (line == null) continue;
      const reason = text(item.reason);
      if (!byReason.has(reason)) byReason.set(reason, []);
      byReason.get(reason).push(line);
      named++;
    }
    const parts = [...byReason].map(([reason, at]) => `줄 ${at.join(', ')}${reason ? `: ${reason}` : ''}`);
    return named ? ` (${parts.join('; ')}${skipped > named ? ' …' : ''})` : '';
  }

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
    // Each game is an array in the order of section.gameColumns.
    const columns = list(section.gameColumns).map(text);
    const games = list(section.games).map((values) => {
      const game = {};
      if (Array.isArray(values)) columns.forEach((name, i) => { game[name] = values[i]; });
      return game;
    });
    if (!games.length) {
      box.append(el('p', 'empty', period ? '이 기간에는 기록된 게임이 없습니다.' : '아직 기록된 게임이 없습니다.'));
      return;
    }
    box.append(summaryBlock(summary));

    const points = list(section.points).map((p) => ({
      date: wallTime(p.at),
      label: text(p.label),
      games: number(p.games) || 0,
      accuracy: number(p.accuracy),
      medianMs: number(p.medianMs),
      level: number(p.level) || 0,
      completed: p.completed === true,
    })).filter((p) => p.date);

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

  function render(root, data, options = {}) {
    const sections = list(data && data.sections).map((s) => (s && typeof s === 'object' ? s : {}));
    const overview = list(data && data.overview);
    const period = data && data.period && typeof data.period === 'object' ? data.period : null;
    const header = el('header', 'report-header');
    // One person's report is titled with their name.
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
    const parts = [header];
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

    const mark = (name) => { if (window.performance && performance.mark) performance.mark(name); };
    const finish = () => {
      window.removeEventListener('beforeprint', fillAll);
      root.dataset.reportReady = 'true';
      mark('tirrow-report-ready');
    };
    // Printing needs every section: whatever is left is drawn at once.
    function fillAll() {
      const all = sections.map((section, i) => fill(i)).every(Boolean);
      if (all && root.__tirrowRender === token && !root.dataset.reportReady) finish();
    }
    if (sections.length) fill(0);
    mark('tirrow-first-section');
    if (sections.length <= 1) {
      finish();
      return;
    }
    window.addEventListener('beforeprint', fillAll);
    let next = 1;
    // One section a task after the first frame, so the page answers in between.
    const fillNext = () => {
      if (root.__tirrowRender !== token) return;
      while (next < sections.length && filled[next]) next++;
      if (next >= sections.length) {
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
