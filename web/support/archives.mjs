// Archives for the tests, built from the directory layouts: every field is
// little-endian; data follows the directory unless an entry says where it
// lies. Each builder returns the bytes and the start of every entry.

function bytesOf(size, fill) {
  const b = new Uint8Array(size);
  for (let i = 0; i < size; i++) b[i] = fill(i);
  return b;
}

// Sample bytes that differ from entry to entry and from byte to byte.
export function pattern(length, seed) {
  return bytesOf(length, (i) => (i * 7 + seed * 31 + (i >> 8)) & 0xff);
}

class Writer {
  constructor() {
    this.bytes = [];
  }
  u8(v) {
    this.bytes.push(v & 0xff);
  }
  u16(v) {
    this.u8(v);
    this.u8(v >> 8);
  }
  u32(v) {
    this.u16(v & 0xffff);
    this.u16(v >>> 16);
  }
  raw(b) {
    for (const x of b) this.bytes.push(x);
  }
  get size() {
    return this.bytes.length;
  }
}

// header(w, count) writes what comes before the records, record(w, e)
// one record; entries: {data, start?, length?, ...fields}.
function build(entries, headerSize, recordSize, header, record) {
  let next = headerSize + recordSize * entries.length;
  const placed = entries.map((e) => {
    const data = e.data ?? new Uint8Array(0);
    const start = e.start ?? next;
    if (e.start === undefined) next += data.length;
    return { ...e, data, start, length: e.length ?? data.length };
  });
  const w = new Writer();
  header(w, entries.length);
  for (const e of placed) record(w, e);
  for (const e of placed) if (entries[placed.indexOf(e)].start === undefined) w.raw(e.data);
  return { bytes: Uint8Array.from(w.bytes), starts: placed.map((e) => e.start) };
}

function wlkRecord(w, e) {
  w.u16(e.type);
  w.u32(e.start);
  w.u32(e.length);
  w.u32(e.hz);
}

// Plain WLK: the count, then records of 14 bytes from offset 2.
export function plainWlk(entries, count = entries.length) {
  return build(entries, 2, 14, (w) => w.u16(count), wlkRecord);
}

// Signed WLK: "WLK", five bytes, the count at 8, the variant byte (3:
// extended) and one more, records of 22 or 34 bytes from 12.
export function signedWlk(entries, { extended = false } = {}) {
  const tail = extended ? 20 : 8;
  return build(entries, 12, 14 + tail, (w, n) => {
    w.raw([0x57, 0x4c, 0x4b, 1, 2, 3, 4, 5]);
    w.u16(n);
    w.u8(extended ? 3 : 1);
    w.u8(0);
  }, (w, e) => {
    wlkRecord(w, e);
    w.raw(new Uint8Array(tail).fill(0xa5));
  });
}

// MLK: a count byte, then records of 9 bytes: one unread byte, start, length.
export function mlk(entries) {
  return build(entries, 1, 9, (w, n) => w.u8(n), (w, e) => {
    w.u8(0x99);
    w.u32(e.start);
    w.u32(e.length);
  });
}

// DAT: the count, two unread bytes, then records of 12 bytes: type, start,
// length.
export function dat(entries, count = entries.length) {
  return build(entries, 4, 12, (w) => {
    w.u16(count);
    w.u16(0x7777);
  }, (w, e) => {
    w.u32(e.type ?? 0);
    w.u32(e.start);
    w.u32(e.length);
  });
}
