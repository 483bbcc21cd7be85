// The page's faults as a new user meets them, from file:// in the
// headless browser: an archive changed or removed after it was opened, the texts of
// failures in both languages, entries with nothing to hear, where the focus
// goes, Japanese archive names, progress inside large entries, and many
// archives open at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { unzipSync } from 'fflate';
import { layoutCases } from './page-archives.mjs';
import { dat, pattern, plainWlk } from '../support/archives.mjs';
import { FIREFOX_KEEPS_CHANGED_FILES, serveModule, skipIn } from '../support/browser.mjs';
import { clickOn, openPage, writeArchives, dropFiles, panels, pressOn, readPanel, pagePath } from '../support/page.mjs';
import { runTool, toolFiles, toolPath } from '../support/tool.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const consoleOutput = (name, bytes) => toolFiles({ name, bytes });

const MiB = 2 ** 20;
const suite = pageSuite('faults', [pagePath, toolPath]);

// Each archive in a directory of its own, so that a test may change it on disk.
function onDisk(c) {
  const dir = fs.mkdtempSync(path.join(suite.dir, 'a-'));
  return writeArchives(dir, [c])[0];
}

async function choose(page, files) {
  await (await page.$('#file-input')).uploadFile(...files);
}


// The panel's status line once it says something.
async function statusOf(page, panel, timeout = 20000) {
  await page.waitForFunction((p) => p.querySelector('.status')?.textContent.trim(), { timeout }, panel);
  return panel.$eval('.status', (s) => s.textContent.trim());
}

const activeAction = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return { action: el?.dataset?.action ?? null, tag: el?.tagName, row: el?.closest?.('tr')?.dataset.index ?? null };
});

