// keep_note.test.js: the title screen's word on the records' safety, on the
// host page with the fake game, in each kind of browser emulated: what the
// browser's storage does, when the records were last handed over, and an
// iPad's home screen.
'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { closePage, useFakeGame } = require('./harness');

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

async function titlePage(browser, { ua = UA.chromium, files = true } = {}) {
  const context = await fake.browser.newContext({ viewport: { width: 1280, height: 800 }, userAgent: ua });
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
