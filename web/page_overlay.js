// page_overlay.js: the game's state record, shown as elements of the page.
//
//  [X] the menu, shown while the state shows the title screen (page_players.js
//      hides it under a players' screen; page_records.js keeps its
//      download buttons)
//  [X] the HUD lines over the top band of the canvas
//  [X] the toast, announced politely to screen readers
//  [X] the dialogs with their kicker, title, body, lines and two buttons; the
//      guide's lines scroll inside its dialog by touch, wheel and keys
//  [X] gives an opening dialog the focus and hands it back when it closes
//  [X] the content blocks, laid over the canvas at their logical rectangles
//  [X] blockPointer: the page takes the pointer, or lets it through to the canvas
// Every payload text reaches the document through textContent only.
// Requires: page.js, page_records.js, page_players.js and page_week.js before it.
// Adds: show(state), layOutBlocks(canvasRect).

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { LOGICAL_WIDTH, LOGICAL_HEIGHT, byId, canvas, shown, followTitle, followDownload } = shared;

  // The kicker of the guide's dialog.
  const GUIDE_KICKER = 'GUIDE';

  const hud = byId('hud');
  const hudLeft = byId('hud-left');
  const hudCenter = byId('hud-center');
  const hudRight = byId('hud-right');
  const blocksLayer = byId('blocks');
  const toast = byId('toast');
  const shield = byId('shield');
  const dialog = byId('dialog');
  const dialogKicker = byId('dialog-kicker');
  const dialogTitle = byId('dialog-title');
  const dialogBody = byId('dialog-body');
  const dialogLines = byId('dialog-lines');
  const dialogPrimary = byId('dialog-primary');
  const dialogSecondary = byId('dialog-secondary');
  const status = byId('status');

  // Blocks of the last state, kept so that a resize can lay them out again.
  let currentBlocks = [];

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
    // The canvas's size as the overlay was last laid out for it (page.js
    // measures it whenever it moves or changes size): asking the canvas would
    // make the browser lay out the whole page at once, on every new screen.
    const laidOut = window.__tesselCanvasMetrics;
    layOutBlocks(laidOut && laidOut.width > 0 ? laidOut : canvas.getBoundingClientRect());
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

    const onTitle = Boolean(state.menuVisible);
    followTitle(onTitle);
    followDownload(onTitle);
    shared.showWeek(state);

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
  // buttons acted, the game has already given the canvas the focus. A key
  // still held on the canvas (the I that opened the guide) is let go there
  // first, or the game would take that key's next press for a repeat.
  let focusBefore = null;
  function takeFocus() {
    focusBefore = document.activeElement;
    shared.whenKeysLetGo(() => {
      if (dialog.hidden || dialog.contains(document.activeElement)) return;
      const first = [dialogPrimary, dialogSecondary].find((button) => !button.hidden);
      if (first) first.focus({ preventScroll: true });
    }, { atOnce: true });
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

  Object.assign(shared, { show, layOutBlocks });
})();
