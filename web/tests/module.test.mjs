// wmdsplit.mjs in the headless browser, served from 127.0.0.1, against the
// console tool in argument mode on the same archives: the same names, the
// same fields and the same bytes, or the same message.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { cases } from './cases.mjs';
import { dat, pattern, plainWlk } from '../support/archives.mjs';
import { FIREFOX_KEEPS_CHANGED_FILES, blobBytes, launchBrowser, pageKeepingWorkers, serveModule, skipIn } from '../support/browser.mjs';
import { runTool } from '../support/tool.mjs';
import { crc32, readZip } from '../support/zip.mjs';

const MiB = 2 ** 20;
let root;
let launched;
let server;
let page;
const outside = [];  // requests the page made anywhere but the server
let loadLog;

function writeArchive(dir, name, { bytes }, size) {
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, name);
  fs.writeFileSync(file, bytes);
  if (size) fs.truncateSync(file, size);
  return file;
}

// A DAT archive of 16 entries of 4 MiB each, sparse: long enough to cancel.
const LONG = 'LONGSAVE.DAT';
function longArchive() {
  return dat(Array.from({ length: 16 }, (_, i) => ({ start: 4096 + i * 4 * MiB, length: 4 * MiB })));
}

// A DAT archive large enough for extractAll to share its entries among
// several workers: every 4-byte word holds its own offset, so a member cut
// from the wrong place or put in the wrong order shows, and the last entry
// runs past the archive's end.
const SHARED = 'SHARED.DAT';
const SHARED_SIZE = 4096 + 6 * 9 * MiB - 1000;
function sharedArchive() {
  const entries = Array.from({ length: 6 }, (_, i) => ({ start: 4096 + i * 9 * MiB, length: 9 * MiB }));
  const bytes = Buffer.alloc(SHARED_SIZE);
  const words = new Uint32Array(bytes.buffer, bytes.byteOffset, SHARED_SIZE >> 2);
  for (let i = 0; i < words.length; i++) words[i] = i * 4;
  bytes.set(dat(entries).bytes);
  return { bytes };
}

// Two entries that claim nearly 4 GiB each, far past the archive's end.
const CLAIMS = 'CLAIMS.DAT';
const CLAIMED = 0xfffffff0;
function claimsArchive() {
  return dat([{ start: 100, length: CLAIMED }, { start: 0, length: CLAIMED }]);
}

// Two DAT archives whose ZIPs are exactly as large as a ZIP may be, and one
// byte larger: each member is its 44-byte header and data, a local header
// (30 bytes), a data descriptor (16) and a central record (46), the last
// two carrying its 11-byte name; the ZIP ends with 22 bytes. The entries
// lie past the archive's end, so their data is 0xFF.
const ZIP_LIMIT = 2 ** 32 - 1;
const AT_LIMIT = 'EDGE.DAT';
const OVER_LIMIT = 'OVER.DAT';
function edgeArchive(extra) {
  const first = 2 ** 31 - 1;
  const second = ZIP_LIMIT - 22 - 2 * (44 + 30 + 16 + 46 + 2 * 'EDGE000.wav'.length) - first + extra;
  return dat([{ start: 64, length: first }, { start: 64, length: second }]);
}

