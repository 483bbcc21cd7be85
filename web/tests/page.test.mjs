// The page in a real browser: open archives by choosing and by dropping,
// read the tables, play, save as ZIP and into a folder, and compare every
// saved byte with what the console tool writes in argument mode.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { layoutCases } from './page-archives.mjs';
import { dat, pattern, plainWlk } from '../support/archives.mjs';
import { servePage } from '../support/browser.mjs';
import { clickOn, emulateColorScheme, openPage, writeArchives, dropFiles, panels, readPanel, pagePath } from '../support/page.mjs';
import { runTool, toolFiles, toolPath } from '../support/tool.mjs';
import { readZip } from '../support/zip.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const suite = pageSuite('archives', [pagePath, toolPath]);

async function choose(page, files) {
  const input = await page.$('#file-input');
  await input.uploadFile(...files);
}

async function panelNamed(page, name) {
  const handle = await page.evaluateHandle((name) => [...document.querySelectorAll('section.archive')]
    .find((p) => p.querySelector('h2').textContent === name), name);
  return handle.asElement();
}

function zipFiles(buffer) {
  const members = readZip(buffer);
  return { files: new Map(members.map((m) => [m.name, m.data])), stored: new Map(members.map((m) => [m.name, m.method])) };
}

function assertSameFiles(actual, expected, what) {
  assert.deepEqual([...actual.keys()].sort(), [...expected.keys()].sort(), `${what}: file names`);
  for (const [name, data] of expected) {
    assert.ok(Buffer.compare(actual.get(name), data) === 0, `${what}: ${name} differs from the console tool's file`);
  }
}

// How the page names each WLK layout.
const LAYOUT_WORDS = { plain: 'plain (no header)', signed: 'with a WLK header', extended: 'with a long WLK header' };

const baseOf = (name) => name.slice(0, name.lastIndexOf('.'));

test('archives of every layout, chosen and dropped, show their tables and save as the console tool writes', async () => {
  const cases = layoutCases();
  const session = await openPage(suite.browser);
  const { page } = session;
  const files = writeArchives(suite.dir, cases);
  const half = Math.ceil(cases.length / 2);
  await choose(page, files.slice(0, half));
  await dropFiles(page, 'h1', cases.slice(half).map((c) => ({ name: c.name, bytes: c.bytes })));
  await panels(page, cases.length);
  // The MLK rows take their Play from the MIDI facts.
  await page.waitForFunction(() => !document.querySelector('section.archive table[aria-busy]'), { timeout: 15000 });

  for (const c of cases) {
    const panel = await panelNamed(page, c.name);
    assert.ok(panel, `a panel for ${c.name}`);
    const shown = await readPanel(panel);
    assert.equal(shown.message, null, `${c.name}: no message`);
    assert.equal(shown.facts.Kind, c.kind.toUpperCase(), `${c.name}: kind`);
    assert.equal(shown.facts['WLK directory'], c.kind === 'wlk' ? LAYOUT_WORDS[c.layout] : undefined, `${c.name}: layout`);
    assert.equal(shown.facts.Entries, String(c.rows.length), `${c.name}: count`);
    assert.equal(shown.rows.length, c.rows.length, `${c.name}: rows`);
    c.rows.forEach(([name, bits, channels, rate], i) => {
      const row = shown.rows[i];
      const what = `${c.name} entry ${i}`;
      assert.equal(row.index, i, `${what}: number`);
      assert.equal(row.cells[1], String(i), `${what}: number shown`);
      assert.equal(row.cells[2], name ?? 'no file (length 0)', `${what}: file name`);
      assert.equal(row.length, c.records[i].length, `${what}: length`);
      assert.equal(row.start, c.records[i].start, `${what}: start`);
      assert.equal(row.selectable, name !== null, `${what}: selectable`);
      // WAVE entries with sound; these MIDI entries are no MIDI files (their rows say so).
      const sound = name !== null && rate !== undefined && c.records[i].length > 0;
      assert.equal(row.playable, sound, `${what}: playable`);
      if (rate === undefined) {
        assert.equal(row.cells[3], 'MIDI', `${what}: format`);
      } else {
        const layout = channels === 1 ? 'mono' : 'stereo';
        assert.equal(row.cells[3], `${bits}-bit ${layout} ${rate.toLocaleString('en-US')} Hz`, `${what}: format`);
        const seconds = c.records[i].length / (rate * channels * bits / 8);
        assert.equal(row.cells[5], sound ? `${seconds.toFixed(2)} s` : '—', `${what}: duration`);
      }
    });
  }

  for (const c of cases) {
    const panel = await panelNamed(page, c.name);
    await clickOn(panel, '[data-action="zip-all"]');
    const { files: saved, stored } = zipFiles(await session.download(`${baseOf(c.name)}.zip`));
    assertSameFiles(saved, toolFiles(c), c.name);
    for (const [name, method] of stored) assert.equal(method, 0, `${c.name}: ${name} is stored uncompressed`);
  }
  await finish(session);
});

