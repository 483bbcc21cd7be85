// Takes a picture of the page, for the README and docs/browser.md: a WLK
// archive with an entry replaced and a WAVE entry playing, (--kind mlk) an
// MLK archive with a MIDI entry playing, or (--kind new) a new archive's
// list of dropped WAVE files.
//
//   node web/tools/page-screenshot.mjs [--width 1200] [--height 760, 1000 for mlk, 640 for new] [--scheme light|dark] [--lang en-US] [--kind wlk|mlk|new] [--out docs/browser.png]
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { mlk, plainWlk } from '../support/archives.mjs';
import { generalMidiSong } from '../support/midi.mjs';
import { launchBrowser } from '../support/browser.mjs';
import { wave } from '../support/packing.mjs';
import { clickOn, dropFiles, openPage, scratch, writeArchives, panels } from '../support/page.mjs';

const { values } = parseArgs({ options: {
  width: { type: 'string', default: '1200' },
  height: { type: 'string' },
  scheme: { type: 'string', default: 'light' },
  lang: { type: 'string', default: 'en-US' },
  kind: { type: 'string', default: 'wlk' },
  out: { type: 'string' },
} });
const music = values.kind === 'mlk';
const fresh = values.kind === 'new';
// The MIDI picture holds the sound bank above the panel and its table.
const height = Number(values.height ?? (music ? 1000 : fresh ? 640 : 760));
const out = values.out ?? (music ? 'docs/browser-midi.png' : fresh ? 'docs/browser-new.png' : 'docs/browser.png');

// A made-up archive of tones and silences in the three WLK sample formats;
// each tone swells and fades, so that its waveform has a shape.
function tone(length, period, seed) {
  const out = new Uint8Array(length);
  for (let i = 0; i < length; i++) {
    const swell = Math.sin((Math.PI * i) / length) * (0.6 + 0.4 * Math.cos((6 * Math.PI * i) / length));
    out[i] = 128 + Math.round(110 * swell * Math.sin((2 * Math.PI * i) / period)) + ((i * seed) & 3);
  }
  return out;
}
const archive = {
  name: 'BGM.WLK',
  bytes: plainWlk([
    { type: 0x0000, hz: 11025, data: tone(22050, 25, 1) },
    { type: 0x8000, hz: 22050, data: tone(88200, 50, 2) },
    { type: 0x4000, hz: 22050, data: tone(44100, 40, 3) },
    { type: 0x0000, hz: 11025, data: new Uint8Array(0) },
    { type: 0x8000, hz: 44100, data: tone(176400, 100, 4) },
    { type: 0x0000, hz: 22050, data: tone(33075, 30, 5) },
    { type: 0xa0ff, hz: 44100, data: tone(44100, 80, 6) },
  ]).bytes,
};

// Made-up game music: the busy General MIDI piece at several lengths.
const songs = {
  name: 'MUSIC.MLK',
  bytes: mlk([95, 142, 61, 180, 33].map((seconds) => ({ data: generalMidiSong(seconds) }))).bytes,
};

// WAVE files of tones, in formats of their own.
const waves = [
  { name: 'title.wav', bytes: wave({ rate: 22050, channels: 1, bits: 8, data: tone(44100, 50, 7) }) },
  { name: 'door.wav', bytes: wave({ rate: 11025, channels: 1, bits: 8, data: tone(11025, 20, 8) }) },
  { name: 'fanfare.wav', bytes: wave({ rate: 22050, channels: 2, bits: 8, data: tone(88200, 60, 9) }) },
];

const dir = scratch('screenshot');
const { browser, close } = await launchBrowser();
try {
  const session = await openPage(browser, { language: values.lang, viewport: { width: Number(values.width), height } });
  const { page } = session;
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: values.scheme }]);
  if (fresh) {
    // Three WAVE files dropped on the page, the last moved to the top, named.
    await dropFiles(page, '#drop-zone', waves);
    await page.waitForFunction(() => document.querySelectorAll('#new-list li').length === 3);
    await page.click('#new-list li:nth-child(3) [data-move="up"]');
    await page.click('#new-list li:nth-child(2) [data-move="up"]');
    await page.$eval('#new-name', (el) => { el.value = 'SE.WLK'; el.dispatchEvent(new Event('input', { bubbles: true })); });
  } else {
    await showArchive(page);
  }
  // The MIDI picture shows the sound bank above the panel; the new archive
  // its section; the other, the panel's table.
  await page.evaluate((top) => {
    document.activeElement.blur();
    document.querySelector(top).scrollIntoView({ block: 'start' });
  }, music ? '#bank' : fresh ? '#new-archive' : 'section.archive');
  await new Promise((r) => setTimeout(r, 300));
  fs.mkdirSync(path.dirname(path.resolve(out)), { recursive: true });
  await page.screenshot({ path: out });
  await session.finish();
  console.log(`wrote ${out}`);
} finally {
  await close();
  fs.rmSync(dir, { recursive: true, force: true });
}

async function showArchive(page) {
  await (await page.$('#file-input')).uploadFile(...writeArchives(dir, [music ? songs : archive]));
  const [panel] = await panels(page, 1);
  // Scrolling a table draws its rows anew: clickOn finds each control again
  // once it is in view.
  await clickOn(panel, 'input[data-select="1"]');
  await clickOn(panel, `input[data-select="${music ? 3 : 4}"]`);
  if (music) {
    await panel.$eval('tr[data-index="1"] [data-action="play"]', (el) => el.click());
    await page.waitForFunction(() => document.getElementById('midi-time').textContent.startsWith('0:03'), { timeout: 20000 });
  } else {
    // A tone of its own dropped on entry 2 (converted to its format), the
    // table sorted by length, an entry playing with its waveform, paused part way.
    await dropFiles(page, 'section.archive tr[data-index="2"]', [waves[0]]);
    await page.waitForSelector('section.archive tr.replaced');
    await clickOn(panel, '[data-sort="length"]');
    await clickOn(panel, 'tr[data-index="5"] [data-action="play"]');
    await page.waitForFunction(() => document.getElementById('player').readyState >= 1);
    await page.evaluate(() => {
      const player = document.getElementById('player');
      player.pause();
      player.currentTime = player.duration * 0.4;
    });
  }
}
