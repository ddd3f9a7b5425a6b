// page_load.js: loads the game, once every part of the page is in place.
//
//  [X] the title screen before the game arrives: index.html shows it at once,
//      its start button saying it is getting ready; a press meanwhile is kept
//      and acted on once the game can take it
//  [X] Emscripten's settings: the canvas, and what a failed start shows
//  [X] lays the overlay over the canvas, and again whenever the canvas moves
//      or changes size
//  [X] fetches index.js, which fetches the rest of the game
// Requires: every other part of the page before it (index.html loads it last),
// since the game and the measuring may call any of them from here on.
// Adds: titleReady(), called by page.js with the game's first state.

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { byId, canvas, measure } = shared;

  const LOADING_FAILED_TEXT = '게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.';
  const START_TEXT = '시작하기';
  const status = byId('status');
  const startButton = byId('start-button');

  // ---- The title screen while the game is on its way ----

  // Start and the guide go to the game's own queue of presses (page.js), which
  // the game reads from its first frame on. These two ask the game at once,
  // so a press before it runs waits here for it.
  const waitingFor = [byId('players-button'), byId('report-button')];
  let ready = false;
  let kept = null;

  // Capture phase on the title card: before the buttons' own listeners.
  byId('menu').addEventListener('click', (event) => {
    const button = waitingFor.find((b) => b.contains(event.target));
    if (ready || !button) return;
    event.stopImmediatePropagation();
    kept = button;
  }, true);

  function titleReady() {
    ready = true;
    startButton.textContent = START_TEXT;
    delete startButton.dataset.waiting;
    delete byId('menu-week').dataset.waiting;
    const press = kept;
    kept = null;
    if (press && press.isConnected && !press.hidden) press.click();
  }

  // The title screen goes: its buttons would wait for a game that never comes.
  function loadingFailed() {
    kept = null;
    byId('menu').hidden = true;
    status.textContent = LOADING_FAILED_TEXT;
    status.hidden = false;
    status.classList.add('failed');
  }

  // Emscripten's runtime reads its settings from this global before it starts.
  window.Module = Object.assign(window.Module || {}, {
    canvas,
    onAbort: loadingFailed,
  });

  window.addEventListener('resize', measure);
  window.addEventListener('scroll', measure, { passive: true });
  if (window.ResizeObserver) new ResizeObserver(measure).observe(canvas);
  measure();

  const script = document.createElement('script');
  script.src = 'index.js';
  script.async = true;
  script.addEventListener('error', loadingFailed);
  document.body.appendChild(script);

  Object.assign(shared, { titleReady });
})();
