// What users of archive browsers reach for first, in the headless browser from
// file://: the keyboard alone from opening to closing, with its Tab presses
// counted; filter, sort and ranges; the player's steps and waveform; every
// open archive as one ZIP; and the smaller things a new user trips on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { unzipSync } from 'fflate';
import { layoutCases } from './page-archives.mjs';
import { dat, pattern, plainWlk } from '../support/archives.mjs';
import { clickOn, emulateColorScheme, openPage, writeArchives, panels, readPanel, pagePath } from '../support/page.mjs';
import { runTool, toolFiles, toolPath } from '../support/tool.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const consoleOutput = (name, bytes) => toolFiles({ name, bytes });

const suite = pageSuite('features', [pagePath, toolPath]);

async function choose(page, cases) {
  await (await page.$('#file-input')).uploadFile(...writeArchives(fs.mkdtempSync(`${suite.dir}/c-`), cases));
}

const many = () => ({ name: 'TABLE999.DAT', bytes: dat(Array.from({ length: 999 }, (_, i) => ({ data: pattern(2 + (i % 5) * 2, i) }))).bytes });

// What has the focus, told as a user would name it.
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  if (!el || el === document.body) return 'body';
  if (el.matches('tbody tr')) return `row ${el.dataset.index}`;
  return el.dataset.action ?? el.dataset.sort ?? (el.matches('[data-filter]') ? 'filter' : null) ?? (el.dataset.select ? `select ${el.dataset.select}` : null) ?? el.id ?? el.tagName;
});

// Presses Tab until the focus is on `target`; the number of presses.
async function tabTo(page, target, { shift = false, limit = 60 } = {}) {
  for (let n = 1; n <= limit; n++) {
    if (shift) await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (shift) await page.keyboard.up('Shift');
    if (await focused(page) === target) return n;
  }
  throw new Error(`${target} not reached in ${limit} Tab presses; focus on ${await focused(page)}`);
}

const selectedRows = (panel) => panel.evaluate((p) => [...p.querySelectorAll('tbody tr[aria-selected="true"]')].map((tr) => Number(tr.dataset.index)).sort((a, b) => a - b));

test('keyboard only: open, move, select, play, save, close and switch language, in few Tab presses', async () => {
  const c = many();
  const session = await openPage(suite.browser);
  const { page } = session;
  let tabs = await tabTo(page, 'file-input');
  assert.equal(tabs, 3, 'the skip link and the language switch come first');
  await choose(page, [c]);
  const [panel] = await panels(page, 1);
  await page.focus('#file-input');

  // The folder saves are there only where the browser lets a page write into a folder.
  const folderSaves = await page.evaluate(() => typeof window.showDirectoryPicker === 'function');
  // From the chooser into the table: the panel's controls, then the table as one stop.
  const intoTable = await tabTo(page, 'row 0');
  // The ZIP of everything, the sound bank's chooser, Close, the ZIP and folder saves of all (the selection's are
  // off), the filter, the header's box and six sort buttons; never the box the table scrolls in.
  assert.equal(intoTable, folderSaves ? 14 : 13, 'Tab presses from the chooser to the table');
  tabs += intoTable;
  // One more Tab leaves the table, whatever its 999 rows.
  await page.keyboard.press('Tab');
  assert.notEqual((await focused(page)).startsWith('row'), true, 'one Tab leaves the table');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  tabs += 2;
  assert.equal(await focused(page), 'row 0', 'back on the row the cursor was on');

  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press(' ');
  await page.keyboard.down('Shift');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.up('Shift');
  assert.deepEqual(await selectedRows(panel), [3, 4, 5], 'Space, then Shift+arrows, select a range');
  assert.equal(await focused(page), 'row 5');

  await page.keyboard.press('End');
  assert.equal(await focused(page), 'row 998', 'End goes to the last row, drawn when needed');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('player-bar').hidden, { timeout: 10000 });
  assert.match(await page.$eval('#now-playing', (e) => e.textContent), /TABLE997\.wav from TABLE999\.DAT/);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#player-bar', (b) => b.hidden), true, 'Escape stops');
  assert.equal(await focused(page), 'row 997', 'the focus stays on the row');

  const tool = consoleOutput(c.name, c.bytes);
  await page.keyboard.press('s');
  assert.ok(Buffer.compare(await session.download('TABLE997.wav'), tool.get('TABLE997.wav')) === 0, 'S saves the entry under the cursor');

  // Back past the six sort buttons, the header's box, the filter and the two folder saves.
  const toZip = await tabTo(page, 'zip-selected', { shift: true });
  assert.equal(toZip, folderSaves ? 11 : 9, 'Tab presses from the table back to Save selected');
  tabs += toZip;
  await page.keyboard.press('Enter');
  const zip = unzipSync(new Uint8Array(await session.download('TABLE999.zip')));
  assert.deepEqual(Object.keys(zip), ['TABLE003.wav', 'TABLE004.wav', 'TABLE005.wav'], 'the selection as a ZIP');
  for (const [name, data] of Object.entries(zip)) assert.ok(Buffer.compare(Buffer.from(data), tool.get(name)) === 0, name);

  const toClose = await tabTo(page, 'close', { shift: true });
  assert.equal(toClose, 2);
  tabs += toClose;
  await page.keyboard.press('Enter');
  assert.equal(await page.$$eval('section.archive', (s) => s.length), 0, 'closed');
  assert.equal(await focused(page), 'file-input', 'the focus goes back to the chooser');

  tabs += await tabTo(page, 'language', { shift: true });
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
  assert.equal(tabs, folderSaves ? 33 : 30, 'Tab presses in all for a 999-entry archive');
  await finish(session);
});