test('one entry, and a selection made from the keyboard, save as the console tool writes them', async () => {
  const [c] = layoutCases();
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, writeArchives(suite.dir, [c]));
  const [panel] = await panels(page, 1);
  const expected = toolFiles(c);

  await clickOn(panel, 'tr[data-index="1"] [data-action="save"]');
  assert.ok(Buffer.compare(await session.download('BGM001.wav'), expected.get('BGM001.wav')) === 0, 'BGM001.wav');

  for (const index of [0, 3]) {
    await (await panel.$(`input[data-select="${index}"]`)).focus();
    await page.keyboard.press(' ');
  }
  await (await panel.$('[data-action="zip-selected"]')).focus();
  await page.keyboard.press('Enter');
  const { files: saved } = zipFiles(await session.download('BGM.zip'));
  assertSameFiles(saved, new Map(['BGM000.wav', 'BGM003.wav'].map((n) => [n, expected.get(n)])), 'selection');
  await finish(session);
});

test('a WAVE entry plays in the page, one at a time, for length / byte rate seconds', async () => {
  const cases = layoutCases();
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, writeArchives(suite.dir, cases));
  await panels(page, cases.length);
  // [archive, entry, seconds]: each from the entry's length and its format's byte rate.
  const plays = [
    ['BGM.WLK', 0, 11025 / 11025],
    ['BGM.WLK', 1, 22050 / (22050 * 2)],
    ['BGM.WLK', 3, 8000 / (8000 * 2)],
    ['se.wlk', 0, 17640 / (44100 * 2)],
    ['SOUNDS.DAT', 0, 4410 / (11025 * 2)],
  ];
  let previous = null;
  for (const [name, index, seconds] of plays) {
    const panel = await panelNamed(page, name);
    await clickOn(panel, `tr[data-index="${index}"] [data-action="play"]`);
    const source = await page.waitForFunction((previous) => {
      const audio = document.getElementById('player');
      return audio.src && audio.src !== previous && audio.readyState >= 1 && audio.src;
    }, { timeout: 10000 }, previous);
    previous = await source.jsonValue();
    const state = await page.evaluate(() => ({
      duration: document.getElementById('player').duration,
      players: document.querySelectorAll('audio').length,
      marked: [...document.querySelectorAll('tr.playing')].map((tr) => tr.closest('section').querySelector('h2').textContent + ':' + tr.dataset.index),
      error: document.getElementById('player').error?.message ?? null,
    }));
    assert.equal(state.error, null, `${name} ${index}: the player took the file`);
    assert.ok(Math.abs(state.duration - seconds) < 0.005, `${name} ${index}: duration ${state.duration}, expected ${seconds}`);
    assert.equal(state.players, 1);
    assert.deepEqual(state.marked, [`${name}:${index}`], 'only the playing row is marked');
  }
  await finish(session);
});

// A sparse file: a directory at its start, then nothing but a hole to 1 GiB.
function sparseArchive(name, head) {
  const file = path.join(suite.dir, name);
  fs.writeFileSync(file, head);
  fs.truncateSync(file, 1 << 30);
  return file;
}

