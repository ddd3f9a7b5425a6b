// page.js: the host page of Tirrow's web build.
//
// The game (index.js with index.wasm) draws only the board on the canvas. Once
// per frame it may hand this page its state as one JSON text, and once per
// frame it takes one button press back. The page shows from that state:
//  [X] the menu, with the start button, the guide button and the sessions download
//  [X] "기록 보기": the progress report of the rows this browser keeps, over
//      the page, with print and back buttons (report/ beside the game)
//  [X] the HUD lines over the top band of the canvas
//  [X] the toast, announced politely to screen readers
//  [X] the dialogs with their kicker, title, body, lines and two buttons; the
//      guide's lines scroll inside its dialog by touch, wheel and keys
//  [X] the focus outline only once a key was pressed, never after a touch
//  [X] the content blocks, laid over the canvas at their logical rectangles
//  [X] blockPointer: the page takes the pointer, or lets it through to the canvas
// It publishes two globals of the window, both read by the game:
//  [X] __tesselGameUi = { focusCanvas(), consumeAction(), setState(jsonText) }
//  [X] __tesselCanvasMetrics = the canvas's placement and the latest pointer
// Around the game it also:
//  [X] moves the focus with Tab and Shift+Tab round the canvas and the shown
//      buttons (inside an open dialog, round its buttons); the game's keys
//      reach it only while the canvas has the focus, so Enter or Space on a
//      button acts once, as that button
//  [X] gives an opening dialog the focus and hands it back when it closes
//  [X] shows its text in the face compiled into the game, for Hangul on a
//      machine with no Korean font, without downloading it again
//  [X] keeps the site for offline play (sw.js) and looks for a new build now and then
//  [X] saves the game's files to the browser's storage when the page is hidden
//      or closed, and asks the browser to keep them once there is a first row
//  [X] wakes a resting game (_tirrow_wake) on every press, key, wheel, resize
//      and button, so that it answers in its next frame
// Every payload text reaches the document through textContent only.

