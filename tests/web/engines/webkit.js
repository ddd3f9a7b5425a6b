// webkit.js: the scenarios' driver for WebKitGTK's MiniBrowser (Safari's
// engine), through WebKitWebDriver and a W3C WebDriver client. Needs an X
// display (run.sh gives it Xvfb). One window a browser: open() loads the URL
// in it.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const { Builder, By, Key, Origin } = require('selenium-webdriver');

const MINIBROWSER = process.env.TIRROW_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const KEYS = { Space: Key.SPACE, Enter: Key.ENTER, Escape: Key.ESCAPE, ArrowRight: Key.ARROW_RIGHT,
  ArrowLeft: Key.ARROW_LEFT, ArrowDown: Key.ARROW_DOWN, ArrowUp: Key.ARROW_UP, Tab: Key.TAB };

const freePort = () => new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

async function driverUp(port, timeoutMs = 10000) {
  for (const deadline = Date.now() + timeoutMs; Date.now() < deadline;) {
    const up = await fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok, () => false);
    if (up) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

async function landedFile(folder, before, timeoutMs = 10000) {
  for (const deadline = Date.now() + timeoutMs; Date.now() < deadline;) {
    const fresh = fs.readdirSync(folder).filter((name) => !before.includes(name) && !name.startsWith('.') &&
      !name.endsWith('.wkdownload') && fs.statSync(path.join(folder, name)).isFile());
    if (fresh.length === 1) return { name: fresh[0], text: fs.readFileSync(path.join(folder, fresh[0]), 'utf8') };
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no download landed in ${folder}`);
}

function wrapPage(driver, home) {
  // A function and its one argument, as a script the driver runs; a promise it returns is awaited.
  const evaluate = (fn, arg) => driver.executeScript(`return (${fn}).apply(null, arguments);`, arg);
  return {
    evaluate,
    click: async (selector) => (await driver.findElement(By.css(selector))).click(),
    clickAt: (x, y) => driver.actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT })
      .click().perform(),
    press: (key) => driver.actions().sendKeys(KEYS[key] || key).perform(),
    type: (text) => driver.actions().sendKeys(text).perform(),
    reload: () => driver.navigate().refresh(),
    async download(selector) {
      const before = fs.readdirSync(home);
      await (await driver.findElement(By.css(selector))).click();
      return landedFile(home, before);
    },
  };
}

// The profile folder is the browser's HOME: its downloads land there.
async function launch({ profile, size }) {
  fs.mkdirSync(profile, { recursive: true });
  const port = await freePort();
  const server = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, HOME: profile }, stdio: 'ignore',
  });
  await driverUp(port);
  const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
  }).build();
  await driver.manage().window().setRect(size);
  return {
    async open(url, { initScript } = {}) {
      if (initScript) throw new Error('WebKitWebDriver runs no script before a page loads');
      await driver.get(url);
      return wrapPage(driver, profile);
    },
    async close() {
      await driver.quit().catch(() => {});
      server.kill();
    },
  };
}

// WebKitGTK has no navigator.storage at all.
module.exports = { name: 'webkit', launch, storage: 'none' };
