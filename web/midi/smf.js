// Reads a Standard MIDI File without a synthesizer: what the page shows of
// it (its track count, its duration by its tempo map up to the End of Track
// of its longest track, where the music ends, and its loop point,
// controller 111) and, for the synthesizer's worker, its events in time
// order, each at its second.
//
// The engine's worker reads every MIDI entry of an archive for the table
// with this file alone: the synthesizer (400 KB) is loaded only in its own
// workers, and only when a piece is played or rendered. There the same
// reader gives the events that the song plays, so each file is parsed once
// for playing.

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
// found.events, where it is an array, gets every channel and system
// exclusive event, and the track's port.
function readTrack(bytes, start, end, found, trackIndex) {
  let at = start;
  let tick = 0;
  let status = 0;
  let notes = found.notes;
  const events = found.events;
  let port = 0;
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
        else if (type === 0x21 && length >= 1) port = bytes[at];
        else if (first === 0xf0 && events) events.push({ tick, track: trackIndex, status: 0xf0, a: 0, b: 0, data: bytes.slice(at, at + length), port });
        at += length;
        if (type === 0x2f) return;
        continue;
      }
      const data = DATA_BYTES[first >> 4];
      if (data < 0) throw new MidiError('damaged', `status byte 0x${first.toString(16)}`);
      status = first;
      if (at + data > end) throw cutShort();
      const kind = first & 0xf0;
      if (kind === 0xb0 && bytes[at] === LOOP_CONTROLLER && (found.loopTick === null || tick < found.loopTick)) found.loopTick = tick;
      else if (kind === 0x90 && bytes[at + 1] > 0) notes = true;
      if (events) events.push({ tick, track: trackIndex, status: first, a: bytes[at], b: data === 2 ? bytes[at + 1] : 0, data: null, port });
      at += data;
      found.channelEvents = true;
    }
  } finally {
    // The track ends at its End of Track, or where its chunk ends.
    if (tick > found.endTick) found.endTick = tick;
    found.notes = notes;
  }
}

// Seconds at each tick: tempo changes in order of their ticks, whatever
// tracks they are in, or, for a time-code division, a fixed number of ticks
// a second.
function clock(division, tempos) {
  if (division & 0x8000) {
    const framesPerSecond = 256 - (division >> 8);
    const perSecond = framesPerSecond * (division & 0xff);
    return (tick) => tick / perSecond;
  }
  // Each tempo's tick, the seconds there, and its microseconds a beat.
  const sorted = [...tempos].sort((a, b) => a.tick - b.tick);
  const steps = [{ tick: 0, seconds: 0, micros: DEFAULT_TEMPO }];
  for (const change of sorted) {
    const last = steps.at(-1);
    const seconds = last.seconds + ((change.tick - last.tick) * last.micros) / (division * 1e6);
    if (change.tick === last.tick) steps.pop();
    steps.push({ tick: change.tick, seconds, micros: change.micros });
  }
  return (tick) => {
    let low = 0;
    let high = steps.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (steps[middle].tick <= tick) low = middle; else high = middle - 1;
    }
    const step = steps[low];
    return step.seconds + ((tick - step.tick) * step.micros) / (division * 1e6);
  };
}

// bytes: a Uint8Array. Throws MidiError when the file can't be played.
// With { events: true } the facts also carry `events`: every channel and
// system exclusive event in time order (tracks in file order within a
// tick), each { tick, seconds, status, a, b, data, port }.
export function readMidi(bytes, { events = false } = {}) {
  if (bytes.length === 0) throw new MidiError('empty', 'length 0');
  if (bytes.length < 4 || tag(bytes, 0) !== 'MThd') throw new MidiError('not-midi', 'no MThd header');
  if (bytes.length < 14) throw new MidiError('cut-short', 'the header is cut short');
  const headerLength = u32(bytes, 4);
  if (headerLength < 6) throw new MidiError('damaged', 'a header shorter than six bytes');
  const format = u16(bytes, 8);
  const declared = u16(bytes, 10);
  const division = u16(bytes, 12);
  if (division === 0) throw new MidiError('damaged', 'a division of 0');
  const found = { tempos: [], loopTick: null, endTick: 0, channelEvents: false, notes: false, events: events ? [] : null };
  let tracks = 0;
  let at = 8 + headerLength;
  while (tracks < declared) {
    if (at + 8 > bytes.length) throw new MidiError('cut-short', `${tracks} of ${declared} tracks`);
    const length = u32(bytes, at + 4);
    const end = at + 8 + length;
    if (end > bytes.length) throw new MidiError('cut-short', `track ${tracks + 1} of ${declared} is cut short`);
    // Chunks of other types are skipped, as the format asks.
    if (tag(bytes, at) === 'MTrk') {
      readTrack(bytes, at + 8, end, found, tracks);
      tracks++;
    }
    at = end;
  }
  if (tracks === 0) throw new MidiError('damaged', 'no tracks');
  if (!found.notes) throw new MidiError('silent', found.channelEvents ? 'no notes' : 'no channel events');
  const seconds = clock(division, found.tempos);
  // A loop point at the very end would loop nothing: the whole piece loops.
  const loopTick = found.loopTick !== null && found.loopTick < found.endTick ? found.loopTick : null;
  const facts = {
    format,
    tracks,
    division,
    endTick: found.endTick,
    duration: seconds(found.endTick),
    loopTick,
    loopStart: loopTick === null ? null : seconds(loopTick),
  };
  if (events) {
    // A stable sort: within a tick, tracks in file order and each track's
    // events in its own order.
    facts.events = found.events.sort((x, y) => x.tick - y.tick);
    for (const event of facts.events) event.seconds = seconds(event.tick);
  }
  return facts;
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
