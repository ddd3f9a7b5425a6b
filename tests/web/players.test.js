// players.test.js: who plays, on the host page with the fake game: the title
// screen's "<이름> 님" and "사람 바꾸기", the players screen, the name field,
// this device's name, and the sessions file and the answers file saved and
// shared under the player's and the device's names.
//
// The fake game keeps its players in memory and records every call the page
// makes, so these tests read both what the page shows and what it asked.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { describe, test } = require('node:test');

const { closePage, useFakeGame } = require('./harness');
const { PAYLOADS } = require('./fake_game');

const fake = useFakeGame();

const TABLET = { width: 820, height: 1180 };
const TOUCH = { hasTouch: true, isMobile: true };
const DESKTOP = { width: 1280, height: 800 };
const SESSIONS = 'velno_45_visual_discrimination_sessions.csv';
const ANSWERS = 'velno_45_visual_discrimination_answers.csv';

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

// What the title screen says of who plays: "<이름> 님", or '' for no name.
function titlePlayer(page) {
  return page.evaluate(() => {
    const line = document.getElementById('menu-player');
    return line.getClientRects().length > 0 ? document.getElementById('menu-player-name').textContent : '';
  });
}

// The names on the players screen, top to bottom.
function listedNames(page) {
  return page.$$eval('#players-list .player-name', (names) => names.map((n) => n.textContent));
}

// The players as the fake game keeps them, and who plays now.
function gamePlayers(page) {
  return page.evaluate(() => ({
    names: window.__fakeGame.players.map((p) => p.name),
    current: window.__fakeGame.current(),
  }));
}

function calls(page) {
  return page.evaluate(() => window.__fakeGame.calls);
}

// The focused element: its id, or a player's button as "김영희" and its
// rename button as "이름 고치기 김영희".
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    const row = element.closest('.player-row');
    if (!row) return element.id;
    const name = row.querySelector('.player-name').textContent;
    return element.classList.contains('player-rename') ? `이름 고치기 ${name}` : name;
  });
}

// Players played before this visit, most recently played first.
function addPlayers(page, names) {
  return page.evaluate((list) => window.__fakeGame.addPlayers(list), names);
}

function choose(page, name) {
  return page.evaluate((who) => window.Module.ccall('tirrow_choose_player', 'number', ['string'], [who]), name);
}

function setFile(page, path, text) {
  return page.evaluate(([file, csv]) => window.__fakeGame.files.set(file, csv), [path, text]);
}

// This device's name as the title screen shows it.
function deviceName(page) {
  return page.textContent('#device-name');
}

// Names this device by its field on the title screen, by taps; returns the
// refusal line, '' when the name was taken.
async function nameDevice(page, typed) {
  if (await page.isHidden('#name-form')) {
    await page.click('#device-button');
    await page.waitForSelector('#name-form', { state: 'visible' });
  }
  await page.fill('#name-input', typed);
  await page.click('#name-ok');
  return (await page.isVisible('#name-form')) ? page.textContent('#name-problem') : '';
}

// Nothing of who plays went through the game's state or its actions.
async function assertStateUntouched(page) {
  const states = await page.evaluate(() => window.__tirrowTest.states);
  assert.ok(states.every((text) => text === PAYLOADS.MENU), 'the page received menu states only');
  assert.deepEqual(await page.evaluate(() => window.__fakeGame.taken), [], 'no action reached the game');
}

// A finger laid on an element's middle and drawn up by `distance` pixels.
async function swipeUp(page, selector, distance) {
  const box = await page.locator(selector).boundingBox();
  const cdp = await page.context().newCDPSession(page);
  const x = Math.round(box.x + box.width / 2);
  const from = Math.round(box.y + box.height * 0.8);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y: from }] });
  for (let i = 1; i <= 10; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: from - (i * distance) / 10 }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// ---------------------------------------------------------------------------
// By touch on a tablet
// ---------------------------------------------------------------------------

