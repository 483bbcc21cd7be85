// Every built output of the browser edition carries the terms of what it
// holds from others: the npm packages the page runs on (every package of the
// lockfile that is not only for building and testing), stb_vorbis inside
// stb-vorbis, and the built-in bank. The page shows them in its "About and
// licences" section, which a keyboard opens, in either language.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { webBuild } from '../support/tool.mjs';
import { openPage, pagePath } from '../support/page.mjs';
import { pageSuite, finish } from './page-suite.mjs';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const flat = (text) => text.replace(/\s+/g, ' ').trim();
const unescape = (html) => html.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&amp;/g, '&');

// What each component's terms must show: its name and version, and the
// whole licence text of its source.
function expected() {
  const lock = JSON.parse(fs.readFileSync(path.join(web, 'package-lock.json'), 'utf8'));
  const runtime = Object.entries(lock.packages).filter(([key, info]) => key && !info.dev);
  assert.ok(runtime.length >= 3, 'the lockfile names the page\'s packages');
  const wants = runtime.map(([key, info]) => {
    const name = key.replace(/^node_modules\//, '');
    return { what: `${name} ${info.version} (${info.license})`, text: fs.readFileSync(path.join(web, key, 'LICENSE'), 'utf8') };
  });
  const stb = fs.readFileSync('/usr/include/stb/stb_vorbis.h', 'utf8');
  wants.push({ what: 'stb_vorbis', text: stb.slice(stb.indexOf('ALTERNATIVE A'), stb.indexOf('ALTERNATIVE B')).replace(/^-+$/gm, '') });
  const bank = fs.readFileSync('/usr/share/doc/fluidr3mono-gm-soundfont/copyright', 'utf8');
  wants.push({ what: 'FluidR3Mono GM (MIT)', text: bank.slice(bank.indexOf('Mono version Copyright')) });
  return wants;
}

function assertCarries(output, text) {
  for (const { what, text: terms } of expected()) {
    assert.ok(text.includes(what), `${output} names ${what}`);
    assert.ok(flat(text).includes(flat(terms)), `${output} holds the terms of ${what}`);
  }
}

test('the module opens with a legal comment holding every licence', () => {
  const source = fs.readFileSync(path.join(webBuild, 'wmdsplit.mjs'), 'utf8');
  assert.ok(source.startsWith('/*!'), 'a legal comment first');
  assertCarries('wmdsplit.mjs', source.slice(0, source.indexOf('*/')));
});

test('the page\'s About section holds the project\'s licence and every other', () => {
  const html = fs.readFileSync(pagePath, 'utf8');
  const about = html.slice(html.indexOf('<section id="about"'), html.indexOf('</section>', html.indexOf('<section id="about"')));
  const text = unescape(about);
  assertCarries('the page', text);
  assert.ok(flat(text).includes(flat(fs.readFileSync(path.join(web, '..', 'LICENSE'), 'utf8'))), 'the page holds wmdsplit\'s own licence');
});

test('the texts for the packages hold every licence', () => {
  assertCarries('third-party-licences.txt', fs.readFileSync(path.join(webBuild, 'third-party-licences.txt'), 'utf8'));
  // Debian's copyright file: a Files paragraph, with its licence, for each.
  const paragraphs = fs.readFileSync(path.join(webBuild, 'third-party.copyright'), 'utf8').split('\n\n');
  for (const { what } of expected()) {
    const name = what.split(' ')[0];
    assert.ok(paragraphs.some((p) => p.startsWith('Files: ') && p.includes(name) && /^License: \S/m.test(p)), `a paragraph for ${what}`);
  }
});

test('every output says which of wmdsplit\'s files are derived from spessasynth_core, under its terms', () => {
  const module = fs.readFileSync(path.join(webBuild, 'wmdsplit.mjs'), 'utf8');
  const html = unescape(fs.readFileSync(pagePath, 'utf8'));
  const outputs = [
    ['wmdsplit.mjs', module.slice(0, module.indexOf('*/'))],
    ['the page', html.slice(html.indexOf('<section id="about"'))],
    ['third-party-licences.txt', fs.readFileSync(path.join(webBuild, 'third-party-licences.txt'), 'utf8')],
  ];
  for (const [output, text] of outputs) {
    const terms = flat(text.slice(text.indexOf('spessasynth_core ')));
    for (const file of ['web/midi/fast-voice.js', 'web/midi/voice-kernel.c']) {
      assert.ok(terms.includes(`${file}`) && terms.indexOf(file) < terms.indexOf('Apache License'), `${output} names ${file} with spessasynth_core's terms`);
    }
  }
  const paragraph = fs.readFileSync(path.join(webBuild, 'third-party.copyright'), 'utf8').split('\n\n')
    .find((p) => p.startsWith('Files: web/node_modules/spessasynth_core/'));
  assert.match(paragraph, /^Files: .*web\/midi\/fast-voice\.js web\/midi\/voice-kernel\.c$/m);
  assert.match(paragraph, /^License: Apache-2\.0$/m);
});

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const suite = pageSuite('licences', [pagePath]);

for (const [language, heading] of [['en-US', 'About and licences'], ['ja-JP', 'このページについてとライセンス']]) {
  test(`the licences open from the keyboard and pass axe: ${language}`, async () => {
    const session = await openPage(suite.browser, { language });
    const { page } = session;
    assert.equal(await page.$eval('#about-heading', (h) => h.textContent), heading);
    // Tab from the section's heading reaches the first component, Enter opens it.
    await page.$eval('#about-heading', (h) => { h.tabIndex = -1; h.focus(); });
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.closest('#about') && document.activeElement.tagName), 'SUMMARY');
    await page.keyboard.press('Enter');
    const shown = await page.evaluate(() => {
      const pre = document.activeElement.closest('details').querySelector('pre');
      return pre.getClientRects().length > 0 ? pre.textContent : '';
    });
    assert.match(shown, /Copyright/);
    await page.$eval('#about-heading', (h) => h.removeAttribute('tabindex'));
    await page.evaluate(axeSource);
    const result = await page.evaluate(() => window.axe.run('#about', { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(' | ')}`), [], 'axe-core violations');
    await finish(session);
  });
}
