// MIDI entries in the page, opened from file://: the table's durations and
// track counts, Play with its position, pause, seek and Loop, Save as WAVE
// (one entry and a ZIP), the damaged entries' messages in both languages,
// and the user's own sound bank, kept across a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { unzipSync } from 'fflate';

import { LOOP_SONG, PLAIN_SONG, songArchive } from './midi-cases.mjs';
import { clickOn, openPage, panels, readPanel, pagePath } from '../support/page.mjs';
import { mlk } from '../support/archives.mjs';
import { controller, note, program, smf, track } from '../support/midi.mjs';
import { squareWaveBank } from '../support/soundfont.mjs';
import { finish, pageSuite } from './page-suite.mjs';

let archivePath;
const suite = pageSuite('midi', [pagePath], ({ dir }) => {
  const archive = songArchive();
  archivePath = path.join(dir, archive.name);
  fs.writeFileSync(archivePath, archive.bytes);
});

// The panel once its MIDI facts are in (the grid busy no more).
async function openSongs(page) {
  await (await page.$('#file-input')).uploadFile(archivePath);
  const [panel] = await panels(page, 1);
  await waitFor(page, () => !document.querySelector('section.archive table[aria-busy]'), 'the MIDI facts');
  return panel;
}

const rowButton = (index, action) => `section.archive tr[data-index="${index}"] [data-action="${action}"]`;

// The player's time as seconds: "m:ss / m:ss".
async function position(page) {
  const text = await page.$eval('#midi-time', (el) => el.textContent);
  const [m, s] = text.split(' / ')[0].split(':').map(Number);
  return m * 60 + s;
}

async function waitFor(page, fn, what, timeout = 15000, ...args) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 50 }, ...args);
  } catch {
    assert.fail(`waited in vain for ${what}`);
  }
}

function readWave(bytes) {
  const b = Buffer.from(bytes);
  assert.equal(b.toString('latin1', 0, 4), 'RIFF');
  assert.equal(b.toString('latin1', 8, 12), 'WAVE');
  assert.deepEqual([b.readUInt16LE(20), b.readUInt16LE(22), b.readUInt32LE(24), b.readUInt16LE(34)], [1, 2, 44100, 16]);
  assert.equal(b.readUInt32LE(40), b.length - 44);
  return { seconds: (b.length - 44) / 4 / 44100, samples: new Int16Array(b.buffer.slice(b.byteOffset + 44, b.byteOffset + b.length)) };
}

test('the table shows each MIDI entry with its track count and its duration by the tempo map', async () => {
  const session = await openPage(suite.browser);
  const shown = await readPanel(await openSongs(session.page));
  assert.deepEqual(shown.rows.map((r) => [r.cells[3], r.cells[5]]), [
    ['MIDI, 3 tracks', `${LOOP_SONG.duration.toFixed(2)} s`],
    ['MIDI, 1 track', `${PLAIN_SONG.duration.toFixed(2)} s`],
    ['MIDI', '—'], ['MIDI', '—'], ['MIDI', '—'],
  ]);
  assert.deepEqual(shown.rows.map((r) => r.playable), [true, true, false, false, false]);
  await finish(session);
});

// Run in the page first: the engine's worker gets the request for the MIDI
// facts only when the test calls releaseFacts().
function holdFacts() {
  const post = Worker.prototype.postMessage;
  const held = [];
  Worker.prototype.postMessage = function (data, ...rest) {
    if (data?.op === 'midi') held.push(() => post.call(this, data, ...rest));
    else post.call(this, data, ...rest);
  };
  window.factsAsked = () => held.length;
  window.releaseFacts = () => held.splice(0).forEach((send) => send());
}

