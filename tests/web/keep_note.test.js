// keep_note.test.js: the title screen's word on the records' safety, on the
// host page with the fake game, in each kind of browser emulated: what the
// browser's storage does, when the records were last handed over, and an
// iPad's home screen.
'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { closePage, nameWithFiles, useFakeGame } = require('./harness');

const fake = useFakeGame();

const SESSIONS_FILE = '/session_logs/velno_45_visual_discrimination_sessions.csv';
const ROWS = 'game,status\r\nvelno,stopped\r\n';
const DAY_MS = 24 * 60 * 60 * 1000;
const UA = {
  chromium: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36',
  webkitgtk: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15',
  firefox: 'Mozilla/5.0 (X11; Linux x86_64; rv:153.0) Gecko/20100101 Firefox/153.0',
  ipad: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15',
};

// Runs in the page before its scripts: the browser as the case describes it.
// storage: null (none at all) or { persisted, persist, permission }; the
// persist() calls are counted in window.__persistCalls.
function emulate(browser) {
  window.__persistCalls = 0;
  const define = (object, name, value) => Object.defineProperty(object, name, { value, configurable: true });
  if (!browser.chromium) define(Navigator.prototype, 'userAgentData', undefined);
  if (browser.touchPoints) define(Navigator.prototype, 'maxTouchPoints', browser.touchPoints);
  if (browser.standalone) define(Navigator.prototype, 'standalone', true);
  if (browser.storage === null) {
    define(Navigator.prototype, 'storage', undefined);
  } else {
    let persisted = browser.storage.persisted;
    define(Navigator.prototype, 'storage', {
      persisted: async () => persisted,
      persist: async () => {
        window.__persistCalls += 1;
        persisted = browser.storage.persist;
        return persisted;
      },
    });
    const query = navigator.permissions.query.bind(navigator.permissions);
    navigator.permissions.query = async (what) => (what.name === 'persistent-storage'
      ? { state: persisted ? 'granted' : browser.storage.permission } : query(what));
  }
  if (browser.handedOverDaysAgo !== undefined) {
    localStorage.setItem('tirrow.handedOver', JSON.stringify({ '': Date.now() - browser.handedOverDaysAgo * 86400000 }));
  }
}

async function titlePage(browser, { ua = UA.chromium, files = true, size = { width: 1280, height: 800 }, touch = false } = {}) {
  const context = await fake.browser.newContext({ viewport: size, userAgent: ua, hasTouch: touch, isMobile: touch });
  await context.addInitScript(emulate, browser);
  const page = await context.newPage();
  page.scriptErrors = [];
  page.on('pageerror', (error) => page.scriptErrors.push(error));
  await page.goto(fake.server.url + '?test=1');
  await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1);
  if (files) {
    await page.evaluate(([file, csv]) => {
      window.__fakeGame.files.set(file, csv);
      window.__tirrowPage.refreshDownload();
    }, [SESSIONS_FILE, ROWS]);
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 5000 });
  }
  // The title looks at the storage once there are games; its answers are promises.
  await page.waitForTimeout(200);
  return page;
}

// What the title screen shows of it, and how often the browser was asked.
const shown = (page) => page.evaluate(() => {
  const visible = (id) => document.getElementById(id).getClientRects().length > 0;
  return {
    line: visible('keep-note') ? document.getElementById('keep-line').textContent : null,
    ask: visible('keep-ask'),
    send: visible('keep-send') ? document.getElementById('keep-send').textContent : null,
    steps: visible('keep-home') ? [...document.querySelectorAll('#keep-home p, #keep-home li')].map((n) => n.textContent) : null,
    asked: window.__persistCalls,
  };
});

const LINE = '기록은 이 브라우저에만 남아 있습니다.';
const DOWNLOAD = '세션 기록 내려받기';
const kept = { line: null, ask: false, send: null, steps: null };
const atRisk = { line: LINE, ask: false, send: DOWNLOAD, steps: null };