test('damaged and unknown archives show the tool\'s message and leave the page usable', async () => {
  const cut = plainWlk([{ data: pattern(100, 20) }, { data: pattern(100, 21) }]).bytes.slice(0, 20);
  const many = new Uint8Array(4 + 12 * 1000);
  new DataView(many.buffer).setUint16(0, 1000, true);
  const bad = [
    { name: 'CUT.WLK', bytes: cut },
    { name: 'EMPTY.MLK', bytes: new Uint8Array(0) },
    { name: 'NOTES.TXT', bytes: pattern(64, 22) },
    { name: 'MANY.DAT', bytes: many },
    { name: 'HALF.DAT', bytes: dat([{ data: pattern(10, 23) }, { data: pattern(10, 24) }]).bytes.slice(0, 4 + 12 + 6) },
  ];
  // Past its end: a 1 GiB archive whose two entries lie beyond it.
  const farHead = dat([{ start: (1 << 30) - 100, length: 300 }, { start: 0xfffffff0, length: 64 }]).bytes;
  const far = sparseArchive('FAR.DAT', farHead);
  const good = layoutCases().find((c) => c.name === 'SOUNDS.DAT');

  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, [...writeArchives(suite.dir, bad), far]);
  await dropFiles(page, 'main', [good]);
  await panels(page, bad.length + 2);

  for (const c of bad) {
    const shown = await readPanel(await panelNamed(page, c.name));
    const run = runTool(c);
    assert.equal(run.status, 255, `${c.name}: the console tool refuses it`);
    assert.ok(shown.message && run.stdout.endsWith(shown.message), `${c.name}: page shows "${shown.message}", tool "${run.stdout}"`);
    assert.match(shown.explanation, /\w{3}/, `${c.name}: an explanation`);
    assert.equal(shown.rows.length, 0);
  }
  const farShown = await readPanel(await panelNamed(page, 'FAR.DAT'));
  assert.deepEqual(farShown.rows.map((r) => [r.start, r.length]), [[(1 << 30) - 100, 300], [0xfffffff0, 64]]);
  const farPanel = await panelNamed(page, 'FAR.DAT');
  const farTool = toolFiles({ path: far });
  for (const [index, name] of [[0, 'FAR000.wav'], [1, 'FAR001.wav']]) {
    await clickOn(farPanel, `tr[data-index="${index}"] [data-action="save"]`);
    assert.ok(Buffer.compare(await session.download(name), farTool.get(name)) === 0, `${name} as the tool writes it`);
  }

  // The others still work, and so does opening one more.
  const goodPanel = await panelNamed(page, good.name);
  await clickOn(goodPanel, '[data-action="zip-all"]');
  assertSameFiles(zipFiles(await session.download('SOUNDS.zip')).files, toolFiles(good), good.name);
  const again = layoutCases().find((c) => c.name === 'TUNE.MLK');
  await choose(page, writeArchives(suite.dir, [again]));
  await panels(page, bad.length + 3);
  assert.equal((await readPanel(await panelNamed(page, 'TUNE.MLK'))).rows[0].cells[2], 'TUNE.mid');
  fs.rmSync(far);
  await finish(session);
});

// Entries that run past the archive's end are written out as 0xFF bytes: a
// tiny archive makes a long save.
// (Firefox on a busy machine writes 400 MiB of them before a test sees the
// bar: the long saves here have 999 MiB.)
function slowArchive(count) {
  return dat(Array.from({ length: count }, (_, i) => ({ start: 0x10000000 + i, length: 1 << 20 }))).bytes;
}

test('a long ZIP save shows its progress and stops when cancelled', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, writeArchives(suite.dir, [{ name: 'LONG.DAT', bytes: slowArchive(999) }]));
  const [panel] = await panels(page, 1);
  await clickOn(panel, '[data-action="zip-all"]');
  await page.waitForFunction(() => document.querySelector('.progress progress')?.value > 0, { timeout: 20000 });
  assert.equal(await page.evaluate(() => document.activeElement.dataset.action), 'cancel', 'the cancel button takes the focus');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('.status')?.textContent.includes('cancelled'), { timeout: 20000 });
  assert.equal(await panel.$('.progress'), null, 'the progress bar is gone');
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual([...session.downloads.keys()], [], 'nothing was saved');
  assert.equal(await panel.$eval('[data-action="zip-all"]', (b) => b.disabled), false, 'saving is possible again');
  await finish(session);
});