test('filter by name and by format, with the count shown', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, [many(), layoutCases()[0]]);
  const [table, bgm] = await panels(page, 2);
  // [panel, filter, names shown, count]
  const cases = [
    [table, 'TABLE12', Array.from({ length: 10 }, (_, i) => `TABLE12${i}.wav`), '10 of 999'],
    [table, 'nothing', [], '0 of 999'],
    [bgm, 'stereo', ['BGM003.wav'], '1 of 4'],
    [bgm, '16-BIT', ['BGM001.wav'], '1 of 4'],
    [bgm, '', ['BGM000.wav', 'BGM001.wav', 'no file (length 0)', 'BGM003.wav'], '4 of 4'],
  ];
  for (const [panel, filter, names, count] of cases) {
    const box = await panel.$('[data-filter]');
    await box.evaluate((b) => { b.focus(); b.select(); });
    await page.keyboard.press('Backspace');
    if (filter) await box.type(filter);
    const shown = await readPanel(panel);
    assert.deepEqual(shown.rows.map((r) => r.cells[2]), names, `"${filter}": rows`);
    assert.equal(await panel.$eval('.count', (e) => e.textContent), count, `"${filter}": count`);
    assert.equal(await panel.$eval('table', (t) => t.getAttribute('aria-rowcount')), String(names.length + 1));
  }
  await finish(session);
});

test('sort by any column, by click and by keyboard, told by aria-sort', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  const c = layoutCases()[0];
  await choose(page, [c]);
  const [panel] = await panels(page, 1);
  const order = async () => (await readPanel(panel)).rows.map((r) => r.index);
  const sortOf = (key) => panel.$eval(`[data-sort="${key}"]`, (b) => b.parentElement.getAttribute('aria-sort'));
  // BGM.WLK: lengths 11025, 22050, 0, 8000; rates 11025, 22050, 11025, 8000; entry 2 gets no file.
  // [column, how, ascending order, descending order]
  const table = [
    ['length', 'click', [2, 3, 0, 1], [1, 0, 3, 2]],
    ['format', 'keyboard', [3, 0, 2, 1], [1, 0, 2, 3]],
    ['name', 'click', [0, 1, 3, 2], [3, 1, 0, 2]],
    // Durations 1, 0.5, none, 0.5 s: equal ones stay in entry order.
    ['duration', 'keyboard', [2, 1, 3, 0], [0, 1, 3, 2]],
  ];
  for (const [key, how, up, down] of table) {
    for (const [expected, sort] of [[up, 'ascending'], [down, 'descending']]) {
      const button = await panel.$(`[data-sort="${key}"]`);
      if (how === 'click') await button.click();
      else { await button.focus(); await page.keyboard.press('Enter'); }
      assert.deepEqual(await order(), expected, `${key} ${sort}`);
      assert.equal(await sortOf(key), sort, `${key}: aria-sort`);
      assert.equal(await sortOf('index'), 'none', 'the other columns are unsorted');
    }
  }
  await finish(session);
});

