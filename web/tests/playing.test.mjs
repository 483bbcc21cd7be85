// Playing WAVE entries in the page, from file:// in the headless browser: an
// entry of any size plays from slices of the file, says that it loads
// while it does, stops at once, and a failure of the browser's player is
// never told as a change on disk.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { layoutCases } from './page-archives.mjs';
import { dat } from '../support/archives.mjs';
import { clickOn, chooseArchives, openPage, pagePath } from '../support/page.mjs';
import { finish, pageSuite } from './page-suite.mjs';

const suite = pageSuite('playing', [pagePath]);

const open = (page, cases) => chooseArchives(page, suite.dir, cases);

// Every text the player bar's name has shown, from the start.
const recordNames = () => {
  window.names = [];
  document.addEventListener('DOMContentLoaded', () => {
    const name = document.getElementById('now-playing');
    new MutationObserver(() => window.names.push(name.textContent)).observe(name, { childList: true, characterData: true, subtree: true });
  });
};

// One entry of 2.2 GiB, past the end of a tiny archive: more than one
// ArrayBuffer may hold.
const HUGE = { name: 'HUGE.DAT', bytes: dat([{ start: 0x100, length: 2362232012 }]).bytes };

test('an entry of 2.2 GiB plays from the file: the bar says it loads, then plays it, with no false reason', async () => {
  const session = await openPage(suite.browser, { before: recordNames });
  const { page } = session;
  const [panel] = await open(page, [HUGE]);
  await clickOn(panel, 'tr[data-index="0"] [data-action="play"]');
  await page.waitForFunction(() => document.getElementById('player').currentTime > 0.2
    || document.querySelector('section.archive .message'), { timeout: 20000 });
  const state = await page.evaluate(() => ({
    message: document.querySelector('section.archive .message')?.textContent ?? null,
    names: window.names,
    bar: !document.getElementById('player-bar').hidden,
    marked: [...document.querySelectorAll('tr.playing')].map((tr) => tr.dataset.index),
  }));
  assert.equal(state.message, null, 'no failure is claimed');
  assert.ok(state.bar, 'the player bar shows');
  assert.match(state.names[0] ?? '', /^Loading HUGE\.wav from HUGE\.DAT/, `it says it loads first: ${JSON.stringify(state.names)}`);
  assert.equal(state.names.at(-1), 'Playing HUGE.wav from HUGE.DAT');
  assert.deepEqual(state.marked, ['0'], 'its row is marked');
  await finish(session);
});

test('Stop pressed while an entry loads stops it at once, and nothing plays later', async () => {
  const session = await openPage(suite.browser, { before: recordNames });
  const { page } = session;
  const [panel] = await open(page, [HUGE]);
  const during = await panel.evaluate((p) => {
    p.querySelector('tr[data-index="0"] [data-action="play"]').click();
    const stop = document.getElementById('player-close');
    const shown = { bar: !document.getElementById('player-bar').hidden, stop: !stop.disabled };
    stop.click();
    return shown;
  });
  assert.deepEqual(during, { bar: true, stop: true }, 'the bar and its Stop are there while the entry loads');
  await new Promise((r) => setTimeout(r, 1500));
  const after = await page.evaluate(() => ({
    bar: !document.getElementById('player-bar').hidden,
    src: document.getElementById('player').getAttribute('src'),
    marked: document.querySelectorAll('tr.playing').length,
    playing: window.names.some((n) => n.startsWith('Playing')),
  }));
  assert.deepEqual(after, { bar: false, src: null, marked: 0, playing: false }, 'stopped, and it stays so');
  await finish(session);
});

// The browser's player, made to fail on WAVE files once window.breakPlayer
// is set: it is handed bytes it cannot decode, while the file stays readable.
const breakingPlayer = () => {
  const make = URL.createObjectURL;
  URL.createObjectURL = (blob) => make(window.breakPlayer && blob?.type === 'audio/wav' ? new Blob(['no sound here'], { type: 'audio/wav' }) : blob);
};

for (const [lang, language] of [['en', 'en-US'], ['ja', 'ja-JP']]) {
  test(`a WAVE entry the browser's player refuses says so in the page's language (${lang}), not that the file changed`, async () => {
    const session = await openPage(suite.browser, { language, before: breakingPlayer });
    const { page } = session;
    const [panel] = await open(page, [layoutCases()[0]]);
    await page.evaluate(() => { window.breakPlayer = true; });
    await clickOn(panel, 'tr[data-index="0"] [data-action="play"]');
    await page.waitForFunction((p) => p.querySelector('.status .message'), { timeout: 20000 }, panel);
    const { code, text, bar } = await panel.evaluate((p) => ({
      code: p.querySelector('.status .message').dataset.code,
      text: p.querySelector('.status .message').textContent,
      bar: !document.getElementById('player-bar').hidden,
    }));
    assert.equal(code, 'cannot-play', text);
    assert.doesNotMatch(text, /changed|removed|変更|削除/, text);
    assert.match(text, lang === 'ja' ? /再生できません/ : /could not play/, text);
    assert.equal(bar, false, 'the player bar is gone');
    await finish(session);
  });
}