describe('the records\' safety on the title screen', () => {
  const cases = [
    ['no storage API (WebKitGTK)', { storage: null }, UA.webkitgtk, { ...atRisk, asked: 0 }],
    ['Chromium, already kept', { chromium: true, storage: { persisted: true, permission: 'granted' } }, UA.chromium,
      { ...kept, asked: 0 }],
    ['Chromium grants it when asked', { chromium: true, storage: { persisted: false, persist: true, permission: 'prompt' } },
      UA.chromium, { ...kept, asked: 1 }],
    ['Chromium refuses it', { chromium: true, storage: { persisted: false, persist: false, permission: 'prompt' } },
      UA.chromium, { ...atRisk, asked: 1 }],
    ['Firefox, not yet asked: a button, no question', { storage: { persisted: false, persist: true, permission: 'prompt' } },
      UA.firefox, { ...atRisk, ask: true, asked: 0 }],
    ['Firefox, allowed before: asked without a question', { storage: { persisted: false, persist: true, permission: 'granted' } },
      UA.firefox, { ...kept, asked: 1 }],
    ['Firefox, refused before: never asked again', { storage: { persisted: false, persist: false, permission: 'denied' } },
      UA.firefox, { ...atRisk, asked: 0 }],
  ];
  for (const [name, browser, ua, expected] of cases) {
    test(name, async () => {
      const page = await titlePage(browser, { ua });
      assert.deepEqual(await shown(page), expected);
      await closePage(page);
    });
  }

  test('Firefox\'s button asks on the press, and the line goes once the browser keeps them', async () => {
    const page = await titlePage({ storage: { persisted: false, persist: true, permission: 'prompt' } }, { ua: UA.firefox });
    await page.click('#keep-ask');
    await page.waitForSelector('#keep-note', { state: 'hidden', timeout: 5000 });
    assert.deepEqual(await shown(page), { ...kept, asked: 1 });
    await closePage(page);
  });

  test('no games yet: nothing to say', async () => {
    const page = await titlePage({ storage: null }, { files: false });
    assert.deepEqual(await shown(page), { ...kept, asked: 0 });
    await closePage(page);
  });

  test('the download is offered when the last hand-over is more than 7 days old, and not after one', async () => {
    for (const [daysAgo, send] of [[3, null], [6.9, null], [7.1, DOWNLOAD], [30, DOWNLOAD]]) {
      const page = await titlePage({ storage: null, handedOverDaysAgo: daysAgo });
      assert.deepEqual(await shown(page), { ...atRisk, send, asked: 0 }, `${daysAgo} days`);
      await closePage(page);
    }
    const page = await titlePage({ storage: null });
    await page.click('#keep-send');
    await page.waitForSelector('#keep-send', { state: 'hidden', timeout: 5000 });
    assert.equal((await shown(page)).line, LINE, 'the line stays: the records still live here');
    const last = await page.evaluate(() => JSON.parse(localStorage.getItem('tirrow.handedOver'))['']);
    assert.ok(Date.now() - last < DAY_MS);
    await closePage(page);
  });

  test('on an iPad in Safari: how to add it to the home screen, offered as "보내기" where files can be shared', async () => {
    const ipad = { storage: { persisted: false, persist: false, permission: 'prompt' }, touchPoints: 5 };
    const page = await titlePage(ipad, { ua: UA.ipad });
    await page.evaluate(() => {
      navigator.canShare = () => true;
      navigator.share = async () => {};
    });
    await page.waitForSelector('#share-button', { state: 'visible', timeout: 5000 });
    await page.waitForFunction(() => document.getElementById('keep-send').textContent === '보내기');
    assert.deepEqual(await shown(page), {
      line: LINE, ask: false, send: '보내기', asked: 1,
      steps: ['홈 화면에 추가해 두면 기록이 지워지지 않습니다.', '공유 버튼(네모에 위쪽 화살표)을 누릅니다.',
        '\'홈 화면에 추가\'를 누릅니다.'],
    });
    await closePage(page);

    // Started from the home screen, Safari keeps the site's storage.
    const home = await titlePage({ ...ipad, standalone: true, storage: { ...ipad.storage, persist: true } }, { ua: UA.ipad });
    assert.deepEqual(await shown(home), { ...kept, asked: 1 });
    await closePage(home);
  });
});

// ---------------------------------------------------------------------------
// The fullest title card at every size
// ---------------------------------------------------------------------------

