// page_records.js: the sessions files the game writes, on the page's side.
//
//  [X] the menu's sessions download of whoever plays now, named for the player
//  [X] "보내기": the same file to the system's share sheet, where the browser
//      can share files
//  [X] looks for the file again now and then while the title screen is
//      shown, since the stored copy is read after the menu first appears
//  [X] saves the game's files to the browser's storage when the page is hidden
//      or closed, and asks the browser to keep them once there is a first row
// Requires: page.js before it; calls readPlayers (page_players.js) on a press.
// Adds: refreshDownload(), followDownload(titleShown).

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { byId, testHook, checkForUpdate } = shared;

  // The sessions file can appear after the menu is shown (the stored copy is
  // read asynchronously at start), so the menu looks for it again now and then.
  const DOWNLOAD_RECHECK_MS = 2000;
  const CSV_TYPE = 'text/csv';
  const SHARE_TITLE = 'Tirrow 기록';

  const downloadButton = byId('download-button');
  const shareButton = byId('share-button');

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
    const who = shared.readPlayers();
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

  // While the title screen is shown its download buttons follow the file;
  // off it, nothing looks.
  function followDownload(titleShown) {
    if (titleShown) {
      refreshDownload();
      if (downloadTimer === null) downloadTimer = setInterval(refreshDownload, DOWNLOAD_RECHECK_MS);
    } else if (downloadTimer !== null) {
      clearInterval(downloadTimer);
      downloadTimer = null;
    }
  }

  Object.assign(shared, { refreshDownload, followDownload });
})();
