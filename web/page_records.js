// page_records.js: the sessions files the game writes, on the page's side.
//
//  [X] the menu's sessions download of whoever plays now, the whole file,
//      named for the player and this device: "<이름>_<기기>_기록.csv"
//  [X] the answers file beside it (one row per pick), by a button of its own
//      where there is one: "<이름>_<기기>_답변.csv"
//  [X] "보내기": both files to the system's share sheet, where the browser
//      can share files; the sessions file alone where it shares one at a time
//  [X] this device's name: made up once, kept in the browser, changed on the
//      title screen ("기기 이름 바꾸기"), refused where a file name cannot hold it
//  [X] looks for the file again now and then while the title screen is
//      shown, since the stored copy is read after the menu first appears
//  [X] saves the game's files to the browser's storage when the page is hidden
//      or closed; tells page_keep.js of a first row and of each hand-over
// Requires: page.js before it; calls readPlayers (page_players.js) on a press,
// followKeep and noteHandOver (page_keep.js).
// Adds: refreshDownload(), followDownload(titleShown), deviceName(),
// setDeviceName(typed).

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { byId, checkForUpdate } = shared;

  // The sessions file can appear after the menu is shown (the stored copy is
  // read asynchronously at start), so the menu looks for it again now and then.
  const DOWNLOAD_RECHECK_MS = 2000;
  const CSV_TYPE = 'text/csv';
  const SHARE_TITLE = 'Tirrow 기록';

  const downloadButton = byId('download-button');
  const answersButton = byId('answers-button');
  const shareButton = byId('share-button');
  const deviceNameShown = byId('device-name');

  // ---------------------------------------------------------------------------
  // This device's name
  // ---------------------------------------------------------------------------

  // The files a device hands over carry its name, so that every tablet's copy
  // of a player's file can lie in one folder (a cloud app's upload folder)
  // beside the others'. The report takes "<이름>_<기기>_기록.csv" apart at the
  // last "_" before its last "_기록" (or "_답변") that only a copy's suffix
  // follows: a player's name may hold "_", a device's never; "기록실" is fine.
  // The game takes the same names (tests/fixtures/device_names.tsv).
  const DEVICE_KEY = 'tirrow.deviceName';
  const DEVICE_NAME_MAX = 20;
  // A made-up name: four of these, none that could be read as another
  // (0 and O, 1, I and L, 2 and Z, 5 and S, 8 and B).
  const DEVICE_LETTERS = 'ACEFHJKMNPRTWXY34679';
  const DEVICE_TAG_LENGTH = 4;
  // How the report names the games played without a name.
  const NO_NAME = '이름 없이';
  // Invisible characters that would hide what the name is: controls, the
  // line and paragraph separators, zero-width spaces and joiners, the marks
  // of text direction, the soft hyphen, the byte-order mark.
  const INVISIBLE = /[\u0000-\u001f\u007f-\u009f\u00ad\u061c\u200b-\u200f\u2028-\u202e\u2060-\u206f\ufeff]/u;

  // Spaces of any kind made one plain space, trimmed, in NFC.
  const tidyDeviceName = (typed) => String(typed).normalize('NFC').replace(/\s+/gu, ' ').trim();

  // One Korean line saying why the name cannot be this device's, or ''.
  function deviceNameProblem(name) {
    if (name === '') return '기기 이름을 적어 주세요.';
    if ([...name].length > DEVICE_NAME_MAX) return `기기 이름은 ${DEVICE_NAME_MAX}자까지 쓸 수 있습니다.`;
    if (/[_/\\:*?"<>|]/.test(name)) return '기기 이름에 _ / \\ : * ? " < > | 는 쓸 수 없습니다.';
    if (INVISIBLE.test(name)) return '기기 이름에 보이지 않는 글자는 쓸 수 없습니다.';
    if (name.startsWith('.') || name.endsWith('.')) return '기기 이름은 점(.)으로 시작하거나 끝날 수 없습니다.';
    return '';
  }

  function madeUpDeviceName() {
    const picks = new Uint32Array(DEVICE_TAG_LENGTH);
    crypto.getRandomValues(picks);
    return [...picks].map((n) => DEVICE_LETTERS[n % DEVICE_LETTERS.length]).join('');
  }

  // Kept in the browser's storage for the page's address, beside the records;
  // a browser that keeps nothing has it for this visit.
  let device = null;
  function readDeviceName() {
    try {
      const kept = window.localStorage.getItem(DEVICE_KEY);
      if (kept !== null && deviceNameProblem(kept) === '' && tidyDeviceName(kept) === kept) return kept;
    } catch (e) {
      // no storage
    }
    return null;
  }
  function keepDeviceName(name) {
    device = name;
    deviceNameShown.textContent = name;
    try {
      window.localStorage.setItem(DEVICE_KEY, name);
    } catch (e) {
      // kept for this visit only
    }
  }

  function deviceName() {
    if (device === null) keepDeviceName(readDeviceName() || madeUpDeviceName());
    return device;
  }

  // '' when the typed name is this device's from now on; else why not, and
  // the name stays as it was.
  function setDeviceName(typed) {
    const name = tidyDeviceName(typed);
    const problem = deviceNameProblem(name);
    if (problem === '') keepDeviceName(name);
    return problem;
  }

  deviceName();

  // ---------------------------------------------------------------------------
  // The sessions file
  // ---------------------------------------------------------------------------

  function fileSystem() {
    return (window.Module && window.Module.FS) || null;
  }

  // Where the game keeps a file of whoever plays now, inside its file system,
  // by the name of the game's function that tells it; asked afresh each time,
  // since it changes with the player. Null before the game runs, and from a
  // game without that function.
  function gameFile(call) {
    const game = window.Module;
    try {
      if (game && game.calledRun && typeof game[call] === 'function') {
        return game.UTF8ToString(game[call]()) || null;
      }
    } catch (e) {
      // not running
    }
    return null;
  }

  // The sessions file, one row per game, and the answers file beside it, one
  // row per pick (none yet for a player whose games all came before answers
  // were kept).
  const SESSIONS = { call: '_tirrow_sessions_file', kind: '기록' };
  const ANSWERS = { call: '_tirrow_answers_file', kind: '답변' };

  function fileExists(which) {
    const fs = fileSystem();
    const file = gameFile(which.call);
    if (!fs || !file) return false;
    try {
      if (typeof fs.analyzePath === 'function') return Boolean(fs.analyzePath(file).exists);
      fs.readFile(file);
      return true;
    } catch (e) {
      return false;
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
    const exists = fileExists(SESSIONS);
    downloadButton.hidden = !exists;
    answersButton.hidden = !fileExists(ANSWERS);
    shareButton.hidden = !exists || !canShareFiles();
    // Whether the browser keeps them, once there is a first row to keep (page_keep.js).
    shared.followKeep(exists);
  }

  // A file of the current player, read now, with its name; null (and the
  // buttons set again) when it has gone.
  function currentFile(which) {
    const path = gameFile(which.call);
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
    // The whole file every time, named for the player (the games without a
    // name as the report calls them) and this device: a newer copy stands
    // for an older one wherever both arrive.
    const who = shared.readPlayers();
    const player = who && who.current;
    return {
      bytes,
      player: player || '',
      name: `${player || NO_NAME}_${deviceName()}_${which.kind}.csv`,
      title: player ? `${player} 님의 기록` : SHARE_TITLE,
    };
  }

  // A file read from the game's storage, saved by the browser under its name.
  function saveAs(file) {
    const url = URL.createObjectURL(new Blob([file.bytes], { type: 'text/csv;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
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

  // One file a press: Chromium holds a second download started by the same
  // press behind a question ("download multiple files?", allow or block),
  // which would leave the answers behind for whoever does not allow it.
  // Hence the answers have a button of their own.
  downloadButton.addEventListener('click', () => {
    const file = currentFile(SESSIONS);
    if (!file) return;
    saveAs(file);
    shared.noteHandOver(file.player);
  });
  answersButton.addEventListener('click', () => {
    const file = currentFile(ANSWERS);
    if (file) saveAs(file);
  });

  // The files to the share sheet (a message, a drive, another app): the
  // sessions file and the answers beside it in one share where the browser
  // takes both, else the sessions file alone. A share the person cancels is
  // no error.
  shareButton.addEventListener('click', () => {
    const sessions = currentFile(SESSIONS);
    if (!sessions) return;
    const answers = currentFile(ANSWERS);
    try {
      const asFile = (file) => new File([file.bytes], file.name, { type: CSV_TYPE });
      let files = [asFile(sessions)];
      if (answers) {
        const both = [...files, asFile(answers)];
        if (navigator.canShare({ files: both })) files = both;
      }
      navigator.share({ files, title: sessions.title }).then(() => shared.noteHandOver(sessions.player), () => {});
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

  Object.assign(shared, { refreshDownload, followDownload, deviceName, setDeviceName });
})();
