// The module's replace, restore, save and createArchive in the run's
// browser, against the console's wmdpack on the same files: the same
// bytes, or a refusal with a code, the archive's earlier changes kept.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { dat, mlk, pattern, plainWlk, signedWlk } from '../support/archives.mjs';
import { launchBrowser, serveModule } from '../support/browser.mjs';
import { note, smf, track } from '../support/midi.mjs';
import { packed, wave } from '../support/packing.mjs';
import { runTool } from '../support/tool.mjs';

let launched;
let server;
let page;

before(async () => {
  server = await serveModule();
  launched = await launchBrowser();
  page = await launched.browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => document.title === 'ready');
});

after(async () => {
  await launched?.close();
  await server?.close();
});

const file = (name, bytes) => ({ name, bytes: Buffer.from(bytes) });

// Runs steps in the page on an archive and some files ({ name, bytes }),
// given to it as Files; steps(wmd, archive, files) is the text of an async
// function. Gives what it returns, a Blob among it as its bytes (base64),
// or the error it threw as { error: { name, message, code, ... } }.
async function inPage(archive, files, steps) {
  const b64 = (f) => ({ name: f.name, b64: Buffer.from(f.bytes).toString('base64') });
  const got = await page.evaluate(async (base, inputs, body) => {
    const asFile = ({ name, b64 }) => new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name);
    const run = new Function('wmd', 'archive', 'files', `return (async () => { ${body} })();`);
    const out = async (v) => {
      if (v instanceof Blob) return { blob: await window.base64(v), name: v.name ?? null, type: v.type };
      if (Array.isArray(v)) return Promise.all(v.map(out));
      if (v && typeof v === 'object') return Object.fromEntries(await Promise.all(Object.entries(v).map(async ([k, x]) => [k, await out(x)])));
      return v;
    };
    try {
      const opened = base ? await window.wmd.openArchive(asFile(base)) : null;
      return await out(await run(window.wmd, opened, inputs.map(asFile)));
    } catch (error) {
      return { error: { name: error.name, message: error.message, ...error } };
    }
  }, archive && b64(archive), files.map(b64), steps);
  return got;
}

const bytesOf = (got) => Buffer.from(got.blob, 'base64');

// A plain WLK of three entries, one of each sample-format code a new
// archive uses, with bytes after the last entry; and files for its entries.
const wlkBuilt = plainWlk([
  { data: pattern(4000, 1), type: 0x8000, hz: 22050 },
  { data: pattern(3000, 2), type: 0x0000, hz: 11025 },
  { data: pattern(2000, 3), type: 0x4000, hz: 22050 },
]);
const WLK = file('BGM.WLK', Buffer.concat([wlkBuilt.bytes, Buffer.from('trailing bytes')]));
const longer = file('BGM000.wav', wave({ rate: 22050, channels: 1, bits: 16, data: pattern(6000, 4) }));
const shorter = file('BGM001.wav', wave({ rate: 11025, channels: 1, bits: 8, data: pattern(1000, 5), list: true }));
const stereo8 = file('s8.wav', wave({ rate: 44100, channels: 2, bits: 8, data: pattern(800, 6) }));
const stereo16 = file('s16.wav', wave({ rate: 44100, channels: 2, bits: 16, data: pattern(800, 7) }));

