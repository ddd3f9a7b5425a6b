// game.test.js: the real game in build-web/ played through the host page:
// page buttons, keys and clicks on a canvas shown at another size than its
// own, the dialogs, P opening the page's players screen, the sessions file
// across a reload, and a page that misbehaves.
//
// Skipped when there is no build; ./web.sh --build-only makes one.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { describe, test } = require('node:test');

const { useWebBuild, lastState, oddCell, waitForState, pick } = require('./harness');

const web = useWebBuild();
const { skip } = web;
const gamePage = (...args) => web.gamePage(...args);

const RIGHT = '찾았습니다.';
const scrollTopOf = (page) => page.evaluate(() => document.getElementById('dialog-lines').scrollTop);
const WRONG = '다시 한 번 살펴보세요.';

describe('the real game in the page', { skip }, () => {
  test('the page button starts a game: HUD lines and the prompt block', async () => {
    const page = await gamePage();
    await page.click('#start-button');
    const state = await waitForState(page, (s) => s.hudVisible, 'the first question');
    assert.deepEqual(state.leftLines, ['단계 1', '문항 1 / 5']);
    assert.deepEqual(state.rightLines, ['점수 0']);
    assert.equal(state.contentBlocks.length, 1);
    const { x, y, w, h, text } = state.contentBlocks[0];
    assert.deepEqual([x, y, w, h, text], [140, 126, 1160, 93, '다른 하나를 찾아 주세요.']);
    assert.deepEqual(await page.locator('#hud-left').innerText().then((t) => t.split('\n')), ['단계 1', '문항 1 / 5']);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('Space starts a game too', async () => {
    const page = await gamePage();
    await page.evaluate(() => window.__tesselGameUi.focusCanvas());
    await page.keyboard.press('Space');
    const state = await waitForState(page, (s) => s.hudVisible, 'the first question');
    assert.deepEqual(state.leftLines, ['단계 1', '문항 1 / 5']);
    await page.context().close();
  });

  test('clicks on a canvas shown at another size pick the cell under the pointer', async () => {
    for (const size of [{ width: 1000, height: 700 }, { width: 2000, height: 1100 }]) {
      const page = await gamePage(size);
      const shown = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().width);
      assert.notEqual(shown, 1440);
      await page.click('#start-button');
      await waitForState(page, (s) => s.hudVisible, 'the first question');
      assert.equal(await pick(page, true), RIGHT);
      assert.equal(await pick(page, false), WRONG);
      assert.equal(await pick(page, true), RIGHT);
      const state = await lastState(page);
      assert.deepEqual(state.rightLines, ['점수 2']);
      assert.deepEqual(state.leftLines, ['단계 1', '문항 4 / 5']);
      await page.context().close();
    }
  });

  test('a finger tap on a touch screen picks the cell under it, once', async () => {
    const context = await web.browser.newContext({ viewport: { width: 800, height: 600 }, hasTouch: true, isMobile: true });
    const page = await gamePage(null, context);
    await page.tap('#start-button');
    await waitForState(page, (s) => s.hudVisible, 'the first question');
    const rect = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const odd = await oddCell(page);
    const x = 140 + (odd % 3) * 391 + 188;
    const y = 235 + Math.floor(odd / 3) * 307 + 146;
    await page.touchscreen.tap(rect.left + (x * rect.width) / 1440, rect.top + (y * rect.height) / 900);
    const toast = await waitForState(page, (s) => s.toastText !== '', 'the toast');
    assert.equal(toast.toastText, RIGHT);
    const next = await waitForState(page, (s) => s.toastText === '', 'the next question');
    assert.deepEqual(next.leftLines, ['단계 1', '문항 2 / 5'], 'one tap is one pick');
    assert.deepEqual(next.rightLines, ['점수 1']);
    await context.close();
  });

  test('on a tablet, by touch alone: the guide opens, shows its lines, scrolls and closes', async () => {
    // A small tablet on its side: the guide is longer than the dialog can show.
    const context = await web.browser.newContext({ viewport: { width: 1024, height: 600 }, hasTouch: true, isMobile: true });
    const page = await gamePage(null, context);
    const outline = () => page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    // The page gives the canvas the focus on load; nobody pressed a key.
    await page.waitForFunction(() => document.activeElement.id === 'canvas');
    assert.equal(await outline(), 'none', 'no focus outline after the load');

    await page.tap('#guide-button');
    const guide = await waitForState(page, (s) => s.modalKicker === 'GUIDE', 'the guide');
    assert.equal(guide.primaryLabel, '메인으로');
    assert.match(guide.modalBody, /^메인으로 버튼/);
    const lines = await page.$$eval('#dialog-lines > li', (items) => items.map((li) => li.textContent));
    assert.deepEqual(lines, guide.modalLines);
    assert.ok(lines.some((line) => line.includes('치매를 진단하거나 치료하지 않습니다')));
    assert.equal(await outline(), 'none', 'no focus outline after a tap');

    // The lines scroll inside the dialog by a finger's swipe; the button stays in view.
    const room = await page.evaluate(() => {
      const lines = document.getElementById('dialog-lines');
      return lines.scrollHeight - lines.clientHeight;
    });
    assert.ok(room > 0, 'the guide is longer than its dialog');
    const box = await page.locator('#dialog-lines').boundingBox();
    // A finger laid on the text and drawn up, as the system's touch input sends it.
    const cdp = await context.newCDPSession(page);
    const x = Math.round(box.x + box.width / 2);
    const from = Math.round(box.y + box.height * 0.8);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y: from }] });
    // Moves a frame apart, as a finger's are: sent all at once, the browser may
    // take them for one jump rather than a scroll.
    for (let i = 1; i <= 10; i++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: from - i * 12 }] });
      await page.waitForTimeout(16);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(() => document.getElementById('dialog-lines').scrollTop > 0, null, { timeout: 3000 })
      .catch(() => {});
    assert.ok(await page.evaluate(() => document.getElementById('dialog-lines').scrollTop) > 0, 'the swipe scrolled the guide');
    assert.ok(await page.isVisible('#dialog-primary'));
    const button = await page.locator('#dialog-primary').boundingBox();
    assert.ok(button.y + button.height <= 600, 'the button is on the screen');

    // A tap while the text still glides only stops it, as on any tablet: wait till it rests.
    let last = -1;
    for (let now = await scrollTopOf(page); now !== last; now = await scrollTopOf(page)) {
      last = now;
      await page.waitForTimeout(150);
    }
    await page.tap('#dialog-primary');
    await waitForState(page, (s) => s.menuVisible, 'the menu again');
    assert.ok(await page.isHidden('#dialog'));
    assert.deepEqual(page.scriptErrors.map(String), []);
    await context.close();
  });

  test('the guide by keys: I opens it, End and Home scroll it, Esc leaves; Tab shows the focus outline', async () => {
    const page = await gamePage({ width: 1024, height: 640 });
    await page.evaluate(() => window.__tesselGameUi.focusCanvas());
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid',
      'the focus outline shows once the focus moved by keys');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('KeyI');
    await waitForState(page, (s) => s.modalKicker === 'GUIDE', 'the guide');
    await page.waitForSelector('#dialog', { state: 'visible' });
    const scrollTop = () => page.evaluate(() => document.getElementById('dialog-lines').scrollTop);
    const room = await page.evaluate(() => {
      const lines = document.getElementById('dialog-lines');
      return lines.scrollHeight - lines.clientHeight;
    });
    assert.ok(room > 0, 'the guide is longer than its dialog at this size');
    await page.keyboard.press('End');
    await page.waitForFunction((end) => document.getElementById('dialog-lines').scrollTop >= end - 1, room);
    await page.keyboard.press('Home');
    await page.waitForFunction(() => document.getElementById('dialog-lines').scrollTop === 0);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.getElementById('dialog-lines').scrollTop > 0);
    assert.ok(await scrollTop() < room, 'one line, not the whole guide');
    await page.keyboard.press('Escape');
    await waitForState(page, (s) => s.menuVisible, 'the menu again');
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('I held down while the guide opens: the guide takes the keys once it is let go, and the next I opens it again', async () => {
    const page = await gamePage({ width: 1024, height: 640 });
    await page.evaluate(() => window.__tesselGameUi.focusCanvas());
    const focusedId = () => page.evaluate(() => document.activeElement.id);
    for (const round of [1, 2]) {
      // An unhurried hand: the guide is up long before the key comes back.
      await page.keyboard.down('KeyI');
      await waitForState(page, (s) => s.modalKicker === 'GUIDE', `the guide, round ${round}`);
      await page.waitForSelector('#dialog', { state: 'visible' });
      await page.waitForTimeout(300);
      assert.equal(await focusedId(), 'canvas', `round ${round}: the key held is let go on the canvas`);
      await page.keyboard.up('KeyI');
      await page.waitForFunction(() => document.activeElement.id === 'dialog-primary');
      await page.keyboard.press('Escape');
      await waitForState(page, (s) => s.menuVisible, `the menu again, round ${round}`);
      await page.waitForFunction(() => document.activeElement.id === 'canvas');
    }
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('P on the title screen opens the page\'s players screen, never a blank page', async () => {
    const page = await gamePage({ width: 1200, height: 800 });
    const added = await page.evaluate(() => window.Module.ccall('tirrow_add_player', 'string', ['string'], ['김영희']));
    assert.equal(added, '');
    const focusedId = () => page.evaluate(() => document.activeElement.id);
    const sent = () => page.evaluate(() => window.__tirrowTest.setStateCalls);
    // P pressed slowly the first time, as an unhurried hand does: let go only
    // after the screen was asked for, the game must still hear it let go, or
    // it takes the next P for a key held down and ignores it.
    const slowly = async () => {
      await page.keyboard.down('KeyP');
      await page.waitForTimeout(400);
      await page.keyboard.up('KeyP');
    };
    const ways = [
      // As a new user would: a click beside the menu card, where nothing is.
      ['a click on the title screen\'s background', () => page.mouse.click(40, 400), slowly],
      ['Tab round to the canvas', async () => {
        for (let i = 0; i < 12 && (await focusedId()) !== 'canvas'; i++) await page.keyboard.press('Tab');
      }, () => page.keyboard.press('KeyP')],
    ];
    for (const [way, reachTheCanvas, pressP] of ways) {
      await reachTheCanvas();
      assert.equal(await focusedId(), 'canvas', way);
      const before = await sent();
      await pressP();
      await page.waitForSelector('#players', { state: 'visible' });
      assert.ok(await page.isHidden('#menu'), way);
      assert.deepEqual(await page.$$eval('#players-list .player-name', (names) => names.map((n) => n.textContent)),
        ['김영희'], way);
      assert.equal(await page.evaluate(() => document.activeElement.closest('#players') !== null), true,
        `${way}: the keys are the players screen's`);
      // The game stayed on its title screen: it sent the page no other state.
      await page.waitForTimeout(300);
      assert.equal(await sent(), before, way);
      assert.equal((await lastState(page)).menuVisible, true, way);
      // The screen works: its "돌아가기" leads back to the title.
      await page.click('#players-back');
      await page.waitForSelector('#menu', { state: 'visible' });
      assert.ok(await page.isHidden('#players'), way);
    }
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('a question that waits sends the page nothing', async () => {
    const page = await gamePage();
    await page.click('#start-button');
    await waitForState(page, (s) => s.hudVisible, 'the first question');
    await page.waitForTimeout(300);
    const before = await page.evaluate(() => window.__tirrowTest.setStateCalls);
    await page.waitForTimeout(2000);
    assert.equal(await page.evaluate(() => window.__tirrowTest.setStateCalls), before);
    await page.context().close();
  });

  test('a game resting between moves answers a page button, a pick and keys', async () => {
    const page = await gamePage();
    // The game slows to its heartbeat once its picture has stood still a while.
    const rested = () => page.waitForFunction(() => window.Module._tirrow_resting() === 1, null, { timeout: 10000 });

    await rested();
    await page.click('#start-button');
    await waitForState(page, (s) => s.hudVisible, 'the first question');

    await rested();
    assert.equal(await pick(page, true), RIGHT);
    assert.deepEqual((await lastState(page)).leftLines, ['단계 1', '문항 2 / 5']);

    await rested();
    const expected = (await oddCell(page)) === 0 ? RIGHT : WRONG;
    await page.keyboard.press('Space');  // picks the focused cell, the first
    assert.equal((await waitForState(page, (s) => s.toastText !== '', 'the toast')).toastText, expected);
    await waitForState(page, (s) => s.toastText === '', 'the end of the toast');

    await rested();
    await page.keyboard.press('Escape');
    await waitForState(page, (s) => s.menuVisible, 'the menu');
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('a game with a pick stamps today on the title card, one without does not, and the stamp outlives a reload', async () => {
    const page = await gamePage({ width: 390, height: 844 });
    const dayShown = () => page.$$eval('#menu-week-days > li', (days) =>
      days.map((day) => [day.classList.contains('played'), day.classList.contains('today')]));
    const first = await lastState(page);
    assert.deepEqual(first.weekDays.map((day) => day.name), ['월', '화', '수', '목', '금', '토', '일']);
    assert.ok(first.weekDays.every((day) => !day.played), 'a new browser has played on no day');
    assert.equal(first.weekLine, '');
    assert.ok(await page.isHidden('#menu-week-line'));

    // Started and left before any pick: no day.
    await page.click('#start-button');
    await waitForState(page, (s) => s.hudVisible, 'the first question');
    await page.keyboard.press('Escape');
    let title = await waitForState(page, (s) => s.menuVisible, 'the title');
    assert.ok(title.weekDays.every((day) => !day.played));

    // One pick, then left: today is stamped at once.
    await page.click('#start-button');
    await waitForState(page, (s) => s.hudVisible, 'the first question');
    await pick(page, false);
    await page.keyboard.press('Escape');
    title = await waitForState(page, (s) => s.menuVisible && s.weekLine !== '', 'the title with its stamp');
    const today = title.weekDays.findIndex((day) => day.today);
    assert.deepEqual(title.weekDays.map((day) => day.played), title.weekDays.map((_, k) => k === today));
    assert.equal(title.weekLine, '이번 주 1일 연습했습니다.');
    await page.waitForSelector('#menu-week-line', { state: 'visible' });
    assert.equal(await page.textContent('#menu-week-line'), '이번 주 1일 연습했습니다.');
    assert.deepEqual((await dayShown())[today], [true, true]);

    // Read back from the browser's storage at the next start.
    await page.waitForTimeout(500);
    await page.reload();
    await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1, null, { timeout: 20000 });
    const again = await waitForState(page, (s) => s.menuVisible, 'the title after a reload');
    assert.equal(again.weekLine, '이번 주 1일 연습했습니다.');
    assert.equal(again.weekDays[today].played, true);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('levels, dialogs and a stopped row that outlives a reload and downloads as it is, its answers beside it', async () => {
    const context = await web.browser.newContext({ viewport: { width: 1200, height: 800 }, acceptDownloads: true });
    const page = await gamePage(null, context);
    await page.click('#start-button');
    await waitForState(page, (s) => s.hudVisible, 'the first question');
    for (const right of [true, true, false, true, false]) await pick(page, right);
    const dialog = await waitForState(page, (s) => s.modalVisible, 'the level-complete dialog');
    assert.deepEqual(dialog.modalLines, ['이번 단계에서 찾은 그림 3 / 5']);
    assert.equal(await page.locator('#dialog-lines').innerText(), '이번 단계에서 찾은 그림 3 / 5');

    await page.click('#dialog-primary');  // 다음 단계
    const level2 = await waitForState(page, (s) => s.hudVisible, 'level 2');
    assert.deepEqual(level2.leftLines, ['단계 2', '문항 1 / 5']);
    for (const right of [true, false, true, true, true]) await pick(page, right);
    await waitForState(page, (s) => s.modalVisible, 'the second level-complete dialog');
    await page.click('#dialog-secondary');  // 메인으로
    await waitForState(page, (s) => s.menuVisible, 'the menu');

    // The row was synced to the browser's storage: a reload still has it.
    await page.waitForTimeout(500);
    await page.reload();
    await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1, null, { timeout: 20000 });
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 10000 });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-button')]);
    const csv = fs.readFileSync(await download.path(), 'utf8');
    const lines = csv.split('\r\n');
    assert.equal(lines.at(-1), '', 'every row ends with CR LF');
    assert.equal(lines[0], 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
      'correct_actions,wrong_actions,hints_used,restarts,score');
    assert.equal(lines.length, 3, 'the header and one row');
    const row = lines[1].split(',');
    assert.deepEqual([row[0], row[1], row[5], row[7], row[8], row[11]],
      ['velno_45_visual_discrimination', 'stopped', 'ko', '7', '3', '7']);

    // The answers by their own button: a row per pick, in order, joined to the game's row.
    const [answers] = await Promise.all([page.waitForEvent('download'), page.click('#answers-button')]);
    const device = await page.textContent('#device-name');
    assert.equal(answers.suggestedFilename(), `이름 없이_${device}_답변.csv`);
    const answerLines = fs.readFileSync(await answers.path(), 'utf8').split('\r\n');
    // A new answers file opens with a byte-order mark, for the spreadsheets that need one to read Korean.
    assert.equal(answerLines[0], '\uFEFFstarted_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,answer_ms,input');
    assert.equal(answerLines.at(-1), '', 'every row ends with CR LF');
    const picks = answerLines.slice(1, -1).map((line) => line.split(','));
    assert.deepEqual(picks.map((a) => [a[0], a[1], a[2], a[8]].join(' ')),
      [...[1, 1, 0, 1, 0].map((right, k) => `${row[2]} 1 ${k + 1} ${right}`),
        ...[1, 0, 1, 1, 1].map((right, k) => `${row[2]} 2 ${k + 1} ${right}`)]);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await context.close();
  });

  test('a page without its user-interface object still runs the game', async () => {
    const page = await gamePage();
    await page.evaluate(() => {
      delete window.__tesselGameUi;
      document.getElementById('canvas').focus();
    });
    const white = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [...c.getContext('2d').getImageData(328, 381, 1, 1).data.slice(0, 3)];
    });
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.Module._tirrow_current_odd_cell() >= 0, null, { timeout: 5000 });
    await page.waitForTimeout(200);
    const pixel = await white();
    assert.notDeepEqual(pixel, [246, 251, 250], 'the board is drawn on the canvas');
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('a page whose setState throws still runs the game and takes input', async () => {
    const page = await gamePage();
    await page.evaluate(() => {
      window.setStateAttempts = 0;
      window.__tesselGameUi.setState = () => {
        window.setStateAttempts += 1;
        throw new Error('the page broke');
      };
      window.__tesselGameUi.focusCanvas();
    });
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.Module._tirrow_current_odd_cell() >= 0, null, { timeout: 5000 });
    await page.keyboard.press('Space');  // picks the focused cell 0
    await page.waitForTimeout(1000);     // the toast runs out: the next question
    assert.ok(await page.evaluate(() => window.setStateAttempts) >= 1);
    assert.ok(await oddCell(page) >= 0, 'the game went on to the next question');
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });
});