test('ranges: Shift+click, Shift+arrows and Ctrl+A select; Save selected saves them', async () => {
  const c = many();
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, [c]);
  const [panel] = await panels(page, 1);
  await clickOn(panel, 'tr[data-index="2"] [data-select]');
  await page.keyboard.down('Shift');
  await clickOn(panel, 'tr[data-index="6"] [data-select]');
  await page.keyboard.up('Shift');
  assert.deepEqual(await selectedRows(panel), [2, 3, 4, 5, 6], 'Shift+click selects the range');
  await clickOn(panel, 'tr[data-index="9"] td:nth-child(5)');
  await page.keyboard.down('Shift');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.up('Shift');
  assert.deepEqual(await selectedRows(panel), [2, 3, 4, 5, 6, 8, 9], 'Shift+ArrowUp adds from the row clicked');
  await panel.$eval('[data-filter]', (f) => { f.value = 'TABLE01'; f.dispatchEvent(new Event('input', { bubbles: true })); });
  await (await panel.$('tbody tr')).focus();
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await panel.$eval('[data-filter]', (f) => { f.value = ''; f.dispatchEvent(new Event('input', { bubbles: true })); });
  const expected = [2, 3, 4, 5, 6, 8, 9, ...Array.from({ length: 10 }, (_, i) => 10 + i)];
  assert.deepEqual(await selectedRows(panel).then((s) => s.filter((i) => i < 30)), [...new Set(expected)].sort((a, b) => a - b), 'Ctrl+A selects what the filter shows');
  await clickOn(panel, '[data-action="zip-selected"]');
  const zip = unzipSync(new Uint8Array(await session.download('TABLE999.zip')));
  assert.deepEqual(Object.keys(zip), [...new Set(expected)].sort((a, b) => a - b).map((i) => `TABLE${String(i).padStart(3, '0')}.wav`));
  await finish(session);
});

test('the player names the archive, steps to the previous and next entry with sound, goes on by itself, and draws the waveform', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  // Entry 2 has nothing to hear: the steps pass it by. Entry 3 is silent, entry 1 a loud square.
  const square = Uint8Array.from({ length: 2205 }, (_, i) => ((i >> 4) & 1 ? 255 : 0));
  const c = { name: 'STEPS.WLK', bytes: plainWlk([
    { type: 0x0000, hz: 11025, data: pattern(2205, 1) }, { type: 0x0000, hz: 11025, data: square },
    { type: 0x0000, hz: 0, data: pattern(100, 2) }, { type: 0x0000, hz: 11025, data: new Uint8Array(2205).fill(128) },
  ]).bytes };
  await choose(page, [c]);
  const [panel] = await panels(page, 1);
  const now = () => page.$eval('#now-playing', (e) => e.textContent);
  // Loaded: the bar says "Playing" (not "Loading") that entry.
  const ready = (name) => page.waitForFunction((n) => document.getElementById('now-playing').textContent.startsWith(`Playing ${n}`)
    && document.getElementById('player').readyState >= 1, { timeout: 10000 }, name);
  await clickOn(panel, 'tr[data-index="0"] [data-action="play"]');
  await ready('STEPS000');
  assert.equal(await now(), 'Playing STEPS000.wav from STEPS.WLK');
  assert.equal(await page.$eval('#player-previous', (b) => b.disabled), true, 'nothing before the first');
  await page.click('#player-next');
  await ready('STEPS001');
  // The square touches both edges; a silent entry is one flat line at the middle.
  // The picture is drawn as the entry's samples are read, a moment after it starts.
  const band = async () => (await page.waitForFunction(() => {
    const canvas = document.getElementById('waveform');
    const g = canvas.getContext('2d');
    const { data } = g.getImageData(Math.floor(canvas.width / 2), 0, 1, canvas.height);
    const rows = [];
    for (let y = 0; y < canvas.height; y++) if (data[y * 4 + 3] > 0) rows.push(y);
    return rows.length > 0 && { first: rows[0], last: rows.at(-1), height: canvas.height };
  }, { timeout: 10000 })).jsonValue();
  const loud = await band();
  assert.ok(loud.first <= 1 && loud.last >= loud.height - 2, `the square fills the picture: ${JSON.stringify(loud)}`);
  await page.click('#player-next');
  await ready('STEPS003');
  const flat = await band();
  assert.ok(flat.last - flat.first <= 2, `silence is a flat line: ${JSON.stringify(flat)}`);
  assert.equal(await page.$eval('#player-next', (b) => b.disabled), true, 'nothing after the last entry with sound');
  await page.click('#player-previous');
  await ready('STEPS001');
  // Going on by itself: from entry 1 to entry 3 when it ends (0.2 s).
  await page.click('#auto-advance');
  await page.evaluate(() => { const p = document.getElementById('player'); p.currentTime = 0; return p.play(); });
  await ready('STEPS003');
  await finish(session);
});

