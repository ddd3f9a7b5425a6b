// first_frame.js: how long the real web build takes from navigation to its
// first drawn frame (the first state the game hands the page, sent at the end
// of its first frame's draw), in headless Chromium. A measurement, not a test.
// Online: a fresh browser context per load, nothing kept. Offline: one context
// that visited once online, so its service worker keeps the site, then loads
// with the network off.
//
//   node tests/web/first_frame.js [loads]     (default 7; needs ./web.sh --build-only)
//
// Prints each load, then the medians and maximums as JSON on the last line.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { WEB_BUILD, launchBrowser, serve } = require('./harness');

async function main() {
  if (!fs.existsSync(path.join(WEB_BUILD, 'index.wasm'))) {
    console.error(`no web build in ${WEB_BUILD} (run ./web.sh --build-only)`);
    process.exit(1);
  }
  const loads = Number(process.argv[2] || 7);
  const server = await serve(WEB_BUILD);
  const browser = await launchBrowser();
  const firstFrame = async (page) => {
    await page.waitForFunction(() => window.__tirrowTest && window.__tirrowTest.setStateCalls >= 1,
      null, { timeout: 30000, polling: 'raf' });
    return page.evaluate(() => performance.now());
  };
  const online = [];
  const offline = [];
  try {
    for (let i = 0; i < loads; i++) {
      // A fresh context each time: nothing cached from the load before.
      const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
      const page = await context.newPage();
      await page.goto(server.url + '?test=1');
      const ms = await firstFrame(page);
      online.push(ms);
      console.log(`online load ${i + 1}: ${ms.toFixed(0)} ms`);
      await context.close();
    }

    const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    const page = await context.newPage();
    await page.goto(server.url + '?test=1');
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null,
      null, { timeout: 60000 });
    await context.setOffline(true);
    for (let i = 0; i < loads; i++) {
      await page.reload();
      const ms = await firstFrame(page);
      offline.push(ms);
      console.log(`offline load ${i + 1}: ${ms.toFixed(0)} ms`);
    }
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
  const summary = (times) => {
    const sorted = [...times].sort((a, b) => a - b);
    return { median: Math.round(sorted[Math.floor(sorted.length / 2)]), max: Math.round(sorted.at(-1)), loads };
  };
  console.log(JSON.stringify({
    navigation_to_first_frame_ms: summary(online),
    offline_navigation_to_first_frame_ms: summary(offline),
  }));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