// The origin-private file system stands in for a folder the user picks; it
// needs a secure origin, which file:// is not, so these tests load the same
// page from a local server.
const folderPicker = () => {
  window.showDirectoryPicker = async () => navigator.storage.getDirectory();
};

// The folder's files by name, their bytes as Buffers (sent as base64: WebDriver
// BiDi fails on arrays of a few million numbers).
async function folderContents(page) {
  const found = await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const out = {};
    for await (const [name, handle] of root.entries()) {
      if (handle.kind !== 'file') {
        out[name] = 'folder';
        continue;
      }
      const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      out[name] = btoa(text);
    }
    return out;
  });
  return Object.fromEntries(Object.entries(found).map(([name, data]) => [name, data === 'folder' ? data : Buffer.from(data, 'base64')]));
}

async function putInFolder(page, name, data) {
  await page.evaluate(async (name, data) => {
    const root = await navigator.storage.getDirectory();
    const writable = await (await root.getFileHandle(name, { create: true })).createWritable();
    await writable.write(new Uint8Array(data));
    await writable.close();
  }, name, [...data]);
}

async function answerDialog(page, answer) {
  await page.waitForSelector('#replace-dialog[open]');
  await page.click(`#replace-dialog button[value="${answer}"]`);
}

test('saving into a folder writes the console tool\'s files, asks before replacing, and keeps the open archive', async (t) => {
  const server = await servePage();
  t.after(server.close);
  const session = await openPage(suite.browser, { before: folderPicker, url: server.url });
  const { page } = session;
  const [c] = layoutCases();
  const expected = toolFiles(c);
  await choose(page, writeArchives(suite.dir, [c]));
  const [panel] = await panels(page, 1);

  // Into an empty folder.
  await clickOn(panel, '[data-action="folder-all"]');
  await page.waitForFunction(() => document.querySelector('.status')?.textContent.startsWith('Wrote'), { timeout: 20000 });
  let folder = await folderContents(page);
  assertSameFiles(new Map(Object.entries(folder).map(([n, d]) => [n, Buffer.from(d)])), expected, 'folder');

  // Existing files: one replaced, one skipped, when asked.
  await putInFolder(page, 'BGM000.wav', [1, 2, 3]);
  await putInFolder(page, 'BGM001.wav', [4, 5, 6]);
  await clickOn(panel, '[data-action="folder-all"]');
  await answerDialog(page, 'replace');
  await answerDialog(page, 'skip');
  await answerDialog(page, 'replace');
  await page.waitForFunction(() => document.querySelector('.status')?.textContent.startsWith('Wrote 2'), { timeout: 20000 });
  folder = await folderContents(page);
  assert.deepEqual(Buffer.from(folder['BGM000.wav']), expected.get('BGM000.wav'));
  assert.deepEqual([...folder['BGM001.wav']], [4, 5, 6], 'the skipped file stays as it was');

  // A one-entry archive whose output name is its own: the archive stays.
  const voice = { name: 'voice.wav', bytes: plainWlk([{ type: 0x8000, hz: 11025, data: pattern(500, 30) }]).bytes };
  await putInFolder(page, voice.name, voice.bytes);
  await choose(page, writeArchives(suite.dir, [voice]));
  await panels(page, 2);
  const voicePanel = await panelNamed(page, 'voice.wav');
  await clickOn(voicePanel, '[data-action="folder-all"]');
  await page.waitForFunction(() => [...document.querySelectorAll('.status')].some((s) => s.textContent.includes('open archives')), { timeout: 20000 });
  assert.equal(await page.$('#replace-dialog[open]'), null, 'no question about the archive itself');
  assert.deepEqual(Buffer.from((await folderContents(page))['voice.wav']), Buffer.from(voice.bytes), 'the archive is untouched');
  await finish(session);
});

