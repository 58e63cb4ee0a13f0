// What the page keeps in the browser, in the runtime's file system under /kept (IndexedDB,
// through Emscripten's IDBFS): the games (kept/games/NAME), the settings store
// (kept/config) and the per-user folder the games save in (kept/appdata). IndexedDB is
// written when the game writes: after a file written under /kept is closed, renamed or
// removed, not on a timer.
'use strict';
const kobuStore = (() => {
  const root = '/kept';
  const paths = {games: `${root}/games`, config: `${root}/config`, appdata: `${root}/appdata`};
  let FS = null;
  let syncing = false, again = false, timer = 0;
  const waiters = [];
  let writes = 0;

  function syncNow() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.error('kobu: keeping the files in IndexedDB failed', error);
      if (again) { again = false; syncNow(); return; }
      writes++;
      waiters.splice(0).forEach((done) => done());
    });
  }
  function scheduleSync() {
    clearTimeout(timer);
    timer = setTimeout(syncNow, 50);
  }
  // Resolves once everything written so far is in IndexedDB.
  function flushed() {
    return new Promise((done) => { waiters.push(done); scheduleSync(); });
  }
  function kept(path) { return typeof path === 'string' && path.startsWith(root + '/'); }

  // Called from the module's preRun: mounts /kept and reads it back from IndexedDB before
  // main() starts.
  function mount(module, onNotice) {
    FS = module.FS;
    FS.mkdir(root);
    FS.mount(FS.filesystems.IDBFS, {}, root);
    module.addRunDependency('kept-files');
    FS.syncfs(true, (error) => {
      if (error) console.error('kobu: reading the kept files failed', error);
      for (const dir of Object.values(paths)) makeFolders(dir);
      watchWrites(onNotice);
      module.removeRunDependency('kept-files');
    });
  }

  function watchWrites(onNotice) {
    const close = FS.close, rename = FS.rename, unlink = FS.unlink, rmdir = FS.rmdir, open = FS.open;
    FS.close = function (stream) {
      const written = kept(stream.path) && (stream.flags & 3) !== 0;
      const result = close.apply(this, arguments);
      if (written) scheduleSync();
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (kept(from) || kept(to)) scheduleSync();
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      if (kept(path)) scheduleSync();
      return result;
    };
    FS.rmdir = function (path) {
      const result = rmdir.apply(this, arguments);
      if (kept(path)) scheduleSync();
      return result;
    };
    // A game that opens a MIDI file asks for the synthesizer the page does not have yet.
    FS.open = function (path, flags) {
      if (typeof path === 'string' && /\.midi?$/i.test(path)) onNotice('midi');
      return open.apply(this, arguments);
    };
  }

  function makeFolders(path) {
    let at = '';
    for (const part of path.split('/').filter(Boolean)) {
      at += '/' + part;
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
  }
  function writeFile(path, bytes) {
    makeFolders(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(path, bytes);
  }
  function isFolder(path) { return FS.isDir(FS.stat(path).mode); }
  // Every file under `dir` as {path (relative), bytes}.
  function filesUnder(dir, prefix = '') {
    const files = [];
    if (!FS.analyzePath(dir).exists) return files;
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const full = `${dir}/${name}`;
      if (isFolder(full)) files.push(...filesUnder(full, `${prefix}${name}/`));
      else files.push({path: prefix + name, bytes: FS.readFile(full)});
    }
    return files;
  }
  function removeTree(path) {
    if (!FS.analyzePath(path).exists) return;
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const full = `${path}/${name}`;
      if (isFolder(full)) removeTree(full); else FS.unlink(full);
    }
    FS.rmdir(path);
  }

  function games() {
    return FS.readdir(paths.games).filter((n) => n !== '.' && n !== '..' && isFolder(`${paths.games}/${n}`)).sort();
  }
  // Keeps a game's files ({path, bytes}, paths inside the game folder) as games/NAME.
  async function keepGame(name, files) {
    const dir = `${paths.games}/${name}`;
    removeTree(dir);
    for (const file of files) writeFile(`${dir}/${file.path}`, file.bytes);
    await flushed();
  }
  async function removeGame(name) {
    removeTree(`${paths.games}/${name}`);
    await flushed();
  }

  // The saves and settings: the settings store, the per-user folder, and each kept game's
  // save folder, as one zip.
  function exportSaves() {
    const files = [];
    for (const f of filesUnder(paths.config)) files.push({path: `config/${f.path}`, bytes: f.bytes});
    for (const f of filesUnder(paths.appdata)) files.push({path: `appdata/${f.path}`, bytes: f.bytes});
    for (const game of games())
      for (const f of filesUnder(`${paths.games}/${game}/save`)) files.push({path: `games/${game}/save/${f.path}`, bytes: f.bytes});
    return kobuZip.write(files);
  }
  // Takes back a zip exportSaves made; other paths are left out.
  async function importSaves(files) {
    let taken = 0;
    for (const file of files) {
      const parts = file.path.split('/');
      if (parts.includes('..') || parts.includes('')) continue;
      const ok = parts[0] === 'config' || parts[0] === 'appdata' || (parts[0] === 'games' && parts[2] === 'save');
      if (!ok || parts.length < 2) continue;
      writeFile(`${root}/${file.path}`, file.bytes);
      taken++;
    }
    await flushed();
    return taken;
  }

  return {paths, mount, games, keepGame, removeGame, exportSaves, importSaves, flushed,
          writes: () => writes};
})();