test('the table is drawn before the MIDI facts, which fill its rows as they come without moving focus or scroll', async () => {
  const session = await openPage(suite.browser, { before: holdFacts });
  const { page } = session;
  await (await page.$('#file-input')).uploadFile(archivePath);
  const [panel] = await panels(page, 1);
  await waitFor(page, () => window.factsAsked() === 1, 'the request for the facts');
  const early = await readPanel(panel);
  assert.deepEqual(early.rows.map((r) => [r.cells[3], r.cells[5]]), Array(5).fill(['MIDI', '—']));
  assert.ok(early.rows.every((r) => r.playable));
  assert.equal(await page.$eval('section.archive table', (el) => el.getAttribute('aria-busy')), 'true');
  // The user is on the second row, the table scrolled by a little.
  await page.$eval('section.archive tr[data-index="0"]', (el) => el.focus());
  await page.keyboard.press('ArrowDown');
  const before = await page.evaluate(() => {
    const wrap = document.querySelector('section.archive .table-wrap');
    wrap.scrollTop = 5;
    window.focusedRow = document.activeElement;
    return { row: document.activeElement.dataset.index, scroll: wrap.scrollTop, top: document.activeElement.getBoundingClientRect().top };
  });
  assert.equal(before.row, '1');
  await page.evaluate(() => window.releaseFacts());
  await waitFor(page, () => !document.querySelector('section.archive table[aria-busy]'), 'the MIDI facts');
  const late = await readPanel(panel);
  assert.deepEqual(late.rows.map((r) => [r.cells[3], r.cells[5]]).slice(0, 2), [
    ['MIDI, 3 tracks', `${LOOP_SONG.duration.toFixed(2)} s`],
    ['MIDI, 1 track', `${PLAIN_SONG.duration.toFixed(2)} s`],
  ]);
  const after = await page.evaluate(() => ({
    same: document.activeElement === window.focusedRow,
    scroll: document.querySelector('section.archive .table-wrap').scrollTop,
    top: window.focusedRow.getBoundingClientRect().top,
  }));
  assert.deepEqual(after, { same: true, scroll: before.scroll, top: before.top });
  await finish(session);
});

test('"Save all as WAVE" pressed before the MIDI facts are in waits for them and saves every entry that plays', async () => {
  const session = await openPage(suite.browser, { before: holdFacts });
  const { page } = session;
  await (await page.$('#file-input')).uploadFile(archivePath);
  await panels(page, 1);
  await waitFor(page, () => window.factsAsked() === 1, 'the request for the facts');
  await clickOn(page, 'section.archive [data-action="wave-all"]');
  await new Promise((r) => setTimeout(r, 200));
  await page.evaluate(() => window.releaseFacts());
  const zip = unzipSync(new Uint8Array(await session.download('SONG.zip', 60000)));
  assert.deepEqual(Object.keys(zip), ['SONG000.wav', 'SONG001.wav']);
  await finish(session);
});

test('Play starts a MIDI entry, its position advances; pause holds it, seek moves it, Stop ends it', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await openSongs(page);
  await clickOn(page, rowButton(1, 'play'));
  await waitFor(page, () => !document.querySelector('#midi-controls').hidden, 'the MIDI controls');
  assert.equal(await page.$eval('#now-playing', (el) => el.textContent), 'Playing SONG001.mid from SONG.MLK', 'the player names the entry and its archive');
  assert.match(await page.$eval('#midi-time', (el) => el.textContent), / \/ 0:09$/);
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:01'), 'the position to reach 0:01');
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:02'), 'the position to reach 0:02');

  await clickOn(page, '#midi-toggle');
  // The audio clock stops a moment after the press.
  await new Promise((r) => setTimeout(r, 300));
  const held = await position(page);
  await new Promise((r) => setTimeout(r, 1200));
  assert.equal(await position(page), held, 'paused, the position stays');
  assert.equal(await page.$eval('#midi-toggle', (el) => el.textContent), 'Play');

  await page.$eval('#midi-seek', (el) => {
    el.value = '700';
    el.dispatchEvent(new Event('change', { bubbles: true }));
  });
  assert.equal(await position(page), 6, 'seeking to 70 % of 9.6 s');
  await clickOn(page, '#midi-toggle');
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:07'), 'the position to go on from the seek');

  // Seeks in quick succession while it plays: the last one wins and plays on.
  for (const [value, pause] of [['500', 40], ['300', 120], ['150', 0]]) {
    await page.$eval('#midi-seek', (el, v) => {
      el.value = v;
      el.dispatchEvent(new Event('change', { bubbles: true }));
    }, value);
    await new Promise((r) => setTimeout(r, pause));
  }
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:03'), 'the position to go on from the last seek');

  await clickOn(page, '#player-close');
  assert.equal(await page.$eval('#player-bar', (el) => el.hidden), true);
  await finish(session);
});

