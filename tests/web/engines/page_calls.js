// page_calls.js: the page calls that Playwright and Puppeteer spell alike,
// shared by their two drivers.
'use strict';

module.exports = (page) => ({
  evaluate: (fn, arg) => page.evaluate(fn, arg),
  click: (selector) => page.click(selector),
  clickAt: (x, y) => page.mouse.click(x, y),
  press: (key) => page.keyboard.press(key),
  type: (text) => page.keyboard.type(text),
  reload: () => page.reload(),
});
