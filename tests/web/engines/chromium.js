// chromium.js: the scenarios' driver for Debian's Chromium, over Playwright.
'use strict';

const fs = require('node:fs');
const { chromium } = require('playwright-core');

const { CHROMIUM, CHROMIUM_ARGS } = require('../harness');
const pageCalls = require('./page_calls');

function wrapPage(page) {
  return {
    ...pageCalls(page),
    async download(selector) {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
      return { name: download.suggestedFilename(), text: fs.readFileSync(await download.path(), 'utf8') };
    },
  };
}

// A browser on the given profile folder, which outlives it: a later launch on
// the same folder is the same browser started again.
async function launch({ profile, size }) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, viewport: size, acceptDownloads: true,
  });
  return {
    async open(url, { initScript } = {}) {
      const page = context.pages()[0] || (await context.newPage());
      if (initScript) await page.addInitScript(initScript);
      await page.goto(url);
      return wrapPage(page);
    },
    close: () => context.close(),
  };
}

// Chromium grants or refuses persistent storage by itself, never asking the person.
module.exports = { name: 'chromium', launch, storage: 'decides' };