test('with Loop on, a MIDI entry plays on past its end from its loop point', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await openSongs(page);
  await page.$eval('#player-loop', (el) => el.click());
  await clickOn(page, rowButton(0, 'play'));
  await waitFor(page, () => !document.querySelector('#midi-controls').hidden, 'the MIDI controls');
  await page.$eval('#midi-seek', (el) => {
    el.value = '900';
    el.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:10'), 'the position to near the end');
  // Past the end (10.67 s) the position comes back to the loop point (2 s).
  await waitFor(page, () => /^0:0[2-4] /.test(document.querySelector('#midi-time').textContent), 'the position to come back to the loop point');
  assert.equal(await page.$eval('#player-bar', (el) => el.hidden), false);
  await finish(session);
});

test('Save as WAVE gives one entry as WAVE, and a selection as a ZIP of WAVE files', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await openSongs(page);
  await clickOn(page, rowButton(1, 'save-wave'));
  const wave = readWave(await session.download('SONG001.wav', 30000));
  assert.ok(Math.abs(wave.seconds - PLAIN_SONG.duration) <= 0.01 * PLAIN_SONG.duration);
  await page.$eval('section.archive [data-select="0"]', (el) => el.click());
  await page.$eval('section.archive [data-select="1"]', (el) => el.click());
  await clickOn(page, 'section.archive [data-action="wave-selected"]');
  const members = unzipSync(new Uint8Array(await session.download('SONG.zip', 30000)));
  assert.deepEqual(Object.keys(members), ['SONG000.wav', 'SONG001.wav']);
  assert.ok(Math.abs(readWave(members['SONG000.wav']).seconds - LOOP_SONG.duration) <= 0.01 * LOOP_SONG.duration);
  assert.ok(Buffer.compare(Buffer.from(members['SONG001.wav']), Buffer.from(await session.download('SONG001.wav'))) === 0);
  assert.match(await page.$eval('section.archive .status', (el) => el.textContent), /^SONG\.zip is made and handed to the browser's downloads\.$/);
  await finish(session);
});

test('damaged entries are marked in their rows, in the page language, with neither Play nor WAVE, as soon as the MIDI facts are in', async () => {
  const cases = [
    ['en-US', ['Not a MIDI file', 'MIDI file cut short', 'No sound: length 0']],
    ['ja-JP', ['MIDI ファイルではありません', '途中で切れた MIDI ファイル', '音なし：長さ 0']],
  ];
  for (const [language, reasons] of cases) {
    // The facts held back at first: the rows fill in where they are drawn.
    const session = await openPage(suite.browser, { language, before: holdFacts });
    const { page } = session;
    await (await page.$('#file-input')).uploadFile(archivePath);
    const [panel] = await panels(page, 1);
    await waitFor(page, () => window.factsAsked() === 1, 'the request for the facts');
    await page.evaluate(() => window.releaseFacts());
    await waitFor(page, () => !document.querySelector('section.archive table[aria-busy]'), 'the MIDI facts');
    const rows = (await readPanel(panel)).rows;
    const marks = await page.$$eval('section.archive tbody tr', (trs) => trs.map((tr) => ({
      why: tr.querySelector('.why')?.textContent ?? null,
      wave: Boolean(tr.querySelector('[data-action="save-wave"]')),
      save: Boolean(tr.querySelector('[data-action="save"]')),
    })));
    assert.deepEqual(marks.map((m) => m.why), [null, null, ...reasons], language);
    assert.deepEqual(rows.map((r) => r.playable), [true, true, false, false, false], language);
    assert.deepEqual(marks.map((m) => m.wave), [true, true, false, false, false], language);
    assert.ok(marks.every((m) => m.save), `${language}: Save stays on every row`);
    // Enter on a damaged row plays nothing; the page goes on.
    await page.$eval('section.archive tr[data-index="0"]', (el) => el.focus());
    for (let k = 0; k < 3; k++) await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.index), '3');
    await page.keyboard.press('Enter');
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await page.$eval('#player-bar', (el) => el.hidden), true, 'nothing plays');
    await clickOn(page, rowButton(1, 'play'));
    await waitFor(page, () => !document.querySelector('#midi-controls').hidden, 'a good entry to play after the damaged ones');
    await finish(session);
  }
});

test('going on to the next entry skips the damaged ones, and Next is off past the last that plays', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await openSongs(page);
  await clickOn(page, rowButton(1, 'play'));
  await waitFor(page, () => !document.querySelector('#midi-controls').hidden, 'the MIDI controls');
  // Entries 2 to 4 are damaged: nothing plays after entry 1.
  assert.equal(await page.$eval('#player-next', (el) => el.disabled), true);
  assert.equal(await page.$eval('#player-previous', (el) => el.disabled), false);
  await finish(session);
});

