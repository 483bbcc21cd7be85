// The page at every size, from file:// in the headless browser: on a phone of
// 320 or 375 px and on a desktop of 1200 px every fact a row shows, a
// replaced row's note among them, and every button of the player are there
// to read, in both languages, and at 200 % and 400 % zoom (the CSS viewport of a
// 1280 x 900 window at that zoom) the player bar never hides the row the
// keyboard is on.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { layoutCases } from './page-archives.mjs';
import { dat, mlk, pattern, plainWlk } from '../support/archives.mjs';
import { generalMidiSong } from '../support/midi.mjs';
import { chooseArchives, dropFiles, openPage, pagePath } from '../support/page.mjs';
import { tone } from '../support/packing.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const suite = pageSuite('sizes', [pagePath]);

const open = (page, cases) => chooseArchives(page, suite.dir, cases);

// A rate of 0 and an entry past the end: the notes a row may carry.
const NOTES = {
  name: 'RATE.WLK',
  bytes: plainWlk([{ type: 0x0000, hz: 0, data: pattern(500, 1) }, { type: 0x8000, hz: 22050, data: pattern(400, 2) }]).bytes,
};

// Songs that play, for the player's MIDI controls: the second one's longer
// name and time leave its Pause button least room.
const SONGS = { name: 'MUSIC.MLK', bytes: mlk([{ data: generalMidiSong(30) }, { data: generalMidiSong(142) }]).bytes };

// [width, browser language]: two phones and a desktop.
const SIZES = [[320, 'en-US'], [320, 'ja-JP'], [375, 'en-US'], [375, 'ja-JP'], [1200, 'en-US'], [1200, 'ja-JP']];

for (const [width, language] of SIZES) {
  test(`at ${width} px (${language}) every fact of every row and every button of the player is there to read, cut nowhere`, async () => {
    const session = await openPage(suite.browser, { language, viewport: { width, height: 740 } });
    const { page } = session;
    const cases = [...layoutCases().filter((c) => ['BGM.WLK', 'SOUNDS.DAT', 'SONG.MLK'].includes(c.name)), NOTES, SONGS];
    await open(page, cases);
    // A replaced row carries the name of the file that replaces it (BGM.WLK's panel comes first).
    await dropFiles(page, 'section.archive tr[data-index="0"]', [{ name: 'opening-fanfare.wav', bytes: tone({ seconds: 0.1 }) }]);
    await page.waitForSelector('section.archive tr.replaced .replaced-mark', { timeout: 20000 });
    // A MIDI entry playing: the player shows its Pause button too.
    const play = await page.waitForFunction(() => {
      const songs = [...document.querySelectorAll('section.archive')].find((p) => p.querySelector('h2').textContent === 'MUSIC.MLK');
      songs.scrollIntoView();
      return songs.querySelector('tr[data-index="1"] [data-action="play"]');
    }, { timeout: 20000 });
    await play.evaluate((el) => el.click());
    await page.waitForFunction(() => !document.getElementById('midi-controls').hidden, { timeout: 20000 });
    const faults = await page.evaluate(() => {
      const found = [];
      const seen = (el) => {
        const style = getComputedStyle(el);
        const box = el.getBoundingClientRect();
        return style.display !== 'none' && style.visibility !== 'hidden' && box.width > 2 && box.height > 2;
      };
      // Whether an element's text runs onto a second line: a piece of it starts below the first piece's bottom.
      const wraps = (el) => {
        const pieces = [];
        const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const range = document.createRange();
          range.selectNodeContents(node);
          pieces.push(...[...range.getClientRects()].filter((r) => r.width > 0));
        }
        return pieces.some((r) => r.top >= pieces[0].bottom - 1);
      };
      if (!document.querySelector('section.archive tr.replaced')) found.push('no row is replaced');
      for (const panel of document.querySelectorAll('section.archive')) {
        const name = panel.querySelector('h2').textContent;
        const wrap = panel.querySelector('.table-wrap');
        const wrapBox = wrap.getBoundingClientRect();
        // The part of the table in view: inside the box's border, beside its scroll bar.
        const inside = { left: wrapBox.left + wrap.clientLeft, right: wrapBox.left + wrap.clientLeft + wrap.clientWidth };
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
            if (box.right > inside.right + 0.5 || box.left < inside.left - 0.5) found.push(`${what}: cut at the table's edge`);
            if (box.bottom > rowBox.bottom + 0.5) found.push(`${what}: below its row`);
          }
          for (const note of row.querySelectorAll('.why, .past-end, .replaced-mark')) {
            const what = `${name} row ${row.dataset.index}: "${note.textContent}"`;
            const box = note.getBoundingClientRect();
            const cell = note.closest('td').getBoundingClientRect();
            if (!seen(note)) found.push(`${what} not shown`);
            if (note.scrollWidth > note.clientWidth + 1) found.push(`${what} cut`);
            if (box.right > Math.min(cell.right, inside.right) + 0.5 || box.bottom > cell.bottom + 0.5) found.push(`${what} outside its cell`);
          }
          for (const button of row.querySelectorAll('button')) {
            if (seen(button) && wraps(button)) found.push(`${name} row ${row.dataset.index}: "${button.textContent}" wraps`);
          }
          const next = rows[k + 1];
          if (next && next.getBoundingClientRect().top < rowBox.bottom - 0.5 && next.offsetTop > row.offsetTop) found.push(`${name} row ${row.dataset.index}: overlaps the next`);
        }
      }
      const bar = document.getElementById('player-bar');
      for (const control of bar.querySelectorAll('button, label, .midi-time, .now-playing')) {
        if (!seen(control)) continue;
        const what = `the player's "${control.textContent.trim()}"`;
        const box = control.getBoundingClientRect();
        if (control.scrollWidth > control.clientWidth + 1) found.push(`${what}: cut`);
        if (box.right > document.documentElement.clientWidth + 0.5 || box.left < -0.5) found.push(`${what}: off the screen`);
        // A playing entry's name may wrap; a control's word never does.
        if (!control.matches('.now-playing') && wraps(control)) found.push(`${what}: wraps`);
      }
      if (!seen(document.getElementById('midi-toggle'))) found.push("the player's Pause not shown");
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
