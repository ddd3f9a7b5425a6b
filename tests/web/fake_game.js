// fake_game.js: plays the game's side of the host page in the page's tests.
//
// Served in place of index.js. Like the real game it sends its state as JSON
// text only when the text changed, and takes at most one button action per
// frame; a press of start, next or menu moves it to the matching recorded
// state. The recorded texts are byte for byte what the game's encoder writes:
// ASCII only, Korean as \u escapes, ", " and ": " between items.
// Its file system holds whatever a test puts into __fakeGame.files.
//
// It keeps players in memory as the game's players calls describe them: the
// list most recently played first, the one who plays now, a refusal line for
// a name it cannot take, and a sessions file and an answers file per player. Every call the page
// makes is recorded, with its arguments as the page sent them.

const PAYLOADS = {
  // every menu frame: a Wednesday, with Monday played
  MENU: String.raw`{"menuVisible": true, "hudVisible": false, "modalVisible": false, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": "", "weekDays": [{"name": "\uc6d4", "played": true, "today": false}, {"name": "\ud654", "played": false, "today": false}, {"name": "\uc218", "played": false, "today": true}, {"name": "\ubaa9", "played": false, "today": false}, {"name": "\uae08", "played": false, "today": false}, {"name": "\ud1a0", "played": false, "today": false}, {"name": "\uc77c", "played": false, "today": false}], "weekLine": "\uc774\ubc88 \uc8fc 1\uc77c \uc5f0\uc2b5\ud588\uc2b5\ub2c8\ub2e4."}`,
  // level 3, question 2 of 5, one found so far
  PLAYING: String.raw`{"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, "leftLines": ["\ub2e8\uacc4 3", "\ubb38\ud56d 2 / 5"], "rightLines": ["\uc810\uc218 1"], "centerLine": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "contentBlocks": [{"x": 140, "y": 126, "w": 1160, "h": 93, "text": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "fontSize": 49, "fontWeight": 800, "color": "#30363c", "paddingX": 18, "paddingY": 8, "lineHeight": 1.2}], "toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": "", "weekDays": [], "weekLine": ""}`,
  // the same question while the "correct" toast runs
  FEEDBACK: String.raw`{"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, "leftLines": ["\ub2e8\uacc4 3", "\ubb38\ud56d 2 / 5"], "rightLines": ["\uc810\uc218 1"], "centerLine": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "contentBlocks": [{"x": 140, "y": 126, "w": 1160, "h": 93, "text": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "fontSize": 49, "fontWeight": 800, "color": "#30363c", "paddingX": 18, "paddingY": 8, "lineHeight": 1.2}], "toastText": "\ub9de\uc558\uc2b5\ub2c8\ub2e4.", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": "", "weekDays": [], "weekLine": ""}`,
  // after level 3 with 4 of 5 found
  LEVEL_COMPLETE: String.raw`{"menuVisible": false, "hudVisible": false, "modalVisible": true, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "ROUND CLEAR", "modalTitle": "\ub2e8\uacc4\ub97c \ub9c8\ucce4\uc2b5\ub2c8\ub2e4", "modalBody": "\ub2e4\uc74c \ub2e8\uacc4 \ubc84\ud2bc\uc774\ub098 \uc2a4\ud398\uc774\uc2a4\ubc14\ub85c \uacc4\uc18d \uc9c4\ud589\ud560 \uc218 \uc788\uc2b5\ub2c8\ub2e4.", "modalLines": ["\uc774\ubc88 \ub2e8\uacc4\uc5d0\uc11c \ucc3e\uc740 \uadf8\ub9bc 4 / 5"], "primaryAction": "next", "primaryLabel": "\ub2e4\uc74c \ub2e8\uacc4", "secondaryAction": "menu", "secondaryLabel": "\uba54\uc778\uc73c\ub85c", "weekDays": [], "weekLine": ""}`,
  // the end of level 20: one button
  GAME_COMPLETE: String.raw`{"menuVisible": false, "hudVisible": false, "modalVisible": true, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "COMPLETE", "modalTitle": "\ubaa8\ub4e0 \ub2e8\uacc4\ub97c \ub9c8\ucce4\uc2b5\ub2c8\ub2e4", "modalBody": "\uba54\uc778\uc73c\ub85c \ub3cc\uc544\uac00\uba74 \ub2e4\uc2dc \ucc98\uc74c\ubd80\ud130 \uc2dc\uc791\ud560 \uc218 \uc788\uc2b5\ub2c8\ub2e4.", "modalLines": ["\ubaa8\ub4e0 \ub2e8\uacc4\uc5d0\uc11c \ucc3e\uc740 \uadf8\ub9bc 95 / 100", "\uc774\ubc88 \ub2ec 3\uc77c\uc9f8 \uc5f0\uc2b5\uc785\ub2c8\ub2e4."], "primaryAction": "menu", "primaryLabel": "\uba54\uc778\uc73c\ub85c", "secondaryAction": "", "secondaryLabel": "", "weekDays": [], "weekLine": ""}`,
  // the guide: no lines, one button
  GUIDE: String.raw`{"menuVisible": false, "hudVisible": false, "modalVisible": true, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "GUIDE", "modalTitle": "\uac8c\uc784 \uc548\ub0b4", "modalBody": "\uba54\uc778\uc73c\ub85c \ubc84\ud2bc\uc774\ub098 Esc \ud0a4\ub85c \ube60\uc838\ub098\uc62c \uc218 \uc788\uc2b5\ub2c8\ub2e4.", "modalLines": ["Tirrow \uc548\ub0b4", "", "\uc5f0\uad6c \ud78c\ud2b8", "- \uac70\uc758 \uac19\uc544 \ubcf4\uc774\ub294 \uac83\ub4e4 \uc0ac\uc774\uc5d0\uc11c \ud558\ub098\ub9cc \ub2e4\ub978 \uac83\uc744 \ucc3e\uc73c\ub824\uba74", "  \ud558\ub098\ud558\ub098 \uaf3c\uaf3c\ud788 \uc0b4\ud3b4\uc57c \ud569\ub2c8\ub2e4. \uc2dc\uc9c0\uac01\uacfc \uc8fc\uc758 \uc720\uc9c0\ub97c \ud568\uaed8 \uc501\ub2c8\ub2e4.", "- \uc55e \ub2e8\uacc4\uc5d0\uc11c\ub294 \uc88c\uc6b0\uac00 \ub4a4\uc9d1\ud600 \uae08\ubc29 \ub208\uc5d0 \ub744\uc9c0\ub9cc,", "  \ub4a4 \ub2e8\uacc4\uc5d0\uc11c\ub294 \uc870\uae08 \uae30\uc6b8\uc5c8\uac70\ub098 \uc870\uae08 \uc791\uc744 \ubfd0\uc774\ub77c \ub354 \uc790\uc138\ud788 \ubd10\uc57c \ud569\ub2c8\ub2e4.", "", "\uc870\uc791 \ubc29\ubc95", "- \uc5ec\ub7ec \uce78\uc5d0 \uac70\uc758 \uac19\uc740 \uadf8\ub9bc\uc774 \ub193\uc5ec \uc788\uc2b5\ub2c8\ub2e4.", "- \uadf8\uc911 \ud558\ub098\ub9cc \ub2e4\ub985\ub2c8\ub2e4. \uadf8 \uce78\uc744 \ub20c\ub7ec \uc8fc\uc138\uc694.", "- \uc2dc\uac04 \uc81c\ud55c\uc774 \uc5c6\uc73c\ub2c8 \ucc9c\ucc9c\ud788 \ube44\uad50\ud574 \ubcf4\uc138\uc694.", "", "\uc774 \uac8c\uc784\uc740 \uc778\uc9c0 \ud6c8\ub828\uc744 \ub3d5\ub294 \ub3c4\uad6c\uc774\uba70, \uce58\ub9e4\ub97c \uc9c4\ub2e8\ud558\uac70\ub098 \uce58\ub8cc\ud558\uc9c0 \uc54a\uc2b5\ub2c8\ub2e4.", "\ud2b9\uc815 \uae30\uad00\uc758 \uac80\uc0ac\ub098 \ud504\ub85c\uadf8\ub7a8\uacfc\ub294 \uad00\ub828\uc774 \uc5c6\uc2b5\ub2c8\ub2e4.", "\uc790\uc138\ud55c \ucc38\uace0 \uc5f0\uad6c\ub294 \ud568\uaed8 \ub4e4\uc5b4 \uc788\ub294 RESEARCH_BASIS.md \uc5d0 \uc801\uc5b4 \ub450\uc5c8\uc2b5\ub2c8\ub2e4."], "primaryAction": "menu", "primaryLabel": "\uba54\uc778\uc73c\ub85c", "secondaryAction": "", "secondaryLabel": "", "weekDays": [], "weekLine": ""}`,
  // markup in every text field, which must show literally
  MARKUP: String.raw`{"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, "leftLines": ["<b>\ub2e8\uacc4</b> 1"], "rightLines": ["<i>\uc810\uc218</i>"], "centerLine": "<script>x</script>", "contentBlocks": [{"x": 140, "y": 126, "w": 1160, "h": 93, "text": "<b>\uad75\uac8c</b> & <img src=x>", "fontSize": 49, "fontWeight": 800, "color": "#30363c", "paddingX": 18, "paddingY": 8, "lineHeight": 1.2}], "toastText": "<em>\ub9de\uc558\uc2b5\ub2c8\ub2e4.</em>", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": "", "weekDays": [], "weekLine": ""}`,
};

