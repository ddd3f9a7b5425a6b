// engines.test.js: the scenarios of scenarios.js played in one browser engine,
// the one TIRROW_ENGINE names (chromium, firefox or webkit; chromium when
// unset), each in a fresh profile against the real web build.
//
// Skipped when there is no build; ./web.sh --build-only makes one.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');

const { WEB_BUILD, serve } = require('./harness');
const { SCENARIOS, SIZE, gameStarted, tempProfile } = require('./scenarios');

const ENGINE = process.env.TIRROW_ENGINE || 'chromium';
const engine = require(`./engines/${ENGINE}`);
const built = fs.existsSync(path.join(WEB_BUILD, 'index.wasm'));
const skip = built ? false : 'build-web/ holds no web build (./web.sh --build-only makes one)';

// What a scenario is handed: its own server and profile, a browser started on
// demand, started again on the same profile by restart().
function scenarioContext() {
  const ctx = {
    profile: tempProfile(ENGINE),
    server: null,
    browser: null,
    get url() {
      return `${ctx.server.url}?test=1`;
    },
    engine,
    async open(options) {
      if (!ctx.browser) ctx.browser = await engine.launch({ profile: ctx.profile, size: SIZE });
      const page = await ctx.browser.open(ctx.url, options);
      await gameStarted(page);
      return page;
    },
    async restart() {
      await ctx.browser.close();
      ctx.browser = null;
    },
    stopServer: () => ctx.server.close(),
    async close() {
      await ctx.browser?.close();
      await ctx.server?.close();
      fs.rmSync(ctx.profile, { recursive: true, force: true });
    },
  };
  return ctx;
}

describe(`the web build in ${ENGINE}`, { skip }, () => {
  for (const scenario of SCENARIOS) {
    const why = scenario.skip && scenario.skip[ENGINE];
    test(scenario.name, { skip: why || false, timeout: 180000 }, async () => {
      const ctx = scenarioContext();
      try {
        ctx.server = await serve(WEB_BUILD);
        await scenario.run(ctx);
      } finally {
        await ctx.close();
      }
    });
  }
});
