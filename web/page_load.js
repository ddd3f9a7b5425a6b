// page_load.js: loads the game, once every part of the page is in place.
//
//  [X] Emscripten's settings: the canvas, and what a failed start shows
//  [X] lays the overlay over the canvas, and again whenever the canvas moves
//      or changes size
//  [X] fetches index.js, which fetches the rest of the game
// Requires: every other part of the page before it (index.html loads it last),
// since the game and the measuring may call any of them from here on.

(function () {
  'use strict';

  const { byId, canvas, measure } = window.__tirrowPage;

  const LOADING_FAILED_TEXT = '게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.';
  const status = byId('status');

  function loadingFailed() {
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
})();
