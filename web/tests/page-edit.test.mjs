// Replacing entries and writing archives on the page, in the headless browser
// from file://: replace by a row's button, by the keyboard and by a drop;
// a WAVE in another format converted (a 1 kHz tone keeps its pitch and its
// level); the saved archive byte for byte what wmdpack writes; play as it
// will sound; put back; a new archive from dropped files, ordered; both
// languages, and axe on the page in those states.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { mlk, pattern } from '../support/archives.mjs';
import { note, smf, track } from '../support/midi.mjs';
import { clickOn, dropFiles, openPage, pagePath, panels, waitStatus, writeArchives } from '../support/page.mjs';
import { assertToneKept, packPath, packed, pitchAndLevel, samples, tone, wave } from '../support/packing.mjs';
import { toolFiles, toolPath } from '../support/tool.mjs';
import { editArchive as ARCHIVE } from './page-archives.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const suite = pageSuite('edit', [pagePath, toolPath, packPath]);

async function openArchive(page, archive = ARCHIVE) {
  await (await page.$('#file-input')).uploadFile(...writeArchives(fs.mkdtempSync(`${suite.dir}/a-`), [archive]));
  const [panel] = await panels(page, 1);
  return panel;
}

const statusText = (panel) => panel.$eval('.status', (s) => s.textContent.trim());

async function saveArchive(session, panel) {
  await clickOn(panel, '[data-action="save-archive"]');
  return session.download(ARCHIVE.name);
}

test('replace by the row\'s button, save, play as it will sound, put back', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  const panel = await openArchive(page);
  assert.equal(await panel.$eval('[data-action="save-archive"]', (b) => b.disabled), true, 'nothing to save before a change');

  const same = { name: 'voice.wav', bytes: wave({ rate: 11025, channels: 1, bits: 8, data: pattern(5000, 9) }) };
  const file = path.join(fs.mkdtempSync(`${suite.dir}/f-`), same.name);
  fs.writeFileSync(file, same.bytes);
  const [chooser] = await Promise.all([page.waitForFileChooser(), clickOn(panel, 'tr[data-index="1"] [data-action="replace"]')]);
  await chooser.accept([file]);
  await waitStatus(page, /BGM001\.wav is replaced by voice\.wav\.$/);
  assert.equal(await panel.$eval('tr[data-index="1"]', (tr) => tr.classList.contains('replaced')), true);
  assert.match(await panel.$eval('tr[data-index="1"]', (tr) => tr.textContent), /replaced by voice\.wav/);

  const saved = await saveArchive(session, panel);
  assert.ok(saved.equals(packed(['--base', ARCHIVE, { ...same, prefix: '1=' }], 'OUT.WLK')), 'the bytes wmdpack writes');
  assert.match(await statusText(panel), /BGM\.WLK/);

  // Play gives what wmdsplit writes for the entry of the saved archive.
  await clickOn(panel, 'tr[data-index="1"] [data-action="play"]');
  await page.waitForFunction(() => document.getElementById('player').src.startsWith('blob:'), { timeout: 10000 });
  const heard = Buffer.from(await page.evaluate(async () => [...new Uint8Array(await (await fetch(document.getElementById('player').src)).arrayBuffer())]));
  assert.ok(heard.equals(toolFiles({ name: ARCHIVE.name, bytes: saved }).get('BGM001.wav')));
  await page.click('#player-close');

  await clickOn(panel, 'tr[data-index="1"] [data-action="restore"]');
  await waitStatus(page, /BGM001\.wav is put back/);
  assert.equal(await panel.$eval('tr[data-index="1"]', (tr) => tr.classList.contains('replaced')), false);
  assert.equal(await panel.$eval('[data-action="save-archive"]', (b) => b.disabled), true);
  await finish(session);
});

