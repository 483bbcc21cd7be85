// The module's MIDI side in the headless browser: facts of MIDI entries,
// rendering to WAVE (length, sound, sameness, loops, ZIP, cancel), the
// damaged entries, and the user's own sound bank.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { unzipSync } from 'fflate';

import { LOOP_SONG, PLAIN_SONG, SONG_FACTS, songArchive } from './midi-cases.mjs';
import { launchBrowser, pageKeepingWorkers, serveModule } from '../support/browser.mjs';
import { squareWaveBank } from '../support/soundfont.mjs';
import { controller, note, program, smf, track } from '../support/midi.mjs';
import { crc32, readZip } from '../support/zip.mjs';

let launched;
let server;
let page;
const errors = [];

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The fields of a 44-byte PCM WAVE header, checked against the file's size.
function readWave(bytes) {
  const b = Buffer.from(bytes);
  assert.equal(b.toString('latin1', 0, 4), 'RIFF');
  assert.equal(b.readUInt32LE(4), b.length - 8);
  assert.equal(b.toString('latin1', 8, 16), 'WAVEfmt ');
  assert.equal(b.readUInt32LE(16), 16);
  const wave = {
    format: b.readUInt16LE(20), channels: b.readUInt16LE(22), sampleRate: b.readUInt32LE(24),
    byteRate: b.readUInt32LE(28), blockAlign: b.readUInt16LE(32), bits: b.readUInt16LE(34),
  };
  assert.equal(b.toString('latin1', 36, 40), 'data');
  assert.equal(b.readUInt32LE(40), b.length - 44);
  const samples = new Int16Array(b.buffer.slice(b.byteOffset + 44, b.byteOffset + b.length));
  return { ...wave, frames: samples.length / 2, samples, seconds: samples.length / 2 / wave.sampleRate };
}

function rms(samples) {
  let sum = 0;
  for (const s of samples) sum += s * s;
  return Math.sqrt(sum / samples.length) / 32768;
}

// Runs fn(wmd, archive, ...args) in the page on SONG.MLK (or the bytes given).
async function inPage(fn, args = [], archive = songArchive()) {
  return page.evaluate(async (source, b64, name, args) => {
    const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const opened = await window.wmd.openArchive(new File([data], name));
    try {
      // eslint-disable-next-line no-new-func
      return await new Function('return ' + source)()(window.wmd, opened, ...args);
    } finally {
      opened.close();
    }
  }, fn.toString(), Buffer.from(archive.bytes).toString('base64'), archive.name, args);
}

// Renders entries in the page; each WAVE comes back as base64.
const render = (index, options = {}) => inPage(async (wmd, a, index, options) => window.base64(await a.render(index, options)), [index, options])
  .then((b64) => Buffer.from(b64, 'base64'));

before(async () => {
  server = await serveModule();
  launched = await launchBrowser();
  page = await launched.browser.newPage();
  page.on('pageerror', (e) => errors.push(e));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(new Error(m.text())); });
  await page.goto(server.url);
  await page.waitForFunction(() => document.title === 'ready');
});

after(async () => {
  await launched?.close();
  await server?.close();
  assert.deepEqual(errors.map(String), []);
});