if (typeof window === 'object') {
  (function () {
    const ui = () => window.__tesselGameUi;
    const files = new Map();
    let lastSent = null;

    const players = [];  // { name, initial, color }, most recently played first
    let current = null;  // null: no name
    let colorsGiven = 0;

    const fake = {
      payloads: PAYLOADS,
      players,
      calls: [],       // [function, ...arguments] of every players call
      current: () => current,
      // Players added straight into the list, as if played before, in this order.
      addPlayers(names) {
        for (const name of names) players.push(newPlayer(name));
      },
      taken: [],       // actions taken from the page, in order
      paused: false,   // while true the fake takes no actions
      files,           // path -> text
      sync(text) {
        if (text === lastSent) return;
        lastSent = text;
        ui().setState(text);
      },
    };
    const afterAction = { start: PAYLOADS.PLAYING, next: PAYLOADS.PLAYING, menu: PAYLOADS.MENU };

    // The first is a little light for white at 7:1, which the page must mend.
    const PALETTE = ['#1f5f8b', '#a31f1f', '#1c6030', '#6b2c91', '#804500', '#005f6b'];
    function newPlayer(name) {
      return { name, initial: [...name][0], color: PALETTE[colorsGiven++ % PALETTE.length] };
    }

    // The game's checks, in short. It trims as the game does but, unlike the
    // game, refuses a name not in NFC: a page that forgot to normalize shows.
    function problem(name, renaming = null) {
      if (name === '') return '이름을 적어 주세요.';
      if ([...name].length > 20) return '이름은 20자까지 쓸 수 있습니다.';
      if (/[\/\\:*?"<>|]/.test(name)) return '이름에 / \\ : * ? " < > | 는 쓸 수 없습니다.';
      if (name !== name.normalize('NFC')) return '이름을 읽지 못했습니다.';
      if (players.some((p) => p.name === name && p.name !== renaming)) return '이미 있는 이름입니다. 다른 이름을 적어 주세요.';
      return '';
    }

    const api = {
      tirrow_choose_player(name) {
        if (name === '') {
          current = null;
          return 1;
        }
        const at = players.findIndex((p) => p.name === name);
        if (at < 0) return 0;
        players.unshift(...players.splice(at, 1));
        current = name;
        return 1;
      },
      tirrow_add_player(typed) {
        const name = typed.trim();
        const refused = problem(name);
        if (refused) return refused;
        players.unshift(newPlayer(name));
        current = name;
        return '';
      },
      tirrow_rename_player(oldName, typed) {
        const player = players.find((p) => p.name === oldName);
        if (!player) return '그런 사람이 없습니다.';
        const name = typed.trim();
        const refused = problem(name, oldName);
        if (refused) return refused;
        player.name = name;
        player.initial = [...name][0];
        if (current === oldName) current = name;
        return '';
      },
    };
    window.Module.ccall = (name, returns, types, args) => {
      fake.calls.push([name, ...args]);
      return api[name](...args);
    };

    window.Module.FS = {
      readFile(path) {
        if (!files.has(path)) throw new Error('ENOENT: ' + path);
        return new TextEncoder().encode(files.get(path));
      },
    };
    // Like the real game, it names its sessions file and the answers file
    // beside it (the current player's) and its players once it runs:
    // pointers into its memory, which UTF8ToString reads.
    const SESSIONS_FILE_AT = 8;
    const PLAYERS_AT = 16;
    const ANSWERS_FILE_AT = 24;
    const GAME_KEY = 'velno_45_visual_discrimination';
    const folder = () => (current === null ? '/session_logs' : `/session_logs/${current}`);
    window.Module.calledRun = true;
    window.Module._tirrow_sessions_file = () => SESSIONS_FILE_AT;
    window.Module._tirrow_answers_file = () => ANSWERS_FILE_AT;
    window.Module._tirrow_players_json = () => PLAYERS_AT;
    window.Module.UTF8ToString = (at) => {
      if (at === SESSIONS_FILE_AT) return `${folder()}/${GAME_KEY}_sessions.csv`;
      if (at === ANSWERS_FILE_AT) return `${folder()}/${GAME_KEY}_answers.csv`;
      if (at === PLAYERS_AT) return JSON.stringify({ current, players });
      return '';
    };

    function frame() {
      if (!fake.paused) {
        const action = ui().consumeAction();
        if (action) {
          fake.taken.push(action);
          if (afterAction[action]) fake.sync(afterAction[action]);
        }
      }
      requestAnimationFrame(frame);
    }

    window.__fakeGame = fake;
    fake.sync(PAYLOADS.MENU);
    requestAnimationFrame(frame);
  })();
}

if (typeof module === 'object') module.exports = { PAYLOADS };
