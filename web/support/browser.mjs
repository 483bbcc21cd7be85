// The browser the tests drive, headless, through puppeteer-core: Debian's
// chromium (over its DevTools protocol), or with WMDSPLIT_TEST_BROWSER=firefox
// Debian's firefox-esr (over WebDriver BiDi); and a static server on
// 127.0.0.1 that logs every request: for the module's test page and the
// module, or for the page itself.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { mustExist, webBuild } from './tool.mjs';

const BROWSERS = ['chromium', 'firefox'];

// The browser of this run: WMDSPLIT_TEST_BROWSER, chromium when unset.
export const testBrowser = process.env.WMDSPLIT_TEST_BROWSER || 'chromium';
if (!BROWSERS.includes(testBrowser)) {
  throw new Error(`WMDSPLIT_TEST_BROWSER is ${testBrowser}: it names one of ${BROWSERS.join(', ')}`);
}

// What a test can't do in a browser, and why: the test is skipped there, by
// that reason. skipIn('firefox', reason) gives node:test's options.
export const skipIn = (name, reason) => (testBrowser === name ? { skip: `not in ${name}: ${reason}` } : {});
export const FIREFOX_KEEPS_CHANGED_FILES = "Firefox reads a chosen file's new bytes with no sign of the change (the File keeps its size and date), so no page can tell";

// The chromium: CHROMIUM, or the first chromium on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter).filter(Boolean)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch { /* not here */ }
    }
  }
  throw new Error("chromium is missing: install Debian's chromium, or set CHROMIUM to a Chromium or Chrome");
}

// The Firefox: FIREFOX, or Debian's firefox-esr.
export function firefoxPath() {
  const file = process.env.FIREFOX ?? '/usr/bin/firefox-esr';
  if (!fs.existsSync(file)) throw new Error(`${file} is missing: install Debian's firefox-esr, or set FIREFOX to a Firefox`);
  return file;
}

function launchChromium(profile) {
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

function launchFirefoxEsr(profile) {
  return puppeteer.launch({
    browser: 'firefox', executablePath: firefoxPath(), headless: true, userDataDir: profile,
    extraPrefsFirefox: {
      // Downloads go, unasked, to the folder each browser context is given.
      'browser.download.folderList': 2, 'browser.download.useDownloadDir': true,
      'browser.download.dir': path.join(profile, 'downloads'),
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      // The downloads panel would take the keyboard from the page.
      'browser.download.alwaysOpenPanel': false,
      'media.autoplay.default': 0,
      // A stand-in sound output: media plays on a machine without a sound device.
      'media.cubeb.force_mock_context': true,
    },
  });
}

// Launches `name` (the run's browser unless given) with a profile of its own;
// close() ends it and removes the profile.
export async function launchBrowser(name = testBrowser) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `wmdsplit-${name}-`));
  const browser = await (name === 'firefox' ? launchFirefoxEsr(profile) : launchChromium(profile));
  return {
    browser,
    name,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Debian's firefox-esr, whatever the run's browser (for the benchmarks).
export const launchFirefox = () => launchBrowser('firefox');

// The page gives the tests a file chooser (for disk-backed Files), the
// chosen file of a name as window.chosen(name), and the module's exports
// as window.wmd.
const testPage = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">
<input type="file" id="files" multiple>
<script type="module">
import * as wmd from './wmdsplit.mjs';
window.wmd = wmd;
window.chosen = (name) => [...document.getElementById('files').files].find((f) => f.name === name);
window.base64 = async (blob) => {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
};
document.title = 'ready';
</script>`;

// The module's test page in a new tab that keeps every Worker the module
// starts in window.workers, with window.ask(worker, message), which posts
// message and resolves with the worker's reply to its id.
export async function pageKeepingWorkers(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.workers = [];
    const Original = Worker;
    window.Worker = class extends Original {
      constructor(...args) {
        super(...args);
        window.workers.push(this);
      }
    };
    window.ask = (worker, message) => new Promise((resolve) => {
      const listen = ({ data }) => {
        if (data.id !== message.id) return;
        worker.removeEventListener('message', listen);
        resolve(data);
      };
      worker.addEventListener('message', listen);
      worker.postMessage(message);
    });
  });
  await page.goto(url);
  await page.waitForFunction(() => document.title === 'ready');
  return page;
}

// Serves files ({ path: { type, body } }) and nothing else; url is the
// server's root.
export async function startServer(files) {
  const served = new Map(Object.entries(files));
  const log = [];
  const server = http.createServer((req, res) => {
    log.push(req.url);
    const file = served.get(req.url);
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': file.type }).end(file.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    log,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// The module's test page at / and the module beside it.
export function serveModule() {
  const module = fs.readFileSync(mustExist('the module', path.join(webBuild, 'wmdsplit.mjs')));
  return startServer({
    '/': { type: 'text/html', body: testPage },
    '/wmdsplit.mjs': { type: 'text/javascript', body: module },
  });
}

// The page at /wmdsplit.html, for what a file:// page may not do; the
// icon the browser asks a server for is an empty one.
export async function servePage() {
  const page = fs.readFileSync(mustExist('the page', path.join(webBuild, 'wmdsplit.html')));
  const server = await startServer({
    '/wmdsplit.html': { type: 'text/html; charset=utf-8', body: page },
    '/favicon.ico': { type: 'image/x-icon', body: '' },
  });
  return { ...server, url: `${server.url}wmdsplit.html` };
}

// The bytes of the Blob an expression gives in the page, read there in
// slices and sent over as base64.
export async function blobBytes(page, expression, slice = 8 << 20) {
  const blob = await page.evaluateHandle(expression);
  try {
    const size = await blob.evaluate((b) => b.size);
    const parts = [];
    for (let at = 0; at < size; at += slice) {
      const text = await blob.evaluate(async (b, from, to) => {
        const bytes = new Uint8Array(await b.slice(from, to).arrayBuffer());
        let s = '';
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return btoa(s);
      }, at, at + slice);
      parts.push(Buffer.from(text, 'base64'));
    }
    return Buffer.concat(parts);
  } finally {
    await blob.dispose();
  }
}