describe('who plays, by touch on a tablet', () => {
  test('two players added by typing, a refused name, each chosen, then no name', async () => {
    const page = await fake.gamePage(TABLET, TOUCH);

    // No player ever added: the title as before, with "사람 바꾸기".
    assert.equal(await titlePlayer(page), '');
    assert.equal(await page.textContent('#players-button'), '사람 바꾸기');
    await page.tap('#players-button');
    await page.waitForSelector('#players', { state: 'visible' });
    assert.ok(await page.isHidden('#menu'));
    assert.equal(await page.textContent('#players-empty'), '아직 추가한 사람이 없습니다.');
    assert.deepEqual(await listedNames(page), []);

    for (const name of ['김영희', '박철수']) {
      await page.tap('#players-add');
      await page.waitForSelector('#name-form', { state: 'visible' });
      assert.equal(await page.textContent('#name-title'), '새 사람 추가');
      assert.equal(await focused(page), 'name-input', 'the field takes the focus for the on-screen keyboard');
      await page.keyboard.type(name);
      await page.tap('#name-ok');
      await page.waitForSelector('#menu', { state: 'visible' });
      assert.ok(await page.isHidden('#name-form'));
      assert.equal(await titlePlayer(page), `${name} 님`);
      if (name === '김영희') await page.tap('#players-button');
    }
    assert.deepEqual(await gamePlayers(page), { names: ['박철수', '김영희'], current: '박철수' });

    // A name taken already: the game's line under the field, the text kept, nothing made.
    await page.tap('#players-button');
    assert.deepEqual(await listedNames(page), ['박철수', '김영희']);
    await page.tap('#players-add');
    await page.fill('#name-input', '김영희');
    await page.tap('#name-ok');
    assert.equal(await page.textContent('#name-problem'), '이미 있는 이름입니다. 다른 이름을 적어 주세요.');
    assert.equal(await page.getAttribute('#name-problem', 'role'), 'alert');
    assert.ok(await page.isVisible('#name-problem'));
    assert.equal(await page.inputValue('#name-input'), '김영희', 'the slip stays to be mended');
    assert.equal(await page.getAttribute('#name-input', 'aria-invalid'), 'true');
    assert.deepEqual(await gamePlayers(page), { names: ['박철수', '김영희'], current: '박철수' });
    await page.tap('#name-cancel');
    await page.waitForSelector('#players', { state: 'visible' });

    // Each chosen by a tap on the name; the list follows the game's order.
    await page.tap('#players-list li:nth-child(2) .player-choose');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.equal(await titlePlayer(page), '김영희 님');
    await page.tap('#players-button');
    assert.deepEqual(await listedNames(page), ['김영희', '박철수']);
    assert.equal(await page.getAttribute('#players-list li:nth-child(1) .player-choose', 'aria-current'), 'true');
    await page.tap('#players-list li:nth-child(2) .player-choose');
    assert.equal(await titlePlayer(page), '박철수 님');

    // No name: the title names no one.
    await page.tap('#players-button');
    await page.tap('#players-unnamed');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.equal(await titlePlayer(page), '');
    assert.equal((await gamePlayers(page)).current, null);

    // "돌아가기" leaves the screen and changes nothing.
    const before = (await calls(page)).length;
    await page.tap('#players-button');
    await page.tap('#players-back');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.equal((await calls(page)).length, before);

    assert.deepEqual((await calls(page)).filter(([name]) => name === 'tirrow_choose_player'),
      [['tirrow_choose_player', '김영희'], ['tirrow_choose_player', '박철수'], ['tirrow_choose_player', '']]);
    await assertStateUntouched(page);
    await closePage(page);
  });

  test('each player shows a coloured initial and the name; "이름 고치기" mends a slip in place', async () => {
    const page = await fake.gamePage(TABLET, TOUCH);
    await addPlayers(page, ['이순자', '김영히', '박철수']);
    await choose(page, '김영히');
    await page.tap('#players-button');
    assert.deepEqual(await listedNames(page), ['김영히', '이순자', '박철수']);

    const rows = await page.$$eval('#players-list .player-row', (items) => items.map((row) => {
      const initial = row.querySelector('.initial');
      return {
        initial: initial.textContent,
        hidden: initial.getAttribute('aria-hidden'),
        background: getComputedStyle(initial).backgroundColor,
        color: getComputedStyle(initial).color,
      };
    }));
    assert.deepEqual(rows.map((r) => r.initial), ['김', '이', '박']);
    assert.ok(rows.every((r) => r.hidden === 'true' && r.color === 'rgb(255, 255, 255)'));
    assert.equal(new Set(rows.map((r) => r.background)).size, 3, 'a colour each');

    // A name refused while mending changes nothing; the next one takes.
    await page.tap('#players-list li:nth-child(1) .player-rename');
    await page.waitForSelector('#name-form', { state: 'visible' });
    assert.equal(await page.textContent('#name-title'), '이름 고치기');
    assert.equal(await page.inputValue('#name-input'), '김영히');
    await page.fill('#name-input', '박철수');
    await page.tap('#name-ok');
    assert.equal(await page.textContent('#name-problem'), '이미 있는 이름입니다. 다른 이름을 적어 주세요.');
    await page.fill('#name-input', '김영희');
    await page.tap('#name-ok');
    await page.waitForSelector('#players', { state: 'visible' });
    assert.deepEqual(await listedNames(page), ['김영희', '이순자', '박철수'], 'renamed in its place');
    assert.equal(await page.textContent('#players-list li:nth-child(1) .initial'), '김');
    assert.deepEqual((await calls(page)).filter(([name]) => name === 'tirrow_rename_player'),
      [['tirrow_rename_player', '김영히', '박철수'], ['tirrow_rename_player', '김영히', '김영희']]);

    await page.tap('#players-back');
    assert.equal(await titlePlayer(page), '김영희 님');
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// The game's own way there
// ---------------------------------------------------------------------------

describe('the game asking for the players screen (P on its canvas)', () => {
  test('opens it over the title screen only, once the game\'s frame is over and the key is let go', async () => {
    const page = await fake.gamePage(DESKTOP);
    await addPlayers(page, ['김영희']);
    const ask = (then) => page.evaluate((next) => {
      window.__tesselGameUi.openPlayers();
      // Whatever the same frame of the game does after asking.
      if (next) window.__fakeGame.sync(window.__fakeGame.payloads[next]);
    }, then);
    const settle = () => page.evaluate(() => new Promise((done) => setTimeout(done, 50)));
    const cases = [
      { what: 'over the title screen', open: async () => {}, then: null, shown: true },
      { what: 'a frame that left the title screen', open: async () => {}, then: 'PLAYING', shown: false },
      { what: 'over the report', open: () => page.click('#report-button'), then: null, shown: false },
    ];
    for (const c of cases) {
      await c.open();
      await ask(c.then);
      await settle();
      assert.equal(await page.isVisible('#players'), c.shown, c.what);
      if (c.shown) {
        assert.ok(await page.isHidden('#menu'), c.what);
        assert.equal(await focused(page), '김영희', `${c.what}: the keys are the screen's`);
        await page.keyboard.press('Escape');
        await page.waitForSelector('#menu', { state: 'visible' });
      }
      if (c.then) await page.evaluate(() => window.__fakeGame.sync(window.__fakeGame.payloads.MENU));
    }
    assert.deepEqual(await calls(page), [], 'nothing asked of the game');
    await closePage(page);
  });

  test('waits for the key held on the canvas to be let go there, so that the game hears it', async () => {
    const page = await fake.gamePage(DESKTOP);
    const heard = () => page.evaluate(() => window.upsOnCanvas);
    await page.evaluate(() => {
      window.upsOnCanvas = 0;
      window.__tesselGameUi.focusCanvas();
      // After the page's own listeners, as the game's are.
      document.getElementById('canvas').addEventListener('keyup', () => { window.upsOnCanvas += 1; });
    });
    await page.keyboard.down('ShiftLeft');
    await page.keyboard.down('KeyP');
    await page.evaluate(() => window.__tesselGameUi.openPlayers());
    await page.waitForTimeout(200);
    assert.ok(await page.isHidden('#players'), 'not while P is held');
    await page.keyboard.up('KeyP');
    await page.waitForTimeout(200);
    assert.ok(await page.isHidden('#players'), 'not while Shift is held');
    await page.keyboard.up('ShiftLeft');
    await page.waitForSelector('#players', { state: 'visible' });
    assert.equal(await heard(), 2, 'both keys were let go on the canvas');
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// The name field
// ---------------------------------------------------------------------------

describe('the name field', () => {
  test('hands the game the name in NFC, whatever the keyboard composed', async () => {
    const page = await fake.gamePage(DESKTOP);
    const decomposed = '김영희'.normalize('NFD');
    assert.notEqual(decomposed, '김영희');
    await page.click('#players-button');
    await page.click('#players-add');
    await page.fill('#name-input', decomposed);
    await page.click('#name-ok');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.deepEqual(await calls(page), [['tirrow_add_player', '김영희']]);
    assert.equal(await titlePlayer(page), '김영희 님');
    await closePage(page);
  });

  test('a game that cannot answer leaves the field open with a line of its own', async () => {
    const page = await fake.gamePage(DESKTOP);
    await page.click('#players-button');
    await page.click('#players-add');
    await page.evaluate(() => { window.Module.ccall = () => { throw new Error('the game broke'); }; });
    await page.fill('#name-input', '김영희');
    await page.click('#name-ok');
    assert.equal(await page.textContent('#name-problem'), '이름을 저장하지 못했습니다. 다시 한 번 눌러 주세요.');
    assert.ok(await page.isVisible('#name-form'));
    assert.equal(await page.inputValue('#name-input'), '김영희');
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// By keys
// ---------------------------------------------------------------------------

describe('who plays, by keys', () => {
  test('Tab order on the title and in the players screen; Up, Down, Enter and Escape in the list', async () => {
    const page = await fake.gamePage(DESKTOP);
    await addPlayers(page, ['김영희', '박철수', '이순자']);
    await choose(page, '박철수');  // the order is now 박철수, 김영희, 이순자
    await page.evaluate(() => window.__tesselGameUi.focusCanvas());

    const title = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      title.push(await focused(page));
    }
    assert.deepEqual(title, ['start-button', 'guide-button', 'players-button', 'report-button']);

    // Shift+Tab back to "사람 바꾸기"; Enter opens the screen on who plays now.
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#players', { state: 'visible' });
    assert.equal(await focused(page), '박철수');

    // Tab goes round one row of the list and the screen's buttons, never out.
    const ring = [];
    for (let i = 0; i < 5; i++) {
      await page.keyboard.press('Tab');
      ring.push(await focused(page));
    }
    assert.deepEqual(ring, ['이름 고치기 박철수', 'players-add', 'players-unnamed', 'players-back', '박철수']);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'players-back');
    await page.keyboard.press('Tab');

    // Down and Up move between the players, in the same column.
    const moves = [];
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'Tab', 'ArrowUp', 'Shift+Tab']) {
      await page.keyboard.press(key);
      moves.push(await focused(page));
    }
    assert.deepEqual(moves, ['김영희', '이순자', '이순자', '김영희', '이름 고치기 김영희', '이름 고치기 박철수', '박철수']);

    // Escape goes back without a change, to the button that opened the screen.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.ok(await page.isHidden('#players'));
    assert.equal(await focused(page), 'players-button');
    assert.equal(await titlePlayer(page), '박철수 님');
    assert.deepEqual(await calls(page), [['tirrow_choose_player', '박철수']]);

    // Enter chooses the focused player, once.
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.equal(await titlePlayer(page), '이순자 님');
    assert.deepEqual((await calls(page)).slice(1), [['tirrow_choose_player', '이순자']]);
    assert.equal(await focused(page), 'players-button');
    await assertStateUntouched(page);
    await closePage(page);
  });

  test('Enter in the field acts once, held down or not; never while a syllable is composed', async () => {
    const context = await fake.browser.newContext({ viewport: DESKTOP });
    // Before the page's own listeners: what reaches the document, where the game would hear it.
    await context.addInitScript(() => {
      window.keysReachingGame = 0;
      document.addEventListener('keydown', () => { window.keysReachingGame += 1; }, true);
    });
    const page = await context.newPage();
    page.scriptErrors = [];
    page.on('pageerror', (error) => page.scriptErrors.push(error));
    await page.goto(fake.server.url + '?test=1');
    await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1);

    await page.click('#players-button');
    await page.click('#players-add');
    const reached = await page.evaluate(() => window.keysReachingGame);

    // The input method composing "김": its Enter commits the syllable, nothing more.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: '기', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.imeSetComposition', { text: '김', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 229 });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
    await cdp.send('Input.insertText', { text: '김' });
    assert.deepEqual(await calls(page), []);
    assert.ok(await page.isVisible('#name-form'));

    // Enter held down: the first press adds, the repeats do nothing at all.
    await page.keyboard.type('영희');
    assert.equal(await page.inputValue('#name-input'), '김영희');
    await page.keyboard.down('Enter');
    await page.keyboard.down('Enter');
    await page.keyboard.down('Enter');
    await page.keyboard.up('Enter');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.ok(await page.isHidden('#players'));
    assert.deepEqual(await calls(page), [['tirrow_add_player', '김영희']]);
    assert.equal(await titlePlayer(page), '김영희 님');
    assert.equal(await page.evaluate(() => window.keysReachingGame), reached, 'no key reached the game');

    // Escape in the field goes back to the list, Escape there to the title.
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'players-add');
    await page.keyboard.press('Enter');
    await page.keyboard.type('박');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#players', { state: 'visible' });
    assert.equal(await focused(page), 'players-add');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.deepEqual(await calls(page), [['tirrow_add_player', '김영희']]);
    await assertStateUntouched(page);
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// A hundred players
// ---------------------------------------------------------------------------

describe('a hundred players', () => {
  test('the list scrolls by touch, wheel and keys; the focused one comes into view; the buttons stay in view', async () => {
    const page = await fake.gamePage(TABLET, TOUCH);
    const names = Array.from({ length: 100 }, (_, i) => `사람${i + 1}`);
    await addPlayers(page, names);
    await page.tap('#players-button');
    await page.waitForSelector('#players', { state: 'visible' });
    assert.deepEqual(await listedNames(page), names);

    const list = () => page.$eval('#players-list', (l) => ({ top: l.scrollTop, room: l.scrollHeight - l.clientHeight }));
    assert.ok((await list()).room > 0, 'a hundred rows are more than the screen holds');
    for (const button of ['#players-add', '#players-unnamed', '#players-back']) {
      const box = await page.locator(button).boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= TABLET.height, `${button} is on the screen`);
    }

    await swipeUp(page, '#players-list', 300);
    await page.waitForFunction(() => document.getElementById('players-list').scrollTop > 0, null, { timeout: 3000 })
      .catch(() => {});
    assert.ok((await list()).top > 0, 'a swipe scrolls the list');
    await page.evaluate(() => { document.getElementById('players-list').scrollTop = 0; });
    const box = await page.locator('#players-list').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, 400);
    await page.waitForFunction(() => document.getElementById('players-list').scrollTop > 0);

    // The focused row is always wholly inside the list's visible part.
    const inView = () => page.evaluate(() => {
      const list = document.getElementById('players-list').getBoundingClientRect();
      const row = document.activeElement.closest('.player-row').getBoundingClientRect();
      return row.top >= list.top && row.bottom <= list.bottom;
    });
    await page.focus('#players-list li:first-child .player-choose');
    const seen = [];
    for (const key of ['End', 'ArrowUp', 'Home', 'PageDown', 'ArrowDown']) {
      await page.keyboard.press(key);
      seen.push(await focused(page));
      assert.ok(await inView(), `after ${key} the focused row is in view`);
    }
    assert.equal(seen[0], '사람100');
    assert.equal(seen[1], '사람99');
    assert.equal(seen[2], '사람1');
    const paged = Number(seen[3].slice(2));
    assert.ok(paged > 2 && paged < 100, `Page Down moves by a screenful (to ${seen[3]})`);
    assert.equal(seen[4], `사람${paged + 1}`);
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(page), '사람100', 'the last stays the last');

    await page.keyboard.press('Enter');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.equal(await titlePlayer(page), '사람100 님');
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// This device's name
// ---------------------------------------------------------------------------

describe('this device\'s name', () => {
  const REFUSED_SIGN = '기기 이름에 _ / \\ : * ? " < > | 는 쓸 수 없습니다.';
  const REFUSED_INVISIBLE = '기기 이름에 보이지 않는 글자는 쓸 수 없습니다.';
  const REFUSED_DOT = '기기 이름은 점(.)으로 시작하거나 끝날 수 없습니다.';

  test('is made up once, easy to read aloud, and kept across a reload', async () => {
    const page = await fake.gamePage(TABLET, TOUCH);
    const made = await deviceName(page);
    assert.match(made, /^[ACEFHJKMNPRTWXY34679]{4}$/);
    assert.equal(await page.textContent('#device-line p'), `이 기기의 이름: ${made}`);
    await page.reload();
    await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1);
    assert.equal(await deviceName(page), made);
    await closePage(page);
  });

  // The table the game's own test reads too, so that the page and the
  // report never disagree on which names a device may have.
  test('takes exactly the names the game takes', async () => {
    const table = fs.readFileSync(`${__dirname}/../fixtures/device_names.tsv`, 'utf8').split('\n')
      .filter((line) => line !== '' && !line.startsWith('#'))
      .map((line) => {
        const tab = line.indexOf('\t');
        const typed = line.slice(tab + 1).replace(/\\u([0-9A-Fa-f]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
        return [line.slice(0, tab) === 'yes', typed];
      });
    assert.ok(table.length > 20);
    const page = await fake.gamePage(DESKTOP);
    for (const [accepted, typed] of table) {
      const refused = await page.evaluate((name) => window.__tirrowPage.setDeviceName(name), typed);
      assert.equal(refused === '', accepted, `${JSON.stringify(typed)}: ${refused}`);
    }
    await closePage(page);
  });

  test('is changed on the title screen, tidied, kept; a name a file cannot hold is refused', async () => {
    const page = await fake.gamePage(DESKTOP);
    const made = await deviceName(page);
    await page.click('#device-button');
    await page.waitForSelector('#name-form', { state: 'visible' });
    assert.ok(await page.isHidden('#menu'));
    assert.equal(await page.textContent('#name-title'), '기기 이름');
    assert.equal(await page.inputValue('#name-input'), made);
    assert.equal(await focused(page), 'name-input');

    const refused = [
      ['', '기기 이름을 적어 주세요.'],
      ['   ', '기기 이름을 적어 주세요.'],
      ['거실_태블릿', REFUSED_SIGN],  // the report splits a file's name at its last "_"
      ...['태블릿/1', '태블릿\\1', 'C:', '태블릿?', '"태블릿"', '<태블릿>', '가|나', '태블릿*'].map((n) => [n, REFUSED_SIGN]),
      ['거실\u200b태블릿', REFUSED_INVISIBLE],
      ['\u202e블릿태', REFUSED_INVISIBLE],
      ['.태블릿', REFUSED_DOT],
      ['태블릿.', REFUSED_DOT],
    ];
    for (const [typed, line] of refused) {
      assert.equal(await nameDevice(page, typed), line, JSON.stringify(typed));
      assert.equal(await page.getAttribute('#name-input', 'aria-invalid'), 'true');
    }
    assert.equal(await deviceName(page), made, 'a refused name changes nothing');
    assert.equal(await page.evaluate(() => window.__tirrowPage.setDeviceName('가'.repeat(21))),
      '기기 이름은 20자까지 쓸 수 있습니다.');

    // Escape leaves it unchanged, back on the title screen at its button.
    await page.fill('#name-input', '다른 이름');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.equal(await focused(page), 'device-button');
    assert.equal(await deviceName(page), made);

    assert.equal(await nameDevice(page, '  거실\u00a0  태블릿.2 '), '');
    assert.ok(await page.isVisible('#menu'));
    assert.equal(await focused(page), 'device-button');
    assert.equal(await deviceName(page), '거실 태블릿.2');
    await page.reload();
    await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1);
    assert.equal(await deviceName(page), '거실 태블릿.2');
    assert.deepEqual(await page.evaluate(() => window.__fakeGame.taken), [], 'no key reached the game');
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// The sessions file of whoever plays
// ---------------------------------------------------------------------------

describe('the sessions file of whoever plays', () => {
  const OWN = 'game,status\r\nvelno,completed\r\n';
  const NO_NAME = 'game,status\r\nvelno,stopped\r\n';

  const ANSWER_ROWS = 'started_at,level,question,correct,answer_ms\r\n2026-09-01T10:00:00,1,1,1,2140\r\n';

  async function download(page, press = () => page.click('#download-button')) {
    const [saved] = await Promise.all([page.waitForEvent('download'), press()]);
    return [saved.suggestedFilename(), fs.readFileSync(await saved.path(), 'utf8')];
  }

  // A page of a browser that shares up to `most` CSV files at once (a
  // tablet's, as a rule); it keeps what it was handed in window.shared.
  async function sharingPage(most) {
    const context = await fake.browser.newContext({ viewport: TABLET, ...TOUCH });
    await context.addInitScript((limit) => {
      navigator.canShare = (data) => Array.isArray(data.files) && data.files.length <= limit &&
        data.files.every((f) => f.name.endsWith('.csv'));
      navigator.share = async (data) => {
        window.shared = { title: data.title, files: await Promise.all(data.files.map(async (f) => [f.name, f.type, await f.text()])) };
      };
    }, most);
    const page = await context.newPage();
    page.scriptErrors = [];
    page.on('pageerror', (error) => page.scriptErrors.push(error));
    await page.goto(fake.server.url + '?test=1');
    await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1);
    return page;
  }

  test('is saved whole, named for the player and the device; for no name as "이름 없이"', async () => {
    const page = await fake.gamePage(DESKTOP);
    const device = await deviceName(page);
    await addPlayers(page, ['김영희', '박철수', '홍_길동']);
    await setFile(page, `/session_logs/김영희/${SESSIONS}`, OWN);
    await setFile(page, `/session_logs/홍_길동/${SESSIONS}`, OWN);
    await setFile(page, `/session_logs/${SESSIONS}`, NO_NAME);

    await choose(page, '김영희');
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 5000 });
    assert.deepEqual(await download(page), [`김영희_${device}_기록.csv`, OWN]);
    // A second download holds the whole file again, rows added since included.
    const MORE = `${OWN}velno,stopped\r\n`;
    await setFile(page, `/session_logs/김영희/${SESSIONS}`, MORE);
    assert.deepEqual(await download(page), [`김영희_${device}_기록.csv`, MORE]);
    await choose(page, '홍_길동');
    assert.deepEqual(await download(page), [`홍_길동_${device}_기록.csv`, OWN]);

    // A player with no games yet has nothing to save.
    await choose(page, '박철수');
    await page.waitForSelector('#download-button', { state: 'hidden', timeout: 5000 });

    await choose(page, '');
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 5000 });
    assert.deepEqual(await download(page), [`이름 없이_${device}_기록.csv`, NO_NAME]);
    await closePage(page);
  });

  test('"보내기" stays hidden where the browser cannot share files', async () => {
    const page = await fake.gamePage(DESKTOP);
    await setFile(page, `/session_logs/${SESSIONS}`, NO_NAME);
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 5000 });
    assert.equal(await page.evaluate(() => Boolean(navigator.canShare)
      && navigator.canShare({ files: [new File(['x'], 'x.csv', { type: 'text/csv' })] })), false);
    assert.ok(await page.isHidden('#share-button'));
    await closePage(page);
  });

  test('"보내기" hands the player\'s file to the share sheet where the browser can share files', async () => {
    const page = await sharingPage(10);
    await addPlayers(page, ['김영희']);
    await choose(page, '김영희');
    await setFile(page, `/session_logs/김영희/${SESSIONS}`, OWN);
    await nameDevice(page, '거실 태블릿');

    await page.waitForSelector('#share-button', { state: 'visible', timeout: 5000 });
    assert.equal(await page.textContent('#share-button'), '보내기');
    await page.tap('#share-button');
    await page.waitForFunction(() => window.shared);
    assert.deepEqual(await page.evaluate(() => window.shared),
      { title: '김영희 님의 기록', files: [['김영희_거실 태블릿_기록.csv', 'text/csv', OWN]] });
    await closePage(page);
  });

  test('the answers have a button of their own, "<이름>_<기기>_답변.csv", shown only where there are answers', async () => {
    const page = await fake.gamePage(DESKTOP);
    const device = await deviceName(page);
    await addPlayers(page, ['김영희']);
    await choose(page, '김영희');
    // Games from before the answers: the sessions file alone.
    await setFile(page, `/session_logs/김영희/${SESSIONS}`, OWN);
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 5000 });
    assert.ok(await page.isHidden('#answers-button'));

    await setFile(page, `/session_logs/김영희/${ANSWERS}`, ANSWER_ROWS);
    await page.waitForSelector('#answers-button', { state: 'visible', timeout: 5000 });
    assert.equal(await page.textContent('#answers-button'), '답변 시간 내려받기');
    assert.deepEqual(await download(page, () => page.click('#answers-button')), [`김영희_${device}_답변.csv`, ANSWER_ROWS]);
    assert.deepEqual(await download(page), [`김영희_${device}_기록.csv`, OWN], 'the sessions download is as it was');

    // By the keys: Tab from the sessions download reaches it, Enter saves.
    await page.focus('#download-button');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'answers-button');
    await setFile(page, `/session_logs/${SESSIONS}`, NO_NAME);
    await setFile(page, `/session_logs/${ANSWERS}`, ANSWER_ROWS);
    await choose(page, '');
    assert.deepEqual(await download(page, () => page.keyboard.press('Enter')), [`이름 없이_${device}_답변.csv`, ANSWER_ROWS]);
    await closePage(page);
  });

  test('"보내기" shares the answers with the sessions where the browser takes both; else the sessions alone', async () => {
    const cases = [
      ['a browser that shares several files', 10, true, ['기록', '답변']],
      ['a browser that shares one file at a time', 1, true, ['기록']],
      ['a player with no answers yet', 10, false, ['기록']],
    ];
    for (const [what, most, withAnswers, kinds] of cases) {
      const page = await sharingPage(most);
      await nameDevice(page, '거실 태블릿');
      await setFile(page, `/session_logs/${SESSIONS}`, NO_NAME);
      if (withAnswers) await setFile(page, `/session_logs/${ANSWERS}`, ANSWER_ROWS);
      await page.waitForSelector('#share-button', { state: 'visible', timeout: 5000 });
      await page.tap('#share-button');
      await page.waitForFunction(() => window.shared);
      const text = { 기록: NO_NAME, 답변: ANSWER_ROWS };
      assert.deepEqual(await page.evaluate(() => window.shared), {
        title: 'Tirrow 기록',
        files: kinds.map((kind) => [`이름 없이_거실 태블릿_${kind}.csv`, 'text/csv', text[kind]]),
      }, what);
      await closePage(page);
    }
  });
});
