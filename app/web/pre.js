// Runs before the game's main(): the player's folder on IndexedDB and the automation commands as a
// function of the page. (SDL resumes its WebAudio context on the first touch by itself.)

// One tab at a time plays on the profile. Two tabs would each keep their own copy in memory and each
// copy it over the other's (progress going backwards), so the page holds an exclusive lock for the
// profile for as long as it lives and reads nothing before it has it. A second tab says the game is open
// elsewhere and waits: the lock comes to it, and the game starts, when the first tab closes. A browser
// without Web Locks (or a page not served securely, where they are missing) starts as before.
(function () {
  var held = false, then = null;
  function granted() {
    held = true;
    if (then) { var go = then; then = null; go(); }
    return new Promise(function () {});  // never settles: the lock goes with the page
  }
  Module.twistupWhenProfileLocked = function (go) {
    if (held) go(); else then = go;
  };
  var locks = typeof navigator !== "undefined" && navigator.locks;
  if (!locks || !locks.request) {
    console.log("twistup: this browser has no Web Locks; a second tab of the game could overwrite this one's save");
    held = true;
    return;
  }
  var name = "twistup-profile";
  function failed(err) {
    console.log("twistup: cannot lock the profile (" + err + "); starting without the lock");
    granted();
  }
  locks.request(name, { ifAvailable: true }, function (lock) {
    if (lock) return granted();
    if (Module.twistupProfileBusy) Module.twistupProfileBusy();
    locks.request(name, function () {
      if (Module.twistupProfileFree) Module.twistupProfileFree();
      return granted();
    }).catch(failed);
  }).catch(failed);
})();

// The profile folder lives in memory and is copied to IndexedDB after every write (the game calls
// twistupPersist). IndexedDB stores each copy in one transaction, and the game only ever replaces a
// whole file by renaming a finished one over it, so a reload at any moment loads the last complete save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/profile");
  FS.mount(IDBFS, {}, "/profile");
  addRunDependency("twistup-profile");
  Module.twistupWhenProfileLocked(function () {
    FS.syncfs(true, function (err) {
      if (err) console.log("twistup: cannot read the saved game from IndexedDB (" + err + "); starting fresh");
      removeRunDependency("twistup-profile");
    });
  });
});

(function () {
  var syncing = false, again = false;
  Module.twistupPersist = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.log("twistup: cannot save the game to IndexedDB (" + err + ")");
      if (again) { again = false; Module.twistupPersist(); }
    });
  };
  // Nothing is pending at this point, but the page going away is the last chance if something is.
  window.addEventListener("pagehide", function () { if (again) Module.twistupPersist(); });
})();

// twistup({cmd: "state"}) answers as the desktop build's automation does on its standard output.
window.twistup = function (command) {
  var line = typeof command === "string" ? command : JSON.stringify(command);
  return JSON.parse(Module.ccall("tu_web_command", "string", ["string"], [line]));
};