// Texts that only a browser or a program writes: no user should read them.
const RAW = /NotFoundError|NotReadableError|could not be found at the time|Something unexpected|unexpected went wrong|RangeError|Aborted\(|予期しない/;
// Japanese text: kana or kanji.
const JAPANESE = /[\u3040-\u30ff\u4e00-\u9fff]/;

// --- The archive changed or went away after it was opened ----------------

const CHANGES = {
  removed: (file) => fs.rmSync(file),
  grown: (file) => fs.appendFileSync(file, Buffer.alloc(100, 1)),
};

for (const [change, apply] of Object.entries(CHANGES)) {
  test(`an archive ${change} after opening: neither Save nor Play reports success`, change === 'grown' ? skipIn('firefox', FIREFOX_KEEPS_CHANGED_FILES) : {}, async () => {
    const c = layoutCases()[0];
    const session = await openPage(suite.browser);
    const { page } = session;
    const file = onDisk(c);
    await choose(page, [file]);
    const [panel] = await panels(page, 1);
    apply(file);

    await clickOn(panel, 'tr[data-index="0"] [data-action="save"]');
    const saved = await statusOf(page, panel);
    assert.doesNotMatch(saved, /^Saved/, `save: "${saved}"`);
    assert.match(saved, /changed|moved|removed|gone/i, `save explains what happened: "${saved}"`);
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual([...session.downloads.keys()], [], 'no download was started');

    await panel.evaluate((p) => { p.querySelector('.status').textContent = ''; });
    await clickOn(panel, 'tr[data-index="1"] [data-action="play"]');
    const played = await statusOf(page, panel);
    assert.match(played, /changed|moved|removed|gone/i, `play explains what happened: "${played}"`);
    const bar = await page.evaluate(() => ({ hidden: document.getElementById('player-bar').hidden, text: document.getElementById('now-playing').textContent }));
    assert.ok(bar.hidden && !/Playing/.test(bar.text), `the player does not claim to play: ${JSON.stringify(bar)}`);
    await finish(session);
  });
}

// [page language, browser language]
for (const [lang, language] of [['en', 'en-US'], ['ja', 'ja-JP']]) {
  test(`a ZIP of a removed archive fails in words of the page (${lang}), not the browser's`, async () => {
    const c = layoutCases()[0];
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    const file = onDisk(c);
    await choose(page, [file]);
    const [panel] = await panels(page, 1);
    fs.rmSync(file);
    for (const action of ['zip-all', 'tr[data-index="0"] [data-action="save"]']) {
      await panel.evaluate((p) => { p.querySelector('.status').textContent = ''; });
      await clickOn(panel, action.startsWith('tr') ? action : `[data-action="${action}"]`);
      const text = await statusOf(page, panel);
      assert.doesNotMatch(text, RAW, `${action}: "${text}"`);
      if (lang === 'ja') {
        assert.match(text, JAPANESE, `${action}: Japanese: "${text}"`);
        assert.doesNotMatch(text.replaceAll(c.name, ''), /[A-Za-z]{4,}/, `${action}: no English: "${text}"`);
      }
    }
    await finish(session);
  });
}

// --- The 4 GiB refusal -----------------------------------------------------

// A save picker that counts how often it is asked, and a note of any
// progress bar that appears.
const countingPicker = () => {
  window.pickerAsked = 0;
  window.showSaveFilePicker = async () => {
    window.pickerAsked++;
    return { createWritable: async () => new WritableStream() };
  };
  window.barShown = false;
  document.addEventListener('DOMContentLoaded', () => new MutationObserver(() => {
    if (document.querySelector('.progress, .everything-progress:not([hidden])')) window.barShown = true;
  }).observe(document.body, { subtree: true, childList: true, attributes: true }));
};

for (const [lang, language] of [['en', 'en-US'], ['ja', 'ja-JP']]) {
  test(`a ZIP past 4 GiB is refused in a sentence of the page (${lang}) before the save picker is asked or a bar shows`, async () => {
    // Two entries that claim nearly 4 GiB each, far past the archive's end.
    const claims = { name: 'CLAIMS.DAT', bytes: dat([{ start: 100, length: 0xfffffff0 }, { start: 0, length: 0xfffffff0 }]).bytes };
    const session = await openPage(suite.browser, { language, before: countingPicker });
    const { page } = session;
    await choose(page, [onDisk(claims)]);
    const [panel] = await panels(page, 1);
    await clickOn(panel, '[data-action="zip-all"]');
    const text = await statusOf(page, panel);
    await page.click('#save-everything');
    await page.waitForFunction(() => document.getElementById('everything-status').textContent.trim(), { timeout: 20000 });
    const everything = await page.$eval('#everything-status', (s) => s.textContent.trim());
    for (const said of [text, everything]) {
      assert.doesNotMatch(said, RAW, said);
      assert.doesNotMatch(said, /details follow|詳細は次/, `no details announced below: "${said}"`);
      assert.match(said, /4 GiB/, said);
      if (lang === 'ja') {
        assert.match(said, JAPANESE, said);
        assert.doesNotMatch(said, /[A-Za-z]{4,}/, `no English: "${said}"`);
      } else {
        assert.match(said, /^[A-Z]/, `starts as a sentence: "${said}"`);
      }
    }
    assert.deepEqual(await page.evaluate(() => ({ asked: window.pickerAsked, bar: window.barShown })), { asked: 0, bar: false },
      'neither the save picker nor a progress bar came before the refusal');
    await finish(session);
  });
}

// --- Entries with nothing to hear ----------------------------------------

test('Play is offered only where there is something to hear, with the reason elsewhere', async () => {
  const silent = {
    name: 'RATE.WLK',
    bytes: plainWlk([{ type: 0x0000, hz: 0, data: pattern(500, 1) }, { type: 0x0000, hz: 11025, data: pattern(400, 2) }]).bytes,
  };
  const sounds = layoutCases().find((c) => c.name === 'SOUNDS.DAT');
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, [onDisk(silent), onDisk(sounds)]);
  await panels(page, 2);
  const rows = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('section.archive')].map((p) => [
    p.querySelector('h2').textContent,
    [...p.querySelectorAll('tbody tr')].map((tr) => {
      const actions = tr.lastElementChild;
      const buttons = [...actions.querySelectorAll('button')].map((b) => b.textContent).join('');
      return {
        duration: tr.children[5].textContent.trim(),
        play: Boolean(tr.querySelector('[data-action="play"]')),
        reason: actions.textContent.replace(buttons, '').trim(),
      };
    }),
  ])));
  // [archive, entry, duration shown, playable]
  const table = [
    ['RATE.WLK', 0, '—', false],
    ['RATE.WLK', 1, `${(400 / 11025).toFixed(2)} s`, true],
    ['SOUNDS.DAT', 0, `${(4410 / 22050).toFixed(2)} s`, true],
    ['SOUNDS.DAT', 1, '—', false],
  ];
  for (const [name, index, duration, playable] of table) {
    const row = rows[name][index];
    assert.equal(row.duration, duration, `${name} ${index}: duration`);
    assert.equal(row.play, playable, `${name} ${index}: Play offered`);
    if (!playable) assert.match(row.reason, /\w{3}/, `${name} ${index}: says why there is no Play`);
  }
  await finish(session);
});

