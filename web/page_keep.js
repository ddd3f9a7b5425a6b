// page_keep.js: whether this browser keeps the records, and a calm word where it may not.
//
//  [X] asks the browser to keep the site's storage for good only where it
//      answers without a question of its own: already allowed, or an engine
//      that decides by itself (Chromium's, Safari's); never a prompt the
//      player did not ask for
//  [X] elsewhere (Firefox asks the person) a button whose words say it asks
//      the browser, so its question comes from the player's own press
//  [X] where the records are not kept for good, one line on the title screen
//      that they live only in this browser, with "보내기" or the download
//      beside it when they were last handed over more than 7 days ago (or
//      never, and there are games)
//  [X] on an iPad or iPhone outside the home screen, which clears a site's
//      storage after 7 days without a visit: how to add the game there, in two steps
// Requires: page.js and page_records.js before it.
// Adds: followKeep(gamesExist), noteHandOver(player).

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { byId, testHook } = shared;

  const HANDED_OVER_KEY = 'tirrow.handedOver';
  const SEND_AFTER_MS = 7 * 24 * 60 * 60 * 1000;

  const note = byId('keep-note');
  const askButton = byId('keep-ask');
  const sendButton = byId('keep-send');
  const steps = byId('keep-home');

  // ---------------------------------------------------------------------------
  // What the browser does with the site's storage
  // ---------------------------------------------------------------------------

  // Safari and every browser on an iPad or iPhone; an iPad says it is a Mac
  // but has a touch screen.
  function appleMobile() {
    const ua = navigator.userAgent;
    return /iPad|iPhone|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1);
  }
  function onHomeScreen() {
    return navigator.standalone === true ||
      (typeof matchMedia === 'function' && matchMedia('(display-mode: standalone)').matches);
  }

  // Chromium (its user-agent data is its own) and Apple's WebKit grant or
  // refuse persistent storage by themselves; Firefox puts the question to
  // the person, which only a press of theirs may bring up.
  const decidesWithoutAsking = () => Boolean(navigator.userAgentData) || /AppleWebKit\//.test(navigator.userAgent);

  async function permissionState() {
    try {
      return (await navigator.permissions.query({ name: 'persistent-storage' })).state;
    } catch (e) {
      return 'prompt';
    }
  }

  function persist(storage) {
    if (testHook) testHook.persistAsked += 1;
    return storage.persist().catch(() => false);
  }

  // 'kept' for good; 'ask' only by the player's press; 'at-risk' otherwise.
  async function keptState() {
    const storage = navigator.storage;
    if (!storage || typeof storage.persisted !== 'function' || typeof storage.persist !== 'function') return 'at-risk';
    try {
      if (await storage.persisted()) return 'kept';
    } catch (e) {
      return 'at-risk';
    }
    const permission = await permissionState();
    if (permission === 'denied') return 'at-risk';
    if (permission === 'granted' || decidesWithoutAsking()) return (await persist(storage)) ? 'kept' : 'at-risk';
    return 'ask';
  }

  // ---------------------------------------------------------------------------
  // The last hand-over of each player's files
  // ---------------------------------------------------------------------------

  function handedOver() {
    try {
      const kept = JSON.parse(window.localStorage.getItem(HANDED_OVER_KEY) || '{}');
      return kept && typeof kept === 'object' ? kept : {};
    } catch (e) {
      return {};
    }
  }

  const currentPlayer = () => {
    const who = shared.readPlayers();
    return (who && who.current) || '';
  };

  // A download or a share of the player's files: the records are safe elsewhere as of now.
  function noteHandOver(player) {
    const all = handedOver();
    all[player] = Date.now();
    try {
      window.localStorage.setItem(HANDED_OVER_KEY, JSON.stringify(all));
    } catch (e) {
      // kept for this visit only
    }
    followKeep(true);
  }

  function sendIsDue() {
    const last = handedOver()[currentPlayer()];
    return typeof last !== 'number' || Date.now() - last > SEND_AFTER_MS;
  }

  // ---------------------------------------------------------------------------
  // The title screen's note
  // ---------------------------------------------------------------------------

  let state = null;  // a promise of keptState(), asked once there are games
  let shownState = null;
  let gamesShown = false;

  function draw(kept) {
    shownState = kept;
    const atRisk = gamesShown && kept !== 'kept';
    const homeScreen = appleMobile() && !onHomeScreen();
    note.hidden = !(atRisk || (gamesShown && homeScreen));
    askButton.hidden = kept !== 'ask';
    steps.hidden = !homeScreen;
    const shareButton = byId('share-button');
    const offer = !note.hidden && sendIsDue();
    sendButton.hidden = !offer;
    if (offer) sendButton.textContent = shareButton.hidden ? byId('download-button').textContent : shareButton.textContent;
  }

  // Called whenever the title screen looks at the files again.
  function followKeep(gamesExist) {
    gamesShown = gamesExist;
    if (!gamesExist) {
      draw(shownState);
      return;
    }
    if (state === null) state = keptState();
    state.then(draw);
    if (shownState !== null) draw(shownState);
  }

  askButton.addEventListener('click', () => {
    const storage = navigator.storage;
    state = persist(storage).then((granted) => (granted ? 'kept' : keptState()));
    state.then(draw);
  });
  // The same as the button it stands for, share sheet or download.
  sendButton.addEventListener('click', () => {
    const shareButton = byId('share-button');
    (shareButton.hidden ? byId('download-button') : shareButton).click();
  });

  Object.assign(shared, { followKeep, noteHandOver });
})();
