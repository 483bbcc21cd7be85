// Drives the page in the run's browser (support/browser.mjs): opens it from
// file://, records page errors, requests made after load, and downloads.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { testBrowser } from './browser.mjs';
import { webBuild } from './tool.mjs';

export const pagePath = path.join(webBuild, 'wmdsplit.html');

export function scratch(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `wmdsplit-page-${prefix}-`));
}

// Opens the page (from file:// unless `url` is given) in a fresh tab. `before` runs in the page ahead of its own
// script (to replace the folder picker, say).
// A browser's file while it downloads: chromium's .crdownload, Firefox's .part.
const unfinished = (name) => /\.(crdownload|part)$/.test(name);

export async function openPage(browser, { language = 'en-US', before = null, viewport = { width: 1280, height: 900 }, url = pathToFileURL(pagePath).href } = {}) {
  const downloads = scratch('downloads');
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await context.newPage();
  await page.setViewport(viewport);
  const errors = [];
  const requests = [];
  page.on('pageerror', (error) => errors.push(error));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(new Error(message.text())); });
  await page.evaluateOnNewDocument((lang) => {
    Object.defineProperty(navigator, 'language', { get: () => lang });
    Object.defineProperty(navigator, 'languages', { get: () => [lang] });
  }, language);
  // ZIPs go to the downloads, where the tests collect them, unless `before` gives a save picker of its own.
  await page.evaluateOnNewDocument(() => { window.showSaveFilePicker = undefined; });
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('#file-input');
  // From here on the page may make no request of its own: only blob: and
  // data: URLs, and its own reloads, counted as loads (Firefox tells of no
  // request for a file:// page).
  page.on('request', (request) => {
    if (!/^(blob|data):/.test(request.url()) && request.url() !== url) requests.push(request.url());
  });
  let loads = 0;
  page.on('load', () => { loads++; });
  // A file collected is moved aside, so that a later download of its name
  // gets that name again.
  const taken = new Map();
  const collected = path.join(downloads, '..', `${path.basename(downloads)}-collected`);
  fs.mkdirSync(collected);
  const finished = (name) => {
    const names = fs.readdirSync(downloads);
    return names.includes(name) && !names.some(unfinished);
  };
  const download = async (name, timeout = 20000) => {
    if (taken.has(name)) return fs.readFileSync(taken.get(name));
    const until = Date.now() + timeout;
    // Twice in a row: Firefox makes the file empty before its .part.
    for (let seen = 0; seen < 2; seen = finished(name) ? seen + 1 : 0) {
      if (Date.now() > until) throw new Error(`no download named ${name}; saw ${fs.readdirSync(downloads).join(', ') || 'none'}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    const file = path.join(collected, `${taken.size}-${name}`);
    fs.renameSync(path.join(downloads, name), file);
    taken.set(name, file);
    return fs.readFileSync(file);
  };
  const finish = async () => {
    await context.close();
    for (const dir of [downloads, collected]) fs.rmSync(dir, { recursive: true, force: true });
  };
  return {
    page, errors, requests, download, finish,
    get reloads() { return loads; },
    // Every file handed to the downloads, finished or not, by name.
    get downloads() {
      return new Map([...taken, ...fs.readdirSync(downloads).map((name) => [name, path.join(downloads, name)])]);
    },
  };
}

// Shows the page as with the system's light or dark scheme: chromium
// emulates the media feature; Firefox over BiDi cannot, so the page's
// (prefers-color-scheme) rules are made to match or not, and its colour
// scheme is set to the one asked for.
export async function emulateColorScheme(page, scheme) {
  if (testBrowser === 'chromium') {
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    return;
  }
  await page.evaluate((dark) => {
    window.colorSchemeRules ??= [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
      .filter((rule) => rule instanceof CSSMediaRule && /prefers-color-scheme/.test(rule.conditionText))
      .map((rule) => [rule, rule.media.mediaText]);
    for (const [rule, text] of window.colorSchemeRules) {
      rule.media.mediaText = text.replace(/\(\s*prefers-color-scheme\s*:\s*(dark|light)\s*\)/g,
        (_, value) => ((value === 'dark') === dark ? 'all' : 'not all'));
    }
    document.documentElement.style.colorScheme = dark ? 'dark' : 'light';
  }, scheme === 'dark');
}

// Writes the archives to a fresh directory and returns their paths.
export function writeArchives(dir, cases) {
  return cases.map((c) => {
    const file = path.join(dir, c.name);
    fs.writeFileSync(file, c.bytes);
    return file;
  });
}

// Simulates dropping files, made from bytes in the page, onto an element.
export async function dropFiles(page, selector, files) {
  await page.evaluate(async (selector, files) => {
    const transfer = new DataTransfer();
    for (const { name, base64 } of files) {
      const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      transfer.items.add(new File([data], name));
    }
    const target = document.querySelector(selector);
    target.dispatchEvent(new DragEvent('dragenter', { bubbles: true, cancelable: true, dataTransfer: transfer }));
    target.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: transfer }));
    target.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }));
  }, selector, files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString('base64') })));
}

// Waits until the (first) panel's status matches pattern.
export const waitStatus = (page, pattern) => page.waitForFunction((source) => new RegExp(source).test(document.querySelector('section.archive .status')?.textContent ?? ''),
  { timeout: 20000 }, pattern.source);

// Waits until every panel has finished opening, and returns them.
export async function panels(page, count) {
  await page.waitForFunction((n) => {
    const all = document.querySelectorAll('section.archive');
    return all.length === n && [...all].every((p) => p.querySelector('table, .message'));
  }, { timeout: 20000 }, count);
  return page.$$('section.archive');
}

// What a panel shows: title, facts, message, and its table's rows.
export function readPanel(panel) {
  return panel.evaluate((p) => ({
    title: p.querySelector('h2').textContent,
    facts: Object.fromEntries([...p.querySelectorAll('.facts > div')].map((d) => [d.querySelector('dt').textContent, d.querySelector('dd').textContent])),
    message: p.querySelector('.message .tool-text')?.textContent ?? null,
    explanation: p.querySelector('.message p')?.textContent ?? null,
    rows: [...p.querySelectorAll('tbody tr')].map((tr) => ({
      index: Number(tr.dataset.index),
      cells: [...tr.children].map((c) => c.textContent.trim()),
      length: Number(tr.children[4].textContent.replace(/[^0-9]/g, '')),
      start: Number(tr.children[6].textContent.replace(/[^0-9]/g, '')),
      selectable: Boolean(tr.querySelector('input[type=checkbox]')),
      playable: Boolean(tr.querySelector('[data-action=play]')),
    })),
  }));
}

// Chooses archives (written to a fresh folder under dir) with the file
// chooser, and returns their panels once open, their MIDI facts in.
export async function chooseArchives(page, dir, cases) {
  const folder = fs.mkdtempSync(path.join(dir, 'a-'));
  await (await page.$('#file-input')).uploadFile(...writeArchives(folder, cases));
  const found = await panels(page, cases.length);
  await page.waitForFunction(() => !document.querySelector('section.archive table[aria-busy]'), { timeout: 20000 });
  return found;
}

// Clicks the element of selector under root (a page or an element), first
// scrolled to the middle of the view: a table draws its rows again as it
// scrolls, so the element is looked up again after.
export async function clickOn(root, selector) {
  await root.$eval(selector, (el) => new Promise((resolve) => {
    el.scrollIntoView({ block: 'center' });
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  }));
  const element = await root.$(selector);
  await element.click();
}

// The same as the keyboard reaches it: focused, then Enter.
export async function pressOn(root, selector) {
  await root.$eval(selector, (el) => new Promise((resolve) => {
    el.scrollIntoView({ block: 'center' });
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  }));
  await root.$eval(selector, (el) => el.focus());
  await ('keyboard' in root ? root : root.frame.page()).keyboard.press('Enter');
}
