// The MIDI file reader in node: durations by the tempo map, the loop point,
// the track count, and every way a file can be unusable.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { MidiError, readMidi } from '../midi/smf.js';
import { controller, note, smf, tempo, track, vlq } from '../support/midi.mjs';

const q = 96;
const header = (format, tracks, division) => [0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, format, 0, tracks, division >> 8, division & 0xff];
const chunk = (tag, body) => [...tag].map((c) => c.charCodeAt(0)).concat([0, 0, body.length >> 8, body.length & 0xff], body);

test('durations follow the tempo map up to the End of Track of the longest track', () => {
  const cases = [
    // No tempo: 120 a minute.
    [smf([track(note(0, 4 * q, 0, 60))], { division: q }), 2],
    // Tempo changes in a conductor track, notes in another.
    [smf([track([tempo(0, 1000000), tempo(2 * q, 250000)]), track(note(0, 6 * q, 0, 60))], { division: q }), 2 + 1],
    // A tempo change at the very tick the music ends counts for nothing.
    [smf([track([tempo(0, 500000), tempo(4 * q, 2000000), ...note(0, 4 * q, 0, 60)])], { division: q }), 2],
    // A rest after the last note, up to its track's End of Track, is music:
    // a loop that left it off would break the bar at its seam.
    [smf([track([...note(0, q, 0, 60)], { end: 10 * q })], { division: q }), 5],
    // The longest track's End of Track, whichever track it is.
    [smf([track(note(0, q, 0, 60)), track([tempo(0, 500000)], { end: 8 * q })], { division: q }), 4],
    // Time code: 25 frames of 40 ticks, 1000 ticks a second.
    [Uint8Array.from([...header(0, 1, 0xe728), ...chunk('MTrk', [...vlq(2500), 0x90, 60, 100, 0x00, 0xff, 0x2f, 0x00])]), 2.5],
  ];
  for (const [bytes, seconds] of cases) assert.ok(Math.abs(readMidi(bytes).duration - seconds) < 1e-9, `${readMidi(bytes).duration} s, not ${seconds} s`);
});

test('tempo changes in several tracks are taken in the order of their ticks, not of their tracks', () => {
  // Track 1 changes to 60 a minute at beat 4, track 2 to 240 at beat 2: two
  // beats at 120, two at 240, four at 60 make 1 + 0.5 + 4 seconds. Read in
  // track order the same changes give 1 + 4 + 4 (60 from beat 2 to 4 and
  // then 240, and the tick would step back), and 120 throughout gives 4.
  const bytes = smf([
    track([tempo(4 * q, 1000000), ...note(0, 8 * q, 0, 60)]),
    track([tempo(2 * q, 250000), ...note(0, q, 1, 64)]),
  ], { division: q });
  const facts = readMidi(bytes, { events: true });
  assert.ok(Math.abs(facts.duration - 5.5) < 1e-9, `${facts.duration} s, not 5.5 s`);
  // The events in time order, each at its second: the note-off at beat 8
  // of track 1 last, after track 2's at beat 1.
  assert.deepEqual(facts.events.map((e) => [e.tick, e.track, e.status]), [[0, 0, 0x90], [0, 1, 0x91], [q, 1, 0x81], [8 * q, 0, 0x80]]);
  assert.deepEqual(facts.events.map((e) => Math.round(e.seconds * 1e6) / 1e6), [0, 0, 0.5, 5.5]);
});

test('running status, system exclusive events and chunks of other kinds are read through', () => {
  const body = [0x00, 0x90, 60, 100, 0x60, 62, 100, 0x00, 0xf0, 3, 1, 2, 0xf7, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00];
  const bytes = Uint8Array.from([...header(1, 1, q), ...chunk('XFIH', [1, 2, 3]), ...chunk('MTrk', body)]);
  const facts = readMidi(bytes);
  assert.equal(facts.tracks, 1);
  assert.equal(facts.endTick, 2 * q);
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
  // A loop point at the End of Track loops nothing: the whole piece loops.
  assert.equal(readMidi(smf([track([...note(0, q, 0, 60), controller(q, 0, 111, 0)])])).loopStart, null);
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
    // Controllers and a note-on of velocity 0 (a note-off) are no notes.
    ['silent', smf([track([controller(0, 0, 7, 100), { tick: q, bytes: [0x90, 60, 0] }])])],
  ];
  for (const [code, bytes] of cases) {
    assert.throws(() => readMidi(bytes), (e) => e instanceof MidiError && e.code === code, `${code}: ${Buffer.from(bytes.subarray(0, 24)).toString('hex')}`);
  }
});
