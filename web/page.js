// The page: the runtime in the canvas, started at once with the last game played (the
// built-in demo the first time), and the games and saves kept in the browser.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const builtIn = 'demo';
  const builtInPath = '/games/demo';

  // The page's language: the browser's, or the one chosen with the button.
  let language = localStorage.getItem('kobu.language') ||
                 ((navigator.language || '').toLowerCase().startsWith('ja') ? 'ja' : 'en');
  const text = (key, ...args) => {
    const t = kobuTexts[language][key];
    return typeof t === 'function' ? t(...args) : t;
  };
  function showTexts() {
    document.documentElement.lang = language;
    for (const element of document.querySelectorAll('[data-text]')) element.textContent = text(element.dataset.text);
    $('language').textContent = text('language');
    for (const notice of shownNotices) $('notices').querySelector(`[data-notice="${notice}"]`).textContent = text(`notice_${notice}`);
    listGames();
  }
  $('language').addEventListener('click', () => {
    language = language === 'ja' ? 'en' : 'ja';
    localStorage.setItem('kobu.language', language);
    showTexts();
  });
  const status = (message) => { $('status').textContent = message || ''; };

  // What the build cannot do yet, shown once each when a game asks for it.
  const shownNotices = new Set();
  function notice(kind) {
    if (shownNotices.has(kind)) return;
    shownNotices.add(kind);
    const p = document.createElement('p');
    p.dataset.notice = kind;
    p.textContent = text(`notice_${kind}`);
    $('notices').appendChild(p);
  }

  // Threads need a page isolated from other sites; a plain static server gets there
  // through the page's service worker, after one reload.
  async function isolated() {
    if (self.crossOriginIsolated) return true;
    if (!('serviceWorker' in navigator) || !window.isSecureContext) {
      status(text('needs_isolation'));
      return false;
    }
    await navigator.serviceWorker.register('isolation_worker.js');
    if (sessionStorage.getItem('kobu.isolating')) {
      sessionStorage.removeItem('kobu.isolating');
      status(text('needs_isolation'));
      return false;
    }
    sessionStorage.setItem('kobu.isolating', '1');
    await navigator.serviceWorker.ready;
    location.reload();
    return false;
  }

  // The game of this visit: the one asked for in the address (#game=NAME), else the last one
  // started, else the demo.
  function chosenGame() {
    const asked = new URLSearchParams(location.hash.slice(1)).get('game');
    return asked || localStorage.getItem('kobu.game') || builtIn;
  }
  let playing = null;
  function gamePath(name) { return name === builtIn ? builtInPath : `${kobuStore.paths.games}/${name}`; }
  function hasGame(name) { return name === builtIn || kobuStore.games().includes(name); }
  function start(name) {
    localStorage.setItem('kobu.game', name);
    if (playing !== null) {
      // One program per visit: the page starts again with the other game.
      location.hash = '';
      location.reload();
      return;
    }
  }

  function listGames() {
    if (!window.Module || !Module.FS || !kobuStore.paths) return;
    let kept;
    try { kept = kobuStore.games(); } catch (e) { return; }
    const list = $('games');
    list.textContent = '';
    for (const name of [builtIn, ...kept.filter((n) => n !== builtIn)]) {
      const item = document.createElement('li');
      if (name === playing) item.className = 'playing';
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name === builtIn ? `${name} ${text('built_in')}` : name;
      const play = document.createElement('button');
      play.textContent = text('play');
      play.addEventListener('click', () => start(name));
      item.append(label, play);
      if (name !== builtIn) {
        const remove = document.createElement('button');
        remove.textContent = text('remove');
        remove.addEventListener('click', async () => {
          if (!confirm(text('remove_confirm', name))) return;
          if (localStorage.getItem('kobu.game') === name) localStorage.removeItem('kobu.game');
          if (name === playing) {
            // The running game may still write into its folder: it goes at the next start,
            // before any game runs.
            localStorage.setItem('kobu.removing', name);
            location.reload();
            return;
          }
          await kobuStore.removeGame(name);
          listGames();
        });
        item.append(remove);
      }
      list.appendChild(item);
    }
  }

  // A game's files ({path, bytes}) kept under the name of their one top folder (or of the
  // zip), then started.
  async function addGame(files, fallbackName) {
    files = files.filter((f) => f.path && !f.path.split('/').some((p) => p === '..' || p === ''));
    const tops = new Set(files.map((f) => f.path.split('/')[0]));
    let name = fallbackName;
    if (tops.size === 1 && files.every((f) => f.path.includes('/'))) {
      name = [...tops][0];
      files = files.map((f) => ({path: f.path.slice(name.length + 1), bytes: f.bytes}));
    }
    name = (name || 'game').replace(/[\/\\:]/g, '_');
    if (name === builtIn) name = `${name}-2`;
    if (!files.some((f) => /^obj(\/|\.)/i.test(f.path))) {
      status(text('not_a_game'));
      return;
    }
    status(text('storing', files.length));
    await kobuStore.keepGame(name, files);
    status('');
    listGames();
    start(name);
    if (playing === null) location.reload();
  }
  async function filesOfInput(fileList) {
    const files = [];
    for (const file of fileList) files.push({path: file.webkitRelativePath || file.name, bytes: new Uint8Array(await file.arrayBuffer())});
    return files;
  }
  async function addZip(file) {
    try {
      await addGame(await kobuZip.read(await file.arrayBuffer()), file.name.replace(/\.zip$/i, ''));
    } catch (error) {
      status(`${file.name}: ${error.message}`);
    }
  }
  $('pick-folder').addEventListener('change', async (event) => addGame(await filesOfInput(event.target.files), ''));
  $('pick-zip').addEventListener('change', (event) => event.target.files[0] && addZip(event.target.files[0]));

  // A folder or a zip dropped anywhere on the page.
  function entryFiles(entry, prefix) {
    return new Promise((resolve, reject) => {
      if (entry.isFile) {
        entry.file(async (file) => resolve([{path: prefix + entry.name, bytes: new Uint8Array(await file.arrayBuffer())}]), reject);
        return;
      }
      const reader = entry.createReader();
      const all = [];
      const more = () => reader.readEntries(async (entries) => {
        if (entries.length === 0) {
          try {
            const nested = await Promise.all(all.map((e) => entryFiles(e, `${prefix}${entry.name}/`)));
            resolve(nested.flat());
          } catch (error) { reject(error); }
          return;
        }
        all.push(...entries);
        more();
      }, reject);
      more();
    });
  }
  document.addEventListener('dragover', (event) => { event.preventDefault(); $('drop').classList.add('over'); });
  document.addEventListener('dragleave', () => $('drop').classList.remove('over'));
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    $('drop').classList.remove('over');
    const items = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    if (items.length === 1 && items[0].isFile && /\.zip$/i.test(items[0].name)) {
      addZip(event.dataTransfer.files[0]);
      return;
    }
    const files = (await Promise.all(items.map((entry) => entryFiles(entry, '')))).flat();
    addGame(files, '');
  });

  // Saves and settings out to a zip and back.
  $('export').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(kobuStore.exportSaves());
    link.download = 'kobu-saves.zip';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });
  $('import').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    try {
      await kobuStore.importSaves(await kobuZip.read(await file.arrayBuffer()));
      status(text('imported'));
    } catch (error) {
      status(`${file.name}: ${error.message}`);
    }
  });

  // The canvas as large as the stage allows, with the game's aspect; SDL keeps the canvas's
  // own size (the game's pixels) and maps the mouse through the enlargement.
  function fitCanvas() {
    const canvas = $('canvas'), stage = $('stage');
    if (!canvas.width || !canvas.height) return;
    const scale = Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height);
    canvas.style.setProperty('width', `${Math.floor(canvas.width * scale)}px`, 'important');
    canvas.style.setProperty('height', `${Math.floor(canvas.height * scale)}px`, 'important');
  }
  new ResizeObserver(fitCanvas).observe($('stage'));
  new MutationObserver(fitCanvas).observe($('canvas'), {attributes: true, attributeFilter: ['width', 'height']});
  $('fullscreen').addEventListener('click', () => $('stage').requestFullscreen());

  // Browsers start sound only after the player has done something on the page.
  function audioContext() { return window.Module && Module.SDL2 && Module.SDL2.audioContext; }
  function resumeSound() {
    const context = audioContext();
    if (context && context.state !== 'running') context.resume();
    $('sound-hint').hidden = true;
  }
  for (const kind of ['pointerdown', 'keydown']) document.addEventListener(kind, resumeSound, {capture: true});
  // The game may close its sound device between scenes and open it again; the page
  // remembers that sound ran once (for its test) and shows the hint while it cannot.
  let soundRan = false;
  setInterval(() => {
    const context = audioContext();
    if (context && context.state === 'running') soundRan = true;
    $('sound-hint').hidden = !context || context.state === 'running';
  }, 100);

  $('restart').addEventListener('click', () => location.reload());

  async function run() {
    showTexts();
    if (!(await isolated())) return;
    sessionStorage.removeItem('kobu.isolating');
    status(text('loading'));
    const wanted = chosenGame();
    window.Module = {
      canvas: $('canvas'),
      kobuNotice: notice,
      preRun: [() => kobuStore.mount(Module, notice)],
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onRuntimeInitialized: async () => {
        const removing = localStorage.getItem('kobu.removing');
        if (removing) {
          await kobuStore.removeGame(removing);
          localStorage.removeItem('kobu.removing');
        }
        const name = hasGame(wanted) ? wanted : builtIn;
        playing = name;
        listGames();
        status('');
        $('canvas').focus();
        const { paths } = kobuStore;
        // The software-composed display: SDL's window surface, which its Emscripten driver
        // puts on the canvas as it is (no OpenGL, which the browser does not have).
        // -w: leaving the page is how a game ends in a browser, so the warning about a run
        // that did not end would come at every visit (and a page runs one program only).
        const args = ['--backend', 'gdi', '--config-dir', paths.config, '--appdata', paths.appdata, '-w'];
        // #text-log: the game's text lines in /text.log, for the page's test.
        if (new URLSearchParams(location.hash.slice(1)).has('text-log')) args.push('--text-log', '/text.log');
        Module.callMain([...args, gamePath(name)]);
      },
      onExit: (code) => { $('ended').hidden = false; console.log(`kobu: the program ended (${code})`); },
    };
    const script = document.createElement('script');
    script.src = 'kobu.js';
    document.body.appendChild(script);
  }

  // For the page's test: what it checks of the running page.
  window.kobuPage = {
    playing: () => playing,
    audioState: () => (audioContext() ? audioContext().state : 'none'),
    soundRan: () => soundRan,
    flushed: () => kobuStore.flushed(),
    writes: () => kobuStore.writes(),
    notices: () => [...shownNotices],
    textLog: () => (Module.FS.analyzePath('/text.log').exists ? Module.FS.readFile('/text.log', {encoding: 'utf8'}) : ''),
    file: (path) => (Module.FS.analyzePath(path).exists ? Array.from(Module.FS.readFile(path)) : null),
  };
  run();
})();
