// Takes a picture of the page with an archive open, for the README.
//
//   node web/tools/page-screenshot.mjs [--width 1100] [--height 760] [--scheme light|dark] [--lang en-US] [--out docs/browser.png]
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { plainWlk } from '../support/archives.mjs';
import { launchBrowser } from '../support/browser.mjs';
import { openPage, scratch, writeArchives, panels } from '../support/page.mjs';

const { values } = parseArgs({ options: {
  width: { type: 'string', default: '1100' },
  height: { type: 'string', default: '760' },
  scheme: { type: 'string', default: 'light' },
  lang: { type: 'string', default: 'en-US' },
  out: { type: 'string', default: 'docs/browser.png' },
} });

// A made-up archive of tones and silences in the three WLK sample formats.
function tone(length, period, seed) {
  const out = new Uint8Array(length);
  for (let i = 0; i < length; i++) out[i] = 128 + Math.round(90 * Math.sin((2 * Math.PI * i) / period)) + ((i * seed) & 3);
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

const dir = scratch('screenshot');
const { browser, close } = await launchBrowser();
try {
  const session = await openPage(browser, { language: values.lang, viewport: { width: Number(values.width), height: Number(values.height) } });
  const { page } = session;
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: values.scheme }]);
  await (await page.$('#file-input')).uploadFile(...writeArchives(dir, [archive]));
  const [panel] = await panels(page, 1);
  await (await panel.$('input[data-select="1"]')).click();
  await (await panel.$('input[data-select="4"]')).click();
  await (await panel.$('tr[data-index="1"] [data-action="play"]')).click();
  await page.waitForFunction(() => document.getElementById('player').readyState >= 1);
  await page.evaluate(() => document.activeElement.blur());
  fs.mkdirSync(path.dirname(path.resolve(values.out)), { recursive: true });
  await page.screenshot({ path: values.out });
  await session.finish();
  console.log(`wrote ${values.out}`);
} finally {
  await close();
  fs.rmSync(dir, { recursive: true, force: true });
}
