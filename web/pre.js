// Runs inside the game's script before it starts: the sessions folder lives in
// the browser's IndexedDB, so the rows written there outlive a reload or a
// closed tab. The game starts only once the stored rows are back in place.
//
// The game saves after it writes, and the page saves when it is hidden and
// again when it goes away; two copies to IndexedDB at once could finish in
// either order. So every FS.syncfs runs one at a time, and saves asked for
// while one runs are folded into one more save after it, which copies
// whatever was written by then: the last write is never left out.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  const syncOnce = FS.syncfs;
  // Waiting operations: { populate, callbacks }; a save joins the last one if that is a save too.
  const waiting = [];
  let running = false;
  function next() {
    if (running || waiting.length === 0) return;
    const op = waiting.shift();
    running = true;
    syncOnce.call(FS, op.populate, function (error) {
      running = false;
      op.callbacks.forEach(function (callback) {
        try {
          callback(error);
        } catch (e) {
          // one caller's fault stops no other's save
        }
      });
      next();
    });
  }
  FS.syncfs = function (populate, callback) {
    if (typeof populate === 'function') {
      callback = populate;
      populate = false;
    }
    const done = typeof callback === 'function' ? callback : function () {};
    const last = waiting[waiting.length - 1];
    if (!populate && last && !last.populate) last.callbacks.push(done);
    else waiting.push({ populate: Boolean(populate), callbacks: [done] });
    next();
  };

  try {
    // The game names the folder; its code is loaded by now, though not yet started.
    const dir = UTF8ToString(Module['_tirrow_sessions_dir']());
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
  } catch (error) {
    return;  // no storage: the game still plays; rows then last for this visit
  }
  addRunDependency('tirrow-session-logs');
  // A save asked for before the stored rows are back waits for them, so it
  // cannot write an empty folder over them.
  FS.syncfs(true, function () {
    removeRunDependency('tirrow-session-logs');
  });
});
