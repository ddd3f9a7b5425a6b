// report_first_last.js: the first games beside the last, and each kind of
// question among them, worded neutrally.
(function () {
  'use strict';

  const shared = window.__tirrowReport;
  const { MISSING, columnHead, el, list, number, percent, seconds, text } = shared;

  // ---------------------------------------------------------------------------
  // First games beside the last, and the calendar of the days played
  // ---------------------------------------------------------------------------

  const firstLastColumns = ['날짜', '정답률', '도달한 단계', '걸린 시간'];

  function sideTable(caption, side) {
    const table = el('table', 'first-last-side');
    table.append(el('caption', null, caption));
    const head = columnHead(firstLastColumns);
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

  Object.assign(shared, { firstLastBlock });
})();
