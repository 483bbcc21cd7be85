// What the page says of a save, from file:// in the headless browser: a single
// entry's save moves a bar with its bytes and can be cancelled; "Saved"
// only once a file the user picked is closed, and "handed to the
// downloads" where the page can do no more; and the page's own read of a
// file before it hands it over, on its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { songArchive } from './midi-cases.mjs';
import { layoutCases } from './page-archives.mjs';
import { dat } from '../support/archives.mjs';
import { chooseArchives, clickOn, openPage, pagePath } from '../support/page.mjs';
import { toolPath } from '../support/tool.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const MiB = 2 ** 20;
const suite = pageSuite('saves', [pagePath, toolPath]);

const open = (page, cases) => chooseArchives(page, suite.dir, cases);

// The status line once it says something, with the line cleared first.
async function statusAfter(page, panel, act, timeout = 60000) {
  await panel.evaluate((p) => { p.querySelector('.status').textContent = ''; });
  await act();
  await page.waitForFunction((p) => !p.querySelector('.progress') && p.querySelector('.status')?.textContent.trim(), { timeout }, panel);
  return panel.$eval('.status', (s) => s.textContent.trim());
}

// One entry of 1 GiB, past the end of a tiny archive: its bytes are 0xFF.
const big = () => ({ name: 'BIG.DAT', bytes: dat([{ start: 0x100, length: 1024 * MiB }]).bytes });

test('a single Save of a 1 GiB entry moves its bar with the bytes, Cancel stops it, and the file comes whole', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  const [panel] = await open(page, [big()]);
  await page.evaluate(() => {
    window.seen = [];
    const poll = setInterval(() => {
      const bar = document.querySelector('.progress progress');
      if (bar) window.seen.push([bar.value, document.querySelector('.progress-text').textContent]);
      if (window.seen.length > 5000) clearInterval(poll);
    }, 5);
  });
  await clickOn(panel, 'tr[data-index="0"] [data-action="save"]');
  await page.waitForFunction(() => window.seen.some(([value]) => value > 0.05), { timeout: 20000 });
  const moving = await page.evaluate(() => window.seen.filter(([value]) => value > 0 && value < 1));
  assert.ok(moving.length > 0 && /MiB of 1\.0 GiB/.test(moving.at(-1)[1]), `the bar and its text move with the bytes: ${JSON.stringify(moving.slice(-2))}`);
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.action), 'cancel', 'Cancel takes the focus');
  const cancelled = await statusAfter(page, panel, () => page.keyboard.press('Enter'));
  assert.match(cancelled, /cancelled/, cancelled);
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual([...session.downloads.keys()], [], 'a cancelled save hands nothing to the downloads');

  const done = await statusAfter(page, panel, () => clickOn(panel, 'tr[data-index="0"] [data-action="save"]'));
  assert.equal(done, 'BIG.wav is made and handed to the browser\'s downloads.');
  await session.download('BIG.wav', 60000).catch(() => null);
  assert.equal(fs.statSync(session.downloads.get('BIG.wav')).size, 44 + 1024 * MiB, 'the whole file');
  await finish(session);
});

// The page's save picker, replaced by one that keeps the bytes it is given
// and is slow to close, as a slow disk is; it notes when each file closed.
const slowSavePicker = () => {
  window.closedFiles = {};
  window.showSaveFilePicker = async ({ suggestedName } = {}) => ({
    name: suggestedName,
    createWritable: async () => {
      let bytes = 0;
      return new WritableStream({
        write(chunk) { bytes += chunk.byteLength ?? chunk.size ?? chunk.length; },
        async close() {
          await new Promise((r) => setTimeout(r, 300));
          window.closedFiles[suggestedName] = { bytes, at: performance.now() };
        },
      });
    },
  });
};

// [what is saved, the row or panel control, the file's name]
const SAVES = [
  ['a WAVE entry', 'BGM.WLK', 'tr[data-index="1"] [data-action="save"]', 'BGM001.wav'],
  ['a MIDI entry', 'SONG.MLK', 'tr[data-index="2"] [data-action="save"]', 'SONG002.mid'],
  ['a MIDI entry as WAVE', 'SONG.MLK', 'tr[data-index="1"] [data-action="save-wave"]', 'SONG001.wav'],
  ['the MIDI entries as WAVE in a ZIP', 'SONG.MLK', '[data-action="wave-all"]', 'SONG.zip'],
  ['a ZIP', 'BGM.WLK', '[data-action="zip-all"]', 'BGM.zip'],
];

function saveCases() {
  return [layoutCases().find((c) => c.name === 'BGM.WLK'), songArchive()];
}

test('every kind of save handed to the downloads says so, and never "Saved"', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  const found = await open(page, saveCases());
  for (const [what, archive, selector, name] of SAVES) {
    const panel = found[archive === 'BGM.WLK' ? 0 : 1];
    const said = await statusAfter(page, panel, () => clickOn(panel, selector));
    assert.equal(said, `${name} is made and handed to the browser's downloads.`, what);
    await session.download(name, 30000);
  }
  await finish(session);
});

test('every kind of save into a picked file says "Saved" once that file is closed, and not before', async () => {
  const session = await openPage(suite.browser, { before: slowSavePicker });
  const { page } = session;
  const found = await open(page, saveCases());
  for (const [what, archive, selector, name] of SAVES) {
    const panel = found[archive === 'BGM.WLK' ? 0 : 1];
    await panel.evaluate((p) => {
      p.querySelector('.status').textContent = '';
      window.savedAt = null;
      const poll = setInterval(() => {
        if (!/^Saved/.test(p.querySelector('.status')?.textContent ?? '')) return;
        window.savedAt = performance.now();
        clearInterval(poll);
      }, 2);
    });
    const said = await statusAfter(page, panel, () => clickOn(panel, selector));
    assert.equal(said, `Saved ${name}.`, what);
    const { closed, savedAt } = await page.evaluate((n) => ({ closed: window.closedFiles[n], savedAt: window.savedAt }), name);
    assert.ok(closed && closed.bytes > 0, `${what}: bytes were written into the picked file`);
    assert.ok(closed.at <= savedAt, `${what}: "Saved" after the file was closed (${closed.at} / ${savedAt})`);
  }
  assert.deepEqual([...session.downloads.keys()], [], 'nothing went to the downloads');
  await finish(session);
});

// Streams of WAVE and MIDI Blobs fail once window.failReads is set, as a
// file that can no longer be read does: the engine's worker, which reads
// the entry in a context of its own, is not touched.
const failingReads = () => {
  const stream = Blob.prototype.stream;
  Blob.prototype.stream = function failing() {
    if (!window.failReads || !/^audio\//.test(this.type)) return stream.call(this);
    return new ReadableStream({
      pull(controller) { controller.error(new DOMException('The file could not be read.', 'NotReadableError')); },
    });
  };
};

test('a file the engine gave that then cannot be read is neither handed to the downloads nor said to be saved', async () => {
  const session = await openPage(suite.browser, { before: failingReads });
  const { page } = session;
  const [panel] = await open(page, [layoutCases().find((c) => c.name === 'BGM.WLK')]);
  await page.evaluate(() => { window.failReads = true; });
  const said = await statusAfter(page, panel, () => clickOn(panel, 'tr[data-index="0"] [data-action="save"]'));
  assert.doesNotMatch(said, /Saved|handed/, said);
  assert.match(said, /changed on disk/, said);
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual([...session.downloads.keys()], [], 'no download was started');
  await finish(session);
});
