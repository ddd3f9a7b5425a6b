// Runs inside the game's script before it starts: the sessions folder lives in
// the browser's IndexedDB, so the rows written there outlive a reload or a
// closed tab. The game starts only once the stored rows are back in place.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  try {
    // The game names the folder; its code is loaded by now, though not yet started.
    const dir = UTF8ToString(Module['_tirrow_sessions_dir']());
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
  } catch (error) {
    return;  // no storage: the game still plays; rows then last for this visit
  }
  addRunDependency('tirrow-session-logs');
  FS.syncfs(true, function () {
    removeRunDependency('tirrow-session-logs');
  });
});