// An archive that changes on disk after it was chosen; its entry lies
// beyond the first window the worker reads.
const CHANGED = 'CHANGED.DAT';
let changedPath;
let sharedPath;
function changedArchive() {
  return dat([{ start: 5 * MiB, length: 1000 }]);
}

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-module-'));
  const uploads = [];
  for (const [i, c] of cases.entries()) {
    c.built = c.archive();
    c.path = writeArchive(path.join(root, `case${i}`), c.name, c.built, c.size);
    c.tool = runTool({ path: c.path });
    uploads.push(c.path);
  }
  uploads.push(writeArchive(path.join(root, 'long'), LONG, longArchive(), 4096 + 64 * MiB));
  uploads.push(writeArchive(path.join(root, 'claims'), CLAIMS, claimsArchive()));
  uploads.push(writeArchive(path.join(root, 'edge'), AT_LIMIT, edgeArchive(0)));
  uploads.push(writeArchive(path.join(root, 'over'), OVER_LIMIT, edgeArchive(1)));
  sharedPath = writeArchive(path.join(root, 'shared'), SHARED, sharedArchive());
  uploads.push(sharedPath);
  changedPath = writeArchive(path.join(root, 'changed'), CHANGED, changedArchive(), 6 * MiB);
  uploads.push(changedPath);

  server = await serveModule();
  launched = await launchBrowser();
  page = await launched.browser.newPage();
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith(server.url) || url.startsWith('blob:') || url.startsWith('data:')) {
      request.continue();
    } else {
      outside.push(url);
      request.abort();
    }
  });
  await page.goto(server.url);
  await page.waitForFunction(() => document.title === 'ready');
  loadLog = [...server.log];
  await (await page.$('#files')).uploadFile(...uploads);
});

