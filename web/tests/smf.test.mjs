// The MIDI file reader in node: durations by the tempo map, the loop point,
// the track count, and every way a file can be unusable.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { MidiError, readMidi } from '../midi/smf.js';
import { controller, note, smf, tempo, track, vlq } from '../support/midi.mjs';

const q = 96;
const header = (format, tracks, division) => [0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, format, 0, tracks, division >> 8, division & 0xff];
const chunk = (tag, body) => [...tag].map((c) => c.charCodeAt(0)).concat([0, 0, body.length >> 8, body.length & 0xff], body);

test('durations follow the tempo map up to the last channel event, in any track', () => {
  const cases = [
    // No tempo: 120 a minute.
    [smf([track(note(0, 4 * q, 0, 60))], { division: q }), 2],
    // Tempo changes in a conductor track, notes in another.
    [smf([track([tempo(0, 1000000), tempo(2 * q, 250000)]), track(note(0, 6 * q, 0, 60))], { division: q }), 2 + 1],
    // A tempo change at the very tick the music ends counts for nothing.
    [smf([track([tempo(0, 500000), tempo(4 * q, 2000000), ...note(0, 4 * q, 0, 60)])], { division: q }), 2],
    // Meta events after the last channel event don't lengthen the music.
    [smf([track([...note(0, q, 0, 60)], { end: 10 * q })], { division: q }), 0.5],
    // Time code: 25 frames of 40 ticks, 1000 ticks a second.
    [Uint8Array.from([...header(0, 1, 0xe728), ...chunk('MTrk', [...vlq(2500), 0x90, 60, 100, 0x00, 0xff, 0x2f, 0x00])]), 2.5],
  ];
  for (const [bytes, seconds] of cases) assert.ok(Math.abs(readMidi(bytes).duration - seconds) < 1e-9, `${readMidi(bytes).duration} s, not ${seconds} s`);
});

test('running status, system exclusive events and chunks of other kinds are read through', () => {
  const body = [0x00, 0x90, 60, 100, 0x60, 62, 100, 0x00, 0xf0, 3, 1, 2, 0xf7, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00];
  const bytes = Uint8Array.from([...header(1, 1, q), ...chunk('XFIH', [1, 2, 3]), ...chunk('MTrk', body)]);
  const facts = readMidi(bytes);
  assert.equal(facts.tracks, 1);
  assert.equal(facts.lastTick, 2 * q);
});

test('the loop point is the first controller 111 in time, of any track and channel', () => {
  const bytes = smf([
    track([controller(3 * q, 2, 111, 0), ...note(0, 8 * q, 2, 60)]),
    track([controller(2 * q, 5, 111, 127), controller(q, 5, 110, 0)]),
  ], { division: q });
  const facts = readMidi(bytes);
  assert.equal(facts.loopTick, 2 * q);
  assert.equal(facts.loopStart, 1);
  assert.equal(readMidi(smf([track(note(0, q, 0, 60))])).loopStart, null);
});

test('a file that is none, cut short or damaged is refused with its code', () => {
  const good = smf([track(note(0, q, 0, 60)), track(note(0, q, 1, 60))], { division: q });
  const cases = [
    ['empty', new Uint8Array(0)],
    ['not-midi', Uint8Array.from([0x52, 0x49, 0x46, 0x46, 0, 0, 0, 0])],
    ['not-midi', Uint8Array.from([0x4d, 0x54])],
    ['cut-short', good.subarray(0, 10)],
    ['cut-short', good.subarray(0, good.length - 30)],
    ['cut-short', good.subarray(0, good.length - 3)],
    ['damaged', Uint8Array.from([...header(0, 1, q), ...chunk('MTrk', [0x00, 60, 100, 0x00, 0xff, 0x2f, 0x00])])],
    ['damaged', Uint8Array.from([...header(0, 1, 0), ...chunk('MTrk', [0x00, 0xff, 0x2f, 0x00])])],
    ['damaged', Uint8Array.from([...header(0, 0, q)])],
    ['silent', smf([track([tempo(0, 500000)], { end: 4 * q })])],
  ];
  for (const [code, bytes] of cases) {
    assert.throws(() => readMidi(bytes), (e) => e instanceof MidiError && e.code === code, `${code}: ${Buffer.from(bytes.subarray(0, 24)).toString('hex')}`);
  }
});