describe('a changed copy', () => {
  test('replace and save give the bytes wmdpack --base writes', async () => {
    const got = await inPage(WLK, [longer, shorter], `
      const first = await archive.replace(0, files[0]);
      const second = await archive.replace(1, files[1]);
      return { first, second, replaced: archive.replacements.map((r) => r.index), saved: await archive.save() };`);
    assert.equal(got.error, undefined, got.error?.message);
    const expected = packed(['--base', WLK, { ...longer, prefix: '0=' }, { ...shorter, prefix: '1=' }], 'OUT.WLK');
    assert.ok(bytesOf(got.saved).equals(expected), 'the saved archive is wmdpack\'s');
    assert.equal(got.saved.name, 'BGM.WLK');
    assert.deepEqual(got.replaced, [0, 1]);
    // The longer data goes to the end, the shorter stays where it was.
    assert.equal(got.first.length, 6000);
    assert.equal(got.first.start, WLK.bytes.length);
    assert.equal(got.second.length, 1000);
    assert.equal(got.second.start, wlkBuilt.starts[1]);
  });

  test('a WLK entry takes the file\'s format with takeFormat, as --take-format', async () => {
    const got = await inPage(WLK, [stereo8], `
      const entry = await archive.replace(0, files[0], { takeFormat: true });
      return { entry, saved: await archive.save(), file: await archive.extractReplaced(0) };`);
    assert.equal(got.error, undefined, got.error?.message);
    const expected = packed(['--base', WLK, '--take-format', { ...stereo8, prefix: '0=' }], 'OUT.WLK');
    assert.ok(bytesOf(got.saved).equals(expected));
    assert.deepEqual([got.entry.sampleRate, got.entry.channels, got.entry.bitsPerSample], [44100, 2, 8]);
    // The entry as it will sound is the file wmdsplit writes from the saved archive.
    const split = runTool({ name: 'BGM.WLK', bytes: expected });
    assert.ok(bytesOf(got.file).equals(split.files.get('BGM000.wav')));
  });

  test('restore puts an entry back; the very file wmdsplit wrote changes nothing', async () => {
    const own = runTool(WLK).files.get('BGM002.wav');
    const got = await inPage(WLK, [longer, file('BGM002.wav', own)], `
      await archive.replace(0, files[0]);
      const restored = archive.restore(0);
      const again = archive.restore(0);
      await archive.replace(2, files[1]);
      return { restored, again, saved: await archive.save() };`);
    assert.equal(got.error, undefined, got.error?.message);
    assert.deepEqual([got.restored, got.again], [true, false]);
    assert.ok(bytesOf(got.saved).equals(WLK.bytes));
  });

  test('an MLK entry takes a MIDI file; a DAT entry a WAVE at 11025 Hz', async () => {
    const song = file('song.mid', smf([track(note(0, 480, 0, 60))]));
    const base = file('SE.MLK', mlk([{ data: smf([track(note(0, 96, 0, 64))]) }, { data: smf([track(note(0, 48, 0, 67))]) }]).bytes);
    const got = await inPage(base, [song], 'await archive.replace(1, files[0]); return archive.save();');
    assert.equal(got.error, undefined, got.error?.message);
    assert.ok(bytesOf(got).equals(packed(['--base', base, { ...song, prefix: '1=' }], 'OUT.MLK')));

    const voice = file('v.wav', wave({ rate: 11025, channels: 1, bits: 16, data: pattern(3000, 9) }));
    const baseDat = file('VOICE.DAT', dat([{ data: pattern(2000, 1) }, { data: pattern(2000, 2) }]).bytes);
    const gotDat = await inPage(baseDat, [voice], 'await archive.replace(0, files[0]); return archive.save();');
    assert.equal(gotDat.error, undefined, gotDat.error?.message);
    assert.ok(bytesOf(gotDat).equals(packed(['--base', baseDat, { ...voice, prefix: '0=' }], 'OUT.DAT')));
  });
});

describe('a new archive', () => {
  const midiFiles = [file('a.mid', smf([track(note(0, 96, 0, 60))])), file('b.mid', smf([track(note(0, 48, 0, 62))]))];
  const datFiles = [file('a.wav', wave({ rate: 11025, channels: 1, bits: 16, data: pattern(2000, 1) })),
    file('b.wav', wave({ rate: 11025, channels: 1, bits: 16, data: pattern(1000, 2) }))];
  const wlkFiles = [longer, shorter, stereo8];
  const table = [
    { name: 'NEW.WLK', files: wlkFiles, options: {}, args: [] },
    { name: 'NEW.WLK', files: wlkFiles, options: { signed: true }, args: ['--signed'] },
    { name: 'new.mlk', files: midiFiles, options: {}, args: [] },
    { name: 'NEW.DAT', files: datFiles, options: {}, args: [] },
  ];
  for (const c of table) {
    test(`${c.name} ${JSON.stringify(c.options)} is what wmdpack writes`, async () => {
      const got = await inPage(null, c.files,
        `return wmd.createArchive(${JSON.stringify(c.name)}, files, ${JSON.stringify(c.options)});`);
      assert.equal(got.error, undefined, got.error?.message);
      assert.equal(got.name, c.name);
      assert.ok(bytesOf(got).equals(packed([...c.args, ...c.files], c.name)));
    });
  }
});

