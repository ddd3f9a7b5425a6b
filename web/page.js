// page.js: the host page of Tirrow's web build, its core and start-up.
//
// The game (index.js with index.wasm) draws only the board on the canvas. Once
// per frame it may hand this page its state as one JSON text, and once per
// frame it takes one button press back. The page is eight plain scripts that
// index.html loads in this order, each opening with what it holds:
//   page.js          this file: what the others share, the keys and the focus,
//                    the canvas's placement, the two globals the game reads
//   page_records.js  the sessions files: kept, downloaded, shared
//   page_keep.js     whether the browser keeps them, said where it may not
//   page_report.js   "기록 보기", the progress report over the page
//   page_players.js  who plays: the title's line, the players screen, the name field
//   page_week.js     the title card's week of stamps
//   page_overlay.js  the state record shown: menu, HUD, toast, dialogs, blocks
//   page_load.js     last: loads the game once every part is in place
// Each part reads what this file shares from window.__tirrowPage and adds
// what the others call; a part calls one loaded after it only when an event
// or the game asks, by then all are in.
//
// It publishes two globals of the window, both read by the game:
//  [X] __tesselGameUi = { focusCanvas(), consumeAction(), setState(jsonText),
//      openPlayers() }
//  [X] __tesselCanvasMetrics = the canvas's placement and the latest pointer
// Around the game it also:
//  [X] queues the button presses of the menu and the dialog, one per frame
//  [X] moves the focus with Tab and Shift+Tab round the canvas and the shown
//      buttons (inside an open dialog, round its buttons); the game's keys
//      reach it only while the canvas has the focus, so Enter or Space on a
//      button acts once, as that button
//  [X] the focus outline only once a key was pressed, never after a touch
//  [X] shows its text in the face compiled into the game, for Hangul on a
//      machine with no Korean font, without downloading it again
//  [X] keeps the site for offline play (sw.js) and looks for a new build now and then
//  [X] wakes a resting game (_tirrow_wake) on every press, key, wheel, resize
//      and button, so that it answers in its next frame
// Requires: the elements of index.html; loaded before every other part.