describe('MIDI entries', () => {
  test('each entry carries its track count, duration by its tempo map and loop point, or what is wrong with it', async () => {
    const entries = await inPage(async (wmd, a) => a.entries.map((e) => e.midi));
    assert.equal(entries.length, SONG_FACTS.length);
    entries.forEach((facts, i) => {
      const want = SONG_FACTS[i];
      if (want.error) return assert.deepEqual(facts, { error: want.error });
      assert.equal(facts.tracks, want.tracks);
      assert.ok(Math.abs(facts.duration - want.duration) < 1e-3, `entry ${i}: ${facts.duration} s, not ${want.duration} s`);
      assert.equal(facts.loopStart === null ? null : Math.round(facts.loopStart * 1000) / 1000, want.loopStart);
    });
  });

  test("opened with midiFacts 'later', the entries get the same facts once archive.midiFacts resolves", async () => {
    const { bytes, name } = songArchive();
    const [early, late, now] = await page.evaluate(async (b64, name) => {
      const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const a = await window.wmd.openArchive(new File([data], name), { midiFacts: 'later' });
      const early = a.entries.map((e) => e.midi ?? null);
      await a.midiFacts;
      const late = a.entries.map((e) => e.midi);
      const b = await window.wmd.openArchive(new File([data], name));
      const now = b.entries.map((e) => e.midi);
      a.close();
      b.close();
      return [early, late, now];
    }, Buffer.from(bytes).toString('base64'), name);
    assert.deepEqual(early, Array(SONG_FACTS.length).fill(null));
    assert.deepEqual(late, now);
    assert.equal(late[0].tracks, LOOP_SONG.tracks);
  });

  test('render gives a 44.1 kHz 16-bit stereo WAVE as long as the music, with sound in it', async () => {
    for (const [index, want] of [[0, LOOP_SONG], [1, PLAIN_SONG]]) {
      const wave = readWave(await render(index));
      assert.deepEqual([wave.format, wave.channels, wave.sampleRate, wave.bits, wave.blockAlign, wave.byteRate], [1, 2, 44100, 16, 4, 176400]);
      assert.ok(Math.abs(wave.seconds - want.duration) <= 0.01 * want.duration, `entry ${index}: ${wave.seconds} s against ${want.duration} s`);
      assert.ok(rms(wave.samples) > 0.005, `entry ${index} is near silent: rms ${rms(wave.samples)}`);
    }
  });

  test('rendering twice gives the same bytes; another sample rate gives its own header and length', async () => {
    const [first, second] = [await render(0), await render(0)];
    assert.equal(sha(first), sha(second));
    const low = readWave(await render(0, { sampleRate: 22050 }));
    assert.equal(low.sampleRate, 22050);
    assert.ok(Math.abs(low.seconds - LOOP_SONG.duration) <= 0.01 * LOOP_SONG.duration);
  });

  test('each loop adds the looped part: from controller 111, else from the start', async () => {
    for (const [index, want] of [[0, LOOP_SONG], [1, PLAIN_SONG]]) {
      const once = readWave(await render(index)).seconds;
      const twice = readWave(await render(index, { loops: 1 })).seconds;
      const looped = want.duration - (want.loopStart ?? 0);
      assert.ok(Math.abs(twice - once - looped) <= 0.01 * looped, `entry ${index}: ${twice - once} s added, not ${looped} s`);
    }
  });

  test('progress runs up to the whole, and a cancelled render rejects with AbortError', async () => {
    const { fractions, cancelled } = await inPage(async (wmd, a) => {
      const fractions = [];
      await a.render(0, { onProgress: (p) => fractions.push(p.fraction) });
      const controller = new AbortController();
      const pending = a.render(0, { signal: controller.signal, onProgress: () => controller.abort() });
      const cancelled = await pending.then(() => 'resolved', (e) => e.name);
      return { fractions, cancelled };
    });
    assert.ok(fractions.length > 2);
    assert.deepEqual(fractions, [...fractions].sort((x, y) => x - y));
    assert.ok(fractions.at(-1) > 0.98 && fractions.at(-1) <= 1);
    assert.equal(cancelled, 'AbortError');
  });

  test('renderAll gives a ZIP of the WAVE files in the order asked, named as the .mid files, each as render gives it', async () => {
    const zip = Buffer.from(await inPage(async (wmd, a) => window.base64(await a.renderAll({ indexes: [1, 0] }))), 'base64');
    const members = unzipSync(new Uint8Array(zip));
    assert.deepEqual(Object.keys(members), ['SONG001.wav', 'SONG000.wav']);
    assert.equal(sha(members['SONG000.wav']), sha(await render(0)));
    assert.equal(sha(members['SONG001.wav']), sha(await render(1)));
    // Each member's CRC is that of its bytes.
    for (const { name, crc, data } of readZip(zip)) assert.equal(crc, crc32(data), `CRC of ${name}`);
    // All: the entries that play; a damaged one asked for by name fails the ZIP.
    const [names, refused] = await inPage(async (wmd, a) => {
      const zip = await a.renderAll();
      const failed = await a.renderAll({ indexes: [0, 2] }).then(() => 'accepted', (e) => `${e.name} ${e.code}`);
      return [await window.base64(zip), failed];
    });
    assert.deepEqual(Object.keys(unzipSync(new Uint8Array(Buffer.from(names, 'base64')))), ['SONG000.wav', 'SONG001.wav']);
    assert.equal(refused, 'MidiError not-midi');
  });

  test('damaged entries are refused with a MidiError of their own, play as well as render', async () => {
    const got = await inPage(async (wmd, a) => {
      const out = [];
      for (const index of [2, 3, 4]) {
        for (const op of ['render', 'play']) {
          out.push(await a[op](index).then(() => 'accepted', (e) => `${e instanceof wmd.MidiError} ${e.code}`));
        }
      }
      return out;
    });
    assert.deepEqual(got, ['true not-midi', 'true not-midi', 'true cut-short', 'true cut-short', 'true empty', 'true empty']);
  });

  test('entries that claim far more than the archive holds open without being read whole', async () => {
    const { mlk } = await import('../support/archives.mjs');
    // Both reach nearly 4 GiB past the end; one starts with a MIDI header.
    const head = mlk([{ start: 0, length: 0xfffffff0 }, { start: 100, length: 0xfffffff0 }]).bytes;
    const bytes = new Uint8Array(200);
    bytes.set(head);
    bytes.set([0x4d, 0x54, 0x68, 0x64], 100);
    const got = await inPage(async (wmd, a) => [
      a.entries.map((e) => e.midi),
      await a.render(1).then(() => 'accepted', (e) => `${e.name} ${e.code}`),
    ], [], { name: 'CLAIMS.MLK', bytes });
    assert.deepEqual(got, [[{ error: 'not-midi' }, { error: 'too-large' }], 'MidiError too-large']);
  });

  test('bad options are refused before any work', async () => {
    const got = await inPage(async (wmd, a) => Promise.all([
      a.render(0, { sampleRate: 1000 }), a.render(0, { loops: -1 }), a.render(99),
    ].map((p) => p.then(() => 'accepted', (e) => e.name))));
    assert.deepEqual(got, ['RangeError', 'RangeError', 'RangeError']);
  });

  test('a WAVE file that would pass 4 GiB is refused before any work', async () => {
    // One note, then an hour of rest ended by a controller event: played
    // twice at 192 kHz that is 5.5 GB of samples.
    const { mlk } = await import('../support/archives.mjs');
    const hour = smf([track([program(0, 0, 0), ...note(0, 480, 0, 60), controller(7200 * 480, 0, 7, 100)])]);
    const got = await inPage(async (wmd, a) => [
      await a.render(0, { sampleRate: 192000, loops: 1 }).then(() => 'accepted', (e) => `${e.name} ${e.message}`),
      a.entries[0].midi.duration,
    ], [], { name: 'HOUR.MLK', bytes: mlk([{ data: hour }]).bytes });
    assert.match(got[0], /^RangeError .*4 GiB.*fewer loops or a lower sample rate/);
    assert.equal(got[1], 3600);
  });

  test('a ZIP of WAVE files that would pass 4 GiB is refused before any work, as a ZIP of files is', async () => {
    // Two hours of rest at 192 kHz: 2.8 GB a file, each under 4 GiB, 5.5 GB in all.
    const { mlk } = await import('../support/archives.mjs');
    const { ZIP_TOO_LARGE } = await import('../zip/size.js');
    const hour = smf([track([program(0, 0, 0), ...note(0, 480, 0, 60), controller(7200 * 480, 0, 7, 100)])]);
    const got = await inPage(async (wmd, a) => {
      let reports = 0;
      const t0 = performance.now();
      const refused = await Promise.race([
        a.renderAll({ sampleRate: 192000, onProgress: () => reports++ }).then(() => 'accepted', (e) => `${e.name} ${e.message}`),
        new Promise((resolve) => { setTimeout(() => resolve('still rendering'), 10000); }),
      ]);
      const one = await a.render(0, { sampleRate: 192000, signal: AbortSignal.timeout(200) }).then(() => 'rendered', (e) => e.name);
      return { refused, reports, ms: performance.now() - t0, one };
    }, [], { name: 'HOURS.MLK', bytes: mlk([{ data: hour }, { data: hour }]).bytes });
    assert.equal(got.refused, `RangeError ${ZIP_TOO_LARGE}`);
    assert.equal(got.reports, 0, 'no progress: nothing was rendered');
    // Each file alone is no WAVE past 4 GiB: its render starts (and is cancelled here).
    assert.equal(got.one, 'TimeoutError');
  });
});

