// A small client of Chromium's DevTools protocol: headless Chromium started on a free port
// with a profile of its own, and one page driven through its WebSocket (Debian's node-ws).
'use strict';
const {spawn} = require('child_process');
const http = require('http');
const WebSocket = require('ws');

function getJson(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (answer) => {
      let body = '';
      answer.on('data', (chunk) => { body += chunk; });
      answer.on('end', () => { try { resolve(JSON.parse(body)); } catch (e) { reject(e); } });
    }).on('error', reject);
  });
}

class Page {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.id && this.waiting.has(message.id)) {
        const {resolve, reject} = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    });
  }
  send(method, params = {}) {
    const id = this.next++;
    this.socket.send(JSON.stringify({id, method, params}));
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject}));
  }
  on(listener) { this.listeners.push(listener); }
  // The value of an expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (result.exceptionDetails) throw new Error(`${expression}: ${result.exceptionDetails.exception ? result.exceptionDetails.exception.description : result.exceptionDetails.text}`);
    return result.result.value;
  }
}

// Starts Chromium and gives its first page. `profile` is a folder of the caller's.
async function launch(profile, size) {
  const browser = spawn('chromium', [
    '--headless=new', '--no-sandbox', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    `--window-size=${size.width},${size.height}`, '--no-first-run', '--no-default-browser-check',
    '--disable-gpu', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio', 'about:blank'],
    // A group of its own: Debian's chromium is a script that starts the browser, and the
    // whole group goes at the end.
    // Its home is the profile too: the browser, its sound server client and dconf keep
    // their files under the home whatever --user-data-dir says.
    {stdio: ['ignore', 'ignore', 'pipe'], detached: true,
     env: {...process.env, HOME: profile, XDG_CONFIG_HOME: `${profile}/.config`, XDG_CACHE_HOME: `${profile}/.cache`}});
  const endpoint = await new Promise((resolve, reject) => {
    let seen = '';
    browser.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /DevTools listening on (ws:\/\/[^\s]+)/.exec(seen);
      if (found) resolve(found[1]);
    });
    browser.on('exit', (code) => reject(new Error(`chromium ended (${code}) before it listened: ${seen}`)));
  });
  const port = new URL(endpoint).port;
  const targets = await getJson(`http://127.0.0.1:${port}/json/list`);
  const target = targets.find((t) => t.type === 'page');
  const socket = new WebSocket(target.webSocketDebuggerUrl, {perMessageDeflate: false, maxPayload: 256 * 1024 * 1024});
  await new Promise((resolve, reject) => { socket.on('open', resolve); socket.on('error', reject); });
  const page = new Page(socket);
  const ended = new Promise((resolve) => browser.on('exit', resolve));
  const close = () => {
    socket.close();
    try { process.kill(-browser.pid, 'SIGTERM'); } catch (e) { /* already gone */ }
    return ended;
  };
  return {browser, page, close};
}

module.exports = {launch};