test('"Save selected as WAVE" with a damaged entry saves the others and names it; with only damaged ones it names them and saves nothing; both in the language shown after a switch', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await openSongs(page);
  for (const index of [1, 2]) await page.$eval(`section.archive [data-select="${index}"]`, (el) => el.click());
  await clickOn(page, 'section.archive [data-action="wave-selected"]');
  const members = unzipSync(new Uint8Array(await session.download('SONG.zip', 30000)));
  assert.deepEqual(Object.keys(members), ['SONG001.wav']);
  await waitFor(page, () => /SONG\.zip is made and handed to the browser's downloads/.test(document.querySelector('section.archive .status').textContent), 'the status');
  assert.match(await page.$eval('section.archive .status', (el) => el.textContent), /Left out, as they cannot be played: SONG002\.mid \(Not a MIDI file\)\./);
  // A language switch puts the note, and why the entry was left out, in Japanese.
  await page.click('#language');
  await waitFor(page, () => document.querySelector('section.archive .status').textContent.includes('ダウンロードに渡しました'), 'the status in Japanese');
  assert.match(await page.$eval('section.archive .status', (el) => el.textContent), /再生できないため、次の項目は入れていません：SONG002\.mid \(MIDI ファイルではありません\)。/);
  await page.click('#language');
  await waitFor(page, () => /Left out, as they cannot be played: SONG002\.mid \(Not a MIDI file\)\./.test(document.querySelector('section.archive .status').textContent), 'the status in English again');
  // Only damaged ones: no job, no file, and their names.
  await page.$eval('section.archive [data-select="1"]', (el) => el.click());
  await page.$eval('section.archive [data-select="4"]', (el) => el.click());
  await clickOn(page, 'section.archive [data-action="wave-selected"]');
  await waitFor(page, () => /None of these entries can be played/.test(document.querySelector('section.archive .status').textContent), 'the refusal');
  const status = await page.$eval('section.archive .status', (el) => el.textContent);
  assert.match(status, /SONG002\.mid \(Not a MIDI file\), SONG004\.mid \(No sound: length 0\)/);
  assert.equal(await page.$('section.archive .progress'), null);
  await page.click('#language');
  await waitFor(page, () => /どの項目も再生できないため、WAVE ファイルは作りませんでした：SONG002\.mid \(MIDI ファイルではありません\), SONG004\.mid \(音なし：長さ 0\)。/
    .test(document.querySelector('section.archive .status').textContent), 'the refusal in Japanese');
  await finish(session);
});

test('a browser that keeps the sound output suspended is said so in both languages, and Try again plays once it starts', async () => {
  // The audio context's resume() is held back until the test lets it go.
  const suspend = () => {
    const resume = AudioContext.prototype.resume;
    window.soundAllowed = false;
    AudioContext.prototype.resume = function () {
      return window.soundAllowed ? resume.call(this) : Promise.resolve();
    };
    // The context starts suspended, as in a browser that refuses sound.
    const Original = AudioContext;
    window.AudioContext = class extends Original {
      constructor(...args) {
        super(...args);
        if (!window.soundAllowed) this.suspend();
      }
    };
  };
  for (const [language, words, again] of [['en-US', 'The browser did not start the sound', 'Try again'], ['ja-JP', 'ブラウザーが音の出力を始めませんでした', 'もう一度試す']]) {
    const session = await openPage(suite.browser, { language, before: suspend });
    const { page } = session;
    await openSongs(page);
    await clickOn(page, rowButton(1, 'play'));
    await waitFor(page, (w) => document.querySelector('section.archive .status .message')?.textContent.includes(w), `${language}: the sentence`, 15000, words);
    assert.equal(await page.$eval('#player-bar', (el) => el.hidden), true, `${language}: no player that seems to play`);
    const retry = 'section.archive .status [data-action="retry-play"]';
    assert.equal(await page.$eval(retry, (el) => el.textContent), again);
    await page.evaluate(() => { window.soundAllowed = true; });
    await clickOn(page, retry);
    await waitFor(page, () => document.querySelector('#midi-time')?.textContent.startsWith('0:01'), `${language}: the position to advance after Try again`);
    assert.equal(await page.$('section.archive .status .message'), null);
    await finish(session);
  }
});