test('a cancelled folder save leaves only complete files', async (t) => {
  const server = await servePage();
  t.after(server.close);
  const session = await openPage(suite.browser, { before: folderPicker, url: server.url });
  const { page } = session;
  const long = { name: 'LONG.DAT', bytes: slowArchive(300) };
  await choose(page, writeArchives(suite.dir, [long]));
  const [panel] = await panels(page, 1);
  await clickOn(panel, '[data-action="folder-all"]');
  await page.waitForFunction(() => Number(document.querySelector('.progress-text')?.textContent.match(/: (\d+) of/)?.[1]) >= 2, { timeout: 20000 });
  await page.click('[data-action="cancel"]');
  await page.waitForFunction(() => document.querySelector('.status')?.textContent.includes('cancelled'), { timeout: 20000 });
  const folder = await folderContents(page);
  const names = Object.keys(folder);
  assert.ok(names.length >= 2 && names.length < 300, `some files were written before the cancel: ${names.length}`);
  const expected = new Uint8Array(44 + (1 << 20)).fill(0xff);
  for (const name of names) {
    assert.match(name, /^LONG\d{3}\.wav$/, 'no temporary file is left');
    assert.equal(folder[name].length, expected.length, `${name} is complete`);
    assert.ok(folder[name].slice(44).every((b) => b === 0xff), `${name} holds its data`);
  }
  await finish(session);
});

test('a failure is explained by its code, in the page\'s language', async () => {
  const unknown = { name: 'NOTES.TXT', bytes: pattern(64, 40) };
  // [browser language, start of the explanation of an unknown kind, of a file that can no longer be read]
  const table = [
    ['en-US', 'The kind of archive is told by the third letter', 'The archive was changed on disk after it was opened'],
    ['ja-JP', 'アーカイブの種類は名前の最後から 3 文字目で決まり', 'アーカイブが開いた後にディスク上で変更された'],
  ];
  for (const [language, unknownKind, unreadable] of table) {
    // Its entry lies beyond what opening it reads.
    const changing = { name: 'CHANGING.DAT', bytes: dat([{ start: 5 << 20, length: 1000 }]).bytes };
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    const [unknownFile, changingFile] = writeArchives(suite.dir, [unknown, changing]);
    fs.truncateSync(changingFile, 6 << 20);
    await choose(page, [unknownFile, changingFile]);
    await panels(page, 2);
    const refused = await panelNamed(page, unknown.name);
    const shown = await readPanel(refused);
    assert.ok(shown.explanation.startsWith(unknownKind), `${language}: "${shown.explanation}"`);
    assert.equal(await refused.$eval('.message .tool-text', (el) => el.lang), 'ja', `${language}: the tool's message is Japanese`);

    // The archive is cut short on disk once it is open: saving its entry fails.
    fs.truncateSync(changingFile, 1 << 20);
    const panel = await panelNamed(page, changing.name);
    await clickOn(panel, 'tr[data-index="0"] [data-action="save"]');
    await page.waitForFunction((name) => [...document.querySelectorAll('section.archive')]
      .find((p) => p.querySelector('h2').textContent === name)?.querySelector('.status .message'), { timeout: 20000 }, changing.name);
    const failed = await panel.$eval('.status .message', (el) => ({
      explanation: el.querySelector('p').textContent, raw: el.querySelector('.tool-text')?.textContent ?? null,
    }));
    assert.ok(failed.explanation.startsWith(unreadable), `${language}: "${failed.explanation}"`);
    assert.equal(failed.raw, null, `${language}: the browser's own message is not shown as the tool's`);
    await finish(session);
  }
});

