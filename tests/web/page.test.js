// page.test.js: the host page, driven by the fake game of fake_game.js.
//
// The fake game sends recorded state texts the way the game does and takes
// one button action per frame; these tests read what the page shows, where it
// shows it, and what it hands back.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { describe, test } = require('node:test');

const { closePage, nameWithFiles, openPage, useFakeGame } = require('./harness');
const { PAYLOADS } = require('./fake_game');

const SESSIONS_FILE = '/session_logs/velno_45_visual_discrimination_sessions.csv';
const ANSWERS_FILE = '/session_logs/velno_45_visual_discrimination_answers.csv';
const PROMPT = { x: 140, y: 126, w: 1160, h: 93, fontSize: 49, paddingX: 18, paddingY: 8 };

const DESKTOP = { width: 1440, height: 900 };
const VIEWPORTS = [
  { name: 'desktop at the logical size', ...DESKTOP },
  { name: 'wide desktop', width: 1920, height: 1080 },
  { name: 'tablet upright', width: 820, height: 1180 },
  { name: 'phone upright', width: 390, height: 844 },
  { name: 'phone on its side', width: 844, height: 390 },
];

const fake = useFakeGame();

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

const gamePage = (size = DESKTOP, options = {}) => fake.gamePage(size, options);

function sendState(page, name) {
  return page.evaluate((text) => window.__fakeGame.sync(text), PAYLOADS[name]);
}

function pauseGame(page) {
  return page.evaluate(() => { window.__fakeGame.paused = true; });
}

function rectOf(page, selector) {
  return page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, bottom: r.bottom };
  });
}

function texts(page, selector) {
  return page.$$eval(selector, (elements) => elements.map((e) => e.textContent));
}

function drainActions(page) {
  return page.evaluate(() => {
    const taken = [];
    for (let i = 0; i < 10; i++) {
      const action = window.__tesselGameUi.consumeAction();
      taken.push(action);
      if (action === null) break;
    }
    return taken;
  });
}

function assertNear(actual, expected, tolerance, what) {
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);
}

// ---------------------------------------------------------------------------
// Menu and start
// ---------------------------------------------------------------------------