test('WAVE files past 4 GiB are refused before any work: one file with its own sentence, a ZIP with the ZIP\'s, in both languages', async () => {
  // One note and a rest to the given hour: 44.1 kHz stereo is 635 MB an hour.
  const long = (hours) => smf([track([program(0, 0, 0), ...note(0, 480, 0, 60), controller(hours * 7200 * 480, 0, 7, 100)])]);
  const file = path.join(suite.dir, 'LONG.MLK');
  fs.writeFileSync(file, mlk([{ data: long(1) }, { data: long(3.5) }, { data: long(3.5) }]).bytes);
  const cases = [
    ['en-US', 'This WAVE file would be larger than 4 GiB', 'The ZIP would be larger than 4 GiB'],
    ['ja-JP', 'この WAVE ファイルは 4 GiB を超えてしまい', 'ZIP が 4 GiB を超えてしまい'],
  ];
  for (const [language, wave, zip] of cases) {
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    await (await page.$('#file-input')).uploadFile(file);
    await panels(page, 1);
    await waitFor(page, () => !document.querySelector('section.archive table[aria-busy]'), 'the MIDI facts');
    const status = () => page.$eval('section.archive .status', (el) => el.textContent);
    // The hour played ten times: 6.4 GB in one file.
    await page.$eval('section.archive [data-option="wave-loops"]', (el) => {
      el.value = '9';
      el.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await clickOn(page, rowButton(0, 'save-wave'));
    await waitFor(page, (w) => document.querySelector('section.archive .status').textContent.includes(w), `${language}: the WAVE's sentence`, 5000, wave);
    assert.doesNotMatch(await status(), /folder|フォルダー/, `${language}: one file gets no advice about folders`);
    assert.equal(await page.$('section.archive .progress'), null, `${language}: no job started`);
    // Two pieces of 3.5 hours, once each: 2.2 GB apiece, 4.4 GB together.
    await page.$eval('section.archive [data-option="wave-loops"]', (el) => {
      el.value = '0';
      el.dispatchEvent(new Event('change', { bubbles: true }));
    });
    for (const index of [1, 2]) await page.$eval(`section.archive [data-select="${index}"]`, (el) => el.click());
    await clickOn(page, 'section.archive [data-action="wave-selected"]');
    await waitFor(page, (w) => document.querySelector('section.archive .status').textContent.includes(w), `${language}: the ZIP's sentence`, 5000, zip);
    assert.equal(await page.$('section.archive .progress'), null, `${language}: no job started`);
    await finish(session);
  }
});

// The square-wave bank sounds at 441 Hz: zero crossings a second.
function pitch(samples) {
  let crossings = 0;
  const from = Math.floor(0.2 * 44100);
  const to = Math.floor(0.5 * 44100);
  for (let i = from + 1; i < to; i++) if ((samples[2 * i] < 0) !== (samples[2 * i - 2] < 0)) crossings++;
  return crossings / 2 / ((to - from) / 44100);
}

test("the user's bank is shown, used, kept across a reload, and the built-in one comes back on request", async () => {
  const bankFile = path.join(suite.dir, 'square.sf2');
  fs.writeFileSync(bankFile, squareWaveBank({ name: 'Square Test', programs: [0, 48, 73] }));
  const session = await openPage(suite.browser);
  const { page } = session;
  assert.match(await page.$eval('#bank-name', (el) => el.textContent), /^FluidR3Mono GM, made smaller \(built in, MIT licence\)$/);
  await (await page.$('#bank-input')).uploadFile(bankFile);
  await waitFor(page, () => document.querySelector('#bank-status').textContent === 'Now using Square Test.', 'the bank to be taken');
  assert.equal(await page.$eval('#bank-name', (el) => el.textContent), 'Square Test (your own, from square.sf2)');

  await page.reload({ waitUntil: 'load' });
  await waitFor(page, () => document.querySelector('#bank-name').textContent === 'Square Test (your own, from square.sf2)', 'the bank after the reload');
  await openSongs(page);
  await clickOn(page, rowButton(1, 'save-wave'));
  const wave = readWave(await session.download('SONG001.wav', 30000));
  const hz = pitch(wave.samples);
  assert.ok(Math.abs(hz - 441 * 2 ** ((72 - 69) / 12)) < 8, `the first note sounds at ${hz} Hz, as the square wave at key 72`);

  await clickOn(page, '#bank-back');
  assert.match(await page.$eval('#bank-name', (el) => el.textContent), /built in/);
  await waitFor(page, () => document.querySelector('#bank-status').textContent.startsWith('Now using FluidR3Mono'), 'the built-in bank to be taken');
  await page.reload({ waitUntil: 'load' });
  await waitFor(page, () => /built in/.test(document.querySelector('#bank-name').textContent), 'the built-in bank after the reload');
  await finish(session, { reloads: 2 });
});

test('taking another bank stops what plays, with no message, and the next Play uses it', async () => {
  const bankFile = path.join(suite.dir, 'square.sf2');
  fs.writeFileSync(bankFile, squareWaveBank({ name: 'Square Test', programs: [0, 48, 73] }));
  const session = await openPage(suite.browser);
  const { page } = session;
  await openSongs(page);
  await clickOn(page, rowButton(1, 'play'));
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:01'), 'the entry to play');
  await (await page.$('#bank-input')).uploadFile(bankFile);
  await waitFor(page, () => document.querySelector('#bank-status').textContent === 'Now using Square Test.', 'the bank to be taken');
  assert.equal(await page.$eval('#player-bar', (el) => el.hidden), true, 'the player closed');
  assert.equal(await page.$('section.archive .status .message'), null, 'no message');
  await clickOn(page, rowButton(1, 'play'));
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:01'), 'the entry to play with the new bank');
  await finish(session);
});

test('a file that is no bank is refused, says so, and the built-in bank stays', async () => {
  const broken = path.join(suite.dir, 'broken.sf2');
  fs.writeFileSync(broken, Buffer.from('RIFF\x10\x00\x00\x00sfbkLIST not a bank at all'));
  for (const [language, words] of [['en-US', 'broken.sf2 is not a sound bank this page can use'], ['ja-JP', 'broken.sf2 はこのページで使えるサウンドバンクではありません']]) {
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    await (await page.$('#bank-input')).uploadFile(broken);
    await waitFor(page, (w) => document.querySelector('#bank-status').textContent.includes(w), `the refusal in ${language}`, 15000, words);
    assert.match(await page.$eval('#bank-name', (el) => el.textContent), /FluidR3Mono/);
    await finish(session);
  }
});

test('a remembered bank that fails on first use after a reload says so, gives way to the built-in bank, and the page plays on', async () => {
  const cases = [
    ['en-US', 'Your own sound bank could not be read, so the built-in bank is used again.'],
    ['ja-JP', '自分のサウンドバンクが読み込めなかったので、内蔵のサウンドバンクに戻しました。'],
  ];
  for (const [language, words] of cases) {
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    // A bank kept on an earlier visit that has since become unreadable as a bank.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('wmdsplit', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('sound-bank');
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const db = request.result;
        const transaction = db.transaction('sound-bank', 'readwrite');
        const blob = new Blob(['RIFF\x10\x00\x00\x00sfbkLIST no bank any more']);
        transaction.objectStore('sound-bank').put({ blob, name: 'Gone Bank', fileName: 'gone.sf2' }, 'bank');
        transaction.oncomplete = () => { db.close(); resolve(); };
        transaction.onerror = () => reject(transaction.error);
      };
    }));
    await page.reload({ waitUntil: 'load' });
    await waitFor(page, () => document.querySelector('#bank-name').textContent.includes('Gone Bank'), `the remembered bank in use (${language})`);
    await openSongs(page);
    await clickOn(page, rowButton(1, 'play'));
    await waitFor(page, (w) => document.querySelector('#bank-status').textContent.includes(w), `the bank's failure told (${language})`, 15000, words);
    assert.match(await page.$eval('#bank-name', (el) => el.textContent), language === 'ja-JP' ? /^FluidR3Mono GM（小さくしたもの）/ : /^FluidR3Mono GM, made smaller/, 'the built-in bank in use again');
    assert.equal(await page.$eval('#bank-back', (el) => el.hidden), true);
    assert.equal(await page.$eval('section.archive .status .message .tool-text', (el) => el.textContent), words, 'the panel says why nothing played');
    // The page goes on: the next Play plays with the built-in bank.
    await clickOn(page, rowButton(1, 'play'));
    await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:01'), `the entry to play with the built-in bank (${language})`);
    // And the broken bank is forgotten: the next visit starts with the built-in one.
    await page.reload({ waitUntil: 'load' });
    await waitFor(page, () => /FluidR3Mono/.test(document.querySelector('#bank-name').textContent), `the built-in bank after a reload (${language})`);
    await finish(session, { reloads: 2 });
  }
});
