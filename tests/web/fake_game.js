// fake_game.js: plays the game's side of the host page in the page's tests.
//
// Served in place of index.js. Like the real game it sends its state as JSON
// text only when the text changed, and takes at most one button action per
// frame; a press of start, next or menu moves it to the matching recorded
// state. The recorded texts are byte for byte what the game's encoder writes:
// ASCII only, Korean as \u escapes, ", " and ": " between items.
// Its file system holds whatever a test puts into __fakeGame.files.

const PAYLOADS = {
  // every menu frame
  MENU: String.raw`{"menuVisible": true, "hudVisible": false, "modalVisible": false, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": ""}`,
  // level 3, question 2 of 5, one found so far
  PLAYING: String.raw`{"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, "leftLines": ["\ub2e8\uacc4 3", "\ubb38\ud56d 2 / 5"], "rightLines": ["\uc810\uc218 1"], "centerLine": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "contentBlocks": [{"x": 140, "y": 126, "w": 1160, "h": 93, "text": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "fontSize": 49, "fontWeight": 800, "color": "#30363c", "paddingX": 18, "paddingY": 8, "lineHeight": 1.2}], "toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": ""}`,
  // the same question while the "correct" toast runs
  FEEDBACK: String.raw`{"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, "leftLines": ["\ub2e8\uacc4 3", "\ubb38\ud56d 2 / 5"], "rightLines": ["\uc810\uc218 1"], "centerLine": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "contentBlocks": [{"x": 140, "y": 126, "w": 1160, "h": 93, "text": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "fontSize": 49, "fontWeight": 800, "color": "#30363c", "paddingX": 18, "paddingY": 8, "lineHeight": 1.2}], "toastText": "\ub9de\uc558\uc2b5\ub2c8\ub2e4.", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": ""}`,
  // after level 3 with 4 of 5 found
  LEVEL_COMPLETE: String.raw`{"menuVisible": false, "hudVisible": false, "modalVisible": true, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "ROUND CLEAR", "modalTitle": "\ub2e8\uacc4\ub97c \ub9c8\ucce4\uc2b5\ub2c8\ub2e4", "modalBody": "\ub2e4\uc74c \ub2e8\uacc4 \ubc84\ud2bc\uc774\ub098 \uc2a4\ud398\uc774\uc2a4\ubc14\ub85c \uacc4\uc18d \uc9c4\ud589\ud560 \uc218 \uc788\uc2b5\ub2c8\ub2e4.", "modalLines": ["\uc774\ubc88 \ub2e8\uacc4\uc5d0\uc11c \ucc3e\uc740 \ub0b1\ub9d0 4 / 5"], "primaryAction": "next", "primaryLabel": "\ub2e4\uc74c \ub2e8\uacc4", "secondaryAction": "menu", "secondaryLabel": "\uba54\uc778\uc73c\ub85c"}`,
  // the end of level 20: one button
  GAME_COMPLETE: String.raw`{"menuVisible": false, "hudVisible": false, "modalVisible": true, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "COMPLETE", "modalTitle": "\ubaa8\ub4e0 \ub2e8\uacc4\ub97c \ub9c8\ucce4\uc2b5\ub2c8\ub2e4", "modalBody": "\uba54\uc778\uc73c\ub85c \ub3cc\uc544\uac00\uba74 \ub2e4\uc2dc \ucc98\uc74c\ubd80\ud130 \uc2dc\uc791\ud560 \uc218 \uc788\uc2b5\ub2c8\ub2e4.", "modalLines": ["\ubaa8\ub4e0 \ub2e8\uacc4\uc5d0\uc11c \ucc3e\uc740 \ub0b1\ub9d0 95 / 100"], "primaryAction": "menu", "primaryLabel": "\uba54\uc778\uc73c\ub85c", "secondaryAction": "", "secondaryLabel": ""}`,
  // the guide: no lines, one button
  GUIDE: String.raw`{"menuVisible": false, "hudVisible": false, "modalVisible": true, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "GUIDE", "modalTitle": "\uac8c\uc784 \uc548\ub0b4", "modalBody": "\uba54\uc778\uc73c\ub85c \ub3cc\uc544\uac00\uae30 \ubc84\ud2bc\uc774\ub098 Esc \ud0a4\ub85c \ube60\uc838\ub098\uc62c \uc218 \uc788\uc2b5\ub2c8\ub2e4.", "modalLines": [], "primaryAction": "menu", "primaryLabel": "\uba54\uc778\uc73c\ub85c", "secondaryAction": "", "secondaryLabel": ""}`,
  // markup in every text field, which must show literally
  MARKUP: String.raw`{"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, "leftLines": ["<b>\ub2e8\uacc4</b> 1"], "rightLines": ["<i>\uc810\uc218</i>"], "centerLine": "<script>x</script>", "contentBlocks": [{"x": 140, "y": 126, "w": 1160, "h": 93, "text": "<b>\uad75\uac8c</b> & <img src=x>", "fontSize": 49, "fontWeight": 800, "color": "#30363c", "paddingX": 18, "paddingY": 8, "lineHeight": 1.2}], "toastText": "<em>\ub9de\uc558\uc2b5\ub2c8\ub2e4.</em>", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": ""}`,
};

if (typeof window === 'object') {
  (function () {
    const ui = () => window.__tesselGameUi;
    const files = new Map();
    let lastSent = null;

    const fake = {
      payloads: PAYLOADS,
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

    window.Module.FS = {
      readFile(path) {
        if (!files.has(path)) throw new Error('ENOENT: ' + path);
        return new TextEncoder().encode(files.get(path));
      },
    };
    // Like the real game, it names its sessions file once it runs: a pointer
    // into its memory, which UTF8ToString reads.
    const SESSIONS_FILE_AT = 8;
    window.Module.calledRun = true;
    window.Module._tirrow_sessions_file = () => SESSIONS_FILE_AT;
    window.Module.UTF8ToString = (at) =>
      at === SESSIONS_FILE_AT ? '/session_logs/velno_45_visual_discrimination_sessions.csv' : '';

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
