// report_common.js: what every part of the progress report shares: its
// measures and words, the small helpers that make elements and read figures,
// the date axis of its charts and the note of the lines passed over. The
// first of the report's scripts; report.js, the last, draws the page.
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

  // ---------------------------------------------------------------------------
  // Dates, times and durations in Korean, from the figures' numbers
  // ---------------------------------------------------------------------------

  const DAY_MS = 24 * 3600 * 1000;
  const WEEKDAYS = '월화수목금토일';
  // A day counted from 1970-01-01 and a minute of that day, as a wall time in UTC.
  const dayTime = (day, minute) => (number(day) == null ? null : new Date(day * DAY_MS + (number(minute) || 0) * 60000));
  // "2026년 12월 14일 (월)"
  function koreanDate(d) {
    const weekday = WEEKDAYS[(d.getUTCDay() + 6) % 7];
    return `${d.getUTCFullYear()}년 ${d.getUTCMonth() + 1}월 ${d.getUTCDate()}일 (${weekday})`;
  }
  const shortDate = (d) => `${d.getUTCMonth() + 1}월 ${d.getUTCDate()}일`;
  const monthTick = (d) => `${d.getUTCFullYear()}년 ${d.getUTCMonth() + 1}월`;
  const two = (n) => String(n).padStart(2, '0');
  const clockTime = (d) => `${two(d.getUTCHours())}:${two(d.getUTCMinutes())}`;
  // "45초", "12분 30초", "1시간 5분": the hours with their minutes, or the
  // minutes with their seconds.
  function koreanDuration(total) {
    const s = Math.max(0, number(total) || 0);
    const hours = Math.floor(s / 3600);
    const minutes = Math.floor((s % 3600) / 60);
    const rest = s % 60;
    if (hours > 0) return minutes > 0 ? `${hours}시간 ${minutes}분` : `${hours}시간`;
    if (minutes > 0) return rest > 0 ? `${minutes}분 ${rest}초` : `${minutes}분`;
    return `${rest}초`;
  }
  // The name of a chart point or bar starting at d: a game's date and time, or
  // its day, week ("11월 2일 주"), month, year or run of years.
  function periodLabel(d, unit, years) {
    const year = d.getUTCFullYear();
    if (unit === 'game') return `${shortDate(d)} ${clockTime(d)}`;
    if (unit === 'week') return `${shortDate(d)} 주`;
    if (unit === 'month') return monthTick(d);
    if (unit === 'year') return years > 1 ? `${year}~${year + years - 1}년` : `${year}년`;
    return shortDate(d);
  }
  // Accuracy to one decimal and the level reached, worked out from the picks
  // as the program works them out for its summary.
  const accuracyOf = (correct, picks) => (picks > 0 ? Math.round((100 * correct / picks) * 10) / 10 : null);
  const levelReached = (picks) => (picks > 0 ? Math.min(20, Math.ceil(picks / 5)) : 0);

  // Figures written as arrays, one a row, each in the order of its columns'
  // names: as objects by those names.
  function byColumns(columns, rows) {
    const names = list(columns).map(text);
    return list(rows).map((values) => {
      const item = {};
      if (Array.isArray(values)) names.forEach((name, i) => { item[name] = values[i]; });
      return item;
    });
  }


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
    const tickFormat = span > 3 * 365 * day ? (d) => `${d.getUTCFullYear()}년` : span > 120 * day ? monthTick : shortDate;
    return { type: 'utc', ticks, tickFormat, inset: 24 };
  }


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

  // A table's head: one row of column headers.
  function columnHead(names) {
    const head = document.createElement('thead');
    const headRow = document.createElement('tr');
    for (const name of names) {
      const th = el('th', null, name);
      th.scope = 'col';
      headRow.append(th);
    }
    head.append(headRow);
    return head;
  }

  window.__tirrowReport = { INK, LINE, LABELLED_BARS, unitText, barTitle, el, columnHead, number, list, text,
    percent, seconds, monthTick, MAX_TICKS, timeAxis, MISSING, PRINTED_ROWS, PRINTED_FILES,
    SHOWN_GAMES, SHORT_TABLE_ROWS, STATUS_TEXT, skippedWhere, CHART_WIDTH, CHART_HEIGHT, CHART_FONT, dayTime,
    koreanDate, clockTime, koreanDuration, periodLabel, accuracyOf, levelReached, byColumns };
})();
