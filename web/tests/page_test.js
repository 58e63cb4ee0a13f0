// The page's test: headless Chromium opens the page from a plain static server (no
// isolation headers, as a simple host serves it), plays the built-in demo from its title
// through its first scene with a click and keys, compares the canvas's pixels with the
// desktop build's golden pictures, checks that Web Audio started with the click, and that
// the save the answer wrote is there after a reload.
// Usage: node page_test.js SITE GOLDENS [PAGE_SCREENSHOT.png]
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const {launch} = require('./cdp');

const [site, goldens, pageShot] = process.argv.slice(2);
if (!site || !goldens) {
  console.error('usage: node page_test.js SITE GOLDENS [PAGE_SCREENSHOT.png]');
  process.exit(2);
}
const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
               '.png': 'image/png', '.data': 'application/octet-stream'};

// The site at /, the golden pictures at /goldens/.
function serve() {
  const server = http.createServer((request, answer) => {
    const url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = url.startsWith('/goldens/') ? path.join(goldens, path.basename(url))
                                             : path.join(site, path.normalize(url === '/' ? '/index.html' : url));
    fs.readFile(file, (error, bytes) => {
      if (error) { answer.writeHead(404); answer.end(); return; }
      answer.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      answer.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Set in the page before its own scripts: every picture SDL puts on the canvas is compared
// with the golden pictures, and the first one equal to each, pixel for pixel, is counted.
// The game's orbs move every frame, so a golden moment is one frame: the watcher sees
// every frame rather than some taken now and then. For each golden the fewest pixels that
// differed are kept too, for the message when none was equal.
const frameWatcher = (goldenNames) => `(() => {
  const wanted = {};
  const frames = {count: 0, seen: {}, closest: {}};
  window.kobuFrames = frames;
  for (const name of ${JSON.stringify(goldenNames)}) {
    // Fetched and decoded again until it is there: a load the page leaves at once (its
    // first visit reloads it) may fail.
    const load = () => fetch('/goldens/' + name).then((r) => r.blob()).then((b) => createImageBitmap(b)).then((image) => {
      const copy = document.createElement('canvas');
      copy.width = image.width; copy.height = image.height;
      const context = copy.getContext('2d');
      context.drawImage(image, 0, 0);
      wanted[name] = context.getImageData(0, 0, image.width, image.height);
    }, () => setTimeout(load, 200));
    load();
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y) {
    put.apply(this, arguments);
    if (this.canvas.id !== 'canvas' || x !== 0 || y !== 0 || arguments.length > 3) return;
    frames.count++;
    for (const name in wanted) {
      const want = wanted[name];
      if (frames.seen[name] || want.width !== image.width || want.height !== image.height) continue;
      const a = want.data, b = image.data;
      let differ = 0;
      for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) differ++;
      if (differ === 0) frames.seen[name] = frames.count;
      if (!(name in frames.closest) || differ < frames.closest[name]) frames.closest[name] = differ;
    }
  };
})()`;

// The game's text lines the keyboard's way through the first scene gives, as the desktop
// build's text log has them: the title, the girl's question and its two answers, the line
// the second answer leads to, and the ending.
const firstSceneLines = ['星降る丘', 'つづきは第1景から・結末0回', '夜の丘にて', 'ミオ', '「今夜は星がよく見えるね。丘の上まで行こうか？」',
                         '「うん、行こう！」', '「ここで一緒に見よう」', 'ふもとの草の上で、ふたりは流れ星を数えた。', '― おしまい ―'];
// The title once the answer is saved: the story goes on at the third scene.
const savedTitleLines = ['星降る丘', 'つづきは第3景から・結末0回', '夜の丘にて'];
const saveFile = '/kept/appdata/Pellorin/KOBUDEMO/demo.sav';
const textLines = async (page) => (await page.evaluate('kobuPage.textLog()')).split('\n').filter(Boolean).map((l) => l.split('\t')[1]);

async function until(what, check, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last === true) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what}: not within ${timeoutMs} ms (last: ${JSON.stringify(last)})`);
}
async function untilGolden(page, golden, timeoutMs = 20000) {
  await until(`a frame of the canvas equal to ${golden}`, async () => {
    const frames = await page.evaluate('JSON.stringify(kobuFrames)');
    return JSON.parse(frames).seen[golden] ? true : frames;
  }, timeoutMs);
  console.log(`page: ${golden} pixel for pixel`);
}
async function untilLine(page, line, timeoutMs = 20000) {
  await until(`the line ${line}`, async () => (await textLines(page)).includes(line) || (await textLines(page)).join(' / '), timeoutMs);
}

// A click at a point of the game's screen, through the canvas's enlargement on the page.
async function click(page, x, y) {
  const box = await page.evaluate(`(() => { const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();
    return {left: r.left, top: r.top, sx: r.width / c.width, sy: r.height / c.height}; })()`);
  const at = {x: box.left + (x + 0.5) * box.sx, y: box.top + (y + 0.5) * box.sy};
  await page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', ...at});
  await new Promise((r) => setTimeout(r, 100));
  await page.send('Input.dispatchMouseEvent', {type: 'mousePressed', button: 'left', clickCount: 1, ...at});
  await new Promise((r) => setTimeout(r, 50));
  await page.send('Input.dispatchMouseEvent', {type: 'mouseReleased', button: 'left', clickCount: 1, ...at});
}
async function key(page, name, code) {
  await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', key: name, code: name, windowsVirtualKeyCode: code});
  await new Promise((r) => setTimeout(r, 50));
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', key: name, code: name, windowsVirtualKeyCode: code});
}

async function opened(page, url, game = 'demo') {
  // The same address again is a reload (a navigation to it would stay in the document).
  await page.evaluate('window.kobuLeft = true');
  if (url) await page.send('Page.navigate', {url});
  else await page.send('Page.reload', {ignoreCache: false});
  // The first visit registers the isolation worker and loads the page once more.
  await until('the demo running', async () =>
    (await page.evaluate('!window.kobuLeft && window.kobuPage ? kobuPage.playing() : null')) === game ||
    (await page.evaluate("document.getElementById('status').textContent")), 30000);
}

async function main() {
  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/index.html#text-log`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kobu-page-'));
  const chromium = await launch(profile, {width: 1280, height: 800});
  const {page} = chromium;
  const logs = [];
  page.on((m) => {
    if (m.method === 'Runtime.consoleAPICalled') logs.push(m.params.args.map((a) => a.value).join(' '));
    if (m.method === 'Runtime.exceptionThrown') logs.push(`exception: ${m.params.exceptionDetails.exception ? m.params.exceptionDetails.exception.description : m.params.exceptionDetails.text}`);
  });
  try {
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Page.addScriptToEvaluateOnNewDocument', {source: frameWatcher(['demo_day_gdi.png', 'demo_day_saved_gdi.png'])});
    await opened(page, url);
    assert.strictEqual(await page.evaluate('self.crossOriginIsolated'), true);
    // The title by day, then the click that starts the story (and the sound).
    await untilGolden(page, 'demo_day_gdi.png');
    assert.strictEqual(await page.evaluate('kobuPage.soundRan()'), false, 'sound before any click');
    await click(page, 300, 200);
    // The girl's question with its answers; Down to the second one, Enter.
    await untilLine(page, '「ここで一緒に見よう」');
    // As long after the answers as the desktop's timed input waits.
    await new Promise((r) => setTimeout(r, 1300));
    await key(page, 'ArrowDown', 40);
    await new Promise((r) => setTimeout(r, 300));
    await key(page, 'Enter', 13);
    // The title's disc music stops with the click and the night's music is MIDI, which the
    // page does not play yet: the sound effects of the answers are the sound that must run.
    await until('Web Audio running after the clicks and keys', async () => (await page.evaluate('kobuPage.soundRan()')) ||
      await page.evaluate('kobuPage.audioState()'), 15000);
    console.log('page: Web Audio running after the first click');
    await until('the page saying it has no movies', async () => (await page.evaluate('kobuPage.notices()')).includes('movies'), 10000);
    console.log('page: the missing movie player said on the page');
    await untilLine(page, '― おしまい ―', 30000);
    // The answers are logged again when Down moves the choice in the page (not in the
    // desktop's headless run): each line is compared at its first showing.
    const played = [...new Set(await textLines(page))];
    assert.deepStrictEqual(played, firstSceneLines, `the lines: ${await page.evaluate('kobuPage.textLog()')}`);
    console.log('page: the first scene played to its ending, line for line');
    if (pageShot) {
      await new Promise((r) => setTimeout(r, 1000));
      const shot = await page.send('Page.captureScreenshot', {format: 'png'});
      fs.writeFileSync(pageShot, Buffer.from(shot.data, 'base64'));
    }
    // The answer was saved: after a reload the same save is there, and the title says the
    // story goes on at the third scene.
    await page.evaluate('kobuPage.flushed()');
    const saved = await page.evaluate(`kobuPage.file('${saveFile}')`);
    assert.ok(saved && saved.length > 0, 'the save written');
    // The next visit: away from the page, then to it again (the same address at once would
    // stay in the document).
    await page.send('Page.navigate', {url: 'about:blank'});
    await new Promise((r) => setTimeout(r, 500));
    await opened(page, url);
    assert.deepStrictEqual(await page.evaluate(`kobuPage.file('${saveFile}')`), saved);
    await untilGolden(page, 'demo_day_saved_gdi.png');
    await until('the saved title\'s lines', async () => JSON.stringify(await textLines(page)) === JSON.stringify(savedTitleLines) ||
      (await textLines(page)).join(' / '), 10000);
    console.log('page: the save kept across a reload');
    // Saves and settings out as a zip, and a zip of them taken back: only the settings, the
    // per-user folder and the games' save folders, never a path out of them.
    const exported = await page.evaluate(`(async () => {
      const files = await kobuZip.read(await kobuStore.exportSaves().arrayBuffer());
      const save = files.find((f) => f.path === 'appdata/Pellorin/KOBUDEMO/demo.sav');
      const bytes = (text) => new TextEncoder().encode(text);
      const taken = await kobuStore.importSaves([{path: 'config/imported.txt', bytes: bytes('a')},
        {path: 'config/../escaped.txt', bytes: bytes('b')}, {path: 'elsewhere/x.txt', bytes: bytes('c')}]);
      return {save: save ? Array.from(save.bytes) : null, taken, kept: kobuPage.file('/kept/config/imported.txt'),
              escaped: kobuPage.file('/kept/escaped.txt'), elsewhere: kobuPage.file('/kept/elsewhere/x.txt')};
    })()`);
    assert.deepStrictEqual(exported, {save: saved, taken: 1, kept: [97], escaped: null, elsewhere: null});
    console.log('page: saves exported and imported as a zip');

    // A game chosen as a zip (deflated, a Japanese folder name) is kept and started at once;
    // the next visit starts it again; removed, it is gone and the demo comes back.
    const zipPath = path.join(profile, 'game.zip');
    execFileSync('python3', ['-c', `import os, sys, zipfile
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    for top, dirs, files in os.walk(sys.argv[1]):
        for f in files:
            full = os.path.join(top, f)
            z.write(full, os.path.join('丘の上', os.path.relpath(full, sys.argv[1])))`, path.join(site, '..', '..', 'release', 'games', 'demo'), zipPath]);
    const {root} = await page.send('DOM.getDocument');
    const {nodeId} = await page.send('DOM.querySelector', {nodeId: root.nodeId, selector: '#pick-zip'});
    await page.evaluate('window.kobuLeft = true');
    await page.send('DOM.setFileInputFiles', {files: [zipPath], nodeId});
    await until('the zipped game running', async () =>
      (await page.evaluate('!window.kobuLeft && window.kobuPage ? kobuPage.playing() : null')) === '丘の上', 30000);
    // Its files are the demo's, kept under the zip's folder name, and its window is up.
    for (const file of ['obj/tarnwick.o', 'bmp.at2', 'disc/cd/track01.flac'])
      assert.deepStrictEqual(await page.evaluate(`JSON.stringify(kobuPage.file('/kept/games/丘の上/${file}'))`),
                             await page.evaluate(`JSON.stringify(kobuPage.file('/games/demo/${file}'))`), file);
    await until('the zipped game\'s window', async () => (await page.evaluate("document.getElementById('canvas').width")) === 640 ||
      await page.evaluate("document.getElementById('canvas').width"), 20000);
    await page.send('Page.navigate', {url: 'about:blank'});
    await opened(page, url.replace('#text-log', ''), '丘の上');
    console.log('page: a zipped game kept and started on the next visit');
    page.on((m) => { if (m.method === 'Page.javascriptDialogOpening') page.send('Page.handleJavaScriptDialog', {accept: true}); });
    await page.evaluate('window.kobuLeft = true');
    await page.evaluate(`[...document.querySelectorAll('#games li')].find((li) => li.textContent.includes('丘の上')).querySelectorAll('button')[1].click()`);
    await until('the demo back after the removal', async () =>
      (await page.evaluate('!window.kobuLeft && window.kobuPage ? kobuPage.playing() : null')) === 'demo', 30000);
    assert.deepStrictEqual(await page.evaluate('kobuStore.games()'), []);
    console.log('page: the kept game removed');
  } catch (error) {
    console.error(logs.slice(-30).join('\n'));
    if (process.env.KOBU_PAGE_FAILURE_SHOT) {
      const shot = await page.send('Page.captureScreenshot', {format: 'png'});
      fs.writeFileSync(process.env.KOBU_PAGE_FAILURE_SHOT, Buffer.from(shot.data, 'base64'));
    }
    throw error;
  } finally {
    await chromium.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
}

main().then(() => console.log('page: passed'), (error) => { console.error(`page: FAILED: ${error.message}`); process.exit(1); });
