// page.js: the host page of Tirrow's web build.
//
// The game (index.js with index.wasm) draws only the board on the canvas. Once
// per frame it may hand this page its state as one JSON text, and once per
// frame it takes one button press back. The page shows from that state:
//  [X] the menu, with the start button, the guide button and the sessions download
//      (and "보내기" to the system's share sheet where the browser can share files)
//  [X] who plays: "<이름> 님" on the title screen, "사람 바꾸기" opening the
//      players screen (one button per player with a coloured initial, most
//      recently played first; a new player; no name), and the name field for
//      a new player or a mended name; these ask the game through calls of
//      their own, never through the state; the game's own way there (P on
//      the canvas) opens this players screen too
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
//  [X] __tesselGameUi = { focusCanvas(), consumeAction(), setState(jsonText),
//      openPlayers() }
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
  const CSV_TYPE = 'text/csv';
  const SHARE_TITLE = 'Tirrow 기록';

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
  const shareButton = byId('share-button');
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
      .filter((element) => element !== canvas && !element.disabled && element.tabIndex >= 0 && shown(element));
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

  // Keys held down on the canvas. The game hears a key let go only on the
  // canvas: one let go after the focus left it stays held for the game, which
  // then takes its next press there for a repeat and ignores it.
  const heldOnCanvas = new Set();
  let onceLetGo = null;
  canvas.addEventListener('keydown', (event) => heldOnCanvas.add(event.code));
  canvas.addEventListener('keyup', (event) => {
    heldOnCanvas.delete(event.code);
    if (heldOnCanvas.size > 0 || !onceLetGo) return;
    // After the game's own listener has heard this release too.
    setTimeout(onceLetGo, 0);
    onceLetGo = null;
  });
  canvas.addEventListener('blur', () => {
    heldOnCanvas.clear();
    onceLetGo = null;
  });

  // Runs `then` once no key is held on the canvas: before it takes the focus away.
  function whenKeysLetGo(then) {
    if (heldOnCanvas.size === 0) setTimeout(then, 0);
    else onceLetGo = then;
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

  // Where the game keeps the sessions file of whoever plays now, inside its
  // file system; asked afresh each time, since it changes with the player.
  // Null before the game runs.
  function sessionsFile() {
    const game = window.Module;
    try {
      if (game && game.calledRun && typeof game._tirrow_sessions_file === 'function') {
        return game.UTF8ToString(game._tirrow_sessions_file()) || null;
      }
    } catch (e) {
      // not running
    }
    return null;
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

  // Whether this browser hands files to the system's share sheet (tablets and
  // phones, as a rule).
  function canShareFiles() {
    try {
      const probe = new File([''], 'probe.csv', { type: CSV_TYPE });
      return Boolean(navigator.canShare && navigator.share && navigator.canShare({ files: [probe] }));
    } catch (e) {
      return false;
    }
  }

  function refreshDownload() {
    const exists = sessionsFileExists();
    downloadButton.hidden = !exists;
    shareButton.hidden = !exists || !canShareFiles();
    if (exists) askToKeepRecords();
  }

  // The current player's file, read now, with its name; null (and the buttons
  // hidden) when it has gone.
  function currentFile() {
    const path = sessionsFile();
    let bytes = null;
    try {
      bytes = path ? fileSystem().readFile(path) : null;
    } catch (e) {
      bytes = null;
    }
    if (!bytes) {
      refreshDownload();
      return null;
    }
    // Named for the player, or as the game names it for no one.
    const who = readPlayers();
    const player = who && who.current;
    return {
      bytes,
      name: player ? `${player}_기록.csv` : path.slice(path.lastIndexOf('/') + 1),
      title: player ? `${player} 님의 기록` : SHARE_TITLE,
    };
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
    const file = currentFile();
    if (!file) return;
    const url = URL.createObjectURL(new Blob([file.bytes], { type: 'text/csv;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  });

  // The same file to the share sheet (a message, a drive, another app). A
  // share the person cancels is no error.
  shareButton.addEventListener('click', () => {
    const file = currentFile();
    if (!file) return;
    try {
      const shared = new File([file.bytes], file.name, { type: CSV_TYPE });
      navigator.share({ files: [shared], title: file.title }).catch(() => {});
    } catch (e) {
      // nothing shared
    }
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
  // Who plays: the title's line, the players screen and the name field
  // ---------------------------------------------------------------------------

  // Behind the players' coloured initials when a colour cannot be read.
  const INITIAL_FALLBACK = '#0f5b52';
  // What the name field says when the game could not answer at all.
  const NAME_FAILED_TEXT = '이름을 저장하지 못했습니다. 다시 한 번 눌러 주세요.';

  const menuPlayer = byId('menu-player');
  const menuPlayerInitial = menuPlayer.querySelector('.initial');
  const menuPlayerName = byId('menu-player-name');
  const playersButton = byId('players-button');
  const playersScreen = byId('players');
  const playersList = byId('players-list');
  const playersEmpty = byId('players-empty');
  const playersAdd = byId('players-add');
  const nameForm = byId('name-form');
  const nameTitle = byId('name-title');
  const nameLabel = byId('name-label');
  const nameInput = byId('name-input');
  const nameProblem = byId('name-problem');

  // The game's players calls; null for a game without them (or not running),
  // which plays as before, with no name.
  function playersGame() {
    const game = window.Module;
    return game && game.calledRun && typeof game._tirrow_players_json === 'function' &&
      typeof game.ccall === 'function' && typeof game.UTF8ToString === 'function' ? game : null;
  }

  // { current: a name or null for no name, players: [{ name, initial, color }] },
  // as the game says now; null when it cannot say.
  function readPlayers() {
    const game = playersGame();
    if (!game) return null;
    try {
      const read = JSON.parse(game.UTF8ToString(game._tirrow_players_json()));
      if (!read || !Array.isArray(read.players)) return null;
      return {
        current: typeof read.current === 'string' && read.current !== '' ? read.current : null,
        players: read.players.filter((player) => player && typeof player.name === 'string' && player.name !== ''),
      };
    } catch (e) {
      return null;
    }
  }

  // A call of the game's; null when it failed.
  function callGame(name, returns, types, args) {
    const game = playersGame();
    try {
      return game ? game.ccall(name, returns, types, args) : null;
    } catch (e) {
      return null;
    }
  }

  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((c) => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };

  // The initial is white on the player's colour, at 7:1 like every text of the
  // page: a colour too light for that is darkened, keeping its hue.
  function initialBackground(color) {
    if (typeof color !== 'string' || !/^#[0-9a-f]{6}$/i.test(color)) return INITIAL_FALLBACK;
    let rgb = [1, 3, 5].map((at) => parseInt(color.slice(at, at + 2), 16));
    while (1.05 / (luminance(rgb) + 0.05) < 7) rgb = rgb.map((c) => Math.floor(c * 0.9));
    return `rgb(${rgb.join(', ')})`;
  }

  function showInitial(element, player) {
    const initial = typeof player.initial === 'string' && player.initial !== '' ? player.initial : [...player.name][0];
    element.textContent = initial;
    element.style.backgroundColor = initialBackground(player.color);
  }

  // The title screen's "<이름> 님" and its "사람 바꾸기".
  function showWhoPlays() {
    const who = readPlayers();
    playersButton.hidden = !who;
    const player = who && who.current
      ? who.players.find((p) => p.name === who.current) || { name: who.current } : null;
    menuPlayer.hidden = !player;
    if (!player) return;
    showInitial(menuPlayerInitial, player);
    menuPlayerName.textContent = `${player.name} 님`;
  }

  // The state shows the title screen; the players' screens lie over it.
  let onTitle = false;
  const choosing = () => !playersScreen.hidden || !nameForm.hidden;

  function backToTitle() {
    playersScreen.hidden = true;
    nameForm.hidden = true;
    playersList.replaceChildren();
    menu.hidden = !onTitle;
    if (!onTitle) return;
    showWhoPlays();
    refreshDownload();
    playersButton.focus({ preventScroll: true });
  }

  // The list: one row per player, a button to choose and a smaller one to mend
  // the name. Tab reaches one row, the active one; Up and Down move between them.
  let activeRow = 0;

  function playerRow(player, current) {
    const row = document.createElement('li');
    row.className = 'player-row';
    const choose = document.createElement('button');
    choose.type = 'button';
    choose.className = 'player-choose';
    const initial = document.createElement('span');
    initial.className = 'initial';
    initial.setAttribute('aria-hidden', 'true');
    showInitial(initial, player);
    const name = document.createElement('span');
    name.className = 'player-name';
    name.textContent = player.name;
    choose.append(initial, name);
    if (player.name === current) choose.setAttribute('aria-current', 'true');
    choose.addEventListener('click', () => choosePlayer(player.name));
    const rename = document.createElement('button');
    rename.type = 'button';
    rename.className = 'secondary player-rename';
    rename.textContent = '이름 고치기';
    rename.setAttribute('aria-label', `${player.name} 님 이름 고치기`);
    rename.addEventListener('click', () => openNameForm(player.name, [...playersList.children].indexOf(row)));
    row.append(choose, rename);
    return row;
  }

  function rowButtons(index) {
    const row = playersList.children[index];
    return row ? [...row.querySelectorAll('button')] : [];
  }

  function setActiveRow(index) {
    const last = playersList.children.length - 1;
    const next = Math.max(0, Math.min(index, last));
    for (const button of rowButtons(activeRow)) button.tabIndex = -1;
    for (const button of rowButtons(next)) button.tabIndex = 0;
    activeRow = next;
  }

  // Scrolls the list alone (never the page) so that the row, with room for
  // its focus outline, is in view.
  function revealRow(index) {
    const row = playersList.children[index];
    if (!row) return;
    const room = parseFloat(getComputedStyle(playersList).paddingTop) || 0;
    const top = row.offsetTop - room;
    const bottom = row.offsetTop + row.offsetHeight + room;
    if (top < playersList.scrollTop) playersList.scrollTop = top;
    else if (bottom > playersList.scrollTop + playersList.clientHeight) {
      playersList.scrollTop = bottom - playersList.clientHeight;
    }
  }

  function focusRow(index, column) {
    setActiveRow(index);
    const button = rowButtons(activeRow)[column];
    if (!button) return;
    button.focus({ preventScroll: true });
    revealRow(activeRow);
  }

  // A row reached by a tap or a click becomes the one Tab reaches.
  playersList.addEventListener('focusin', (event) => {
    const row = event.target.closest('.player-row');
    if (row) setActiveRow([...playersList.children].indexOf(row));
  });

  // Opens the players screen on the current player's row, or on the place
  // given: { row, column } or { add: true }.
  function openPlayers(place = null) {
    const who = readPlayers();
    if (!who) {
      backToTitle();
      return;
    }
    nameForm.hidden = true;
    menu.hidden = true;
    activeRow = 0;
    playersList.replaceChildren(...who.players.map((player) => playerRow(player, who.current)));
    for (const row of playersList.children) for (const button of row.children) button.tabIndex = -1;
    playersList.hidden = who.players.length === 0;
    playersEmpty.hidden = who.players.length > 0;
    playersScreen.hidden = false;
    playersList.scrollTop = 0;
    if (who.players.length === 0 || (place && place.add)) {
      setActiveRow(0);
      playersAdd.focus({ preventScroll: true });
      return;
    }
    const at = place ? place.row : who.players.findIndex((player) => player.name === who.current);
    focusRow(at < 0 ? 0 : at, place ? place.column : 0);
  }

  function choosePlayer(name) {
    if (callGame('tirrow_choose_player', 'number', ['string'], [name]) === 1) backToTitle();
    else openPlayers();  // the game knows the players otherwise: show them as it does
  }

  // The name field: a new player (renaming null) or a mended name.
  let renaming = null;
  let renamingRow = 0;

  function showProblem(text) {
    nameProblem.textContent = text;
    nameInput.setAttribute('aria-invalid', text ? 'true' : 'false');
  }

  function openNameForm(oldName, row = 0) {
    renaming = oldName;
    renamingRow = row;
    nameTitle.textContent = oldName === null ? '새 사람 추가' : '이름 고치기';
    nameLabel.textContent = oldName === null ? '이름을 적어 주세요.' : `${oldName} 님의 이름을 고쳐 적어 주세요.`;
    nameInput.value = oldName === null ? '' : oldName;
    showProblem('');
    playersScreen.hidden = true;
    playersList.replaceChildren();
    nameForm.hidden = false;
    nameInput.focus({ preventScroll: true });
    nameInput.setSelectionRange(nameInput.value.length, nameInput.value.length);
  }

  function closeNameForm() {
    openPlayers(renaming === null ? { add: true } : { row: renamingRow, column: 1 });
  }

  // The game says why a name cannot be taken, or takes it; a refused name
  // stays in the field to be mended.
  function submitName() {
    const typed = nameInput.value.normalize('NFC');
    const problem = renaming === null
      ? callGame('tirrow_add_player', 'string', ['string'], [typed])
      : callGame('tirrow_rename_player', 'string', ['string', 'string'], [renaming, typed]);
    if (problem === '') {
      // A new player is the one who plays now; a mended name keeps its place.
      if (renaming === null) backToTitle();
      else closeNameForm();
      return;
    }
    showProblem(typeof problem === 'string' && problem !== '' ? problem : NAME_FAILED_TEXT);
    nameInput.focus({ preventScroll: true });
  }

  playersButton.addEventListener('click', () => openPlayers());
  playersAdd.addEventListener('click', () => openNameForm(null));
  byId('players-unnamed').addEventListener('click', () => choosePlayer(''));
  byId('players-back').addEventListener('click', backToTitle);
  byId('name-cancel').addEventListener('click', closeNameForm);
  nameForm.addEventListener('submit', (event) => {
    event.preventDefault();
    submitName();
  });

  // Up, Down, Page Up, Page Down, Home and End move between the rows, in the
  // same column (a player's button or its "이름 고치기").
  function moveInList(event) {
    const row = event.target.closest ? event.target.closest('.player-row') : null;
    if (!row || row.parentElement !== playersList) return false;
    const at = [...playersList.children].indexOf(row);
    const page = Math.max(1, Math.floor(playersList.clientHeight / row.offsetHeight) - 1);
    const last = playersList.children.length - 1;
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, PageDown: at + page, PageUp: at - page, Home: 0, End: last }[event.key];
    if (to === undefined) return false;
    focusRow(to, event.target.classList.contains('player-rename') ? 1 : 0);
    return true;
  }

  function playersKey(event) {
    if (!nameForm.hidden) {
      // Enter and Escape end a syllable being composed; they are the input
      // method's until it is done.
      if (event.isComposing || event.keyCode === 229) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        closeNameForm();
      } else if (event.key === 'Enter' && event.target === nameInput) {
        // Taken here rather than by the form's own submit on Enter, which
        // would not know the input method's state.
        event.preventDefault();
        submitName();
      }
      return;
    }
    if (event.key === 'Escape') {
      event.preventDefault();
      backToTitle();
    } else if (moveInList(event)) {
      event.preventDefault();
    }
  }

  // While the players screen or the name field is open the keys are theirs:
  // the game under them never sees one. An Enter held down acts once: its
  // repeats are dropped until it is let go, so the screen that closed on it is
  // not opened again from the title.
  let enterHeld = false;
  for (const type of ['keydown', 'keyup', 'keypress']) {
    window.addEventListener(type, (event) => {
      if (event.key === 'Enter' && type === 'keyup') enterHeld = false;
      if (event.key === 'Enter' && event.repeat && enterHeld) {
        event.preventDefault();
        event.stopImmediatePropagation();
        return;
      }
      if (!choosing()) return;
      event.stopImmediatePropagation();
      if (type !== 'keydown') return;
      if (event.key === 'Enter') enterHeld = true;
      if (event.key !== 'Tab') playersKey(event);
    }, true);
  }

  // The title screen left while a players' screen was open (the game moved on
  // by itself): they close with it.
  function leaveTitle() {
    if (!choosing()) return;
    const hadFocus = playersScreen.contains(document.activeElement) || nameForm.contains(document.activeElement);
    playersScreen.hidden = true;
    nameForm.hidden = true;
    playersList.replaceChildren();
    if (hadFocus) canvas.focus({ preventScroll: true });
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

    onTitle = Boolean(state.menuVisible);
    if (!onTitle) leaveTitle();
    menu.hidden = !onTitle || choosing();
    if (onTitle) {
      showWhoPlays();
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
    // The game's own way to its players screen, which this page never shows:
    // the page's instead, once the game's frame is over and the key that
    // asked is let go, and only while the title screen is shown (the same
    // frame may have left it).
    openPlayers() {
      whenKeysLetGo(() => {
        if (onTitle && !choosing() && reportView.hidden) openPlayers();
      });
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
