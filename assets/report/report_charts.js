// report_charts.js: the report's charts: accuracy, answer times, level and
// the time practised, drawn as SVG by Observable Plot (window.Plot).
(function () {
  'use strict';

  const shared = window.__tirrowReport;
  const { INK, LABELLED_BARS, LINE, MAX_TICKS, barTitle, byColumns, dayTime, el, monthTick, number, percent,
    periodLabel, seconds, timeAxis, unitText } = shared;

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
    const years = number(section.barYears) || 1;
    const bars = byColumns(section.barColumns, section.bars).map((b) => {
      const start = dayTime(b.start, 0);
      return {
        start, end: dayTime(b.end, 0), label: start ? periodLabel(start, section.barUnit, years) : '',
        minutes: Math.max(0, number(b.minutes) || 0),
      };
    }).filter((b) => b.start && b.end);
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

  Object.assign(shared, { legend, accuracyChart, answerTimeChart, levelChart, timeChart });
})();