describe('the pool of workers', () => {
  test('MIDI renders and a save at once run no more workers than the machine has cores', { timeout: 120000 }, async () => {
    const fs = await import('node:fs');
    const os = await import('node:os');
    const path = await import('node:path');
    const { dat, mlk } = await import('../support/archives.mjs');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-pool-'));
    // Four WAVE entries of 16 MiB, which a save reads in four workers; four
    // MIDI entries, which renderAll renders at once.
    const size = 16 << 20;
    const records = [0, 1, 2, 3].map((k) => ({ start: 4 + 12 * 4 + k * size, length: size }));
    const waves = path.join(dir, 'WAVES.DAT');
    fs.writeFileSync(waves, Buffer.concat([Buffer.from(dat(records).bytes), Buffer.alloc(4 * size, 0x11)]));
    const { entries } = songArchive();
    const songs = path.join(dir, 'SONGS.MLK');
    fs.writeFileSync(songs, mlk([0, 1, 0, 1].map((k) => ({ data: entries[k].data }))).bytes);
    const probe = await launched.browser.newPage();
    try {
      // A machine of four cores, and every worker the page starts counted.
      await probe.evaluateOnNewDocument(() => {
        Object.defineProperty(navigator, 'hardwareConcurrency', { get: () => 4 });
        window.live = 0;
        window.most = 0;
        const Original = Worker;
        window.Worker = class extends Original {
          constructor(...args) {
            super(...args);
            window.most = Math.max(window.most, ++window.live);
          }

          terminate() {
            if (!this.ended) window.live--;
            this.ended = true;
            super.terminate();
          }
        };
      });
      await probe.goto(server.url);
      await probe.waitForFunction(() => document.title === 'ready');
      await (await probe.$('#files')).uploadFile(waves, songs);
      const got = await probe.evaluate(async () => {
        const [w, m] = await Promise.all(['WAVES.DAT', 'SONGS.MLK'].map((name) => window.wmd.openArchive(window.chosen(name))));
        const rounds = [];
        for (let round = 0; round < 2; round++) {
          const rendering = m.renderAll();
          // The save starts while the synthesizers are at work.
          await new Promise((r) => setTimeout(r, 300));
          const [zip, waveZip] = await Promise.all([rendering, w.extractAll()]);
          rounds.push([zip.size > 0, waveZip.size > 4 * (16 << 20)]);
        }
        return { rounds, most: window.most, live: window.live };
      });
      assert.deepEqual(got.rounds, [[true, true], [true, true]]);
      assert.ok(got.most <= 4, `${got.most} workers at once on four cores`);
      assert.ok(got.most >= 2, 'the save and the renders ran side by side');
    } finally {
      await probe.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('every worker the module starts, the synthesizer\'s too, answers a request it does not know with an error', { timeout: 60000 }, async () => {
    const probe = await pageKeepingWorkers(launched.browser, server.url);
    try {
      const b64 = Buffer.from(songArchive().bytes).toString('base64');
      const replies = await probe.evaluate(async (b64) => {
        const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const a = await window.wmd.openArchive(new File([data], 'SONG.MLK'));
        // A render starts a synthesizer's worker beside the engine's; they
        // are asked while it runs (firefox ends a render's worker after it).
        const engines = window.workers.length;
        const rendering = a.render(0);
        while (window.workers.length <= engines) await new Promise((resolve) => setTimeout(resolve, 5));
        const asked = await Promise.all(window.workers.map((worker) => window.ask(worker, { id: 999, op: 'unzip', args: {} })
          .then((reply) => ({ name: reply.error?.name, message: reply.error?.message, result: reply.result }))));
        await rendering;
        return asked;
      }, b64);
      assert.ok(replies.length >= 2, `${replies.length} workers: the engine's and a synthesizer's`);
      for (const reply of replies) {
        assert.equal(reply.name, 'TypeError');
        assert.equal(reply.result, undefined);
        assert.match(reply.message, /"unzip"/);
      }
    } finally {
      await probe.close();
    }
  });
});

describe('sound banks', () => {
  // One long A (441 Hz in the square-wave bank) on the piano.
  const tone = { name: 'TONE.MLK', bytes: null };
  before(async () => {
    const { mlk } = await import('../support/archives.mjs');
    tone.bytes = mlk([{ data: smf([track([program(0, 0, 0), ...note(0, 960, 0, 69, 110)])]) }]).bytes;
  });

  // Zero crossings a second over the middle of the note's sound.
  function pitch(wave) {
    const from = Math.floor(0.2 * wave.sampleRate);
    const to = Math.floor(0.8 * wave.sampleRate);
    let crossings = 0;
    for (let i = from + 1; i < to; i++) if ((wave.samples[2 * i] < 0) !== (wave.samples[2 * i - 2] < 0)) crossings++;
    return crossings / 2 / ((to - from) / wave.sampleRate);
  }

  test("the user's bank is used once loaded, and the built-in one again after", async () => {
    const bank = Buffer.from(squareWaveBank({ name: 'Square Test' })).toString('base64');
    const got = await inPage(async (wmd, a, bank) => {
      const file = new File([Uint8Array.from(atob(bank), (c) => c.charCodeAt(0))], 'square.sf2');
      const builtIn = wmd.soundBankInUse();
      const before = await window.base64(await a.render(0));
      const info = await wmd.useSoundBank(file);
      const inUse = wmd.soundBankInUse();
      const user = await window.base64(await a.render(0));
      wmd.useBuiltInSoundBank();
      const back = await window.base64(await a.render(0));
      return { builtIn, info, inUse, before, user, back };
    }, [bank], tone);
    assert.equal(got.builtIn.builtIn, true);
    assert.match(got.builtIn.name, /FluidR3Mono/);
    assert.equal(got.builtIn.licence, 'MIT');
    assert.deepEqual([got.info.name, got.info.builtIn, got.info.fileName], ['Square Test', false, 'square.sf2']);
    assert.equal(got.inUse.name, 'Square Test');
    const square = pitch(readWave(Buffer.from(got.user, 'base64')));
    assert.ok(Math.abs(square - 441) < 5, `the square wave sounds at ${square} Hz`);
    assert.notEqual(sha(got.user), sha(got.before));
    assert.equal(sha(got.back), sha(got.before));
  });

  test('a file that is no bank is refused and the bank in use stays', async () => {
    const got = await inPage(async (wmd) => {
      const refused = [];
      for (const bytes of [new Uint8Array(0), new TextEncoder().encode('RIFF....sfbk not really a bank'), new Uint8Array(4096).fill(7)]) {
        refused.push(await wmd.useSoundBank(new File([bytes], 'broken.sf2')).then(() => 'accepted', (e) => e.name));
      }
      return { refused, inUse: wmd.soundBankInUse() };
    }, [], tone);
    assert.deepEqual(got.refused, ['BankError', 'BankError', 'BankError']);
    assert.equal(got.inUse.builtIn, true);
  });
});