// The card with everything it may hold: a long name with both of its files,
// the week with its line, the device's line, and the records' note with what
// to do beside it (Firefox's button, or an iPad's two steps and "보내기").
const FULLEST = [
  ['Firefox', { storage: { persisted: false, persist: true, permission: 'prompt' } }, UA.firefox],
  ['an iPad', { storage: { persisted: false, persist: false, permission: 'prompt' }, touchPoints: 5, share: true }, UA.ipad],
];
const SIZES = [
  [1280, 800], [1366, 768], [1440, 900], [1100, 740], [1920, 1080],
  [1180, 820, 'touch'], [820, 1180, 'touch'], [1024, 768, 'touch'],
  [412, 823, 'touch'], [915, 412, 'touch'], [844, 390, 'touch'],
];

async function fullestTitle(browser, ua, size, touch) {
  const page = await titlePage(browser, { ua, size, touch });
  if (browser.share) {
    await page.evaluate(() => {
      navigator.canShare = () => true;
      navigator.share = async () => {};
    });
  }
  await nameWithFiles(page, '김영희할머니님이');
  await page.waitForSelector('#answers-button', { state: 'visible', timeout: 5000 });
  await page.waitForSelector('#keep-send', { state: 'visible', timeout: 5000 });
  await page.waitForTimeout(200);
  return page;
}

// The shown parts of the title card that the screen or the card's own edge
// cuts, with the card scrolled as it is; `below`: only those cut at the bottom.
const cutParts = (page, below = false) => page.evaluate((below) => {
  const menu = document.getElementById('menu');
  const edge = menu.getBoundingClientRect();
  const inner = { top: edge.top + menu.clientTop, bottom: edge.top + menu.clientTop + menu.clientHeight };
  const parts = [...menu.querySelectorAll('h1, p, li, button')].filter((e) => e.getClientRects().length > 0);
  return parts.filter((e) => {
    const r = e.getBoundingClientRect();
    const low = r.bottom > Math.min(window.innerHeight, inner.bottom) + 0.5;
    if (below) return low;
    return low || r.top < Math.max(0, inner.top) - 0.5 || r.left < -0.5 || r.right > window.innerWidth + 0.5;
  }).map((e) => e.id || e.textContent.trim().slice(0, 20));
}, below);

// How dark the card's lowest rows are in the middle (0: the card's own white):
// the shadow that says more is below.
async function shadeAtBottom(page) {
  const box = await page.evaluate(() => {
    const menu = document.getElementById('menu');
    const r = menu.getBoundingClientRect();
    return { x: r.left + r.width * 0.3, y: r.top + menu.clientTop + menu.clientHeight - 6, width: r.width * 0.4, height: 3 };
  });
  const png = (await page.screenshot({ clip: box })).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data: pixels } = context.getImageData(0, 0, image.width, image.height);
    let darkest = 0;
    for (let i = 0; i < pixels.length; i += 4) darkest = Math.max(darkest, 255 - Math.min(pixels[i], pixels[i + 1], pixels[i + 2]));
    return darkest;
  }, png);
}

describe('the fullest title card', () => {
  test('shows whole at every size, or shows that more is below and lets it be reached', async () => {
    for (const [width, height, touch] of SIZES) {
      for (const [who, browser, ua] of FULLEST) {
        const where = `${width}x${height}, ${who}`;
        const page = await fullestTitle(browser, ua, { width, height }, Boolean(touch));
        assert.equal((await shown(page)).line, LINE, where);
        const cut = await cutParts(page);
        const scrolls = await page.evaluate(() => {
          const menu = document.getElementById('menu');
          return menu.scrollHeight > menu.clientHeight + 1;
        });
        // Laptops and tablets on their side: all of it at once.
        if (width >= 1000 && width > height) assert.deepEqual([scrolls, cut], [false, []], `${where}: the card fits`);
        if (cut.length > 0 || scrolls) {
          assert.ok(scrolls, `${where}: cut by the screen, not scrolling: ${cut}`);
          assert.ok(await shadeAtBottom(page) >= 20, `${where}: a shadow says more is below`);
          await page.evaluate(() => {
            const menu = document.getElementById('menu');
            menu.scrollTop = menu.scrollHeight;
          });
          await page.waitForTimeout(100);
          assert.deepEqual(await cutParts(page, true), [], `${where}: the end of the card comes into view`);
          assert.ok(await shadeAtBottom(page) < 20, `${where}: the shadow goes at the end`);
        }
        await closePage(page);
      }
    }
  });
});
