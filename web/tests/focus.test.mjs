// Where the focus and the scroll go, from file:// in the headless browser:
// after a row's WAVE render, after "Back to the built-in bank", after Close
// and after a save, each back on the control or row the user was on, or on
// its nearest neighbour, with the scroll kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { songArchive } from './midi-cases.mjs';
import { layoutCases } from './page-archives.mjs';
import { dat } from '../support/archives.mjs';
import { chooseArchives, openPage, pagePath } from '../support/page.mjs';
import { squareWaveBank } from '../support/soundfont.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const suite = pageSuite('focus', [pagePath]);

const open = (page, cases) => chooseArchives(page, suite.dir, cases);

// The focused element, told by what a user sees of it.
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return {
    tag: el.tagName, id: el.id || null, action: el.dataset?.action ?? null,
    row: el.closest?.('tr')?.dataset.index ?? null, panel: el.closest?.('section.archive')?.querySelector('h2').textContent ?? null,
  };
});

// Enter on a control, as the keyboard reaches it.
async function enterOn(page, selector) {
  await page.evaluate((s) => {
    const el = document.querySelector(s);
    el.scrollIntoView({ block: 'center' });
    el.focus();
  }, selector);
  await page.keyboard.press('Enter');
}

test('after a row\'s WAVE render the focus is back on that row', async () => {
  const session = await openPage(suite.browser);
  const { page } = session;
  await open(page, [songArchive()]);
  await enterOn(page, 'tr[data-index="1"] [data-action="save-wave"]');
  await session.download('SONG001.wav', 30000);
  await page.waitForFunction(() => !document.querySelector('.progress') && document.querySelector('.status').textContent.trim(), { timeout: 30000 });
  const { row, panel } = await focused(page);
  assert.deepEqual({ row, panel }, { row: '1', panel: 'SONG.MLK' }, 'on the row, or its WAVE button');
  await finish(session);
});

test('"Back to the built-in bank" hides itself and hands the focus to the choice of a bank', async () => {
  const bankFile = path.join(suite.dir, 'square.sf2');
  fs.writeFileSync(bankFile, squareWaveBank({ name: 'Square Test' }));
  const session = await openPage(suite.browser);
  const { page } = session;
  await (await page.$('#bank-input')).uploadFile(bankFile);
  await page.waitForFunction(() => document.querySelector('#bank-status').textContent === 'Now using Square Test.', { timeout: 15000 });
  await enterOn(page, '#bank-back');
  await page.waitForFunction(() => document.getElementById('bank-back').hidden, { timeout: 15000 });
  assert.equal((await focused(page)).id, 'bank-input', 'the bank chooser has the focus, not the page');
  await finish(session);
});

test('Close hands the focus to the panel that takes its place, and the page stays where it was', async () => {
  const session = await openPage(suite.browser, { viewport: { width: 1280, height: 700 } });
  const { page } = session;
  const cases = layoutCases().filter((c) => ['BGM.WLK', 'se.wlk', 'VOICES.WLK'].includes(c.name));
  await open(page, cases);
  await enterOn(page, 'section.archive:nth-of-type(2) [data-action="close"]');
  const before = await page.evaluate(() => window.scrollY);
  assert.ok(before > 0, 'the page was scrolled to the second panel');
  await page.waitForFunction(() => document.querySelectorAll('section.archive').length === 2);
  const after = await page.evaluate(() => window.scrollY);
  assert.deepEqual(await focused(page), { tag: 'H2', id: 'archive-3-title', action: null, row: null, panel: 'VOICES.WLK' });
  assert.ok(Math.abs(after - before) < 50, `the page did not jump (${before} then ${after})`);
  // The last panel closed: the one before it.
  await enterOn(page, 'section.archive:nth-of-type(2) [data-action="close"]');
  assert.equal((await focused(page)).panel, 'BGM.WLK');
  await finish(session);
});

test('a save started from deep in a long table leaves the table scrolled where it was, its cursor row in view', async () => {
  const long = { name: 'LONG.DAT', bytes: dat(Array.from({ length: 300 }, (_, i) => ({ start: 64 + i, length: 2000 }))).bytes };
  const session = await openPage(suite.browser);
  const { page } = session;
  const [panel] = await open(page, [long]);
  await panel.evaluate((p) => {
    p.querySelector('tbody tr').focus();
  });
  for (let i = 0; i < 4; i++) await page.keyboard.press('PageDown');
  const before = await panel.evaluate((p) => ({ scroll: p.querySelector('.table-wrap').scrollTop, row: document.activeElement.dataset.index }));
  assert.ok(before.scroll > 0 && Number(before.row) > 20, `deep in the table: ${JSON.stringify(before)}`);
  // S saves the row under the cursor; the ZIP of all the others goes from its button.
  await page.keyboard.press('s');
  await session.download(`LONG${before.row.padStart(3, '0')}.wav`);
  await page.waitForFunction((p) => !p.querySelector('.progress') && p.querySelector('.status').textContent.trim(), { timeout: 20000 }, panel);
  const after = await panel.evaluate((p) => {
    const wrap = p.querySelector('.table-wrap');
    const row = document.activeElement;
    const box = row.getBoundingClientRect();
    const view = wrap.getBoundingClientRect();
    return { scroll: wrap.scrollTop, row: row.dataset?.index, inView: box.top >= view.top - 0.5 && box.bottom <= view.bottom + 0.5 };
  });
  assert.deepEqual(after, { scroll: before.scroll, row: before.row, inView: true });
  await panel.evaluate((p) => p.querySelector('[data-action="zip-all"]').focus());
  await page.keyboard.press('Enter');
  await session.download('LONG.zip');
  await page.waitForFunction((p) => !p.querySelector('.progress') && p.querySelector('.status').textContent.trim(), { timeout: 20000 }, panel);
  assert.equal(await panel.evaluate((p) => p.querySelector('.table-wrap').scrollTop), before.scroll, 'the ZIP left the table as it was');
  assert.equal((await focused(page)).action, 'zip-all');
  await finish(session);
});
