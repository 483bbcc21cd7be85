// The page in Firefox (Debian's firefox-esr, headless, driven by
// puppeteer-core over WebDriver BiDi), from file://: archives of every
// layout show their tables, a WAVE entry plays, and a single Save and a ZIP
// go to the downloads with the console tool's bytes; an entry replaced by
// the row's button and by a drop (a 1 kHz tone converted keeps its pitch
// and level), the saved archive wmdpack's bytes, put back, and a new archive
// from dropped and chosen files; R and Delete on a row, the take-format
// option, and axe on the page in those states. The rest of the page suite drives chromium
// through its DevTools protocol. CI runs it as a stage of its own
// (npm run test:firefox), outside npm test.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

import { editArchive, layoutCases } from './page-archives.mjs';
import { pattern } from '../support/archives.mjs';
import { dropFiles, pagePath, panels, readPanel, waitStatus, writeArchives } from '../support/page.mjs';
import { assertToneKept, packPath, packed, tone, wave } from '../support/packing.mjs';
import { toolFiles, toolPath } from '../support/tool.mjs';
import { readZip } from '../support/zip.mjs';

const firefox = process.env.FIREFOX ?? '/usr/bin/firefox-esr';
let browser;
let root;
let downloads;

before(async () => {
  for (const file of [pagePath, toolPath, packPath, firefox]) {
    assert.ok(fs.existsSync(file), `${file} is missing: see docs/browser.md (Firefox: apt-get install firefox-esr)`);
  }
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-firefox-'));
  downloads = path.join(root, 'downloads');
  fs.mkdirSync(downloads);
  browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefox, headless: true, userDataDir: path.join(root, 'profile'),
    extraPrefsFirefox: {
      'browser.download.dir': downloads, 'browser.download.folderList': 2, 'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false, 'media.autoplay.default': 0,
    },
  });
});