// --- Focus ------------------------------------------------------------------

// Entries that run past the archive's end are written out as 0xFF bytes: a
// tiny archive makes a long save.
// (Firefox on a busy machine writes 400 MiB of them before a test sees the
// bar: the long saves here have 999 MiB.)
function slowArchive(name, count) {
  return { name, bytes: dat(Array.from({ length: count }, (_, i) => ({ start: 0x10000000 + i, length: MiB }))).bytes };
}

test('focus stays with the control the user was on after Stop, Cancel and a finished save', async () => {
  const c = layoutCases()[0];
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, [onDisk(c), onDisk(slowArchive('LONG.DAT', 999))]);
  const [panel, long] = await panels(page, 2);

  // Stop: back to the Play button that started it.
  await pressOn(panel, 'tr[data-index="0"] [data-action="play"]');
  await page.waitForFunction(() => !document.getElementById('player-bar').hidden, { timeout: 10000 });
  await page.focus('#player-close');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('player-bar').hidden, { timeout: 10000 });
  assert.deepEqual(await activeAction(page), { action: 'play', tag: 'BUTTON', row: '0' }, 'after Stop');

  // A save that finishes: the focus is back on its button.
  await pressOn(panel, '[data-action="zip-all"]');
  await session.download('BGM.zip');
  await page.waitForFunction((p) => p.querySelector('.status').textContent.includes('BGM.zip'), { timeout: 20000 }, panel);
  assert.deepEqual(await activeAction(page), { action: 'zip-all', tag: 'BUTTON', row: null }, 'after the save');

  // Cancel: the focus is back on the button that started the save.
  await pressOn(long, '[data-action="zip-all"]');
  await page.waitForFunction((p) => p.querySelector('.progress progress')?.value > 0, { timeout: 20000 }, long);
  assert.equal((await activeAction(page)).action, 'cancel', 'the cancel button takes the focus while saving');
  await page.keyboard.press('Enter');
  await page.waitForFunction((p) => p.querySelector('.status').textContent.includes('cancelled'), { timeout: 20000 }, long);
  const after = await activeAction(page);
  assert.deepEqual(after, { action: 'zip-all', tag: 'BUTTON', row: null }, 'after Cancel');
  assert.ok(await long.evaluate((p) => p.contains(document.activeElement)), 'in the panel that was saved');
  await finish(session);
});

// --- Japanese archive names -----------------------------------------------

test('a Japanese archive name cut in the middle of a character loses the half character', async () => {
  const entries = [{ type: 0x0000, hz: 11025, data: pattern(300, 3) }, { type: 0x8000, hz: 22050, data: pattern(200, 4) }];
  const c = { name: 'サウンド.WLK', bytes: plainWlk(entries).bytes };
  // On Linux the tool writes the cut name as it is, half a character and all.
  const run = runTool(c);
  assert.equal(run.status, 0, `the console tool splits ${c.name}`);
  const tool = run.inNameOrder;
  const session = await openPage(suite.browser);
  const { page } = session;
  await dropFiles(page, 'main', [c]);
  const [panel] = await panels(page, 1);
  const shown = await readPanel(panel);
  assert.deepEqual(shown.rows.map((r) => r.cells[2]), ['サ000.wav', 'サ001.wav'], 'names in the table');

  await clickOn(panel, '[data-action="zip-all"]');
  const zip = unzipSync(new Uint8Array(await session.download('サウンド.zip')));
  assert.deepEqual(Object.keys(zip), ['サ000.wav', 'サ001.wav'], 'names in the ZIP');
  Object.values(zip).forEach((data, i) => assert.ok(Buffer.compare(Buffer.from(data), tool[i]) === 0, `member ${i}: the tool's bytes`));

  await clickOn(panel, 'tr[data-index="1"] [data-action="save"]');
  assert.ok(Buffer.compare(await session.download('サ001.wav'), tool[1]) === 0, 'the download: its name and the tool\'s bytes');
  await finish(session);
});

