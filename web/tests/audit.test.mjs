// The page audited with axe-core against the WCAG 2.1 A and AA rules, with
// archives open (one refused, one playing), in both languages, light and
// dark, at a desktop's width and at a phone's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { layoutCases } from './page-archives.mjs';
import { pattern } from '../support/archives.mjs';
import { emulateColorScheme, openPage, writeArchives, panels, pagePath } from '../support/page.mjs';
import { pageSuite } from './page-suite.mjs';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const RULES = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

const suite = pageSuite('audit', [pagePath]);

// [browser language, colour scheme, width, height]
const table = [];
for (const language of ['en-US', 'ja-JP']) {
  for (const scheme of ['light', 'dark']) {
    // A desktop, two phones, and 400 % zoom of a 1280 x 900 window.
    for (const [width, height] of [[1280, 900], [375, 740], [320, 568], [320, 225]]) table.push([language, scheme, width, height]);
  }
}

for (const [language, scheme, width, height] of table) {
  test(`no WCAG 2.1 AA violation: ${language}, ${scheme}, ${width} x ${height} px`, async () => {
    const cases = [...layoutCases().slice(0, 2), ...layoutCases().filter((c) => ['SOUNDS.DAT', 'SONG.MLK'].includes(c.name)),
      { name: 'NOTES.TXT', bytes: pattern(64, 1) }];
    const session = await openPage(suite.browser, { language, viewport: { width, height } });
    const { page } = session;
    await emulateColorScheme(page, scheme);
    await (await page.$('#file-input')).uploadFile(...writeArchives(suite.dir, cases));
    const [first] = await panels(page, cases.length);
    // Something plays, a filter narrows a table, a row is selected, and the cursor is on a row.
    const play = await first.$('tr[data-index="0"] [data-action="play"]');
    await play.evaluate((b) => b.click());
    await page.waitForFunction(() => !document.getElementById('player-bar').hidden, { timeout: 10000 });
    await (await first.$('[data-filter]')).type('wav');
    await (await first.$('tr[data-index="1"] [data-select]')).evaluate((b) => b.click());
    await (await first.$('tr[data-index="1"]')).focus();
    await page.evaluate(axeSource);
    const audit = async (state) => {
      // Every panel laid out for axe's measures: Firefox gives a panel far off
      // screen, which it skips, the places of an older layout.
      const result = await page.evaluate((tags) => {
        for (const panel of document.querySelectorAll('section.archive')) panel.style.contentVisibility = 'visible';
        return window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
      }, RULES);
      const violations = result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')} — ${v.nodes[0]?.failureSummary?.split('\n').slice(0, 2).join(' ')}`);
      assert.deepEqual(violations, [], `axe-core violations, ${state}`);
      assert.ok(result.passes.length > 10, `axe-core ran its rules: ${result.passes.length} passed`);
    };
    await audit('playing, filtered, selected');
    // A filter nothing matches, and a save that has finished.
    const filter = await first.$('[data-filter]');
    await filter.evaluate((f) => { f.value = 'nothing-matches'; f.dispatchEvent(new Event('input', { bubbles: true })); });
    await (await page.$$('section.archive'))[1].$eval('tr[data-index="0"] [data-action="save"]', (b) => b.click());
    await page.waitForFunction(() => document.querySelectorAll('section.archive')[1].querySelector('.status').textContent.trim(), { timeout: 20000 });
    await audit('no match, saved');
    await session.finish();
  });
}
