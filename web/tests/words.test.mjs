// The page's words in node: every text the page shows of a failure, of a
// MIDI entry it can't play and of a sound bank is there in Japanese too,
// as a Japanese sentence of its own, not the English one left in place.
import assert from 'node:assert/strict';
import { test } from 'node:test';

// The page picks its language from the browser's, which node 20 has not.
globalThis.navigator ??= { languages: ['en-GB'] };
const { language, switchLanguage, words } = await import('../page/words.js');
const { messageHtml } = await import('../page/message.js');

const JAPANESE = /[\u3040-\u30ff\u4e00-\u9fff]/;
// Texts with blanks are filled as the page fills them: a name, a count; the
// MIDI entries left out of a WAVE ZIP, each with the key of why.
const LEFT_OUT = [['SONG002.mid', 'rowNotMidi'], ['SONG004.mid', 'rowEmpty']];
const LISTS = new Set(['midiLeftOut', 'midiNoneToRender']);
const text = (key, word) => (typeof word !== 'function' ? word : LISTS.has(key) ? word(LEFT_OUT) : word('BGM.WLK', 2));

function inBoth(read) {
  const got = {};
  for (let i = 0; i < 2; i++) {
    got[language()] = read();
    switchLanguage();
  }
  return got;
}

const { en, ja } = inBoth(() => words());

test('every text of the page is there in both languages', () => {
  assert.deepEqual(Object.keys(ja).sort(), Object.keys(en).sort());
});

test('every failure, MIDI and sound bank text is a Japanese sentence of its own', () => {
  const keys = Object.keys(en).filter((key) => /^(fail:|midi|bank)/.test(key) && key !== 'midi');
  assert.ok(keys.some((k) => k.startsWith('fail:')) && keys.some((k) => k.startsWith('midi')) && keys.some((k) => k.startsWith('bank')));
  for (const key of keys) {
    const [english, japanese] = [text(key, en[key]), text(key, ja[key])];
    assert.equal(typeof japanese, 'string', `${key}: no Japanese text`);
    assert.notEqual(japanese, english, `${key}: the Japanese text is the English one`);
    assert.match(japanese, JAPANESE, `${key}: "${japanese}" is not Japanese`);
  }
});

test('each way a MIDI entry or a bank fails is told in its own sentence, in each language', () => {
  const codes = ['empty', 'not-midi', 'cut-short', 'damaged', 'silent', 'too-large'];
  const shown = inBoth(() => [
    ...codes.map((code) => messageHtml({ name: 'MidiError', code, message: code })),
    messageHtml({ name: 'BankError', message: 'not a usable sound bank' }),
  ]);
  for (const lang of ['en', 'ja']) assert.equal(new Set(shown[lang]).size, codes.length + 1, `${lang}: two failures share a sentence`);
  shown.ja.forEach((html, k) => {
    assert.notEqual(html, shown.en[k]);
    assert.match(html, JAPANESE);
  });
});

test('the entries a WAVE ZIP left out are named with why in the language shown', () => {
  for (const key of LISTS) {
    for (const [lang, table] of [['en', en], ['ja', ja]]) {
      const said = text(key, table[key]);
      for (const [name, why] of LEFT_OUT) assert.ok(said.includes(`${name} (${table[why]})`), `${lang} ${key}: ${said}`);
    }
  }
});
