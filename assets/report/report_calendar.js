// report_calendar.js: the calendar of the days played, month by month from
// Monday, each day with its number of games in words.
(function () {
  'use strict';

  const shared = window.__tirrowReport;
  const { columnHead, el, list, number, text } = shared;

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
    const head = columnHead(WEEKDAYS);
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

  Object.assign(shared, { calendarBlock });
})();
