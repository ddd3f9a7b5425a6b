// lines.test.js: where the page's lines break, with the fake game, on a screen
// narrow enough that most texts take several lines. Korean is written with
// spaces between words, and a line may break only there: never between two
// syllables of one word. A Latin word too long for its line still wraps.
'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { closePage, useFakeGame } = require('./harness');
const { PAYLOADS } = require('./fake_game');

const fake = useFakeGame();

const NARROW = { width: 320, height: 720 };
const SESSIONS_FILE = '/session_logs/김영희 할머니/velno_45_visual_discrimination_sessions.csv';
const ANSWERS_FILE = '/session_logs/김영희 할머니/velno_45_visual_discrimination_answers.csv';

function sendState(page, text) {
  return page.evaluate((state) => window.__fakeGame.sync(state), text);
}

// Every line break in the shown texts of the page, found by the place of each
// character: how many there are, and those that fall between two Hangul
// syllables, each shown as "앞|뒤" with a few characters around it.
function lineBreaks(page) {
  return page.evaluate(() => {
    const syllable = /[\uac00-\ud7a3]/;
    const found = { breaks: 0, insideWords: [] };
    const range = document.createRange();
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent;
      let before = null;  // the last character laid out: its line's top and height
      for (let i = 0; i < text.length; i++) {
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const box = range.getClientRects()[0];
        if (!box || box.height === 0) continue;  // not shown, or white space folded away
        if (before && box.top > before.top + before.height / 2) {
          found.breaks += 1;
          if (syllable.test(before.character) && syllable.test(text[i])) {
            found.insideWords.push(`${text.slice(Math.max(0, i - 5), i)}|${text.slice(i, i + 5)}`);
          }
        }
        before = { top: box.top, height: box.height, character: text[i] };
      }
    }
    return found;
  });
}

// Every screen of the page that shows Korean, made ready on a page that shows
// the menu.
const SCREENS = {
  'the menu, with who plays and the files': async (page) => {
    await page.evaluate(() => window.__fakeGame.addPlayers(['김영희 할머니']));
    await page.evaluate((files) => files.forEach((file) => window.__fakeGame.files.set(file, 'a,b\n')),
      [SESSIONS_FILE, ANSWERS_FILE]);
    await page.evaluate(() => window.Module.ccall('tirrow_choose_player', 'number', ['string'], ['김영희 할머니']));
    await page.click('#players-button');
    await page.click('#players-back');
    await page.waitForSelector('#download-button', { state: 'visible' });
    await page.waitForSelector('#answers-button', { state: 'visible' });
  },
  'a question with its top bar, prompt and toast': (page) => sendState(page, PAYLOADS.FEEDBACK),
  'the level-complete dialog': (page) => sendState(page, PAYLOADS.LEVEL_COMPLETE),
  'the guide': (page) => sendState(page, PAYLOADS.GUIDE),
  'the players screen': async (page) => {
    await page.evaluate(() => window.__fakeGame.addPlayers(['김영희 할머니', '박철수 할아버지']));
    await page.click('#players-button');
  },
  'the players screen with no one yet': (page) => page.click('#players-button'),
  'the name field refusing a name': async (page) => {
    await page.evaluate(() => window.__fakeGame.addPlayers(['김영희 할머니']));
    await page.click('#players-button');
    await page.click('.player-rename');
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

describe('Korean lines break between words', () => {
  for (const [screen, show] of Object.entries(SCREENS)) {
    test(`${screen}, ${NARROW.width} px wide`, async () => {
      const page = await fake.gamePage(NARROW);
      await show(page);
      await page.waitForTimeout(250);  // the toast fades in
      const { breaks, insideWords } = await lineBreaks(page);
      assert.ok(breaks >= 1, `the screen is narrow enough for lines to break (${breaks})`);
      assert.deepEqual(insideWords, [], 'lines broken inside a word');
      await closePage(page);
    });
  }

  test('a Latin word longer than its line still wraps, inside its box', async () => {
    const page = await fake.gamePage(NARROW);
    const long = 'Pneumonoultramicroscopicsilicovolcanoconiosis';
    const state = JSON.parse(PAYLOADS.LEVEL_COMPLETE);
    await sendState(page, JSON.stringify({ ...state, modalBody: `${long} 다음 단계로 가세요.` }));
    await page.waitForSelector('#dialog', { state: 'visible' });
    const body = await page.$eval('#dialog-body', (element) => ({
      lines: Math.round(element.getBoundingClientRect().height / parseFloat(getComputedStyle(element).lineHeight)),
      overflows: element.scrollWidth > element.clientWidth || element.closest('.card').scrollWidth > element.closest('.card').clientWidth,
    }));
    assert.equal(body.overflows, false, 'the word stays inside the dialog');
    assert.ok(body.lines >= 3, `the word wraps (${body.lines} lines)`);
    await closePage(page);
  });
});
