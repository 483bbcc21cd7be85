// The page at every size, from file:// in the headless browser: on a phone of
// 320 or 375 px every fact a row shows on a desktop is there to read, in
// both languages, and at 200 % and 400 % zoom (the CSS viewport of a
// 1280 x 900 window at that zoom) the player bar never hides the row the
// keyboard is on.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { layoutCases } from './page-archives.mjs';
import { dat, pattern, plainWlk } from '../support/archives.mjs';
import { chooseArchives, openPage, pagePath } from '../support/page.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const suite = pageSuite('sizes', [pagePath]);

const open = (page, cases) => chooseArchives(page, suite.dir, cases);

// A rate of 0 and an entry past the end: the notes a row may carry.
const NOTES = {
  name: 'RATE.WLK',
  bytes: plainWlk([{ type: 0x0000, hz: 0, data: pattern(500, 1) }, { type: 0x8000, hz: 22050, data: pattern(400, 2) }]).bytes,
};

// [width, browser language]
const PHONES = [[320, 'en-US'], [320, 'ja-JP'], [375, 'en-US'], [375, 'ja-JP']];

for (const [width, language] of PHONES) {
  test(`at ${width} px (${language}) every fact of every row is there to read, cut nowhere`, async () => {
    const session = await openPage(suite.browser, { language, viewport: { width, height: 740 } });
    const { page } = session;
    const cases = [...layoutCases().filter((c) => ['BGM.WLK', 'SOUNDS.DAT', 'SONG.MLK'].includes(c.name)), NOTES];
    await open(page, cases);
    const faults = await page.evaluate(() => {
      const found = [];
      const seen = (el) => {
        const style = getComputedStyle(el);
        const box = el.getBoundingClientRect();
        return style.display !== 'none' && style.visibility !== 'hidden' && box.width > 2 && box.height > 2;
      };
      for (const panel of document.querySelectorAll('section.archive')) {
        const name = panel.querySelector('h2').textContent;
        const wrap = panel.querySelector('.table-wrap');
        const rows = [...panel.querySelectorAll('tbody tr')];
        for (const [k, row] of rows.entries()) {
          // Each row in view of its table, one at a time, as a user scrolls to it.
          wrap.scrollTop = row.offsetTop;
          const rowBox = row.getBoundingClientRect();
          for (const cell of row.children) {
            if (!cell.textContent.trim()) continue;
            const box = cell.getBoundingClientRect();
            const what = `${name} row ${row.dataset.index} cell "${cell.textContent.trim()}"`;
            if (!seen(cell)) found.push(`${what}: not shown`);
            if (cell.scrollWidth > cell.clientWidth + 1 || cell.scrollHeight > cell.clientHeight + 1) found.push(`${what}: cut`);
            if (box.right > document.documentElement.clientWidth + 0.5 || box.left < -0.5) found.push(`${what}: off the screen`);
            if (box.bottom > rowBox.bottom + 0.5) found.push(`${what}: below its row`);
          }
          for (const note of row.querySelectorAll('.why, .past-end')) {
            if (!seen(note)) found.push(`${name} row ${row.dataset.index}: "${note.textContent}" not shown`);
          }
          const next = rows[k + 1];
          if (next && next.getBoundingClientRect().top < rowBox.bottom - 0.5 && next.offsetTop > row.offsetTop) found.push(`${name} row ${row.dataset.index}: overlaps the next`);
        }
      }
      if (document.documentElement.scrollWidth > document.documentElement.clientWidth) found.push('the page scrolls sideways');
      return found;
    });
    assert.deepEqual(faults, []);
    await finish(session);
  });
}

// A long table: the cursor can be taken far down it.
const LONG = { name: 'LONG.DAT', bytes: dat(Array.from({ length: 200 }, (_, i) => ({ start: 64 + i, length: 2000 }))).bytes };

// [zoom, CSS width, CSS height] of a 1280 x 900 window.
const ZOOMS = [[200, 640, 450], [400, 320, 225]];

for (const [zoom, width, height] of ZOOMS) {
  test(`at ${zoom} % zoom the player bar never hides the row the keyboard is on`, async () => {
    const session = await openPage(suite.browser, { viewport: { width, height } });
    const { page } = session;
    const [panel] = await open(page, [LONG]);
    await panel.evaluate((p) => {
      const row = p.querySelector('tr[data-index="0"]');
      row.scrollIntoView({ block: 'center' });
      row.focus();
    });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.getElementById('player-bar').hidden, { timeout: 10000 });
    await page.waitForFunction(() => document.getElementById('now-playing').textContent.startsWith('Playing'), { timeout: 10000 });
    const hidden = [];
    for (let step = 0; step < 12; step++) {
      await page.keyboard.press(step < 8 ? 'ArrowDown' : 'PageDown');
      await new Promise((r) => setTimeout(r, 50));
      const where = await page.evaluate(() => {
        const row = document.activeElement;
        const box = row.getBoundingClientRect();
        const wrap = row.closest('.table-wrap').getBoundingClientRect();
        const bar = document.getElementById('player-bar');
        const fixed = getComputedStyle(bar).position === 'fixed';
        const bottom = fixed ? bar.getBoundingClientRect().top : innerHeight;
        return {
          row: row.dataset?.index, top: box.top, bottom: box.bottom, limit: Math.min(bottom, wrap.bottom), floor: Math.max(0, wrap.top),
        };
      });
      if (where.top < where.floor - 0.5 || where.bottom > where.limit + 0.5) hidden.push(where);
    }
    assert.deepEqual(hidden, [], 'the focused row is in full view after every move');
    await finish(session);
  });
}