describe('refusals', () => {
  const cut = wave({ rate: 22050, channels: 1, bits: 16, data: pattern(100, 1) });
  cut.writeUInt32LE(1000, cut.length - 104);  // the data chunk claims more than the file holds
  const claims = file('CLAIMS.DAT', dat([{ start: 100, length: 0xfffffff0 }, { start: 0, length: 0xfffffff0 }]).bytes);
  const many = Array.from({ length: 256 }, (_, i) => file(`m${i}.mid`, smf([track(note(0, 10, 0, 60))])));
  // [what, base, files, steps, code, other fields of the error]
  const table = [
    ['no WAVE', WLK, [file('x.wav', 'not a wave at all')], 'archive.replace(0, files[0])', 'not-wave', { waveProblem: 'not-wave', index: 0 }],
    ['a data chunk past the end', WLK, [file('x.wav', cut)], 'archive.replace(0, files[0])', 'not-wave', { waveProblem: 'cut-short' }],
    ['another format', WLK, [stereo16], 'archive.replace(0, files[0])', 'format-mismatch',
      { sampleRate: 44100, channels: 2, bitsPerSample: 16, entrySampleRate: 22050, entryChannels: 1, entryBitsPerSample: 16 }],
    ['a format no WLK code means', WLK, [stereo16], 'archive.replace(0, files[0], { takeFormat: true })', 'cannot-hold', { channels: 2, bitsPerSample: 16 }],
    ['a WAVE for a MIDI entry', file('SE.MLK', mlk([{ data: smf([track(note(0, 9, 0, 1))]) }]).bytes), [longer], 'archive.replace(0, files[0])', 'not-midi', {}],
    ['an entry beyond the count', WLK, [longer], 'archive.replace(3, files[0])', 'no-such-entry', { index: 3 }],
    ['an archive past 4 GiB', claims, [file('v.wav', wave({ rate: 11025, channels: 1, bits: 16, data: pattern(10, 1) }))], 'archive.replace(1, files[0])', 'too-large', {}],
    ['a DAT file not at 11025 Hz', null, [longer], 'wmd.createArchive("NEW.DAT", files)', 'format-mismatch', { sampleRate: 22050 }],
    ['more entries than an MLK holds', null, many, 'wmd.createArchive("NEW.MLK", files)', 'too-many', { limit: 255 }],
    ['a name of no kind', null, [longer], 'wmd.createArchive("NEW.TXT", files)', 'unknown-kind', {}],
  ];
  for (const [what, base, files, steps, code, fields] of table) {
    test(what, async () => {
      const got = await inPage(base, files, `return ${steps};`);
      assert.ok(got.error, `refused: ${JSON.stringify(got).slice(0, 200)}`);
      assert.equal(got.error.name, 'Error');
      assert.equal(got.error.code, code, got.error.message);
      for (const [k, v] of Object.entries(fields)) assert.equal(got.error[k], v, k);
    });
  }

  test('a refused replace leaves the earlier ones as they were', async () => {
    const got = await inPage(WLK, [shorter, stereo16], `
      await archive.replace(1, files[0]);
      const refused = await archive.replace(0, files[1]).catch((e) => e.code);
      return { refused, replaced: archive.replacements.map((r) => r.index), saved: await archive.save() };`);
    assert.equal(got.refused, 'format-mismatch');
    assert.deepEqual(got.replaced, [1]);
    assert.ok(bytesOf(got.saved).equals(packed(['--base', WLK, { ...shorter, prefix: '1=' }], 'OUT.WLK')));
  });

  test('files that are no Files, and a closed archive', async () => {
    const got = await inPage(WLK, [], `
      const a = await archive.replace(0, 'x').catch((e) => e.name);
      const b = await wmd.createArchive('NEW.WLK', []).catch((e) => e.name);
      archive.close();
      const c = await archive.save().catch((e) => e.message);
      return { a, b, c };`);
    assert.deepEqual(got, { a: 'TypeError', b: 'TypeError', c: 'wmdsplit archive closed' });
  });
});