test('the page speaks the browser\'s language and switches on request', async () => {
  // [browser language, page language, chooser label, switch label (both names, whatever the language)]
  const table = [
    ['ja-JP', 'ja', 'アーカイブを選ぶ…', 'English / 日本語'],
    ['ja', 'ja', 'アーカイブを選ぶ…', 'English / 日本語'],
    ['en-GB', 'en', 'Choose archives…', 'English / 日本語'],
    ['de-DE', 'en', 'Choose archives…', 'English / 日本語'],
  ];
  for (const [language, pageLanguage, chooser, other] of table) {
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    const words = () => page.evaluate(() => [document.documentElement.lang,
      document.querySelector('label[for="file-input"]').textContent, [...document.querySelectorAll('#language [lang]')].map((s) => s.textContent).join(' / ')]);
    assert.deepEqual(await words(), [pageLanguage, chooser, other], language);
    await page.click('#language');
    const [switched] = await words();
    assert.equal(switched, pageLanguage === 'ja' ? 'en' : 'ja', `${language}: switched`);
    await finish(session);
  }
});

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const NAME_RULES = ['button-name', 'input-button-name', 'label', 'select-name', 'aria-input-field-name', 'aria-toggle-field-name'];

test('every control has a name, and the page fits a phone and a desktop in light and dark', async () => {
  const cases = layoutCases();
  // [width, height, colour scheme]
  const table = [[375, 740, 'light'], [375, 740, 'dark'], [1280, 900, 'light'], [1280, 900, 'dark']];
  const backgrounds = {};
  for (const [width, height, scheme] of table) {
    const session = await openPage(suite.browser, { viewport: { width, height } });
    const { page } = session;
    await emulateColorScheme(page, scheme);
    await choose(page, writeArchives(suite.dir, cases.slice(0, 2)));
    await panels(page, 2);
    const layout = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth,
      background: getComputedStyle(document.body).backgroundColor,
    }));
    assert.ok(layout.scroll <= width, `${width}px ${scheme}: the page is ${layout.scroll}px wide`);
    (backgrounds[scheme] ??= new Set()).add(layout.background);
    // axe-core's rules for the names of buttons, boxes and fields.
    await page.evaluate(axeSource);
    const named = await page.evaluate((rules) => window.axe.run(document, { runOnly: { type: 'rule', values: rules } }), NAME_RULES);
    assert.ok(named.passes.some((rule) => rule.id === 'button-name' && rule.nodes.length > 5), `${width}px ${scheme}: buttons were looked at`);
    const unnamed = named.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
    assert.deepEqual(unnamed, [], `${width}px ${scheme}: controls without a name`);
    await finish(session);
  }
  assert.equal(backgrounds.light.size, 1);
  assert.notDeepEqual([...backgrounds.light], [...backgrounds.dark], 'dark differs from light');
});

test('an archive of 999 entries lists every one', async () => {
  const many = { name: 'TABLE999.DAT', bytes: dat(Array.from({ length: 999 }, (_, i) => ({ data: pattern(2, i) }))).bytes };
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, writeArchives(suite.dir, [many]));
  const [panel] = await panels(page, 1);
  // Only the rows in view are drawn: the test scrolls through the table as a user does.
  const names = await panel.evaluate(async (p) => {
    const wrap = p.querySelector('.table-wrap');
    const seen = {};
    for (let top = 0; ; top += wrap.clientHeight / 2) {
      wrap.scrollTop = top;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      for (const tr of p.querySelectorAll('tbody tr')) seen[tr.dataset.index] = tr.children[2].textContent;
      if (wrap.scrollTop + wrap.clientHeight >= wrap.scrollHeight) break;
    }
    return { seen, rowcount: p.querySelector('table').getAttribute('aria-rowcount'), drawn: p.querySelectorAll('tbody tr').length };
  });
  assert.equal(Object.keys(names.seen).length, 999, 'every entry has a row');
  assert.equal(names.rowcount, '1000', 'the grid tells its 999 rows and the header');
  assert.ok(names.drawn < 999, `only rows in view are drawn: ${names.drawn}`);
  assert.deepEqual([0, 9, 10, 99, 100, 998].map((i) => names.seen[i]),
    ['TABLE000.wav', 'TABLE009.wav', 'TABLE010.wav', 'TABLE099.wav', 'TABLE100.wav', 'TABLE998.wav']);
  await finish(session);
});