test('a 44.1 kHz stereo tone dropped on a 22050 Hz mono row: converted, 1 kHz within 1 %, level within 0.5 dB', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  const panel = await openArchive(page);
  const source = tone({});
  await dropFiles(page, 'section.archive tr[data-index="0"]', [{ name: 'tone.wav', bytes: source }]);
  await waitStatus(page, /BGM000\.wav is replaced by tone\.wav, converted: 44100 → 22050 Hz, stereo → mono\./);
  const saved = await saveArchive(session, panel);
  const split = toolFiles({ name: ARCHIVE.name, bytes: saved });
  const before = toolFiles(ARCHIVE);
  for (const name of ['BGM001.wav', 'BGM002.wav']) assert.ok(split.get(name).equals(before.get(name)), `${name} unchanged`);
  assertToneKept(split.get('BGM000.wav'), source, { rate: 22050 });
  await finish(session);
});

test('the keyboard: R replaces the row under the cursor, Delete puts it back; a WLK entry keeps the file\'s format when asked', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  const panel = await openArchive(page);
  const same = { name: 'voice.wav', bytes: wave({ rate: 11025, channels: 1, bits: 8, data: pattern(500, 9) }) };
  const file = path.join(fs.mkdtempSync(`${suite.dir}/k-`), same.name);
  fs.writeFileSync(file, same.bytes);
  // R asks for a file: the chooser's input is clicked, and given the file.
  // (Headless chromium shows the chooser itself only now and then for a
  // key's click, so the file goes straight to the input it opened.)
  await page.evaluate(() => {
    window.asked = 0;
    document.addEventListener('click', (e) => { if (e.target.id === 'replace-input') window.asked++; }, true);
  });
  await (await panel.$('tr[data-index="0"]')).focus();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('r');
  await page.waitForFunction(() => window.asked === 1);
  await (await page.$('#replace-input')).uploadFile(file);
  await waitStatus(page, /BGM001\.wav is replaced by voice\.wav\.$/);
  await page.keyboard.press('Delete');
  await waitStatus(page, /BGM001\.wav is put back/);
  assert.equal(await panel.$eval('tr[data-index="1"]', (tr) => tr.classList.contains('replaced')), false);

  // The option is a checkbox of the panel, reached by Tab like its buttons.
  await (await panel.$('[data-option="take-format"]')).focus();
  await page.keyboard.press(' ');
  const stereo = { name: 'loud.wav', bytes: wave({ rate: 44100, channels: 2, bits: 8, data: pattern(4410, 4) }) };
  await dropFiles(page, 'section.archive tr[data-index="0"]', [stereo]);
  await waitStatus(page, /BGM000\.wav is replaced by loud\.wav\.$/);
  const saved = await saveArchive(session, panel);
  assert.ok(saved.equals(packed(['--base', ARCHIVE, '--take-format', { ...stereo, prefix: '0=' }], 'OUT.WLK')));
  await finish(session);
});

test('a file the entry cannot take is refused, in the page\'s language, and nothing changes', async () => {
  const session = await openPage(suite.browser, { language: 'ja-JP' });
  const { page } = session;
  const panel = await openArchive(page);
  await dropFiles(page, 'section.archive tr[data-index="2"]', [{ name: 'song.mid', bytes: smf([track(note(0, 96, 0, 60))]) }]);
  await waitStatus(page, /song\.mid で BGM002\.wav を差し替えられません/);
  assert.equal(await panel.$eval('[data-action="save-archive"]', (b) => b.disabled), true);
  // A conversion is told in Japanese too.
  await dropFiles(page, 'section.archive tr[data-index="0"]', [{ name: 'tone.wav', bytes: tone({ seconds: 0.1 }) }]);
  await waitStatus(page, /変換：44100 → 22050 Hz、ステレオ → モノラル/);
  await finish(session);
});

