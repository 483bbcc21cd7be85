// The page's MIDI reader takes and refuses exactly the files of the table
// that wmdpack's C++ check is held to as well, so the two cannot drift.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { readMidi } from '../midi/smf.js';

const table = new URL('../../tests/data/midi_structure.txt', import.meta.url);
const cases = fs
  .readFileSync(table, 'utf8')
  .split('\n')
  .filter((line) => line.trim() && !line.startsWith('#'))
  .map((line) => {
    const [verdict, name, ...hex] = line.trim().split(/\s+/);
    return { verdict, name, bytes: Uint8Array.from(Buffer.from(hex.join(''), 'hex')) };
  });

test('the MIDI reader takes the sound files of the shared table and refuses the others', () => {
  assert.ok(cases.some((c) => c.verdict === 'sound') && cases.some((c) => c.verdict === 'refused'));
  for (const c of cases) {
    let sound = true;
    try {
      readMidi(c.bytes);
    } catch {
      sound = false;
    }
    assert.equal(sound, c.verdict === 'sound', c.name);
  }
});