after(async () => {
  await launched?.close();
  await server?.close();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

// Everything the module says about one archive, read in the page.
function openInPage(name) {
  return page.evaluate(async (fileName) => {
    const file = window.chosen(fileName);
    try {
      const a = await window.wmd.openArchive(file);
      const files = {};
      for (const e of a.entries) {
        if (e.name === null) continue;
        const blob = await a.extract(e.index);
        files[e.name] = { type: blob.type, bytes: await window.base64(blob) };
      }
      const zip = await a.extractAll();
      const result = {
        kind: a.kind, layout: a.layout, holdsMidi: a.holdsMidi, formatPerEntry: a.formatPerEntry,
        count: a.count, entries: a.entries, files,
        zip: { type: zip.type, bytes: await window.base64(zip) },
      };
      a.close();
      return result;
    } catch (error) {
      return { error: { isError: error instanceof Error, name: error.name, message: error.message } };
    }
  }, name);
}

const fromBase64 = (s) => Buffer.from(s, 'base64');

// The fields a WAVE file's header holds.
function waveFields(file) {
  return {
    channels: file.readUInt16LE(22), sampleRate: file.readUInt32LE(24),
    bitsPerSample: file.readUInt16LE(34), length: file.readUInt32LE(40),
  };
}

describe('an archive opened by the module and by the console tool', () => {
  for (const c of cases) {
    test(c.name, async () => {
      const got = await openInPage(c.name);
      if (c.failure) {
        assert.equal(c.tool.status, 255, c.tool.stdout);
        assert.equal(c.tool.files.size, 0);
        assert.ok(c.tool.stdout.endsWith(c.failure), c.tool.stdout);
        assert.deepEqual(got.error, { isError: true, name: 'Error', message: c.failure });
        return;
      }
      assert.equal(got.error, undefined, got.error?.message);
      assert.equal(c.tool.status, 0, c.tool.stdout);
      assert.equal(got.kind, c.kind);
      assert.equal(got.layout, c.layout);
      assert.equal(got.holdsMidi, c.kind === 'mlk');
      assert.equal(got.formatPerEntry, c.kind === 'wlk');
      const printed = Number(c.tool.stdout.match(/ファイル数： (\d+)/)[1]);
      assert.equal(got.count, printed);
      assert.equal(got.entries.length, printed);

      const named = got.entries.filter((e) => e.name !== null).map((e) => e.name);
      assert.deepEqual(named.slice().sort(), [...c.tool.files.keys()]);
      for (const [i, e] of got.entries.entries()) {
        assert.equal(e.index, i);
        assert.equal(e.start, c.built.starts[i], `start of entry ${i}`);
        if (e.name === null) {
          assert.equal(e.length, 0, 'only empty WLK entries go without a file');
          continue;
        }
        const written = c.tool.files.get(e.name);
        const extracted = got.files[e.name];
        assert.ok(fromBase64(extracted.bytes).equals(written), `bytes of ${e.name}`);
        if (c.kind === 'mlk') {
          assert.equal(extracted.type, 'audio/midi');
          assert.equal(e.length, written.length);
          assert.equal(e.channels, undefined);
        } else {
          assert.equal(extracted.type, 'audio/wav');
          const { channels, sampleRate, bitsPerSample, length } = e;
          assert.deepEqual({ channels, sampleRate, bitsPerSample, length }, waveFields(written));
        }
      }

      assert.equal(got.zip.type, 'application/zip');
      const zipped = readZip(fromBase64(got.zip.bytes));
      const members = Object.fromEntries(zipped.map((m) => [m.name, m.data]));
      assert.deepEqual(Object.keys(members).sort(), [...c.tool.files.keys()]);
      for (const [name, written] of c.tool.files) {
        assert.ok(Buffer.from(members[name]).equals(written), `ZIP member ${name}`);
      }
      // Stored, with the CRC and sizes of the tool's own files.
      const records = zipped.map(({ name, method, crc, compressed, size }) => ({ name, method, crc, compressed, size }));
      const expected = [...c.tool.files].map(([name, written]) => ({
        name, method: 0, crc: crc32(written), compressed: written.length, size: written.length,
      }));
      assert.deepEqual(records.sort((x, y) => (x.name < y.name ? -1 : 1)), expected);
    });
  }
});

describe('the module', () => {
  test('a refused archive says why, as the engine reads its name and bytes: "Wé" is a WLK archive', async () => {
    const wlk = Array.from(plainWlk([{ data: pattern(8, 1) }]).bytes);
    const got = await page.evaluate((wlk) => Promise.all([
      ['Wé', []], ['é', [1, 2, 3]], ['Wé', [5]], ['MANY.DAT', [0xe8, 0x03, 0, 0]], ['Wé', wlk],
    ].map(([name, bytes]) => window.wmd.openArchive(new File([Uint8Array.from(bytes)], name)).then(
      (a) => ({ kind: a.kind, count: a.count }),
      (e) => ({ code: e.code, kind: e.kind, refusal: e.refusal, count: e.count, kindMessage: e.kindMessage })))), wlk);
    const wlkMessage = 'wlk形式と判断されました。\n';
    assert.deepEqual(got, [
      { code: 'unknown-kind', kind: 'wlk', refusal: 'empty', count: null, kindMessage: wlkMessage },
      { code: 'unknown-kind', kind: null, refusal: 'short-name', count: null, kindMessage: null },
      { code: 'unknown-kind', kind: 'wlk', refusal: 'directory-cut', count: null, kindMessage: wlkMessage },
      { code: 'unknown-kind', kind: 'dat', refusal: 'too-many', count: 1000, kindMessage: 'dat形式と判断されました。\n' },
      { kind: 'wlk', count: 1 },
    ]);
  });

  test('asks for nothing beyond the served files', async () => {
    assert.deepEqual(loadLog, ['/', '/wmdsplit.mjs']);
    // Every archive above has been opened, extracted and zipped by now.
    assert.deepEqual(server.log, loadLog);
    assert.deepEqual(outside, []);
  });

  test("a refused archive's Error carries the failure's code beside the tool's message", async () => {
    const refused = cases.filter((c) => c.failure);
    const errors = await page.evaluate(async (names) => Promise.all(names.map(async (name) => {
      try {
        (await window.wmd.openArchive(window.chosen(name))).close();
        return null;
      } catch (error) {
        return { code: error.code, message: error.message };
      }
    })), refused.map((c) => c.name));
    assert.deepEqual(errors, refused.map((c) => ({ code: 'unknown-kind', message: c.failure })));
  });

  test('cancelling extractAll rejects with an AbortError and stops the save', async () => {
    const r = await page.evaluate(async (name) => {
      const file = window.chosen(name);
      const a = await window.wmd.openArchive(file);
      const controller = new AbortController();
      const seen = [];
      let atAbort = -1;
      let outcome;
      try {
        await a.extractAll({
          signal: controller.signal,
          onProgress: (p) => {
            seen.push({ ...p });
            if (atAbort < 0 && p.done >= 2) {
              atAbort = seen.length;
              controller.abort();
            }
          },
        });
        outcome = { resolved: true };
      } catch (error) {
        outcome = { name: error.name };
      }
      await new Promise((resolve) => setTimeout(resolve, 500));
      const after = (await a.extract(0)).size;
      a.close();
      return { outcome, atAbort, seen, after };
    }, LONG);
    assert.deepEqual(r.outcome, { name: 'AbortError' });
    assert.ok(r.atAbort > 0, 'progress was reported before the abort');
    assert.equal(r.seen.length, r.atAbort, 'no progress after the abort');
    const last = r.seen.at(-1);
    assert.equal(last.total, 16);
    assert.ok(last.done < last.total, 'the save stopped before its end');
    assert.equal(last.totalBytes, 16 * (44 + 4 * MiB));
    assert.equal(r.after, 44 + 4 * MiB, 'the archive still extracts after a cancelled save');
  });

  test('an already aborted signal saves nothing', async () => {
    const name = await page.evaluate(async (fileName) => {
      const file = window.chosen(fileName);
      const a = await window.wmd.openArchive(file);
      try {
        await a.extractAll({ signal: AbortSignal.abort(), onProgress: () => { throw new Error('progress'); } });
        return 'resolved';
      } catch (error) {
        return error.name;
      } finally {
        a.close();
      }
    }, LONG);
    assert.equal(name, 'AbortError');
  });

  test("a ZIP whose entries several workers read holds the tool's files in entry order", async () => {
    const tool = runTool({ path: sharedPath });
    assert.equal(tool.status, 0, tool.stdout);
    const r = await page.evaluate(async (fileName) => {
      const file = window.chosen(fileName);
      const a = await window.wmd.openArchive(file);
      const reports = [];
      window.sharedZip = await a.extractAll({ onProgress: (p) => reports.push({ ...p }) });
      const names = a.entries.map((e) => e.name);
      a.close();
      // As text: over WebDriver BiDi an object met twice (the last report) comes back once.
      return JSON.stringify({ names, size: window.sharedZip.size, last: reports.at(-1), reports });
    }, SHARED).then(JSON.parse);
    const zip = await blobBytes(page, 'window.sharedZip');
    await page.evaluate(() => { delete window.sharedZip; });
    assert.equal(zip.length, r.size);
    r.members = readZip(zip).map(({ name, crc, size, data }) => ({
      name, crc, size, sha256: createHash('sha256').update(data).digest('hex'),
    }));
    const expected = r.names.map((name) => {
      const written = tool.files.get(name);
      return { name, crc: crc32(written), size: written.length, sha256: createHash('sha256').update(written).digest('hex') };
    });
    assert.equal(expected.length, 6);
    assert.deepEqual(r.members, expected);
    const totalBytes = expected.reduce((sum, m) => sum + m.size, 0);
    assert.deepEqual(r.last, { done: 6, total: 6, bytes: totalBytes, totalBytes });
    // One report ahead of the first file, one a file, and more inside
    // entries as their bytes are read; bytes never go back.
    assert.deepEqual(r.reports[0], { done: 0, total: 6, bytes: 0, totalBytes });
    assert.deepEqual([...new Set(r.reports.map((p) => p.done))], [0, 1, 2, 3, 4, 5, 6], 'each file once');
    assert.ok(r.reports.length > 7, `reports inside entries: ${r.reports.length}`);
    assert.ok(r.reports.every((p, i) => i === 0 || p.bytes >= r.reports[i - 1].bytes), 'bytes only grow');
  });

  test('a ZIP past 4 GiB is refused before anything is written', async () => {
    const r = await page.evaluate(async (fileName) => {
      const file = window.chosen(fileName);
      const a = await window.wmd.openArchive(file);
      let progress = 0;
      try {
        await a.extractAll({ onProgress: () => { progress++; } });
        return { resolved: true };
      } catch (error) {
        return { name: error.name, progress, lengths: a.entries.map((e) => e.length) };
      } finally {
        a.close();
      }
    }, CLAIMS);
    assert.deepEqual(r, { name: 'RangeError', progress: 0, lengths: [CLAIMED, CLAIMED] });
  });

  test('a ZIP of exactly 4 GiB less one byte is written whole, and one byte more is refused before any work', async () => {
    const r = await page.evaluate(async (names) => {
      const results = [];
      for (const name of names) {
        const a = await window.wmd.openArchive(window.chosen(name));
        let progress = 0;
        try {
          const zip = await a.extractAll({ onProgress: () => { progress++; } });
          results.push({ names: a.entries.map((e) => e.name), size: zip.size, type: zip.type, reported: progress > 0 });
        } catch (error) {
          results.push({ names: a.entries.map((e) => e.name), error: error.name, message: error.message, progress });
        } finally {
          a.close();
        }
      }
      return results;
    }, [AT_LIMIT, OVER_LIMIT]);
    assert.deepEqual(r[0], { names: ['EDGE000.wav', 'EDGE001.wav'], size: ZIP_LIMIT, type: 'application/zip', reported: true });
    assert.deepEqual(r[1], { names: ['OVER000.wav', 'OVER001.wav'], error: 'RangeError', message: r[1].message, progress: 0 });
    assert.match(r[1].message, /larger than 4 GiB/);
  });

  test('a file that changed after it was chosen fails the save, never passes for one', skipIn('firefox', FIREFOX_KEEPS_CHANGED_FILES), async () => {
    await page.evaluate(async (fileName) => {
      const file = window.chosen(fileName);
      window.changing = await window.wmd.openArchive(file);
    }, CHANGED);
    fs.appendFileSync(changedPath, 'more');
    const later = new Date(Date.now() + 60_000);
    fs.utimesSync(changedPath, later, later);
    const outcome = await page.evaluate(async () => {
      const results = [];
      for (const save of [() => window.changing.extract(0), () => window.changing.extractAll()]) {
        try {
          await save();
          results.push('resolved');
        } catch (error) {
          results.push(error.name);
        }
      }
      window.changing.close();
      return results;
    });
    assert.deepEqual(outcome, ['NotReadableError', 'NotReadableError']);
  });

  test('extract refuses entries that get no file and indexes out of range', async () => {
    const names = await page.evaluate(async (fileName) => {
      const file = window.chosen(fileName);
      const a = await window.wmd.openArchive(file);
      const out = [];
      for (const index of [2, 4, -1]) {
        try {
          await a.extract(index);
          out.push('resolved');
        } catch (error) {
          out.push(error.name);
        }
      }
      a.close();
      return out;
    }, 'BGM.WLK');
    assert.deepEqual(names, ['RangeError', 'RangeError', 'RangeError']);
  });

  test('the worker answers an operation it does not know with an error', { timeout: 20000 }, async () => {
    // The module's workers, caught as it starts them.
    const probe = await pageKeepingWorkers(launched.browser, server.url);
    try {
      await probe.waitForFunction(() => window.workers.length > 0);
      const replies = await probe.evaluate(() => Promise.all(['unzip', 'constructor', undefined].map((op, k) =>
        window.ask(window.workers[0], { id: 100 + k, op, args: {} })
          .then((data) => ({ id: data.id, name: data.error?.name, message: data.error?.message, result: data.result })))));
      assert.deepEqual(replies.map(({ id, name, result }) => ({ id, name, result })), [
        { id: 100, name: 'TypeError', result: undefined },
        { id: 101, name: 'TypeError', result: undefined },
        { id: 102, name: 'TypeError', result: undefined },
      ]);
      assert.match(replies[0].message, /"unzip"/);
    } finally {
      await probe.close();
    }
  });
});
