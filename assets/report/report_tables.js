// report_tables.js: the report's tables: a section's games (the latest shown,
// the rest folded), the overview of several people and the files read.
(function () {
  'use strict';

  const shared = window.__tirrowReport;
  const { MISSING, PRINTED_FILES, PRINTED_ROWS, SHORT_TABLE_ROWS, SHOWN_GAMES, STATUS_TEXT, accuracyOf, clockTime,
    columnHead, dayTime, el, koreanDate, koreanDuration, levelReached, number, percent, seconds, skippedWhere, text } = shared;

  // ---------------------------------------------------------------------------
  // Table of games
  // ---------------------------------------------------------------------------

  const COLUMNS = ['날짜', '시작', '걸린 시간', '결과', '맞힘 / 틀림', '정답률', '도달한 단계', '답한 시간'];

  function gameRow(game, index) {
    const row = document.createElement('tr');
    if (index >= PRINTED_ROWS) row.className = 'screen-only';
    // The two usual results come as 1 and 0, any other as the file wrote it.
    const status = game.status === 1 ? 'completed' : game.status === 0 ? 'stopped' : text(game.status);
    const start = dayTime(game.day, game.minute);
    const correct = number(game.correct) || 0;
    const wrong = number(game.wrong) || 0;
    const accuracy = accuracyOf(correct, correct + wrong);
    const answerTime = number(game.medianMs);
    const cells = [
      start ? koreanDate(start) : '',
      start ? clockTime(start) : '',
      koreanDuration(game.seconds),
      STATUS_TEXT[status] || status || '-',
      `${correct} / ${wrong}`,
      accuracy == null ? MISSING : percent(accuracy),
      `${levelReached(correct + wrong)}단계`,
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
      const head = columnHead(COLUMNS);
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
    // A report over several devices' folders says where each person's games came from.
    const sources = rows.some((row) => row && number(row.files) != null);
    const columns = overviewColumns(period);
    const head = columnHead(sources ? [...columns, '가져온 곳'] : columns);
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

  Object.assign(shared, { gamesTable, overviewBlock, filesReadBlock });
})();