test('a new archive from dropped files, put in order and named, is what wmdpack writes', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  const a = { name: 'a.wav', bytes: wave({ rate: 22050, channels: 1, bits: 16, data: pattern(3000, 1) }) };
  const b = { name: 'b.wav', bytes: wave({ rate: 11025, channels: 2, bits: 8, data: pattern(2000, 2) }) };
  const c = { name: 'c.wav', bytes: wave({ rate: 8000, channels: 1, bits: 8, data: pattern(1000, 3) }) };
  await dropFiles(page, '#drop-zone', [a, b, c]);
  await page.waitForFunction(() => document.querySelectorAll('#new-list li').length === 3);
  assert.equal(await page.$$eval('section.archive', (s) => s.length), 0, 'WAVE files open no panel');
  // c first, then a: c moved up twice by the keyboard, b taken out.
  await page.focus('#new-list li:nth-child(3) [data-move="up"]');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.closest('li').textContent.startsWith('c.wav')), true, 'the focus moves with the file');
  await page.focus('#new-list li:nth-child(3) [data-remove]');
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.$$eval('#new-list .new-file', (s) => s.map((x) => x.textContent)), ['c.wav', 'a.wav']);
  await page.$eval('#new-name', (b) => { b.focus(); b.select(); });
  await page.keyboard.type('MINE.WLK');
  await page.click('#new-signed');
  await page.click('#new-write');
  const written = await session.download('MINE.WLK');
  assert.ok(written.equals(packed(['--signed', c, a], 'MINE.WLK')));
  await page.waitForFunction(() => /MINE\.WLK/.test(document.getElementById('new-status').textContent));
  await finish(session);
});

test('a new DAT archive converts a file of another format to 11025 Hz 16-bit mono, and says so', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await dropFiles(page, '#drop-zone', [{ name: 'tone.wav', bytes: tone({ seconds: 0.5 }) }]);
  await page.waitForFunction(() => document.querySelectorAll('#new-list li').length === 1);
  await page.$eval('#new-name', (b) => { b.focus(); b.select(); });
  await page.keyboard.type('VOICE.DAT');
  await page.click('#new-write');
  const written = await session.download('VOICE.DAT');
  await page.waitForFunction(() => /tone\.wav converted: 44100 → 11025 Hz, stereo → mono\./.test(document.getElementById('new-status').textContent));
  const got = samples(toolFiles({ name: 'VOICE.DAT', bytes: written }).get('VOICE.wav'));
  assert.deepEqual([got.rate, got.channels, got.bits], [11025, 1, 16]);
  assert.ok(Math.abs(pitchAndLevel(got.values, got.rate).hz - 1000) <= 10);
  await finish(session);
});

test('a replaced MIDI entry plays from its new file', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  // At 120 beats a minute and 480 ticks a beat: one second, and ten.
  const archive = { name: 'SONG.MLK', bytes: mlk([{ data: smf([track(note(0, 960, 0, 60))]) }]).bytes };
  const panel = await openArchive(page, archive);
  await page.waitForFunction(() => !document.querySelector('section.archive table[aria-busy]'));
  await dropFiles(page, 'section.archive tr[data-index="0"]', [{ name: 'long.mid', bytes: smf([track(note(0, 9600, 0, 60))]) }]);
  await waitStatus(page, /SONG\.mid is replaced by long\.mid\.$/);
  await clickOn(panel, 'tr[data-index="0"] [data-action="play"]');
  await page.waitForFunction(() => /\/ 0:1\d/.test(document.getElementById('midi-time').textContent), { timeout: 20000 });
  await page.click('#player-close');
  await finish(session);
});

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
for (const language of ['en-US', 'ja-JP']) {
  test(`no WCAG 2.1 AA violation with a replaced row and a new archive's list: ${language}`, async () => {
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    const panel = await openArchive(page);
    await dropFiles(page, 'section.archive tr[data-index="0"]', [{ name: 'tone.wav', bytes: tone({ seconds: 0.1 }) }]);
    await page.waitForSelector('section.archive tr.replaced');
    await dropFiles(page, '#drop-zone', [{ name: 'a.wav', bytes: tone({ seconds: 0.05 }) }, { name: 'b.mid', bytes: smf([track(note(0, 96, 0, 60))]) }]);
    await page.waitForFunction(() => document.querySelectorAll('#new-list li').length === 2);
    await (await panel.$('tr[data-index="0"]')).focus();
    await page.evaluate(axeSource);
    const result = await page.evaluate(() => window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`), []);
    await finish(session);
  });
}
