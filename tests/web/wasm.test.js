// wasm.test.js: the real web build in build-web/, in the host page.
//
// Skipped when there is no build; ./web.sh --build-only makes one.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');

const { useWebBuild } = require('./harness');
const { PAYLOADS } = require('./fake_game');

const SESSIONS_FILE = '/session_logs/velno_45_visual_discrimination_sessions.csv';
const BACKGROUND = [246, 251, 250];

const web = useWebBuild();
const { skip } = web;
const gamePage = (...args) => web.gamePage(...args);

describe('the web build in the page', { skip }, () => {
  test('starts in the menu: the first state is the menu line, the canvas only the background', async () => {
    const page = await gamePage({ width: 1000, height: 700 });
    // The menu line, but for its week, which is the week of the day the test runs.
    const first = await page.evaluate(() => window.__tirrowTest.states[0]);
    const weekAt = PAYLOADS.MENU.indexOf(', "weekDays": ');
    assert.equal(first.slice(0, weekAt), PAYLOADS.MENU.slice(0, weekAt));
    const { weekDays, weekLine } = JSON.parse(first);
    assert.equal(weekDays.filter((day) => day.today).length, 1);
    assert.ok(weekDays.every((day) => !day.played));
    assert.equal(weekLine, '');
    assert.ok(await page.isVisible('#menu'));
    assert.ok(await page.isHidden('#status'));

    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      const pixel = (x, y) => [...c.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3)];
      return { width: c.width, height: c.height, shown: [r.width, r.height], corners: [pixel(5, 5), pixel(1434, 894)] };
    });
    assert.deepEqual([canvas.width, canvas.height], [1440, 900], 'the drawing buffer keeps the logical size');
    assert.deepEqual(canvas.shown, [1000, 625], 'the canvas is shown scaled to the viewport');
    for (const corner of canvas.corners) assert.deepEqual(corner, BACKGROUND);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('the game itself takes a page button press out of the queue', async () => {
    const page = await gamePage();
    // Record what the game's calls return, without taking anything ourselves.
    await page.evaluate(() => {
      const ui = window.__tesselGameUi;
      const consume = ui.consumeAction;
      window.takenByGame = [];
      ui.consumeAction = () => {
        const action = consume();
        if (action !== null) window.takenByGame.push(action);
        return action;
      };
    });
    await page.click('#start-button');
    await page.waitForFunction(() => window.takenByGame.length > 0, null, { timeout: 2000 });
    assert.deepEqual(await page.evaluate(() => window.takenByGame), ['start']);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });

  test('the shipped pictures are packed at /assets/icons', async () => {
    const page = await gamePage();
    const pictures = await page.evaluate(() => {
      const fs = window.Module.FS;
      return fs.readdir('/assets/icons').filter((name) => name.endsWith('.png'))
        .map((name) => [name, [...fs.readFile('/assets/icons/' + name).slice(1, 4)]]);
    });
    const shipped = fs.readdirSync(path.join(__dirname, '..', '..', 'assets', 'icons')).filter((n) => n.endsWith('.png'));
    assert.deepEqual(pictures.map(([name]) => name).sort(), shipped.sort());
    for (const [name, signature] of pictures) assert.deepEqual(signature, [0x50, 0x4e, 0x47], `${name} is a PNG`);
    await page.context().close();
  });

  test('the sessions file in the game\'s file system is offered as a download', async () => {
    const page = await gamePage();
    const csv = 'status,score\ncompleted,95\n';
    await page.evaluate(([file, text]) => {
      const fs = window.Module.FS;
      fs.mkdirTree(file.slice(0, file.lastIndexOf('/')));
      fs.writeFile(file, text);
    }, [SESSIONS_FILE, csv]);
    await page.waitForSelector('#download-button', { state: 'visible', timeout: 5000 });

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-button')]);
    assert.equal(fs.readFileSync(await download.path(), 'utf8'), csv);
    await page.context().close();
  });

  test('the name field refuses what the game refuses: nothing to see, or a look-alike of a player', async () => {
    const page = await gamePage();
    await page.click('#players-button');
    await page.click('#players-add');
    await page.fill('#name-input', '봄꽃');
    await page.click('#name-ok');
    await page.waitForSelector('#menu', { state: 'visible' });

    await page.click('#players-button');
    await page.click('#players-add');
    const cases = [
      ['봄\u200d꽃', '이미 있습니다'],
      ['봄꽃\u3164', '이미 있습니다'],
      ['\u3164\u200d', '보이는 글자가 없습니다'],
    ];
    for (const [typed, says] of cases) {
      await page.fill('#name-input', typed);
      await page.click('#name-ok');
      await page.waitForFunction((text) => document.getElementById('name-problem').textContent.includes(text),
        says, { timeout: 5000 });
      assert.ok(await page.isVisible('#name-form'), `${JSON.stringify(typed)} stays to be mended`);
    }
    const players = await page.evaluate(() => JSON.parse(window.Module.ccall('tirrow_players_json', 'string', [], [])));
    assert.deepEqual(players.players.map((player) => player.name), ['봄꽃']);
    assert.deepEqual(page.scriptErrors.map(String), []);
    await page.context().close();
  });
});