test('every open archive saves as one ZIP, a folder per archive, with the console tool\'s files', async () => {
  const cases = [layoutCases()[0], layoutCases().find((c) => c.name === 'SONG.MLK'), { name: 'NOTES.TXT', bytes: pattern(10, 1) }];
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, cases);
  await panels(page, cases.length);
  await page.click('#save-everything');
  const zip = unzipSync(new Uint8Array(await session.download('wmdsplit.zip')));
  const expected = new Map();
  for (const c of cases.slice(0, 2)) for (const [name, data] of consoleOutput(c.name, c.bytes)) expected.set(`${c.name}/${name}`, data);
  assert.deepEqual(Object.keys(zip), [...expected.keys()], 'members, a folder per archive, the refused one left out');
  for (const [name, data] of expected) assert.ok(Buffer.compare(Buffer.from(zip[name]), data) === 0, name);
  await finish(session);
});

test('each refusal has its own explanation beside the tool\'s message, the kind and the size', async () => {
  const many1000 = new Uint8Array(4 + 12 * 1000);
  new DataView(many1000.buffer).setUint16(0, 1000, true);
  // [archive, explanation, kind shown]
  const table = [
    [{ name: 'NOTES.TXT', bytes: pattern(64, 1) }, /third letter from the end/, undefined],
    [{ name: 'AB', bytes: pattern(64, 2) }, /too short/, undefined],
    [{ name: 'EMPTY.MLK', bytes: new Uint8Array(0) }, /empty/, 'MLK'],
    [{ name: 'MANY.DAT', bytes: many1000 }, /1000 entries.*999/, 'DAT'],
    [{ name: 'CUT.WLK', bytes: plainWlk([{ data: pattern(100, 3) }, { data: pattern(100, 4) }]).bytes.slice(0, 20) }, /ends inside its directory/, 'WLK'],
  ];
  // The kind letter is the third byte from the end of the name: "Wé" (W and
  // the two bytes of é) is a WLK archive, refused for what it holds.
  const bytewise = [
    [{ name: 'Wé', bytes: new Uint8Array(0) }, /empty/, 'WLK'],
    [{ name: 'Dé', bytes: Uint8Array.from([5]) }, /ends inside its directory/, 'DAT'],
  ];
  const session = await openPage(suite.browser);
  const { page } = session;
  const cases = [...table, ...bytewise];
  await choose(page, cases.map(([c]) => c));
  await panels(page, cases.length);
  const explanations = new Set();
  for (const [c, explanation, kind] of cases) {
    const panel = await page.evaluateHandle((n) => [...document.querySelectorAll('section.archive')].find((p) => p.querySelector('h2').textContent === n), c.name);
    const shown = await readPanel(panel.asElement());
    const run = runTool(c);
    assert.ok(shown.message && run.stdout.includes(shown.message), `${c.name}: the tool's message "${run.stdout}" stays visible ("${shown.message}")`);
    assert.match(shown.explanation, explanation, c.name);
    assert.equal(shown.facts.Kind, kind, `${c.name}: the kind recognised`);
    assert.equal(shown.facts.Size, `${c.bytes.length.toLocaleString('en-US')} B`, `${c.name}: the size`);
    if (table.some(([t]) => t === c)) explanations.add(shown.explanation);
  }
  assert.equal(explanations.size, table.length, 'no two refusals explained alike');
  await finish(session);
});

