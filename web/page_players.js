// page_players.js: who plays, on the page's side.
//
//  [X] "<이름> 님" on the title screen, with the player's coloured initial
//  [X] "사람 바꾸기" opening the players screen: one button per player with a
//      coloured initial, most recently played first; a new player; no name
//  [X] the name field for a new player or a mended name; the same field names
//      this device, from the title screen's "기기 이름 바꾸기"
//  [X] the game's own way there (P on the canvas) opens this players screen too
//  [X] keeps the keys from the game while either screen is open; Up, Down,
//      Page Up, Page Down, Home and End move between the players
// These ask the game through calls of their own, never through the state.
// Every name reaches the document through textContent only.
// Requires: page.js, page_records.js and page_report.js before it.
// Adds: readPlayers(), followTitle(titleShown), openPlayersForGame().

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { byId, canvas, refreshDownload, reportShown, deviceName, setDeviceName } = shared;

  const menu = byId('menu');

  // Behind the players' coloured initials when a colour cannot be read.
  const INITIAL_FALLBACK = '#0f5b52';
  // What the name field says when the game could not answer at all.
  const NAME_FAILED_TEXT = '이름을 저장하지 못했습니다. 다시 한 번 눌러 주세요.';

  const menuPlayer = byId('menu-player');
  const menuPlayerInitial = menuPlayer.querySelector('.initial');
  const menuPlayerName = byId('menu-player-name');
  const playersButton = byId('players-button');
  const deviceButton = byId('device-button');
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

  // Back on the title screen, the focus on the button that led away from it.
  function backToTitle(focusOn = playersButton) {
    playersScreen.hidden = true;
    nameForm.hidden = true;
    playersList.replaceChildren();
    menu.hidden = !onTitle;
    if (!onTitle) return;
    showWhoPlays();
    refreshDownload();
    focusOn.focus({ preventScroll: true });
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

  // The name field: a new player (renaming null), a mended name, or this
  // device's name (namingDevice).
  let renaming = null;
  let renamingRow = 0;
  let namingDevice = false;

  function showProblem(text) {
    nameProblem.textContent = text;
    nameInput.setAttribute('aria-invalid', text ? 'true' : 'false');
  }

  function showNameForm(title, label, value) {
    nameTitle.textContent = title;
    nameLabel.textContent = label;
    nameInput.value = value;
    showProblem('');
    playersScreen.hidden = true;
    playersList.replaceChildren();
    menu.hidden = true;
    nameForm.hidden = false;
    nameInput.focus({ preventScroll: true });
    nameInput.setSelectionRange(nameInput.value.length, nameInput.value.length);
  }

  function openNameForm(oldName, row = 0) {
    renaming = oldName;
    renamingRow = row;
    namingDevice = false;
    showNameForm(oldName === null ? '새 사람 추가' : '이름 고치기',
      oldName === null ? '이름을 적어 주세요.' : `${oldName} 님의 이름을 고쳐 적어 주세요.`,
      oldName === null ? '' : oldName);
  }

  function openDeviceForm() {
    namingDevice = true;
    showNameForm('기기 이름', '이 기기를 알아볼 이름을 적어 주세요. 내려받는 기록 파일의 이름에 들어갑니다.',
      deviceName());
  }

  function closeNameForm() {
    if (namingDevice) backToTitle(deviceButton);
    else openPlayers(renaming === null ? { add: true } : { row: renamingRow, column: 1 });
  }

  // The game says why a player's name cannot be taken, or takes it (the page
  // itself judges the device's name); a refused name stays in the field to
  // be mended.
  function submitName() {
    const typed = nameInput.value.normalize('NFC');
    if (namingDevice) {
      const refused = setDeviceName(typed);
      if (refused === '') {
        backToTitle(deviceButton);
        return;
      }
      showProblem(refused);
      nameInput.focus({ preventScroll: true });
      return;
    }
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
  deviceButton.addEventListener('click', openDeviceForm);
  playersAdd.addEventListener('click', () => openNameForm(null));
  byId('players-unnamed').addEventListener('click', () => choosePlayer(''));
  byId('players-back').addEventListener('click', () => backToTitle());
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

  // The state shows the title screen or leaves it: the menu shows unless a
  // players' screen lies over it.
  function followTitle(titleShown) {
    onTitle = titleShown;
    if (!onTitle) leaveTitle();
    menu.hidden = !onTitle || choosing();
    if (onTitle) showWhoPlays();
  }

  // Only while the title screen is shown (the game's frame that asked may have
  // left it) with nothing over it.
  function openPlayersForGame() {
    if (onTitle && !choosing() && !reportShown()) openPlayers();
  }

  Object.assign(shared, { readPlayers, followTitle, openPlayersForGame });
})();