after(async () => {
  await browser?.close();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

async function openPage() {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('#file-input');
  return { page, errors };
}

async function download(name, timeout = 30000) {
  const file = path.join(downloads, name);
  for (const until = Date.now() + timeout; Date.now() < until;) {
    // Firefox writes a .part file first and renames it once whole. The file
    // goes once read, so that a later save of that name keeps it.
    if (fs.existsSync(file) && !fs.existsSync(`${file}.part`)) {
      const bytes = fs.readFileSync(file);
      fs.rmSync(file);
      return bytes;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no download named ${name}: ${fs.readdirSync(downloads).join(', ')}`);
}

test('in Firefox, archives of every layout show their tables, an entry plays, and saves give the console tool\'s bytes', async () => {
  const cases = layoutCases();
  const { page, errors } = await openPage();
  await (await page.$('#file-input')).uploadFile(...writeArchives(fs.mkdtempSync(path.join(root, 'a-')), cases));
  await page.waitForFunction((n) => {
    const all = document.querySelectorAll('section.archive');
    return all.length === n && [...all].every((p) => p.querySelector('table') && !p.querySelector('table[aria-busy]'));
  }, { timeout: 30000 }, cases.length);
  const shown = await Promise.all((await page.$$('section.archive')).map(readPanel));
  for (const [k, c] of cases.entries()) {
    assert.equal(shown[k].title, c.name);
    assert.deepEqual(shown[k].rows.map((r) => (r.selectable ? r.cells[2] : null)), c.rows.map(([name]) => name), `${c.name}: the names`);
  }

  // BGM.WLK's first entry: one second of 8-bit mono at 11,025 Hz.
  await page.$eval('section.archive tr[data-index="0"] [data-action="play"]', (b) => b.click());
  const duration = await (await page.waitForFunction(() => {
    const player = document.getElementById('player');
    return document.getElementById('now-playing').textContent.startsWith('Playing') && Number.isFinite(player.duration) && player.duration;
  }, { timeout: 15000 }).catch(async (error) => {
    const state = await page.evaluate(() => {
      const p = document.getElementById('player');
      return [document.getElementById('now-playing').textContent, p.readyState, p.networkState, p.error?.code, p.error?.message, p.src.slice(0, 20),
        document.querySelector('section.archive .status').textContent].join(' | ');
    });
    throw new Error(`${error.message}: ${state}`);
  })).jsonValue();
  assert.ok(Math.abs(duration - 1) < 0.005, `the entry plays for its length: ${duration}`);
  await page.$eval('#player-close', (b) => b.click());

  const bgm = cases[0];
  const tool = toolFiles({ name: bgm.name, bytes: bgm.bytes });
  const statusOf = () => page.waitForFunction(() => !document.querySelector('.progress') && document.querySelector('section.archive .status').textContent.trim(),
    { timeout: 30000 }).then((h) => h.jsonValue());
  await page.$eval('section.archive tr[data-index="1"] [data-action="save"]', (b) => b.click());
  assert.equal(await statusOf(), 'BGM001.wav is made and handed to the browser\'s downloads.');
  assert.ok(Buffer.compare(await download('BGM001.wav'), tool.get('BGM001.wav')) === 0, 'the single file: the tool\'s bytes');
  await page.$eval('section.archive .status', (s) => { s.textContent = ''; });
  await page.$eval('section.archive [data-action="zip-all"]', (b) => b.click());
  assert.equal(await statusOf(), 'BGM.zip is made and handed to the browser\'s downloads.');
  const members = new Map(readZip(await download('BGM.zip')).map((m) => [m.name, m.data]));
  assert.deepEqual([...members.keys()].sort(), [...tool.keys()].sort());
  for (const [name, bytes] of tool) assert.ok(Buffer.compare(members.get(name), bytes) === 0, `${name} in the ZIP`);
  assert.deepEqual(errors, [], 'errors in the page');
  await page.close();
});

// Files written to a fresh folder, for a file input; their paths.
const onDisk = (files) => writeArchives(fs.mkdtempSync(path.join(root, 'f-')), files);

async function openEditArchive(page) {
  await (await page.$('#file-input')).uploadFile(...onDisk([editArchive]));
  const [panel] = await panels(page, 1);
  return panel;
}


test('in Firefox, an entry replaced by the row\'s button is saved with wmdpack\'s bytes, and put back', async () => {
  const { page, errors } = await openPage();
  const panel = await openEditArchive(page);
  const same = { name: 'voice.wav', bytes: wave({ rate: 11025, channels: 1, bits: 8, data: pattern(5000, 9) }) };
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), panel.$eval('tr[data-index="1"] [data-action="replace"]', (b) => b.click())]);
  await chooser.accept(onDisk([same]));
  await waitStatus(page, /BGM001\.wav is replaced by voice\.wav\.$/);
  assert.equal(await panel.$eval('tr[data-index="1"]', (tr) => tr.classList.contains('replaced')), true);

  await panel.$eval('[data-action="save-archive"]', (b) => b.click());
  const saved = await download(editArchive.name);
  assert.ok(saved.equals(packed(['--base', editArchive, { ...same, prefix: '1=' }], 'OUT.WLK')), 'the bytes wmdpack writes');

  await panel.$eval('tr[data-index="1"] [data-action="restore"]', (b) => b.click());
  await waitStatus(page, /BGM001\.wav is put back/);
  assert.equal(await panel.$eval('tr[data-index="1"]', (tr) => tr.classList.contains('replaced')), false);
  assert.equal(await panel.$eval('[data-action="save-archive"]', (b) => b.disabled), true, 'nothing left to save');
  assert.deepEqual(errors, [], 'errors in the page');
  await page.close();
});

test('in Firefox, a 44.1 kHz stereo tone dropped on a 22050 Hz mono row is converted: 1 kHz within 1 %, level within 0.5 dB', async () => {
  const { page, errors } = await openPage();
  const panel = await openEditArchive(page);
  const source = tone({});
  await dropFiles(page, 'section.archive tr[data-index="0"]', [{ name: 'tone.wav', bytes: source }]);
  await waitStatus(page, /BGM000\.wav is replaced by tone\.wav, converted: 44100 → 22050 Hz, stereo → mono\./);
  await panel.$eval('[data-action="save-archive"]', (b) => b.click());
  const split = toolFiles({ name: editArchive.name, bytes: await download(editArchive.name) });
  const before = toolFiles(editArchive);
  for (const name of ['BGM001.wav', 'BGM002.wav']) assert.ok(split.get(name).equals(before.get(name)), `${name} unchanged`);
  assertToneKept(split.get('BGM000.wav'), source, { rate: 22050 });
  assert.deepEqual(errors, [], 'errors in the page');
  await page.close();
});

test('in Firefox, a new archive from dropped and chosen files, put in order, is what wmdpack writes', async () => {
  const { page, errors } = await openPage();
  const a = { name: 'a.wav', bytes: wave({ rate: 22050, channels: 1, bits: 16, data: pattern(3000, 1) }) };
  const b = { name: 'b.wav', bytes: wave({ rate: 11025, channels: 2, bits: 8, data: pattern(2000, 2) }) };
  const c = { name: 'c.wav', bytes: wave({ rate: 8000, channels: 1, bits: 8, data: pattern(1000, 3) }) };
  await dropFiles(page, '#drop-zone', [a, b]);
  await (await page.$('#new-input')).uploadFile(...onDisk([c]));
  await page.waitForFunction(() => document.querySelectorAll('#new-list li').length === 3);
  // c first, then a: c moved up twice, b taken out.
  await page.$eval('#new-list li:nth-child(3) [data-move="up"]', (x) => x.click());
  await page.$eval('#new-list li:nth-child(2) [data-move="up"]', (x) => x.click());
  await page.$eval('#new-list li:nth-child(3) [data-remove]', (x) => x.click());
  assert.deepEqual(await page.$$eval('#new-list .new-file', (s) => s.map((x) => x.textContent)), ['c.wav', 'a.wav']);
  await page.$eval('#new-name', (input) => { input.value = ''; });
  await page.type('#new-name', 'MINE.WLK');
  await page.$eval('#new-signed', (x) => x.click());
  await page.$eval('#new-write', (x) => x.click());
  assert.ok((await download('MINE.WLK')).equals(packed(['--signed', c, a], 'MINE.WLK')));
  await page.waitForFunction(() => /MINE\.WLK/.test(document.getElementById('new-status').textContent));
  assert.deepEqual(errors, [], 'errors in the page');
  await page.close();
});

test('in Firefox, the keyboard: R replaces the row under the cursor, Delete puts it back; a WLK entry keeps the file\'s format when asked', async () => {
  const { page, errors } = await openPage();
  const panel = await openEditArchive(page);
  const same = { name: 'voice.wav', bytes: wave({ rate: 11025, channels: 1, bits: 8, data: pattern(500, 9) }) };
  await (await panel.$('tr[data-index="0"]')).focus();
  await page.keyboard.press('ArrowDown');
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.keyboard.press('r')]);
  await chooser.accept(onDisk([same]));
  await waitStatus(page, /BGM001\.wav is replaced by voice\.wav\.$/);
  await page.keyboard.press('Delete');
  await waitStatus(page, /BGM001\.wav is put back/);
  assert.equal(await panel.$eval('tr[data-index="1"]', (tr) => tr.classList.contains('replaced')), false);

  await (await panel.$('[data-option="take-format"]')).focus();
  await page.keyboard.press(' ');
  const stereo = { name: 'loud.wav', bytes: wave({ rate: 44100, channels: 2, bits: 8, data: pattern(4410, 4) }) };
  await dropFiles(page, 'section.archive tr[data-index="0"]', [stereo]);
  await waitStatus(page, /BGM000\.wav is replaced by loud\.wav\.$/);
  await panel.$eval('[data-action="save-archive"]', (b) => b.click());
  assert.ok((await download(editArchive.name)).equals(packed(['--base', editArchive, '--take-format', { ...stereo, prefix: '0=' }], 'OUT.WLK')));
  assert.deepEqual(errors, [], 'errors in the page');
  await page.close();
});

test('in Firefox, no WCAG 2.1 AA violation with a replaced row and a new archive\'s list', async () => {
  const { page, errors } = await openPage();
  const panel = await openEditArchive(page);
  await dropFiles(page, 'section.archive tr[data-index="0"]', [{ name: 'tone.wav', bytes: tone({ seconds: 0.1 }) }]);
  await page.waitForSelector('section.archive tr.replaced');
  await dropFiles(page, '#drop-zone', [{ name: 'a.wav', bytes: tone({ seconds: 0.05 }) }]);
  await page.waitForFunction(() => document.querySelectorAll('#new-list li').length === 1);
  await (await panel.$('tr[data-index="0"]')).focus();
  await page.evaluate(fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8'));
  const result = await page.evaluate(() => window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
  assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`), []);
  assert.deepEqual(errors, [], 'errors in the page');
  await page.close();
});
