// page_week.js: the title card's week, on the page's side.
//
//  [X] a stamp for each day of this week, Monday first, under its short name:
//      a day played is a filled disc with a check, one not played an empty
//      ring, so the two differ without colour; today is outlined
//  [X] "이번 주 N일 연습했습니다." under them when a day was played
//  [X] screen readers hear each day as its name and whether it was played
// Everything comes from the game's state record ("weekDays", "weekLine"); the
// page counts nothing itself. Texts reach the document through textContent only.
// Requires: page.js before it.
// Adds: showWeek(state).

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { byId } = shared;

  // What a screen reader hears beside a day's name.
  const PLAYED_TEXT = '연습함';
  const TODAY_TEXT = '오늘';

  const week = byId('menu-week');
  const days = byId('menu-week-days');
  const line = byId('menu-week-line');

  // The record's text of the week shown, so an unchanged week is left alone.
  let shownText = null;

  function dayElement(day) {
    const element = document.createElement('li');
    element.className = 'week-day';
    element.classList.toggle('played', day.played === true);
    element.classList.toggle('today', day.today === true);
    const name = document.createElement('span');
    name.className = 'week-day-name';
    name.textContent = day.name == null ? '' : String(day.name);
    const stamp = document.createElement('span');
    stamp.className = 'week-stamp';
    stamp.setAttribute('aria-hidden', 'true');
    const heard = [day.played === true ? PLAYED_TEXT : '', day.today === true ? TODAY_TEXT : '']
      .filter(Boolean).join(', ');
    const said = document.createElement('span');
    said.className = 'visually-hidden';
    said.textContent = heard ? ` (${heard})` : '';
    element.append(name, stamp, said);
    return element;
  }

  function showWeek(state) {
    const list = Array.isArray(state.weekDays)
      ? state.weekDays.filter((day) => day && typeof day === 'object') : [];
    const text = state.weekLine == null ? '' : String(state.weekLine);
    week.hidden = list.length === 0;
    const record = JSON.stringify([list, text]);
    if (record === shownText) return;
    shownText = record;
    days.replaceChildren(...list.map(dayElement));
    line.textContent = text;
    line.hidden = text === '';
  }

  Object.assign(shared, { showWeek });
})();
