// Archives for the page tests, laid out byte by byte from the format tables:
// a header with the entry count, fixed-size directory records, then the data.

// Deterministic bytes, so that every run compares the same data.
export function bytes(length, seed) {
  const out = new Uint8Array(length);
  let x = (seed * 2654435761) >>> 0 || 1;
  for (let i = 0; i < length; i++) {
    x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0;
    out[i] = x & 0xff;
  }
  return out;
}

// Lays out header, directory and data; `record(view, offset, entry)` writes one
// record, and each entry's `start` is its data's offset unless it sets its own.
function build(headerSize, recordSize, entries, header, record) {
  const dataStart = headerSize + recordSize * entries.length;
  let size = dataStart;
  const placed = entries.map((e) => {
    const data = e.data ?? new Uint8Array(0);
    const at = size;
    size += data.length;
    return { ...e, data, at, start: e.start ?? at, length: e.length ?? data.length };
  });
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  header(view);
  placed.forEach((e, i) => {
    record(view, headerSize + recordSize * i, e);
    out.set(e.data, e.at);
  });
  return out;
}

function wlkRecord(view, o, e) {
  view.setUint16(o, e.type ?? 0, true);
  view.setUint32(o + 2, e.start, true);
  view.setUint32(o + 6, e.length, true);
  view.setUint32(o + 10, e.rate ?? 11025, true);
}

export function plainWlk(entries) {
  return build(2, 14, entries, (v) => v.setUint16(0, entries.length, true), wlkRecord);
}

export function signedWlk(entries, { extended = false } = {}) {
  return build(12, extended ? 34 : 22, entries, (v) => {
    [0x57, 0x4c, 0x4b, 0x99, 0x98, 0x97, 0x96, 0x95].forEach((b, i) => v.setUint8(i, b));
    v.setUint16(8, entries.length, true);
    v.setUint8(10, extended ? 3 : 1);
    v.setUint8(11, 0xee);
  }, wlkRecord);
}

export function mlk(entries) {
  return build(1, 9, entries, (v) => v.setUint8(0, entries.length), (v, o, e) => {
    v.setUint8(o, 0xaa);
    v.setUint32(o + 1, e.start, true);
    v.setUint32(o + 5, e.length, true);
  });
}

export function dat(entries) {
  return build(4, 12, entries, (v) => { v.setUint16(0, entries.length, true); v.setUint16(2, 0xffff, true); }, (v, o, e) => {
    v.setUint32(o, e.type ?? 7, true);
    v.setUint32(o + 4, e.start, true);
    v.setUint32(o + 8, e.length, true);
  });
}

// A MIDI-looking entry: the bytes are copied out unchanged whatever they hold.
export function midi(length, seed) {
  const out = bytes(length, seed);
  out.set([0x4d, 0x54, 0x68, 0x64], 0);
  return out;
}

// One archive of every layout, with the names and formats the tool gives them.
// `rows` lists what the table must show: output name (null: no file), and for
// WAVE entries bits, channels and rate.
export function layoutCases() {
  const cases = [];
  {
    const entries = [
      { type: 0x0000, rate: 11025, data: bytes(11025, 1) },
      { type: 0x8000, rate: 22050, data: bytes(22050, 2) },
      { type: 0x0000, rate: 11025, data: new Uint8Array(0) },
      { type: 0x4000, rate: 8000, data: bytes(8000, 3) },
    ];
    cases.push({ name: 'BGM.WLK', kind: 'wlk', layout: 'plain', bytes: plainWlk(entries),
      rows: [['BGM000.wav', 8, 1, 11025], ['BGM001.wav', 16, 1, 22050], [null, 8, 1, 11025], ['BGM003.wav', 8, 2, 8000]] });
  }
  {
    const entries = [
      { type: 0xa0ff, rate: 44100, data: bytes(17640, 4) },
      { type: 0x4001, rate: 16000, data: bytes(4001, 5) },
    ];
    cases.push({ name: 'se.wlk', kind: 'wlk', layout: 'signed', bytes: signedWlk(entries),
      rows: [['se000.wav', 16, 1, 44100], ['se001.wav', 8, 1, 16000]] });
  }
  {
    const entries = [
      { type: 0x81ff, rate: 11025, data: bytes(2205, 6) },
      { type: 0x0000, rate: 22050, data: new Uint8Array(0) },
      { type: 0xc000, rate: 22050, data: bytes(333, 7) },
    ];
    cases.push({ name: 'VOICES.WLK', kind: 'wlk', layout: 'extended', bytes: signedWlk(entries, { extended: true }),
      rows: [['VOICE000.wav', 16, 1, 11025], [null, 8, 1, 22050], ['VOICE002.wav', 8, 1, 22050]] });
  }
  {
    const entries = [{ data: midi(300, 8) }, { data: new Uint8Array(0) }, { data: midi(77, 9) }];
    cases.push({ name: 'SONG.MLK', kind: 'mlk', layout: null, bytes: mlk(entries),
      rows: [['SONG000.mid'], ['SONG001.mid'], ['SONG002.mid']] });
  }
  {
    const entries = [{ data: bytes(4410, 10) }, { data: bytes(0, 11) }, { data: bytes(1001, 12) }];
    const archive = dat(entries);
    // The last entry claims 100 bytes more than the archive holds.
    const view = new DataView(archive.buffer);
    view.setUint32(4 + 12 * 2 + 8, 1101, true);
    cases.push({ name: 'SOUNDS.DAT', kind: 'dat', layout: null, bytes: archive,
      rows: [['SOUND000.wav', 16, 1, 11025], ['SOUND001.wav', 16, 1, 11025], ['SOUND002.wav', 16, 1, 11025]] });
  }
  {
    cases.push({ name: 'TUNE.MLK', kind: 'mlk', layout: null, bytes: mlk([{ data: midi(64, 13) }]), rows: [['TUNE.mid']] });
  }
  // Each case's lengths and starts, read back from its own directory bytes.
  for (const c of cases) c.records = readRecords(c);
  return cases;
}

function readRecords(c) {
  const v = new DataView(c.bytes.buffer);
  const at = { plain: [2, 14, 2], signed: [12, 22, 2], extended: [12, 34, 2] };
  const [first, size, skip] = c.kind === 'wlk' ? at[c.layout] : c.kind === 'mlk' ? [1, 9, 1] : [4, 12, 4];
  return c.rows.map((_, i) => {
    const o = first + size * i + skip;
    return { start: v.getUint32(o, true), length: v.getUint32(o + 4, true) };
  });
}