test('entries past the end are marked, an hour reads h:mm:ss, and the same archive opens once', async () => {
  const sounds = layoutCases().find((c) => c.name === 'SOUNDS.DAT');
  // 3,725 bytes at one byte a second: 1:02:05.
  const long = { name: 'HOUR.WLK', bytes: plainWlk([{ type: 0x0000, hz: 1, data: pattern(3725, 5) }]).bytes };
  const session = await openPage(suite.browser);
  const { page } = session;
  const files = writeArchives(fs.mkdtempSync(`${suite.dir}/p-`), [sounds, long]);
  await (await page.$('#file-input')).uploadFile(...files);
  const [dats, hour] = await panels(page, 2);
  const marks = await dats.$$eval('tbody tr', (rows) => rows.map((r) => r.querySelector('.past-end')?.title ?? null));
  assert.deepEqual(marks.map((m) => m !== null), [false, false, true], 'only the entry that runs past the end');
  assert.match(marks[2], /100 bytes past/);
  assert.equal((await readPanel(hour)).rows[0].cells[5], '1:02:05.00');
  await (await page.$('#file-input')).uploadFile(files[1]);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await page.$$eval('section.archive', (s) => s.length), 2, 'no second panel');
  assert.equal(await page.evaluate(() => document.activeElement.closest('section')?.querySelector('h2').textContent), 'HOUR.WLK', 'its panel is brought forward');
  await finish(session);
});

// WCAG's contrast of two rgb() colours.
function contrast(a, b) {
  const lum = (rgb) => {
    const [r, g, bl] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

test('the focus ring stands out 3:1 in light and dark, and a phone keeps a name beside its buttons', async () => {
  for (const scheme of ['light', 'dark']) {
    const session = await openPage(suite.browser, { viewport: { width: 375, height: 740 } });
    const { page } = session;
    await emulateColorScheme(page, scheme);
    await choose(page, [layoutCases()[0]]);
    const [panel] = await panels(page, 1);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    const colours = await page.evaluate(() => {
      const ring = getComputedStyle(document.activeElement).outlineColor;
      const backs = [document.body, document.querySelector('section.archive'), document.querySelector('tbody tr.alt'), document.querySelector('.player-bar')]
        .map((el) => getComputedStyle(el).backgroundColor);
      return { ring, backs };
    });
    for (const back of colours.backs) {
      assert.ok(contrast(colours.ring, back) >= 3, `${scheme}: ring ${colours.ring} on ${back}: ${contrast(colours.ring, back).toFixed(2)}`);
    }
    const line = await panel.$eval('tr[data-index="0"]', (tr) => {
      const name = tr.querySelector('th').getBoundingClientRect();
      const play = tr.querySelector('[data-action="play"]').getBoundingClientRect();
      return { name: [name.top, name.bottom], play: [play.top, play.bottom], right: play.right, width: window.innerWidth };
    });
    assert.ok(line.play[0] < line.name[1] && line.name[0] < line.play[1], `${scheme}: name and Play on one line: ${JSON.stringify(line)}`);
    assert.ok(line.right <= line.width, 'the buttons are on screen');
    await finish(session);
  }
});

test('the skip link leads to the archives, and to the player while something plays', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, [layoutCases()[0]]);
  const [panel] = await panels(page, 1);
  const follow = async () => {
    // From the very top of the page.
    await page.evaluate(() => {
      const start = Object.assign(document.createElement('span'), { tabIndex: -1 });
      document.body.prepend(start);
      start.focus();
    });
    await page.keyboard.press('Tab');
    await page.evaluate(() => document.body.firstElementChild.matches('span') && document.body.firstElementChild.remove());
    const link = await page.evaluate(() => ({ id: document.activeElement.id, text: document.activeElement.textContent }));
    await page.keyboard.press('Enter');
    return { ...link, to: await page.evaluate(() => document.activeElement.id) };
  };
  assert.deepEqual(await follow(), { id: 'skip-link', text: 'Skip to the archives', to: 'archives' });
  await clickOn(panel, 'tr[data-index="0"] [data-action="play"]');
  await page.waitForFunction(() => !document.getElementById('player-bar').hidden, { timeout: 10000 });
  assert.deepEqual(await follow(), { id: 'skip-link', text: 'Skip to the player', to: 'player' });
  await finish(session);
});