// --- Progress inside large entries, and "Saved" when the file is whole ----

// The page's save picker, replaced by one that takes the file's bytes at the
// counts them, and notes when the file was closed, as a slow disk late.
const slowSavePicker = () => {
  window.savedFile = { name: null, bytes: 0, closedAt: null };
  window.showSaveFilePicker = async ({ suggestedName } = {}) => {
    window.savedFile.name = suggestedName;
    return {
      name: suggestedName,
      createWritable: async () => new WritableStream({
        write(chunk) {
          window.savedFile.bytes += chunk.byteLength ?? chunk.size ?? chunk.length;
        },
        async close() {
          await new Promise((r) => setTimeout(r, 300));
          window.savedFile.closedAt = performance.now();
        },
      }),
    };
  };
};

test('a ZIP of four 512 MiB entries shows progress inside each, and "Saved" once it is whole', async () => {
  const huge = { name: 'HUGE.DAT', bytes: dat(Array.from({ length: 4 }, (_, i) => ({ start: 0x40000000 + i, length: 512 * MiB }))).bytes };
  const session = await openPage(suite.browser, { before: slowSavePicker });
  const { page } = session;
  await choose(page, [onDisk(huge)]);
  const [panel] = await panels(page, 1);
  await page.evaluate(() => {
    window.seen = { values: [], savedAt: null, fileCountWhileMoving: [] };
    const poll = setInterval(() => {
      const bar = document.querySelector('.progress progress');
      if (bar) window.seen.values.push([bar.value, document.querySelector('.progress-text').textContent]);
      const status = document.querySelector('.status')?.textContent ?? '';
      if (status.startsWith('Saved') && window.seen.savedAt === null) {
        window.seen.savedAt = performance.now();
        clearInterval(poll);
      }
    }, 5);
  });
  await clickOn(panel, '[data-action="zip-all"]');
  await page.waitForFunction(() => window.seen.savedAt !== null, { timeout: 120000 });
  const { seen, saved } = await page.evaluate(() => ({ seen: window.seen, saved: window.savedFile }));
  // Before any file is whole, the bar has already moved.
  const inside = seen.values.filter(([value, text]) => value > 0 && value < 0.25 && /: 0 of 4/.test(text));
  assert.ok(inside.length > 0, `progress inside the first entries: ${JSON.stringify(seen.values.filter(([v]) => v > 0).slice(0, 5))}`);
  assert.equal(saved.name, 'HUGE.zip', 'the ZIP went to the file the user chose');
  const size = 22 + 4 * (44 + 512 * MiB + 30 + 16 + 46 + 2 * 'HUGE000.wav'.length);
  assert.equal(saved.bytes, size, 'every byte of the ZIP was written');
  assert.ok(saved.closedAt !== null && saved.closedAt <= seen.savedAt, `"Saved" after the file was closed (${saved.closedAt} / ${seen.savedAt})`);
  await finish(session);
});

// --- Many archives at once -------------------------------------------------

function smallArchive(i) {
  return { name: `S${String(i).padStart(4, '0')}.WLK`, bytes: plainWlk([{ type: 0x0000, hz: 11025, data: pattern(64, i) }]).bytes };
}

