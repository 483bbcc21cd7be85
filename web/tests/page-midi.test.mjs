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
import { openPage, panels, readPanel, pagePath } from '../support/page.mjs';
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

async function press(page, selector) {
  const control = await page.$(selector);
  assert.ok(control, `${selector} is on the page`);
  await control.evaluate((el) => el.scrollIntoView({ block: 'center' }));
  await control.click();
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
  assert.ok(shown.rows.every((r) => r.playable));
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
  await press(page, 'section.archive [data-action="wave-all"]');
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
  await press(page, rowButton(1, 'play'));
  await waitFor(page, () => !document.querySelector('#midi-controls').hidden, 'the MIDI controls');
  assert.equal(await page.$eval('#now-playing', (el) => el.textContent), 'Playing SONG001.mid from SONG.MLK', 'the player names the entry and its archive');
  assert.match(await page.$eval('#midi-time', (el) => el.textContent), / \/ 0:09$/);
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:01'), 'the position to reach 0:01');
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:02'), 'the position to reach 0:02');

  await press(page, '#midi-toggle');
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
  await press(page, '#midi-toggle');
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

  await press(page, '#player-close');
  assert.equal(await page.$eval('#player-bar', (el) => el.hidden), true);
  await finish(session);
});

test('with Loop on, a MIDI entry plays on past its end from its loop point', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await openSongs(page);
  await page.$eval('#player-loop', (el) => el.click());
  await press(page, rowButton(0, 'play'));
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
  await press(page, rowButton(1, 'save-wave'));
  const wave = readWave(await session.download('SONG001.wav', 30000));
  assert.ok(Math.abs(wave.seconds - PLAIN_SONG.duration) <= 0.01 * PLAIN_SONG.duration);
  await page.$eval('section.archive [data-select="0"]', (el) => el.click());
  await page.$eval('section.archive [data-select="1"]', (el) => el.click());
  await press(page, 'section.archive [data-action="wave-selected"]');
  const members = unzipSync(new Uint8Array(await session.download('SONG.zip', 30000)));
  assert.deepEqual(Object.keys(members), ['SONG000.wav', 'SONG001.wav']);
  assert.ok(Math.abs(readWave(members['SONG000.wav']).seconds - LOOP_SONG.duration) <= 0.01 * LOOP_SONG.duration);
  assert.ok(Buffer.compare(Buffer.from(members['SONG001.wav']), Buffer.from(await session.download('SONG001.wav'))) === 0);
  assert.match(await page.$eval('section.archive .status', (el) => el.textContent), /^SONG\.zip is made and handed to the browser's downloads\.$/);
  await finish(session);
});

test('damaged entries say why they neither play nor render, in the page language, and the page goes on', async () => {
  const cases = [
    ['en-US', 2, 'This entry is not a MIDI file'], ['en-US', 3, 'This MIDI file is cut short'], ['en-US', 4, 'This entry has length 0'],
    ['ja-JP', 2, 'この項目は MIDI ファイルではない'], ['ja-JP', 3, '途中で切れている'], ['ja-JP', 4, '長さ 0'],
  ];
  for (const language of ['en-US', 'ja-JP']) {
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    await openSongs(page);
    for (const [, index, words] of cases.filter(([l]) => l === language)) {
      for (const action of ['play', 'save-wave']) {
        await press(page, rowButton(index, action));
        await waitFor(page, (w) => document.querySelector('section.archive .status .message')?.textContent.includes(w),
          `${language} entry ${index} ${action}: "${words}"`, 15000, words);
        await page.evaluate(() => { document.querySelector('section.archive .status').innerHTML = ''; });
      }
    }
    assert.equal(await page.$eval('#player-bar', (el) => el.hidden), true, 'nothing plays');
    await press(page, rowButton(1, 'play'));
    await waitFor(page, () => !document.querySelector('#midi-controls').hidden, 'a good entry to play after the damaged ones');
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
  await press(page, rowButton(1, 'save-wave'));
  const wave = readWave(await session.download('SONG001.wav', 30000));
  const hz = pitch(wave.samples);
  assert.ok(Math.abs(hz - 441 * 2 ** ((72 - 69) / 12)) < 8, `the first note sounds at ${hz} Hz, as the square wave at key 72`);

  await press(page, '#bank-back');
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
  await press(page, rowButton(1, 'play'));
  await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:01'), 'the entry to play');
  await (await page.$('#bank-input')).uploadFile(bankFile);
  await waitFor(page, () => document.querySelector('#bank-status').textContent === 'Now using Square Test.', 'the bank to be taken');
  assert.equal(await page.$eval('#player-bar', (el) => el.hidden), true, 'the player closed');
  assert.equal(await page.$('section.archive .status .message'), null, 'no message');
  await press(page, rowButton(1, 'play'));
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
    await press(page, rowButton(1, 'play'));
    await waitFor(page, (w) => document.querySelector('#bank-status').textContent.includes(w), `the bank's failure told (${language})`, 15000, words);
    assert.match(await page.$eval('#bank-name', (el) => el.textContent), /^FluidR3Mono GM, made smaller/, 'the built-in bank in use again');
    assert.equal(await page.$eval('#bank-back', (el) => el.hidden), true);
    assert.equal(await page.$eval('section.archive .status .message .tool-text', (el) => el.textContent), words, 'the panel says why nothing played');
    // The page goes on: the next Play plays with the built-in bank.
    await press(page, rowButton(1, 'play'));
    await waitFor(page, () => document.querySelector('#midi-time').textContent.startsWith('0:01'), `the entry to play with the built-in bank (${language})`);
    // And the broken bank is forgotten: the next visit starts with the built-in one.
    await page.reload({ waitUntil: 'load' });
    await waitFor(page, () => /FluidR3Mono/.test(document.querySelector('#bank-name').textContent), `the built-in bank after a reload (${language})`);
    await finish(session, { reloads: 2 });
  }
});
