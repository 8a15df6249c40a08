// Runs before the game's main(): the player's folder on IndexedDB and the automation commands as a
// function of the page. (SDL resumes its WebAudio context on the first touch by itself.)

// The profile folder lives in memory and is copied to IndexedDB after every write (the game calls
// twistupPersist). IndexedDB stores each copy in one transaction, and the game only ever replaces a
// whole file by renaming a finished one over it, so a reload at any moment loads the last complete save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/profile");
  FS.mount(IDBFS, {}, "/profile");
  addRunDependency("twistup-profile");
  FS.syncfs(true, function (err) {
    if (err) console.log("twistup: cannot read the saved game from IndexedDB (" + err + "); starting fresh");
    removeRunDependency("twistup-profile");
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
