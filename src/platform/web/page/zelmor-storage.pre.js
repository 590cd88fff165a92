// The game's folder in the browser's storage (IndexedDB): the high-score file "zelmrec.dta" survives a
// reload. This runs inside the program's script, before the program starts: the folder is filled from
// the storage first, and the program's backend hands it back whenever a file in it changed.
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
  function store() {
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
  Module.page.whenStored = function () {
    return syncing ? syncing.then(Module.page.whenStored) : Promise.resolve();
  };

  addRunDependency('zelmor-storage');
  FS.syncfs(true, function (error) {
    if (error) console.warn('zelmor: the stored high scores could not be read: ' + error);
    removeRunDependency('zelmor-storage');
  });
});