(function () {
  'use strict';

  // The game lays everything out on a fixed logical screen.
  const LOGICAL_WIDTH = 1440;
  const LOGICAL_HEIGHT = 900;
  // Height of the band above the prompt panel where the HUD lines go.
  const HUD_BAND_HEIGHT = 110;

  // How often a page left open asks whether a new build was put up.
  const UPDATE_CHECK_MS = 30 * 60 * 1000;
  // The game's first frames, the title's first picture among them, come within this.
  const GAME_FACE_AFTER_MS = 1000;
  // The family page.css names for the face the game carries.
  const GAME_FACE = 'Tirrow Hangul';

  const byId = (id) => document.getElementById(id);
  const canvas = byId('canvas');
  const overlay = byId('overlay');
  const hud = byId('hud');
  const dialogPrimary = byId('dialog-primary');
  const dialogSecondary = byId('dialog-secondary');

  const testHook = new URLSearchParams(window.location.search).get('test') === '1'
    ? (window.__tirrowTest = { states: [], setStateCalls: 0, persistAsked: 0, errors: [] })
    : null;
  // A test in any browser reads the page's script errors here, whatever its driver can tell.
  if (testHook) {
    window.addEventListener('error', (event) => testHook.errors.push(String(event.message)));
    window.addEventListener('unhandledrejection', (event) => testHook.errors.push(String(event.reason)));
  }

  const shown = (element) => element.getClientRects().length > 0;

  // What the parts share; each adds its own calls as it loads.
  const shared = window.__tirrowPage = {
    LOGICAL_WIDTH, LOGICAL_HEIGHT, byId, canvas, testHook, shown,
  };

  // ---------------------------------------------------------------------------
  // Button presses, handed to the game one per frame
  // ---------------------------------------------------------------------------

  const pendingActions = [];

  function pressButton(event) {
    const action = event.currentTarget.dataset.action;
    if (!action) return;
    pendingActions.push(action);
    wakeGame();
  }

  for (const button of [byId('start-button'), byId('guide-button'), dialogPrimary, dialogSecondary]) {
    button.addEventListener('click', pressButton);
  }

  // ---------------------------------------------------------------------------
  // Waking the game
  // ---------------------------------------------------------------------------

  // A game that has shown the same picture for a while checks for input only
  // a few times a second. Anything the player does wakes it first: capture
  // phase on the window, so this runs before the game's own handlers queue the
  // event, and the game's next frame (right after them) answers it.
  function wakeGame() {
    try {
      const game = window.Module;
      if (game && typeof game._tirrow_wake === 'function') game._tirrow_wake();
    } catch (e) {
      // not started yet: its first frames come at full rate anyway
    }
  }
  for (const type of ['pointerdown', 'mousedown', 'touchstart', 'keydown', 'wheel', 'resize']) {
    window.addEventListener(type, wakeGame, { capture: true, passive: true });
  }
  document.addEventListener('visibilitychange', wakeGame);

  // ---------------------------------------------------------------------------
  // Keyboard: the focus ring of the page
  // ---------------------------------------------------------------------------

  // The focus outline is for someone who moves the focus with the keys: a
  // touch, a click or the page giving the focus itself shows none. The page's
  // own focus calls would otherwise show it, since no key was pressed yet.
  const root = document.documentElement;
  window.addEventListener('keydown', (event) => {
    if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) root.dataset.input = 'keys';
  }, true);
  for (const type of ['pointerdown', 'mousedown', 'touchstart']) {
    window.addEventListener(type, () => { root.dataset.input = 'pointer'; }, { capture: true, passive: true });
  }

  // The topmost modal dialog that is shown, if any.
  function openDialog() {
    const dialogs = [...document.querySelectorAll('[role="dialog"][aria-modal="true"]')].filter(shown);
    return dialogs.length > 0 ? dialogs[dialogs.length - 1] : null;
  }

  // What Tab steps through, in page order: an open dialog's buttons, else the
  // canvas and every shown button of the page.
  function focusRing() {
    const within = openDialog();
    const focusable = [...(within || document).querySelectorAll(
      'button, a[href], input, select, textarea, [tabindex]:not([tabindex="-1"])')]
      .filter((element) => element !== canvas && !element.disabled && element.tabIndex >= 0 && shown(element));
    return within ? focusable : [canvas, ...focusable];
  }

  // Capture phase on the window: the game never sees Tab, and the focus goes
  // round the page's ring, never off into an empty part of the page. The
  // parts' own key handlers, which stop the keys from reaching the game,
  // come after this one: it must be registered first.
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
    event.stopPropagation();
    event.preventDefault();
    const ring = focusRing();
    if (ring.length === 0) return;
    const at = ring.indexOf(document.activeElement);
    const step = event.shiftKey ? -1 : 1;
    const next = at < 0 ? (event.shiftKey ? ring.length - 1 : 0) : (at + step + ring.length) % ring.length;
    ring[next].focus({ preventScroll: true });
  }, true);

  // Keys held down on the canvas. The game hears a key let go only on the
  // canvas: one let go after the focus left it stays held for the game, which
  // then takes its next press there for a repeat and ignores it.
  const heldOnCanvas = new Set();
  let waitingForLetGo = [];
  canvas.addEventListener('keydown', (event) => heldOnCanvas.add(event.code));
  canvas.addEventListener('keyup', (event) => {
    heldOnCanvas.delete(event.code);
    if (heldOnCanvas.size > 0 || waitingForLetGo.length === 0) return;
    // After the game's own listener has heard this release too.
    const waiting = waitingForLetGo;
    waitingForLetGo = [];
    setTimeout(() => waiting.forEach((then) => then()), 0);
  });
  canvas.addEventListener('blur', () => {
    heldOnCanvas.clear();
    waitingForLetGo = [];
  });

  // Runs `then` once no key is held on the canvas: before it takes the focus
  // away. With none held, after the current task (the game's frame), or at
  // once when asked; a canvas that loses the focus meanwhile calls off the wait.
  function whenKeysLetGo(then, { atOnce = false } = {}) {
    if (heldOnCanvas.size > 0) waitingForLetGo.push(then);
    else if (atOnce) then();
    else setTimeout(then, 0);
  }

  // A press beside the buttons leaves the focus where it was (on the canvas).
  byId('shield').addEventListener('mousedown', (event) => {
    if (!event.target.closest('button, a, input, select, textarea, #dialog-lines, #players-list')) event.preventDefault();
  });

  // ---------------------------------------------------------------------------
  // Canvas placement and the latest pointer position
  // ---------------------------------------------------------------------------

  const metrics = {
    left: 0, top: 0, width: 0, height: 0,
    clientX: null, clientY: null,
    viewportWidth: window.innerWidth, viewportHeight: window.innerHeight,
  };
  window.__tesselCanvasMetrics = metrics;

  // Follows the canvas as shown; page_load.js starts it once the blocks'
  // layout (page_overlay.js) is in.
  function measure() {
    const rect = canvas.getBoundingClientRect();
    metrics.left = rect.left;
    metrics.top = rect.top;
    metrics.width = rect.width;
    metrics.height = rect.height;
    metrics.viewportWidth = window.innerWidth;
    metrics.viewportHeight = window.innerHeight;

    overlay.style.left = rect.left + 'px';
    overlay.style.top = rect.top + 'px';
    overlay.style.width = rect.width + 'px';
    overlay.style.height = rect.height + 'px';
    overlay.style.setProperty('--scale', String(rect.width / LOGICAL_WIDTH));
    hud.style.height = (HUD_BAND_HEIGHT * rect.height / LOGICAL_HEIGHT) + 'px';
    shared.layOutBlocks(rect);
  }

  function trackPointer(x, y) {
    metrics.clientX = x;
    metrics.clientY = y;
  }

  // Capture phase on the window: the position is stored before the canvas's
  // own handlers queue the press for the game.
  const listen = { capture: true, passive: true };
  window.addEventListener('pointerdown', (e) => trackPointer(e.clientX, e.clientY), listen);
  window.addEventListener('pointermove', (e) => trackPointer(e.clientX, e.clientY), listen);
  window.addEventListener('touchstart', (e) => {
    const touch = e.changedTouches[0] || e.touches[0];
    if (touch) trackPointer(touch.clientX, touch.clientY);
  }, listen);

  // A long press on a touch screen must not open the browser's menu.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---------------------------------------------------------------------------
  // The object the game calls
  // ---------------------------------------------------------------------------

  // The game calls it only once it runs, after page_load.js: by then every
  // part has added its calls to the shared record.
  window.__tesselGameUi = {
    focusCanvas() {
      canvas.focus({ preventScroll: true });
    },
    consumeAction() {
      return pendingActions.length > 0 ? pendingActions.shift() : null;
    },
    setState(jsonText) {
      if (testHook) {
        testHook.states.push(String(jsonText));
        testHook.setStateCalls += 1;
      }
      // A malformed text leaves the page as it was; the game never sees an error.
      try {
        const state = JSON.parse(jsonText);
        if (state && typeof state === 'object') shared.show(state);
      } catch (e) {
        // keep the last good state
      }
      if (!started) gameStarted();
    },
    // The game's own way to its players screen, which this page never shows:
    // the page's instead, once the game's frame is over and the key that
    // asked is let go.
    openPlayers() {
      whenKeysLetGo(() => shared.openPlayersForGame());
    },
  };

  // ---------------------------------------------------------------------------
  // Once the game runs: keys to the canvas, the site kept for offline play
  // ---------------------------------------------------------------------------

  let started = false;
  let registration = null;

  function gameStarted() {
    started = true;
    shared.titleReady();
    // The rest waits for a task of its own: the game's first frame is a long
    // one on a slow tablet, and a tap must not wait for all of it.
    setTimeout(afterFirstFrame, 0);
  }

  function afterFirstFrame() {
    const now = document.activeElement;
    if (!now || now === document.body) canvas.focus({ preventScroll: true });
    // Reading the face takes a slow tablet a good part of a frame, and a tap
    // would wait for it together with whatever runs beside it: so once the
    // game's first frames are done, when the browser has nothing else to do.
    setTimeout(() => {
      if (window.requestIdleCallback) window.requestIdleCallback(addGameFace, { timeout: 2000 });
      else addGameFace();
    }, GAME_FACE_AFTER_MS);
    // Registered only now, so keeping the site never slows the first start.
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').then((found) => {
        registration = found;
      }).catch(() => {});
      setInterval(checkForUpdate, UPDATE_CHECK_MS);
    }
  }

  // A new build found is fetched in the background and used from the next load;
  // the game running now is left alone.
  function checkForUpdate() {
    if (registration) registration.update().catch(() => {});
  }

  // The face the game draws with, handed to the page straight out of the
  // game's memory: no second download.
  function addGameFace() {
    try {
      const game = window.Module;
      const at = game._tirrow_embedded_font_data();
      const size = game._tirrow_embedded_font_size();
      const heap = game.HEAPU8 || new Uint8Array(game.wasmMemory.buffer);
      const face = new FontFace(GAME_FACE, heap.slice(at, at + size).buffer);
      document.fonts.add(face);
      face.load().catch(() => {});
    } catch (e) {
      // the page keeps the faces the machine has
    }
  }

  Object.assign(shared, { measure, checkForUpdate, whenKeysLetGo });
})();