test('200 archives chosen at once all open, and the page runs no more workers than cores', async () => {
  const many = Array.from({ length: 200 }, (_, i) => smallArchive(i));
  const dir = fs.mkdtempSync(path.join(suite.dir, 'many-'));
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, writeArchives(dir, many));
  await page.waitForFunction(() => [...document.querySelectorAll('section.archive')].filter((p) => p.querySelector('table, .message')).length === 200,
    { timeout: 60000 });
  const failed = await page.$$eval('section.archive .message', (m) => m.map((x) => x.textContent.slice(0, 200)));
  assert.deepEqual(failed.slice(0, 3), [], 'no panel failed');
  const cores = await page.evaluate(() => navigator.hardwareConcurrency);
  assert.ok(page.workers().length <= cores, `${page.workers().length} workers on ${cores} cores`);
  // The last one still plays and saves.
  const last = await page.$('section.archive:last-of-type');
  await clickOn(last, 'tr[data-index="0"] [data-action="save"]');
  const expected = consoleOutput(many[199].name, many[199].bytes);
  const [name, bytes] = [...expected][0];
  assert.ok(Buffer.compare(await session.download(name), bytes) === 0, `${name}: the tool's bytes`);
  await finish(session);
});

test('through the module, 1,000 archives stay open at once without close()', async (t) => {
  const server = await serveModule();
  t.after(server.close);
  const context = await suite.browser.createBrowserContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.waitForFunction(() => document.title === 'ready');
  const one = smallArchive(7);
  const result = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
    const open = [];
    const failures = [];
    for (let i = 0; i < 1000; i++) {
      try {
        open.push(await window.wmd.openArchive(new File([bytes], `S${String(i).padStart(4, '0')}.WLK`)));
      } catch (error) {
        failures.push(String(error).slice(0, 200));
        if (failures.length > 2) break;
      }
    }
    const first = await window.base64(await open[0].extract(0));
    const last = await window.base64(await open.at(-1).extract(0));
    return { open: open.length, failures, first, last, cores: navigator.hardwareConcurrency };
  }, Buffer.from(one.bytes).toString('base64'));
  assert.deepEqual(result.failures, [], 'no archive failed to open');
  assert.equal(result.open, 1000);
  const [, expected] = [...consoleOutput(one.name, one.bytes)][0];
  assert.ok(Buffer.compare(Buffer.from(result.first, 'base64'), expected) === 0, 'the first archive still extracts');
  assert.ok(Buffer.compare(Buffer.from(result.last, 'base64'), expected) === 0, 'the last archive extracts');
  assert.ok(page.workers().length <= result.cores, `${page.workers().length} workers on ${result.cores} cores`);
  assert.deepEqual(errors, []);
});

test('the ZIP of every open archive names the archive that failed', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  const cases = layoutCases().filter((c) => ['BGM.WLK', 'se.wlk', 'SOUNDS.DAT'].includes(c.name));
  const files = cases.map(onDisk);
  await choose(page, files);
  await panels(page, 3);
  fs.rmSync(files[1]);
  await page.click('#save-everything');
  await page.waitForFunction(() => document.getElementById('everything-status').textContent.trim(), { timeout: 30000 });
  const said = await page.$eval('#everything-status', (s) => s.textContent.trim());
  assert.match(said, /^The ZIP could not be made: se\.wlk failed\./, said);
  assert.match(said, /moved or removed/, said);
  assert.deepEqual([...session.downloads.keys()], [], 'no ZIP was handed over');
  await finish(session);
});

