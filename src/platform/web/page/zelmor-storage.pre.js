// The game's folder in the browser's storage (IndexedDB): the high-score file "zelmrec.dta" survives a
// reload. This runs inside the program's script, before the program starts: the folder is filled from
// the storage first, and the program's backend hands it back whenever a file in it changed, at once.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/zelmor';
  FS.mkdir(folder);
  var stored = true;
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (error) {
    stored = false;
  }
  FS.chdir(folder);
  if (!stored) return;

  var syncing = null;  // the promise of the sync in flight
  var again = false;   // another change came while it ran

  // The folder's files straight into the database the start opened, in one transaction committed at
  // once, before the program runs on: in the storage a few milliseconds after the change (a sync first
  // reads what the storage holds, and takes longer). False if there is no such database.
  var writing = null;  // the promise of that transaction
  function storeAtOnce() {
    var db = IDBFS.dbs[folder];
    if (!db) return false;
    try {
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      FS.readdir(folder).forEach(function (name) {
        var path = folder + '/' + name;
        if (!FS.isFile(FS.stat(path).mode)) return;
        IDBFS.loadLocalEntry(path, function (error, entry) {
          if (!error) files.put(entry, path);
        });
      });
      var before = writing || Promise.resolve();
      var done = new Promise(function (resolve) {
        transaction.oncomplete = resolve;
        transaction.onabort = function () {
          console.warn('zelmor: the high scores could not be stored: ' + transaction.error);
          resolve();
        };
      });
      writing = Promise.all([before, done]).then(function () {
        if (writing === mine) writing = null;
      });
      var mine = writing;
      if (transaction.commit) transaction.commit();
      return true;
    } catch (error) {
      return false;
    }
  }

  function store() {
    if (storeAtOnce()) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = new Promise(function (resolve) {
      FS.syncfs(false, function (error) {
        if (error) console.warn('zelmor: the high scores could not be stored: ' + error);
        resolve();
      });
    }).then(function () {
      syncing = null;
      if (again) {
        again = false;
        store();
      }
    });
  }
  Module.page.storeFiles = store;
  // Resolves once every file handed to the storage so far is in it.
  Module.page.whenStored = function () {
    var pending = [writing, syncing].filter(Boolean);
    return pending.length ? Promise.all(pending).then(Module.page.whenStored) : Promise.resolve();
  };

  addRunDependency('zelmor-storage');
  FS.syncfs(true, function (error) {
    if (error) console.warn('zelmor: the stored high scores could not be read: ' + error);
    removeRunDependency('zelmor-storage');
  });
});