describe('menu', () => {
  test('the menu state shows the title, subtitle, a large start button and the guide button', async () => {
    const page = await gamePage();
    assert.equal(await page.evaluate(() => window.__tirrowTest.states[0]), PAYLOADS.MENU);

    assert.equal(await page.textContent('#menu-title'), 'Tirrow');
    assert.equal(await page.textContent('#menu-subtitle'), '거의 같은 그림 가운데 하나만 다릅니다. 찾아 보세요.');
    assert.equal(await page.textContent('#start-button'), '시작하기');
    assert.equal(await page.textContent('#guide-button'), '게임 안내');
    assert.ok(await page.isVisible('#start-button'));
    assert.ok((await rectOf(page, '#start-button')).height >= 64, 'the start button is large');

    for (const hidden of ['#hud', '#dialog', '#status']) {
      assert.ok(await page.isHidden(hidden), `${hidden} stays hidden in the menu`);
    }
    await closePage(page);
  });

  test('a phone on its side shows the whole title card, every button in view without scrolling', async () => {
    // The fullest title: a long name, and both of the player's files to download.
    const NAME = '김영희할머니님이';
    // A browser that keeps the records: the note on their safety, and the
    // card at its very fullest, are the records' suite's to test.
    const fullest = async (page) => {
      await page.evaluate(() => Object.defineProperty(Navigator.prototype, 'storage', {
        value: { persisted: async () => true, persist: async () => true }, configurable: true,
      }));
      await nameWithFiles(page, NAME);
    };
    for (const size of [{ width: 915, height: 412 }, { width: 844, height: 390 }]) {
      for (const [what, prepare] of [['no one named yet', null], ['a named player with files', fullest]]) {
        const page = await gamePage(size, { hasTouch: true, isMobile: true });
        if (prepare) await prepare(page);
        const seen = await page.evaluate(() => {
          const menu = document.getElementById('menu');
          const buttons = [...menu.querySelectorAll('button')].filter((b) => b.getClientRects().length > 0);
          const out = buttons.filter((b) => {
            const r = b.getBoundingClientRect();
            return r.top < 0 || r.bottom > window.innerHeight || r.left < 0 || r.right > window.innerWidth;
          });
          return { scrolls: menu.scrollHeight > menu.clientHeight, shown: buttons.map((b) => b.textContent), out: out.map((b) => b.textContent) };
        });
        const where = `${size.width}x${size.height}, ${what}`;
        assert.ok(seen.shown.includes('기기 이름 바꾸기'), where);
        if (prepare) assert.ok(seen.shown.includes('답변 시간 내려받기'), where);
        assert.deepEqual(seen.out, [], `${where}: buttons out of view`);
        assert.equal(seen.scrolls, false, `${where}: the card scrolls`);
        await closePage(page);
      }
    }
  });

  test('a start press reaches the game once and the game\'s next state replaces the menu', async () => {
    const page = await gamePage();
    await page.click('#start-button');
    await page.waitForFunction(() => window.__fakeGame.taken.length === 1);

    assert.deepEqual(await page.evaluate(() => window.__fakeGame.taken), ['start']);
    await page.waitForSelector('#hud', { state: 'visible' });
    assert.ok(await page.isHidden('#menu'));
    assert.deepEqual(await drainActions(page), [null]);
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// The action queue
// ---------------------------------------------------------------------------

describe('consumeAction', () => {
  test('hands presses over first in, first out, one per call, then null', async () => {
    const page = await gamePage();
    await pauseGame(page);
    await sendState(page, 'LEVEL_COMPLETE');

    await page.click('#dialog-primary');
    await page.click('#dialog-primary');
    await page.click('#dialog-secondary');

    assert.deepEqual(await drainActions(page), ['next', 'next', 'menu', null]);
    assert.equal(await page.evaluate(() => window.__tesselGameUi.consumeAction()), null);
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// HUD, content blocks and the canvas at any size
// ---------------------------------------------------------------------------

describe('layout over the canvas', () => {
  for (const viewport of VIEWPORTS) {
    test(`${viewport.name} ${viewport.width}x${viewport.height}: 16:10 canvas, HUD and prompt block at their scaled places`, async () => {
      const page = await gamePage(viewport);
      await sendState(page, 'PLAYING');
      await page.waitForSelector('#hud', { state: 'visible' });

      // The canvas keeps 16:10, fills one side of the viewport and is centred.
      const canvas = await rectOf(page, '#canvas');
      assertNear(canvas.width / canvas.height, 1.6, 0.01, 'canvas aspect');
      assertNear(Math.max(canvas.width / viewport.width, canvas.height / viewport.height), 1, 0.01, 'canvas fill');
      assertNear(canvas.left * 2 + canvas.width, viewport.width, 1, 'horizontal centring');
      assertNear(canvas.top * 2 + canvas.height, viewport.height, 1, 'vertical centring');

      // The metrics the game reads describe that same rectangle.
      const metrics = await page.evaluate(() => ({ ...window.__tesselCanvasMetrics }));
      for (const key of ['left', 'top', 'width', 'height']) assertNear(metrics[key], canvas[key], 0.01, `metrics.${key}`);
      assert.equal(metrics.viewportWidth, viewport.width);
      assert.equal(metrics.viewportHeight, viewport.height);

      // The prompt block sits at its logical rectangle, scaled.
      const scale = canvas.width / 1440;
      const block = await rectOf(page, '.content-block');
      assertNear(block.left, canvas.left + PROMPT.x * scale, 1, 'block left');
      assertNear(block.top, canvas.top + PROMPT.y * scale, 1, 'block top');
      assertNear(block.width, PROMPT.w * scale, 1, 'block width');
      assertNear(block.height, PROMPT.h * scale, 1, 'block height');
      const style = await page.$eval('.content-block', (e) => {
        const s = getComputedStyle(e);
        return {
          text: e.textContent, fontSize: parseFloat(s.fontSize), fontWeight: s.fontWeight, color: s.color,
          paddingLeft: parseFloat(s.paddingLeft), paddingTop: parseFloat(s.paddingTop),
          lineHeight: parseFloat(s.lineHeight),
        };
      });
      assert.equal(style.text, '다른 하나를 찾아 주세요.');
      assertNear(style.fontSize, PROMPT.fontSize * scale, 0.5, 'font size');
      assertNear(style.paddingLeft, PROMPT.paddingX * scale, 0.5, 'horizontal padding');
      assertNear(style.paddingTop, PROMPT.paddingY * scale, 0.5, 'vertical padding');
      assertNear(style.lineHeight, 1.2 * style.fontSize, 0.5, 'line height');
      assert.equal(style.fontWeight, '800');
      assert.equal(style.color, 'rgb(48, 54, 60)');

      // The HUD lines show in order, on screen, and never over the prompt.
      assert.deepEqual(await texts(page, '#hud-left > div'), ['단계 3', '문항 2 / 5']);
      assert.deepEqual(await texts(page, '#hud-right > div'), ['점수 1']);
      assert.equal(await page.textContent('#hud-center'), '다른 하나를 찾아 주세요.');
      for (const column of ['#hud-left', '#hud-center', '#hud-right']) {
        const r = await rectOf(page, column);
        assert.ok(r.top >= 0, `${column} starts inside the viewport (top ${r.top})`);
        assert.ok(r.bottom <= block.top + 0.5, `${column} ends above the prompt (${r.bottom} > ${block.top})`);
      }
      await closePage(page);
    });
  }

  test('a resized window lays the blocks out again', async () => {
    const page = await gamePage();
    await sendState(page, 'PLAYING');
    await page.setViewportSize({ width: 800, height: 800 });
    await page.waitForFunction(() => window.__tesselCanvasMetrics.width === 800);

    const block = await rectOf(page, '.content-block');
    const scale = 800 / 1440;
    assertNear(block.left, PROMPT.x * scale, 1, 'block left');
    assertNear(block.top, 150 + PROMPT.y * scale, 1, 'block top');
    assertNear(block.width, PROMPT.w * scale, 1, 'block width');
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// Pointer
// ---------------------------------------------------------------------------

describe('pointer', () => {
  // Logical points: a cell in the board, and the middle of the prompt block.
  const CASES = [
    { state: 'MENU', point: [300, 700], reaches: false },
    { state: 'LEVEL_COMPLETE', point: [300, 700], reaches: false },
    { state: 'GUIDE', point: [1300, 850], reaches: false },
    { state: 'PLAYING', point: [300, 700], reaches: true },
    { state: 'PLAYING', point: [720, 172], reaches: true },
    { state: 'FEEDBACK', point: [720, 860], reaches: true },
  ];

  test('blockPointer decides whether a press reaches the canvas', async () => {
    const page = await gamePage({ width: 1000, height: 700 });
    await pauseGame(page);
    await page.evaluate(() => {
      window.canvasPresses = 0;
      document.getElementById('canvas').addEventListener('pointerdown', () => { window.canvasPresses += 1; });
    });
    const canvas = await rectOf(page, '#canvas');
    const scale = canvas.width / 1440;

    for (const { state, point, reaches } of CASES) {
      await sendState(page, state);
      const before = await page.evaluate(() => window.canvasPresses);
      await page.mouse.click(canvas.left + point[0] * scale, canvas.top + point[1] * scale);
      const after = await page.evaluate(() => window.canvasPresses);
      assert.equal(after - before, reaches ? 1 : 0, `${state} at ${point}`);
    }
    await closePage(page);
  });

  test('the metrics keep the latest mouse and touch position in client pixels', async () => {
    const page = await gamePage({ width: 1000, height: 700 }, { hasTouch: true });
    await sendState(page, 'PLAYING');
    const position = () => page.evaluate(() => [window.__tesselCanvasMetrics.clientX, window.__tesselCanvasMetrics.clientY]);

    await page.mouse.move(412, 333);
    assert.deepEqual(await position(), [412, 333]);
    await page.mouse.down();
    await page.mouse.up();
    assert.deepEqual(await position(), [412, 333]);
    await page.touchscreen.tap(120, 640);
    assert.deepEqual(await position(), [120, 640]);
    // Presses outside the canvas count too: the game clamps them itself.
    await page.mouse.move(3, 4);
    assert.deepEqual(await position(), [3, 4]);
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// Toast and dialogs
// ---------------------------------------------------------------------------

describe('toast', () => {
  test('the feedback text shows in a polite live region, which stays when the text goes', async () => {
    const page = await gamePage();
    await page.evaluate(() => { window.toastNode = document.getElementById('toast'); });
    assert.equal(await page.getAttribute('#toast', 'aria-live'), 'polite');

    await sendState(page, 'FEEDBACK');
    assert.equal(await page.textContent('#toast'), '맞았습니다.');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('toast')).opacity === '1');

    await sendState(page, 'PLAYING');
    assert.equal(await page.textContent('#toast'), '');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('toast')).opacity === '0');
    assert.ok(await page.evaluate(() => document.getElementById('toast') === window.toastNode));
    assert.equal(await page.getAttribute('#toast', 'aria-live'), 'polite');
    await closePage(page);
  });
});

describe('dialogs', () => {
  const CASES = [
    {
      state: 'LEVEL_COMPLETE',
      kicker: 'ROUND CLEAR',
      title: '단계를 마쳤습니다',
      body: '다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.',
      lines: ['이번 단계에서 찾은 그림 4 / 5'],
      buttons: [['#dialog-primary', '다음 단계', 'next'], ['#dialog-secondary', '메인으로', 'menu']],
    },
    {
      state: 'GAME_COMPLETE',
      kicker: 'COMPLETE',
      title: '모든 단계를 마쳤습니다',
      body: '메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.',
      lines: ['모든 단계에서 찾은 그림 95 / 100', '이번 달 3일째 연습입니다.'],
      buttons: [['#dialog-primary', '메인으로', 'menu']],
    },
    {
      state: 'GUIDE',
      kicker: 'GUIDE',
      title: '게임 안내',
      body: '메인으로 버튼이나 Esc 키로 빠져나올 수 있습니다.',
      lines: ['Tirrow 안내', '', '연구 힌트', '- 거의 같아 보이는 것들 사이에서 하나만 다른 것을 찾으려면', '  하나하나 꼼꼼히 살펴야 합니다. 시지각과 주의 유지를 함께 씁니다.', '- 앞 단계에서는 좌우가 뒤집혀 금방 눈에 띄지만,', '  뒤 단계에서는 조금 기울었거나 조금 작을 뿐이라 더 자세히 봐야 합니다.', '', '조작 방법', '- 여러 칸에 거의 같은 그림이 놓여 있습니다.', '- 그중 하나만 다릅니다. 그 칸을 눌러 주세요.', '- 시간 제한이 없으니 천천히 비교해 보세요.', '', '이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.', '특정 기관의 검사나 프로그램과는 관련이 없습니다.', '자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.'],
      buttons: [['#dialog-primary', '메인으로', 'menu']],
    },
  ];

  for (const c of CASES) {
    test(`${c.state}: texts, lines and buttons that send their actions`, async () => {
      const page = await gamePage();
      await pauseGame(page);
      await sendState(page, c.state);
      await page.waitForSelector('#dialog', { state: 'visible' });

      assert.ok(await page.isHidden('#menu'));
      assert.ok(await page.isHidden('#hud'));
      assert.equal(await page.textContent('#dialog-kicker'), c.kicker);
      assert.equal(await page.textContent('#dialog-title'), c.title);
      assert.equal(await page.textContent('#dialog-body'), c.body);
      assert.deepEqual(await texts(page, '#dialog-lines > li'), c.lines);

      const shown = await page.$$eval('#dialog button', (buttons) =>
        buttons.filter((b) => !b.hidden).map((b) => '#' + b.id));
      assert.deepEqual(shown, c.buttons.map(([selector]) => selector));
      for (const [selector, label] of c.buttons) {
        assert.equal(await page.textContent(selector), label);
        await page.click(selector);
      }
      assert.deepEqual(await drainActions(page), [...c.buttons.map(([, , action]) => action), null]);
      await closePage(page);
    });
  }
});

// ---------------------------------------------------------------------------
// The title's week
// ---------------------------------------------------------------------------

describe('the week on the title card', () => {
  // The week's parts as the page lays them out, and what they show.
  function weekOf(page) {
    return page.evaluate(() => {
      const box = (e) => {
        const r = e.getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
      };
      const days = [...document.querySelectorAll('#menu-week-days > li')].map((li) => {
        const stamp = li.querySelector('.week-stamp');
        const mark = getComputedStyle(stamp, '::after');
        return {
          name: li.querySelector('.week-day-name').textContent,
          heard: li.textContent,
          played: li.classList.contains('played'),
          today: li.classList.contains('today'),
          checked: mark.content !== 'none' && mark.content !== 'normal' && parseFloat(mark.borderRightWidth) > 0,
          ringed: getComputedStyle(stamp).boxShadow !== 'none',
          filled: getComputedStyle(stamp).backgroundColor,
          stamp: box(stamp),
          label: box(li.querySelector('.week-day-name')),
          labelSize: parseFloat(getComputedStyle(li.querySelector('.week-day-name')).fontSize),
        };
      });
      const line = document.getElementById('menu-week-line');
      return {
        shown: !document.getElementById('menu-week').hidden,
        days,
        line: line.hidden ? null : line.textContent,
        lineBox: box(line),
        lineSize: parseFloat(getComputedStyle(line).fontSize),
        hintSize: parseFloat(getComputedStyle(document.getElementById('menu-subtitle')).fontSize),
        card: box(document.getElementById('menu')),
        start: box(document.getElementById('start-button')),
        subtitle: box(document.getElementById('menu-subtitle')),
      };
    });
  }

  const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;

  for (const viewport of VIEWPORTS) {
    test(`${viewport.name}: seven stamps of 44 px or more, apart, under their names, today ringed`, async () => {
      const page = await gamePage(viewport);
      await page.waitForSelector('#menu-week', { state: 'visible' });
      const week = await weekOf(page);
      assert.deepEqual(week.days.map((d) => d.name), ['월', '화', '수', '목', '금', '토', '일']);
      assert.deepEqual(week.days.map((d) => [d.played, d.today]),
        [[true, false], [false, false], [false, true], [false, false], [false, false], [false, false], [false, false]]);
      assert.equal(week.line, '이번 주 1일 연습했습니다.');
      for (const [k, day] of week.days.entries()) {
        assert.ok(day.stamp.width >= 44 && day.stamp.height >= 44, `${day.name}: ${day.stamp.width} px`);
        assert.ok(day.stamp.left >= week.card.left && day.stamp.right <= week.card.right, `${day.name} inside the card`);
        assert.ok(day.label.bottom <= day.stamp.top, `${day.name} over its stamp`);
        assert.ok(day.labelSize >= week.hintSize, `${day.name} as large as the hint line`);
        // Today's ring (5 px) stays clear of the stamps beside it.
        const next = week.days[k + 1];
        if (next) assert.ok(next.stamp.left - day.stamp.right >= 6, `${day.name} and ${next.name} apart`);
        // A day played reads without colour: it carries the check.
        assert.equal(day.checked, day.played, `${day.name}: the check`);
        assert.equal(day.ringed, day.today, `${day.name}: the ring`);
      }
      assert.notEqual(week.days[0].filled, week.days[1].filled, 'a played stamp is filled');
      assert.match(week.days[0].heard, /연습함/);
      assert.match(week.days[2].heard, /오늘/);
      assert.ok(week.lineSize >= week.hintSize, 'the line as large as the hint line');
      assert.ok(week.days[0].stamp.bottom <= week.lineBox.top, 'the line under the stamps');
      for (const other of [week.start, week.subtitle]) {
        for (const day of week.days) assert.ok(apart(day.stamp, other) && apart(day.label, other));
        assert.ok(apart(week.lineBox, other));
      }
      await closePage(page);
    });
  }

  test('a week with no day played shows its rings and no line; the week goes with the title', async () => {
    const page = await gamePage();
    await pauseGame(page);
    const none = JSON.parse(PAYLOADS.MENU);
    none.weekDays = none.weekDays.map((day) => ({ ...day, played: false }));
    none.weekLine = '';
    await page.evaluate((text) => window.__fakeGame.sync(text), JSON.stringify(none));
    await page.waitForFunction(() => document.getElementById('menu-week-line').hidden);
    const week = await weekOf(page);
    assert.ok(week.shown);
    assert.deepEqual(week.days.map((d) => d.checked), [false, false, false, false, false, false, false]);
    await sendState(page, 'PLAYING');
    await page.waitForSelector('#menu', { state: 'hidden' });
    assert.equal((await weekOf(page)).shown, false);
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// Texts are text
// ---------------------------------------------------------------------------

describe('payload texts', () => {
  test('markup in the payload shows literally and never becomes elements', async () => {
    const page = await gamePage();
    await page.evaluate(() => { window.imageErrors = 0; window.addEventListener('error', () => { window.imageErrors += 1; }, true); });
    await sendState(page, 'MARKUP');

    assert.deepEqual(await texts(page, '#hud-left > div'), ['<b>단계</b> 1']);
    assert.deepEqual(await texts(page, '#hud-right > div'), ['<i>점수</i>']);
    assert.equal(await page.textContent('#hud-center'), '<script>x</script>');
    assert.equal(await page.textContent('.content-block'), '<b>굵게</b> & <img src=x>');
    assert.equal(await page.textContent('#toast'), '<em>맞았습니다.</em>');
    assert.equal(await page.evaluate(() => document.querySelectorAll('b, i, em, img, #overlay script').length), 0);
    assert.equal(await page.evaluate(() => window.imageErrors), 0);
    await closePage(page);
  });

  test('a malformed text is recorded but leaves the page as it was', async () => {
    const page = await gamePage();
    await page.evaluate(() => {
      window.__tesselGameUi.setState('{"menuVisible": fals');
      window.__tesselGameUi.setState('null');
    });
    assert.ok(await page.isVisible('#menu'));
    assert.deepEqual(await page.evaluate(() => window.__tirrowTest.states.slice(1)), ['{"menuVisible": fals', 'null']);
    assert.equal(await page.evaluate(() => window.__tirrowTest.setStateCalls), 3);
    await closePage(page);
  });

  test('the test record exists only on a page opened with ?test=1', async () => {
    const page = await openPage(fake.browser, fake.server.url, DESKTOP);
    await page.waitForSelector('#menu', { state: 'visible' });
    assert.equal(await page.evaluate(() => typeof window.__tirrowTest), 'undefined');
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// Readable and reachable for older players
// ---------------------------------------------------------------------------

// Worst contrast over every visible text, each against the first opaque
// background behind it, and the lowest visible button.
function measureReadability(page) {
  return page.evaluate(() => {
    const channel = (c) => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    };
    const parse = (css) => css.match(/[\d.]+/g).map(Number);
    const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    const background = (element) => {
      for (let e = element; e; e = e.parentElement) {
        const c = parse(getComputedStyle(e).backgroundColor);
        if (c.length === 3 || c[3] === 1) return c.slice(0, 3);
      }
      return [246, 251, 250];
    };
    const visible = (e) => {
      const r = e.getBoundingClientRect();
      const s = getComputedStyle(e);
      return r.width > 0 && r.height > 0 && s.visibility !== 'hidden' && s.opacity !== '0';
    };
    let worst = { ratio: Infinity };
    for (const e of document.querySelectorAll('body *')) {
      const ownText = [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
      if (!ownText || !visible(e)) continue;
      const a = luminance(parse(getComputedStyle(e).color));
      const b = luminance(background(e));
      const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      if (ratio < worst.ratio) worst = { ratio, text: e.textContent };
    }
    const heights = [...document.querySelectorAll('button')].filter(visible)
      .map((b) => ({ text: b.textContent, height: b.getBoundingClientRect().height }));
    return { worst, heights };
  });
}

// Every screen of the page, made ready on a page that shows the menu. The
// players' screens show the fake's first colour, too light for white at 7:1
// as it comes.
const SCREENS = {
  MENU: async (page) => {
    await page.waitForSelector('#download-button', { state: 'visible' });
    await page.waitForSelector('#answers-button', { state: 'visible' });
  },
  LEVEL_COMPLETE: (page) => sendState(page, 'LEVEL_COMPLETE'),
  FEEDBACK: (page) => sendState(page, 'FEEDBACK'),
  'the title with who plays': async (page) => {
    await page.evaluate(() => window.__fakeGame.addPlayers(['김영희']));
    await page.click('#players-button');
    await page.click('#players-list .player-choose');
  },
  'the players screen': async (page) => {
    await page.evaluate(() => window.__fakeGame.addPlayers(['김영희', '박철수', '이순자']));
    await page.click('#players-button');
  },
  'the name field refusing a name': async (page) => {
    await page.click('#players-button');
    await page.click('#players-add');
    await page.fill('#name-input', '김/영희');
    await page.click('#name-ok');
    await page.waitForFunction(() => document.getElementById('name-problem').textContent !== '');
  },
  'the device name field refusing a name': async (page) => {
    await page.click('#device-button');
    await page.fill('#name-input', '거실_태블릿');
    await page.click('#name-ok');
    await page.waitForFunction(() => document.getElementById('name-problem').textContent !== '');
  },
};

describe('readability', () => {
  for (const viewport of [VIEWPORTS[0], VIEWPORTS[3], VIEWPORTS[4]]) {
    for (const [screen, show] of Object.entries(SCREENS)) {
      test(`${viewport.name}, ${screen}: buttons at least 44 px high, texts at least 7:1`, async () => {
        const page = await gamePage(viewport);
        await page.evaluate((files) => files.forEach((file) => window.__fakeGame.files.set(file, 'a,b\n')),
          [SESSIONS_FILE, ANSWERS_FILE]);
        await show(page);
        await page.waitForTimeout(250); // the toast fades in

        const { worst, heights } = await measureReadability(page);
        assert.ok(heights.length > 0 || screen === 'FEEDBACK', 'some buttons are shown');
        for (const { text, height } of heights) assert.ok(height >= 44, `button "${text}" is ${height} px high`);
        assert.ok(worst.ratio >= 7, `"${worst.text}" has contrast ${worst.ratio.toFixed(2)}:1`);
        await closePage(page);
      });
    }
  }

  test('a button reached with the keyboard shows a clear focus outline', async () => {
    const page = await gamePage();
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'start-button');
    const outline = await page.$eval('#start-button', (e) => {
      const s = getComputedStyle(e);
      return { style: s.outlineStyle, width: parseFloat(s.outlineWidth) };
    });
    assert.equal(outline.style, 'solid');
    assert.ok(outline.width >= 3, `outline ${outline.width} px`);
    await closePage(page);
  });

  test('focusCanvas takes the keyboard focus away from a pressed button', async () => {
    const page = await gamePage();
    await page.focus('#start-button');
    await page.evaluate(() => window.__tesselGameUi.focusCanvas());
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// Sessions download
// ---------------------------------------------------------------------------

describe('sessions download', () => {
  test('hidden while the game has no sessions file, then offered and saved byte for byte', async () => {
    const page = await gamePage();
    assert.ok(await page.isHidden('#download-button'));

    const csv = 'session_id,status\n1,completed\n2,"stopped, 단계 3"\n';
    await page.evaluate(([file, text]) => window.__fakeGame.files.set(file, text), [SESSIONS_FILE, csv]);
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 5000 });
    assert.equal(await page.textContent('#download-button'), '세션 기록 내려받기');

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-button')]);
    const device = await page.textContent('#device-name');
    assert.equal(download.suggestedFilename(), `이름 없이_${device}_기록.csv`);
    assert.equal(fs.readFileSync(await download.path(), 'utf8'), csv);
    await closePage(page);
  });

  test('a file that vanished before the press hides the button and saves nothing', async () => {
    const page = await gamePage();
    await page.evaluate((file) => window.__fakeGame.files.set(file, 'x\n'), SESSIONS_FILE);
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 5000 });
    await page.evaluate(() => window.__fakeGame.files.clear());

    let downloads = 0;
    page.on('download', () => { downloads += 1; });
    await page.click('#download-button');
    assert.ok(await page.isHidden('#download-button'));
    await page.waitForTimeout(300);
    assert.equal(downloads, 0);
    await closePage(page);
  });
});

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

describe('loading', () => {
  test('until the game sends its first state the title screen says its start is getting ready', async () => {
    const context = await fake.browser.newContext({ viewport: DESKTOP });
    await context.route('**/index.js', (route) => route.fulfill({ contentType: 'text/javascript', body: '' }));
    const page = await context.newPage();
    await page.goto(fake.server.url);
    assert.ok(await page.isVisible('#menu'));
    assert.equal(await page.textContent('#start-button'), '준비하는 중…');
    assert.ok(await page.isHidden('#status'));
    await context.close();
  });

  test('a game that cannot be loaded is reported in plain words', async () => {
    const context = await fake.browser.newContext({ viewport: DESKTOP });
    await context.route('**/index.js', (route) => route.fulfill({ status: 404, body: '' }));
    const page = await context.newPage();
    await page.goto(fake.server.url);
    await page.waitForFunction(() => document.getElementById('status').classList.contains('failed'));
    assert.equal(await page.textContent('#status'), '게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.');
    assert.ok(await page.isVisible('#status'));
    assert.ok(await page.isHidden('#menu'), 'no start button waiting for a game that never comes');
    await context.close();
  });
});
