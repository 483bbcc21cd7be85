// Reads what the page shows of a Standard MIDI File without a synthesizer:
// its track count, its duration by its tempo map (up to its last channel
// event, where the music ends), and its loop point (controller 111).

export class MidiError extends Error {
  // code: 'empty', 'not-midi', 'cut-short', 'damaged', 'silent' or
  // 'too-large'.
  constructor(code, detail) {
    super(`MIDI entry unusable (${code}): ${detail}`);
    this.name = 'MidiError';
    this.code = code;
  }
}

// MIDI files are small; an entry that claims more (one reaching far past the
// archive's end, say) is never read whole.
export const MIDI_LIMIT = 64 << 20;

const LOOP_CONTROLLER = 111;
const DEFAULT_TEMPO = 500000; // microseconds a quarter note: 120 beats a minute

const tag = (bytes, at) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
const u32 = (bytes, at) => ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
const u16 = (bytes, at) => (bytes[at] << 8) | bytes[at + 1];

// Data bytes that follow each channel status, by its high nibble (-1: none
// of the channel's).
const DATA_BYTES = Int8Array.from([-1, -1, -1, -1, -1, -1, -1, -1, 2, 2, 2, 2, 1, 1, 2, -1]);

const cutShort = () => new MidiError('cut-short', 'a track ends inside an event');

// The events of one track that matter here, each at its absolute tick. One
// flat loop: every MIDI entry of an archive is read through when it opens.
function readTrack(bytes, start, end, found) {
  let at = start;
  let tick = 0;
  let status = 0;
  let lastTick = found.lastTick;
  let voice = found.voice;
  try {
    while (at < end) {
      // The delta time, a variable-length quantity of at most four bytes.
      let delta = 0;
      let b = 0x80;
      for (let i = 0; b & 0x80; i++) {
        if (i === 4) throw new MidiError('damaged', 'a length of more than four bytes');
        if (at >= end) throw cutShort();
        b = bytes[at++];
        delta = delta * 128 + (b & 0x7f);
      }
      tick += delta;
      if (at >= end) throw cutShort();
      let first = bytes[at];
      if (first & 0x80) {
        at++;
      } else {
        if (!status) throw new MidiError('damaged', 'data before any status byte');
        first = status;
      }
      if (first >= 0xf0) {
        let type = -1;
        if (first === 0xff) {
          if (at >= end) throw cutShort();
          type = bytes[at++];
        } else if (first !== 0xf0 && first !== 0xf7) {
          throw new MidiError('damaged', `status byte 0x${first.toString(16)}`);
        } else {
          status = 0;
        }
        let length = 0;
        b = 0x80;
        for (let i = 0; b & 0x80; i++) {
          if (i === 4) throw new MidiError('damaged', 'a length of more than four bytes');
          if (at >= end) throw cutShort();
          b = bytes[at++];
          length = length * 128 + (b & 0x7f);
        }
        if (at + length > end) throw cutShort();
        if (type === 0x51 && length >= 3) found.tempos.push({ tick, micros: (bytes[at] << 16) | (bytes[at + 1] << 8) | bytes[at + 2] });
        at += length;
        if (type === 0x2f) return;
        continue;
      }
      const data = DATA_BYTES[first >> 4];
      if (data < 0) throw new MidiError('damaged', `status byte 0x${first.toString(16)}`);
      status = first;
      if (at + data > end) throw cutShort();
      if ((first & 0xf0) === 0xb0 && bytes[at] === LOOP_CONTROLLER && (found.loopTick === null || tick < found.loopTick)) found.loopTick = tick;
      at += data;
      if (tick > lastTick) lastTick = tick;
      voice = true;
    }
  } finally {
    found.lastTick = lastTick;
    found.voice = voice;
  }
}

// Seconds at each tick: tempo changes in order of their ticks, or, for a
// time-code division, a fixed number of ticks a second.
function clock(division, tempos) {
  if (division & 0x8000) {
    const framesPerSecond = 256 - (division >> 8);
    const perSecond = framesPerSecond * (division & 0xff);
    return (tick) => tick / perSecond;
  }
  const sorted = [...tempos].sort((a, b) => a.tick - b.tick);
  return (tick) => {
    let seconds = 0;
    let at = 0;
    let micros = DEFAULT_TEMPO;
    for (const change of sorted) {
      if (change.tick >= tick) break;
      seconds += ((change.tick - at) * micros) / (division * 1e6);
      at = change.tick;
      micros = change.micros;
    }
    return seconds + ((tick - at) * micros) / (division * 1e6);
  };
}

// bytes: a Uint8Array. Throws MidiError when the file can't be played.
export function readMidi(bytes) {
  if (bytes.length === 0) throw new MidiError('empty', 'length 0');
  if (bytes.length < 4 || tag(bytes, 0) !== 'MThd') throw new MidiError('not-midi', 'no MThd header');
  if (bytes.length < 14) throw new MidiError('cut-short', 'the header is cut short');
  const headerLength = u32(bytes, 4);
  if (headerLength < 6) throw new MidiError('damaged', 'a header shorter than six bytes');
  const format = u16(bytes, 8);
  const declared = u16(bytes, 10);
  const division = u16(bytes, 12);
  if (division === 0) throw new MidiError('damaged', 'a division of 0');
  const found = { tempos: [], loopTick: null, lastTick: 0, voice: false };
  let tracks = 0;
  let at = 8 + headerLength;
  while (tracks < declared) {
    if (at + 8 > bytes.length) throw new MidiError('cut-short', `${tracks} of ${declared} tracks`);
    const length = u32(bytes, at + 4);
    const end = at + 8 + length;
    if (end > bytes.length) throw new MidiError('cut-short', `track ${tracks + 1} of ${declared} is cut short`);
    // Chunks of other types are skipped, as the format asks.
    if (tag(bytes, at) === 'MTrk') {
      readTrack(bytes, at + 8, end, found);
      tracks++;
    }
    at = end;
  }
  if (tracks === 0) throw new MidiError('damaged', 'no tracks');
  if (!found.voice) throw new MidiError('silent', 'no channel events');
  const seconds = clock(division, found.tempos);
  return {
    format,
    tracks,
    division,
    lastTick: found.lastTick,
    duration: seconds(found.lastTick),
    loopTick: found.loopTick,
    loopStart: found.loopTick === null ? null : seconds(found.loopTick),
  };
}

// What the table shows of one entry, from a way to read its bytes
// (read(offset, n), within the entry) and its length: { tracks, duration,
// loopStart }, or { error } with a MidiError's code.
export function midiFacts(read, length) {
  try {
    if (length > MIDI_LIMIT) {
      const head = read(0, 4);
      throw new MidiError(tag(head, 0) === 'MThd' ? 'too-large' : 'not-midi', `${length} bytes`);
    }
    const { tracks, duration, loopStart } = readMidi(read(0, length));
    return { tracks, duration, loopStart };
  } catch (error) {
    if (error instanceof MidiError) return { error: error.code };
    throw error;
  }
}