test('Cancel stops the ZIP of every open archive; the next one holds the console tool\'s files, small archives and large alike', async () => {
  // Small archives go to the workers many at a time, larger ones on their
  // own; a small DAT's entry runs past its end (0xFF fill).
  const cases = [
    ...Array.from({ length: 40 }, (_, i) => ({ name: `S${String(i).padStart(4, '0')}.WLK`, bytes: plainWlk([{ type: 0x8000, hz: 22050, data: pattern(32 << 10, i) }, { data: pattern(100, i + 1) }]).bytes })),
    { name: 'PAST.DAT', bytes: dat([{ data: pattern(300, 5) }, { start: 0x200, length: 5000 }]).bytes },
    { name: 'LARGE1.WLK', bytes: plainWlk([{ type: 0x8000, hz: 22050, data: pattern(5 * MiB, 1) }, { data: pattern(MiB, 2) }]).bytes },
    { name: 'LARGE2.DAT', bytes: dat([{ data: pattern(6 * MiB, 3) }]).bytes },
  ];
  const dir = fs.mkdtempSync(path.join(suite.dir, 'everything-'));
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, writeArchives(dir, cases));
  await panels(page, cases.length);
  let stopped = 0;
  page.on('workerdestroyed', () => stopped++);
  // Cancel pressed as soon as the bar first moves: the workers still reading are stopped.
  const cancelled = await page.evaluate(() => new Promise((resolve) => {
    const bar = document.getElementById('everything-progress');
    new MutationObserver((seen, observer) => {
      if (bar.hidden || !(bar.querySelector('progress').value > 0)) return;
      observer.disconnect();
      document.getElementById('everything-cancel').click();
    }).observe(bar, { attributes: true, subtree: true });
    document.getElementById('save-everything').click();
    const done = () => {
      const said = document.getElementById('everything-status').textContent.trim();
      if (said) resolve({ said, barHidden: bar.hidden, again: !document.getElementById('save-everything').disabled });
      else requestAnimationFrame(done);
    };
    done();
  }));
  assert.deepEqual(cancelled, { said: 'Saving was cancelled. No half-written file was left behind.', barHidden: true, again: true });
  for (let wait = 0; stopped === 0 && wait < 100; wait++) await new Promise((r) => setTimeout(r, 50));
  assert.ok(stopped > 0, 'the save\'s workers were stopped');
  await page.click('#save-everything');
  const zip = unzipSync(new Uint8Array(await session.download('wmdsplit.zip', 30000)));
  assert.deepEqual([...session.downloads.keys()], ['wmdsplit.zip'], 'the cancelled save handed nothing over');
  const expected = new Map();
  for (const c of cases) for (const [name, data] of consoleOutput(c.name, c.bytes)) expected.set(`${c.name}/${name}`, data);
  assert.deepEqual(Object.keys(zip), [...expected.keys()]);
  for (const [name, data] of expected) assert.ok(Buffer.compare(Buffer.from(zip[name]), data) === 0, name);
  await finish(session);
});

test('with 300 archives open, a language switch reaches every panel: those far down the page as they come into view, and soon after without being scrolled to', async () => {
  const many = Array.from({ length: 300 }, (_, i) => smallArchive(i));
  const dir = fs.mkdtempSync(path.join(suite.dir, 'switch-'));
  const session = await openPage(suite.browser);
  const { page } = session;
  await choose(page, writeArchives(dir, many));
  await page.waitForFunction(() => [...document.querySelectorAll('section.archive')].filter((p) => p.querySelector('table')).length === 300,
    { timeout: 60000 });
  await page.click('#language');
  const words = async (n) => {
    await page.evaluate((k) => document.querySelectorAll('section.archive')[k].scrollIntoView(), n);
    await page.waitForFunction((k) => document.querySelectorAll('section.archive')[k].querySelector('[data-action="close"]').textContent === '閉じる',
      { timeout: 5000 }, n).catch(() => {});
    return page.evaluate((k) => {
      const panel = document.querySelectorAll('section.archive')[k];
      return { close: panel.querySelector('[data-action="close"]').textContent, play: panel.querySelector('[data-action="play"]').textContent };
    }, n);
  };
  for (const n of [0, 150, 299]) assert.deepEqual(await words(n), { close: '閉じる', play: '再生' }, `panel ${n}`);
  // Back to English with the page at its top: soon every panel, the far ones
  // too, reads in English without being scrolled to, as a screen reader
  // reading ahead finds them.
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.click('#language');
  const english = () => [...document.querySelectorAll('section.archive')].every((p) =>
    p.querySelector('[data-action="close"]').textContent === 'Close' && p.querySelector('[data-action="play"]').textContent === 'Play');
  await page.waitForFunction(english, { timeout: 20000 }).catch(() => {});
  assert.equal(await page.evaluate(english), true, 'every panel in English');
  assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page not scrolled');
  await finish(session);
});
