// firefox.js: the scenarios' driver for Debian's Firefox ESR, over WebDriver
// BiDi by Puppeteer (no browser of Puppeteer's own).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const pageCalls = require('./page_calls');

const FIREFOX = process.env.TIRROW_FIREFOX || '/usr/bin/firefox-esr';

// Downloads go straight into a folder of the run's own, never behind a question.
const prefs = (downloads) => ({
  'browser.download.dir': downloads,
  'browser.download.folderList': 2,
  'browser.download.useDownloadDir': true,
  'browser.download.always_ask_before_handling_new_types': false,
  'browser.download.start_downloads_in_tmp_dir': false,
});

// The file that lands in `folder` and is no longer being written.
async function landedFile(folder, before, timeoutMs = 10000) {
  for (const deadline = Date.now() + timeoutMs; Date.now() < deadline;) {
    const fresh = fs.readdirSync(folder).filter((name) => !before.includes(name) && !name.endsWith('.part'));
    if (fresh.length === 1 && !fs.existsSync(path.join(folder, `${fresh[0]}.part`))) {
      return { name: fresh[0], text: fs.readFileSync(path.join(folder, fresh[0]), 'utf8') };
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no download landed in ${folder}`);
}

function wrapPage(page, downloads) {
  return {
    ...pageCalls(page),
    async download(selector) {
      const before = fs.readdirSync(downloads);
      await page.click(selector);
      return landedFile(downloads, before);
    },
  };
}

async function launch({ profile, size }) {
  const downloads = path.join(profile, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: FIREFOX, headless: true, userDataDir: profile,
    defaultViewport: size, extraPrefsFirefox: prefs(downloads),
  });
  return {
    // A page of its own: the first tab Firefox opens does not take the keys.
    async open(url, { initScript } = {}) {
      const page = await browser.newPage();
      if (initScript) await page.evaluateOnNewDocument(initScript);
      await page.goto(url);
      return wrapPage(page, downloads);
    },
    close: () => browser.close(),
  };
}

// Firefox puts the question of persistent storage to the person.
module.exports = { name: 'firefox', launch, storage: 'asks-person' };