(function () {
  'use strict';

  // The game lays everything out on a fixed logical screen.
  const LOGICAL_WIDTH = 1440;
  const LOGICAL_HEIGHT = 900;
  // Height of the band above the prompt panel where the HUD lines go.
  const HUD_BAND_HEIGHT = 110;
  // The sessions file can appear after the menu is shown (the stored copy is
  // read asynchronously at start), so the menu looks for it again now and then.
  const DOWNLOAD_RECHECK_MS = 2000;

  // The kicker of the guide's dialog.
  const GUIDE_KICKER = 'GUIDE';

  const LOADING_FAILED_TEXT = '게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.';
  // How often a page left open asks whether a new build was put up.
  const UPDATE_CHECK_MS = 30 * 60 * 1000;
  // The family page.css names for the face the game carries.
  const GAME_FACE = 'Tirrow Hangul';

  const byId = (id) => document.getElementById(id);
  const canvas = byId('canvas');
  const overlay = byId('overlay');
  const hud = byId('hud');
  const hudLeft = byId('hud-left');
  const hudCenter = byId('hud-center');
  const hudRight = byId('hud-right');
  const blocksLayer = byId('blocks');
  const toast = byId('toast');
  const shield = byId('shield');
  const menu = byId('menu');
  const downloadButton = byId('download-button');
  const dialog = byId('dialog');
  const dialogKicker = byId('dialog-kicker');
  const dialogTitle = byId('dialog-title');
  const dialogBody = byId('dialog-body');
  const dialogLines = byId('dialog-lines');
  const dialogPrimary = byId('dialog-primary');
  const dialogSecondary = byId('dialog-secondary');
  const status = byId('status');

  const testHook = new URLSearchParams(window.location.search).get('test') === '1'
    ? (window.__tirrowTest = { states: [], setStateCalls: 0, persistAsked: 0 })
    : null;

  const shown = (element) => element.getClientRects().length > 0;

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
      .filter((element) => element !== canvas && !element.disabled && shown(element));
    return within ? focusable : [canvas, ...focusable];
  }

  // Capture phase on the window: the game never sees Tab, and the focus goes
  // round the page's ring, never off into an empty part of the page.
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

  // A press beside the buttons leaves the focus where it was (on the canvas).
  byId('shield').addEventListener('mousedown', (event) => {
    if (!event.target.closest('button, a, input, select, textarea, #dialog-lines')) event.preventDefault();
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

  // Blocks of the last state, kept so that a resize can lay them out again.
  let currentBlocks = [];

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
    layOutBlocks(rect);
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
  window.addEventListener('resize', measure);
  window.addEventListener('scroll', measure, { passive: true });
  if (window.ResizeObserver) new ResizeObserver(measure).observe(canvas);

  // A long press on a touch screen must not open the browser's menu.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---------------------------------------------------------------------------
  // Content blocks
  // ---------------------------------------------------------------------------

  const asNumber = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : null);

  function makeBlock(block) {
    const element = document.createElement('div');
    element.className = 'content-block';
    element.textContent = block.text == null ? '' : String(block.text);
    if (block.fontWeight != null) element.style.fontWeight = String(block.fontWeight);
    if (typeof block.color === 'string') element.style.color = block.color;
    if (typeof block.bgColor === 'string') element.style.backgroundColor = block.bgColor;
    if (typeof block.borderColor === 'string') {
      element.style.borderStyle = 'solid';
      element.style.borderColor = block.borderColor;
    }
    if (block.lineHeight != null) element.style.lineHeight = String(block.lineHeight);
    return element;
  }

  // Places every block at its logical rectangle scaled to the canvas as shown.
  function layOutBlocks(rect) {
    const sx = rect.width / LOGICAL_WIDTH;
    const sy = rect.height / LOGICAL_HEIGHT;
    const elements = blocksLayer.children;
    for (let i = 0; i < elements.length && i < currentBlocks.length; i++) {
      const block = currentBlocks[i];
      const style = elements[i].style;
      style.left = (asNumber(block.x) || 0) * sx + 'px';
      style.top = (asNumber(block.y) || 0) * sy + 'px';
      style.width = (asNumber(block.w) || 0) * sx + 'px';
      style.height = (asNumber(block.h) || 0) * sy + 'px';
      const fontSize = asNumber(block.fontSize);
      if (fontSize != null) style.fontSize = fontSize * sy + 'px';
      const padX = asNumber(block.paddingX) || 0;
      const padY = asNumber(block.paddingY) || 0;
      style.padding = padY * sy + 'px ' + padX * sx + 'px';
      if (block.borderColor != null) style.borderWidth = Math.max(1, 2 * sy) + 'px';
    }
  }

  function showBlocks(blocks) {
    currentBlocks = blocks.filter((b) => b && typeof b === 'object');
    blocksLayer.replaceChildren(...currentBlocks.map(makeBlock));
    layOutBlocks(canvas.getBoundingClientRect());
  }

  // ---------------------------------------------------------------------------
  // The sessions file
  // ---------------------------------------------------------------------------

  function fileSystem() {
    return (window.Module && window.Module.FS) || null;
  }

  // Where the game keeps its sessions file inside its file system, as the game
  // says once it runs; null before that.
  let sessionsFilePath = null;
  function sessionsFile() {
    if (sessionsFilePath) return sessionsFilePath;
    const game = window.Module;
    try {
      if (game && game.calledRun && typeof game._tirrow_sessions_file === 'function') {
        sessionsFilePath = game.UTF8ToString(game._tirrow_sessions_file()) || null;
      }
    } catch (e) {
      sessionsFilePath = null;
    }
    return sessionsFilePath;
  }

  function sessionsFileExists() {
    const fs = fileSystem();
    const file = sessionsFile();
    if (!fs || !file) return false;
    try {
      if (typeof fs.analyzePath === 'function') return Boolean(fs.analyzePath(file).exists);
      fs.readFile(file);
      return true;
    } catch (e) {
      return false;
    }
  }

  // The browser may clear a site's storage when space runs low, unless asked
  // to keep it; asked once, when the first row is there to keep.
  let persistenceAsked = false;
  function askToKeepRecords() {
    if (persistenceAsked) return;
    persistenceAsked = true;
    if (testHook) testHook.persistAsked += 1;
    try {
      const storage = navigator.storage;
      if (storage && storage.persist) {
        storage.persisted().then((kept) => kept || storage.persist()).catch(() => {});
      }
    } catch (e) {
      // nothing to ask
    }
  }

  function refreshDownload() {
    const exists = sessionsFileExists();
    downloadButton.hidden = !exists;
    if (exists) askToKeepRecords();
  }

  // The game saves its files to the browser's storage itself as it writes them;
  // a page that is hidden or closed saves once more, in case one was under way.
  function saveFiles() {
    try {
      const fs = fileSystem();
      if (fs && fs.syncfs) fs.syncfs(false, () => {});
    } catch (e) {
      // no storage: the rows last for this visit
    }
  }
  window.addEventListener('pagehide', saveFiles);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveFiles();
    else checkForUpdate();
  });

  downloadButton.addEventListener('click', () => {
    const file = sessionsFile();
    let bytes = null;
    try {
      bytes = fileSystem().readFile(file);
    } catch (e) {
      bytes = null;
    }
    if (!bytes) {
      downloadButton.hidden = true;
      return;
    }
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/csv;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = file.slice(file.lastIndexOf('/') + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  });

  let downloadTimer = null;

  // ---------------------------------------------------------------------------
  // The progress report ("기록 보기")
  // ---------------------------------------------------------------------------

  // The renderer and its chart library are fetched on first use, one after the other.
  const REPORT_SCRIPTS = ['report/d3.min.js', 'report/plot.umd.min.js', 'report/report.js'];
  const REPORT_FAILED_TEXT = '기록을 보여 주지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.';
  const reportButton = byId('report-button');
  const reportView = byId('report-view');
  const reportRoot = byId('report-root');
  let reportFiles = null;

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.addEventListener('load', resolve);
      script.addEventListener('error', () => reject(new Error(src)));
      document.head.appendChild(script);
    });
  }

  function loadReportFiles() {
    if (!reportFiles) {
      const style = document.createElement('link');
      style.rel = 'stylesheet';
      style.href = 'report/report.css';
      document.head.appendChild(style);
      reportFiles = REPORT_SCRIPTS.reduce((chain, src) => chain.then(() => loadScript(src)), Promise.resolve());
      reportFiles.catch(() => { reportFiles = null; });
    }
    return reportFiles;
  }

  // The game reads its own sessions file and hands back the report's JSON text.
  function reportData() {
    const game = window.Module;
    if (!game || typeof game._tirrow_report_json !== 'function' || typeof game.UTF8ToString !== 'function') {
      throw new Error('the game is not running');
    }
    return JSON.parse(game.UTF8ToString(game._tirrow_report_json()));
  }

  async function openReport() {
    reportRoot.classList.remove('failed');
    reportRoot.replaceChildren();
    delete reportRoot.dataset.reportReady;
    reportView.hidden = false;
    document.body.classList.add('report-open');
    byId('report-back').focus();
    try {
      await loadReportFiles();
      if (reportView.hidden) return;
      window.TirrowReport.render(reportRoot, reportData());
    } catch (error) {
      reportRoot.classList.add('failed');
      reportRoot.textContent = REPORT_FAILED_TEXT;
    }
  }

  function closeReport() {
    if (reportView.hidden) return;
    reportView.hidden = true;
    document.body.classList.remove('report-open');
    reportRoot.replaceChildren();
    reportButton.focus();
  }

  reportButton.addEventListener('click', openReport);
  byId('report-back').addEventListener('click', closeReport);
  byId('report-print').addEventListener('click', () => window.print());

  // While the report is open, and on its button, keys are the page's own: the
  // game under it never sees them (Enter or Space would start a game), and
  // Escape leaves the report.
  for (const type of ['keydown', 'keyup', 'keypress']) {
    window.addEventListener(type, (event) => {
      if (reportView.hidden && event.target !== reportButton) return;
      event.stopImmediatePropagation();
      if (type === 'keydown' && event.key === 'Escape') closeReport();
    }, true);
  }

  // ---------------------------------------------------------------------------
  // Showing a state
  // ---------------------------------------------------------------------------

  const asText = (value) => (value == null ? '' : String(value));
  const asLines = (value) => (Array.isArray(value) ? value.map(asText) : []);

  function lineElements(lines, tag) {
    return lines.map((line) => {
      const element = document.createElement(tag);
      element.textContent = line;
      return element;
    });
  }

  function showButton(button, action, label) {
    button.hidden = !action;
    button.dataset.action = action;
    button.textContent = label;
  }

  function show(state) {
    status.hidden = true;

    menu.hidden = !state.menuVisible;
    if (state.menuVisible) {
      refreshDownload();
      if (downloadTimer === null) downloadTimer = setInterval(refreshDownload, DOWNLOAD_RECHECK_MS);
    } else if (downloadTimer !== null) {
      clearInterval(downloadTimer);
      downloadTimer = null;
    }

    hud.hidden = !state.hudVisible;
    hudLeft.replaceChildren(...lineElements(asLines(state.leftLines), 'div'));
    hudCenter.textContent = asText(state.centerLine);
    hudRight.replaceChildren(...lineElements(asLines(state.rightLines), 'div'));

    showBlocks(Array.isArray(state.contentBlocks) ? state.contentBlocks : []);

    // The live region stays in the document so that a new text is announced.
    const toastText = asText(state.toastText);
    if (toast.textContent !== toastText) toast.textContent = toastText;
    toast.classList.toggle('shown', toastText !== '');

    const wasOpen = !dialog.hidden;
    const wasGuide = dialog.classList.contains('guide');
    const guide = Boolean(state.modalVisible) && asText(state.modalKicker) === GUIDE_KICKER;
    dialog.hidden = !state.modalVisible;
    // The guide's lines are the guide itself: a text that scrolls in the
    // dialog, by touch, wheel and keys, with its button always in view.
    dialog.classList.toggle('guide', guide);
    dialogLines.tabIndex = guide ? 0 : -1;
    if (guide && !wasGuide) dialogLines.scrollTop = 0;
    dialogKicker.textContent = asText(state.modalKicker);
    dialogTitle.textContent = asText(state.modalTitle);
    dialogBody.textContent = asText(state.modalBody);
    dialogLines.replaceChildren(...lineElements(asLines(state.modalLines), 'li'));
    showButton(dialogPrimary, asText(state.primaryAction), asText(state.primaryLabel));
    showButton(dialogSecondary, asText(state.secondaryAction), asText(state.secondaryLabel));
    if (state.modalVisible && !wasOpen) takeFocus();
    if (!state.modalVisible && wasOpen) giveFocusBack();

    const blocking = Boolean(state.blockPointer);
    shield.classList.toggle('blocking', blocking);
    canvas.style.pointerEvents = blocking ? 'none' : 'auto';
  }

  // An opening dialog takes the focus on its first button; closing, it hands
  // the focus back to where it was (the canvas, as a rule). When one of its
  // buttons acted, the game has already given the canvas the focus.
  let focusBefore = null;
  function takeFocus() {
    focusBefore = document.activeElement;
    const first = [dialogPrimary, dialogSecondary].find((button) => !button.hidden);
    if (first) first.focus({ preventScroll: true });
  }
  function giveFocusBack() {
    const now = document.activeElement;
    if (now && now !== document.body && !dialog.contains(now)) return;
    const back = focusBefore && focusBefore !== document.body && focusBefore.isConnected && shown(focusBefore)
      ? focusBefore : canvas;
    back.focus({ preventScroll: true });
    focusBefore = null;
  }

  // In the guide the arrows, Page Up and Page Down, Home and End move its
  // text by whole lines, whichever of its parts has the focus.
  function scrollGuide(key) {
    const line = parseFloat(getComputedStyle(dialogLines).lineHeight) || 32;
    const page = Math.max(line, Math.floor(dialogLines.clientHeight / line - 1) * line);
    const by = { ArrowDown: line, ArrowUp: -line, PageDown: page, PageUp: -page }[key];
    if (by !== undefined) dialogLines.scrollBy({ top: by });
    else if (key === 'Home') dialogLines.scrollTop = 0;
    else if (key === 'End') dialogLines.scrollTop = dialogLines.scrollHeight;
    else return false;
    return true;
  }

  // Esc leaves a dialog whose one button goes to the menu (the guide), as the
  // game's own Esc does from the canvas.
  dialog.addEventListener('keydown', (event) => {
    if (dialog.classList.contains('guide') && scrollGuide(event.key)) {
      event.preventDefault();
      return;
    }
    if (event.key !== 'Escape') return;
    const buttons = [dialogPrimary, dialogSecondary].filter((button) => !button.hidden);
    if (buttons.length === 1 && buttons[0].dataset.action === 'menu') {
      event.preventDefault();
      buttons[0].click();
    }
  });

  // ---------------------------------------------------------------------------
  // The object the game calls
  // ---------------------------------------------------------------------------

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
        if (state && typeof state === 'object') show(state);
      } catch (e) {
        // keep the last good state
      }
      if (!started) gameStarted();
    },
  };

  // ---------------------------------------------------------------------------
  // Once the game runs: keys to the canvas, the site kept for offline play
  // ---------------------------------------------------------------------------

  let started = false;
  let registration = null;

  function gameStarted() {
    started = true;
    const now = document.activeElement;
    if (!now || now === document.body) canvas.focus({ preventScroll: true });
    // Reading the face takes the page a good part of a frame: after the first one.
    setTimeout(addGameFace, 0);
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

  // ---------------------------------------------------------------------------
  // Loading the game
  // ---------------------------------------------------------------------------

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

  measure();

  const script = document.createElement('script');
  script.src = 'index.js';
  script.async = true;
  script.addEventListener('error', loadingFailed);
  document.body.appendChild(script);
})();
