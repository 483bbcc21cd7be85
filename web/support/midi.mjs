// Standard MIDI Files for the tests and the benchmark, built from the
// format: an "MThd" chunk (format, track count, ticks per quarter note),
// then one "MTrk" chunk per track of delta-timed events.

// A variable-length quantity: seven bits a byte, the high bit set on all
// but the last.
export function vlq(n) {
  const out = [n & 0x7f];
  for (let rest = n >>> 7; rest > 0; rest >>>= 7) out.unshift((rest & 0x7f) | 0x80);
  return out;
}

const u32 = (n) => [(n >>> 24) & 0xff, (n >>> 16) & 0xff, (n >>> 8) & 0xff, n & 0xff];
const u16 = (n) => [(n >> 8) & 0xff, n & 0xff];
const ascii = (s) => [...s].map((c) => c.charCodeAt(0));

// One track from events {tick, bytes} in any order (absolute ticks); the
// end-of-track event is added at the last tick unless `end` says later.
export function track(events, { end } = {}) {
  const sorted = [...events].sort((a, b) => a.tick - b.tick);
  const last = Math.max(end ?? 0, sorted.at(-1)?.tick ?? 0);
  const body = [];
  let at = 0;
  for (const { tick, bytes } of sorted) {
    body.push(...vlq(tick - at), ...bytes);
    at = tick;
  }
  body.push(...vlq(last - at), 0xff, 0x2f, 0x00);
  return body;
}

// The whole file: tracks are arrays of track bytes.
export function smf(tracks, { division = 480, format = tracks.length > 1 ? 1 : 0 } = {}) {
  const out = [...ascii('MThd'), ...u32(6), ...u16(format), ...u16(tracks.length), ...u16(division)];
  for (const t of tracks) out.push(...ascii('MTrk'), ...u32(t.length), ...t);
  return Uint8Array.from(out);
}

// Events, each at an absolute tick.
export const tempo = (tick, microsPerQuarter) => ({
  tick, bytes: [0xff, 0x51, 0x03, (microsPerQuarter >> 16) & 0xff, (microsPerQuarter >> 8) & 0xff, microsPerQuarter & 0xff],
});
export const program = (tick, channel, number) => ({ tick, bytes: [0xc0 | channel, number] });
export const controller = (tick, channel, number, value) => ({ tick, bytes: [0xb0 | channel, number, value] });
export const noteOn = (tick, channel, key, velocity = 100) => ({ tick, bytes: [0x90 | channel, key, velocity] });
export const noteOff = (tick, channel, key) => ({ tick, bytes: [0x80 | channel, key, 0] });
// A system exclusive message: `data` between F0h and F7h.
export const sysex = (tick, data) => ({ tick, bytes: [0xf0, ...vlq(data.length + 1), ...data, 0xf7] });
export const trackName = (tick, name) => ({ tick, bytes: [0xff, 0x03, ...vlq(name.length), ...ascii(name)] });

export const note = (tick, length, channel, key, velocity) => [noteOn(tick, channel, key, velocity), noteOff(tick + length, channel, key)];

// A busy General MIDI piece of about `seconds` at 120 beats a minute:
// melody, counter-melody, strings, bass, piano chords, brass stabs and a
// drum kit, twelve tracks in all, with controller changes as game music has.
export function generalMidiSong(seconds = 180) {
  const q = 480;
  const beats = Math.round(seconds * 2);
  const parts = [
    { channel: 0, program: 0, pitch: (b) => 60 + [0, 4, 7, 12][b % 4], every: 1, length: q - 40, chord: [0, 4, 7] },
    { channel: 1, program: 48, pitch: (b) => 55 + [0, 3, 7, 10][(b >> 2) % 4], every: 4, length: 4 * q - 20, chord: [0, 7, 12] },
    { channel: 2, program: 33, pitch: (b) => 36 + [0, 0, 7, 5][b % 4], every: 1, length: q / 2 },
    { channel: 3, program: 73, pitch: (b) => 72 + [0, 2, 4, 5, 7, 9, 11, 12][b % 8], every: 0.5, length: q / 2 - 20 },
    { channel: 4, program: 61, pitch: (b) => 60 + [0, 5][b % 2], every: 2, length: q / 2, chord: [0, 4, 7] },
    { channel: 5, program: 25, pitch: (b) => 52 + [0, 4, 7, 11][b % 4], every: 0.5, length: q / 2 - 10 },
    { channel: 6, program: 89, pitch: (b) => 48 + [0, 5, 7, 3][(b >> 3) % 4], every: 8, length: 8 * q - 10, chord: [0, 7, 16] },
    { channel: 7, program: 11, pitch: (b) => 84 + [0, 7, 4, 12][b % 4], every: 1, length: q / 4 },
    { channel: 8, program: 40, pitch: (b) => 67 + [0, 2, 3, 5][b % 4], every: 1, length: q - 30 },
    { channel: 10, program: 0, pitch: () => 0, every: 0.5, length: q / 4, drums: true },
  ];
  const tracks = [track([trackName(0, 'conductor'), tempo(0, 500000)], { end: beats * q })];
  for (const part of parts) {
    const events = [trackName(0, `part ${part.channel}`), program(0, part.channel, part.program),
      controller(0, part.channel, 7, 100), controller(0, part.channel, 10, 16 + part.channel * 9), controller(0, part.channel, 91, 40)];
    const step = part.every * q;
    for (let tick = 0, n = 0; tick < beats * q; tick += step, n++) {
      const b = Math.floor(tick / q);
      if (part.drums) {
        events.push(...note(tick, part.length, 9, 42, 80));
        if (n % 2 === 0) events.push(...note(tick, part.length, 9, b % 2 ? 38 : 36, 110));
        if (n % 16 === 15) events.push(...note(tick, q, 9, 49, 100));
        continue;
      }
      for (const k of part.chord ?? [0]) events.push(...note(tick, part.length, part.channel, part.pitch(b) + k, 70 + (n * 13) % 40));
      if (n % 8 === 0) events.push(controller(tick, part.channel, 11, 90 + (n % 3) * 15));
    }
    tracks.push(track(events, { end: beats * q }));
  }
  return smf(tracks, { division: q });
}
