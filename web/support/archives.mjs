// Archives for the tests, laid out from the kinds' description that the
// console tool's build writes beside the tool (kinds.json): the marks and
// the count in the header, each record's fields where its kind puts them,
// and the entries' data behind the directory unless an entry says where it
// lies. Spare bytes get junk, so that a reader that looks at them shows.
// Each builder returns the bytes and the start of every entry.
import fs from 'node:fs';
import path from 'node:path';

import { mustExist, toolPath } from './tool.mjs';

const kindsFile = process.env.WMDSPLIT_KINDS ?? path.join(path.dirname(toolPath), 'kinds.json');
let kinds;

function layoutOf(kind, name) {
  kinds ??= JSON.parse(fs.readFileSync(mustExist("the kinds' description", kindsFile), 'utf8'));
  const layout = kinds[kind].layouts.find((l) => l.name === name);
  return { kind: kinds[kind], layout };
}

function bytesOf(size, fill) {
  const b = new Uint8Array(size);
  for (let i = 0; i < size; i++) b[i] = fill(i);
  return b;
}

// Sample bytes that differ from entry to entry and from byte to byte.
export function pattern(length, seed) {
  return bytesOf(length, (i) => (i * 7 + seed * 31 + (i >> 8)) & 0xff);
}

// Every byte value a careless reader might trip on, and never 3 (the
// variant byte of extended WLK entries).
const JUNK = [0x11, 0x0a, 0x0d, 0xff, 0x80, 0xee, 0xa5, 0x1a];

function put(bytes, base, field, value) {
  if (!field) return;
  for (let i = 0; i < field.width; i++) bytes[base + field.offset + i] = Math.floor(value / 2 ** (8 * i)) & 0xff;
}

// entries: {data, start?, length?, type?, hz?}; count: written instead of
// the number of entries.
function build(kindName, layoutName, entries, count = entries.length) {
  const { kind, layout } = layoutOf(kindName, layoutName);
  const directoryEnd = layout.firstRecord + layout.recordSize * entries.length;
  let next = directoryEnd;
  const placed = entries.map((e) => {
    const data = e.data ?? new Uint8Array(0);
    const start = e.start ?? next;
    if (e.start === undefined) next += data.length;
    return { ...e, data, start, length: e.length ?? data.length };
  });
  const bytes = new Uint8Array(next);
  for (let i = 0; i < directoryEnd; i++) bytes[i] = JUNK[i % JUNK.length];
  for (const m of layout.marks) bytes.set(m.bytes, m.offset);
  put(bytes, 0, layout.count, count);
  placed.forEach((e, i) => {
    const at = layout.firstRecord + layout.recordSize * i;
    put(bytes, at, kind.fields.type, e.type ?? 0);
    put(bytes, at, kind.fields.start, e.start);
    put(bytes, at, kind.fields.length, e.length);
    put(bytes, at, kind.fields.sampleRate, e.hz ?? 0);
  });
  let at = directoryEnd;
  placed.forEach((e, i) => {
    if (entries[i].start !== undefined) return;
    bytes.set(e.data, at);
    at += e.data.length;
  });
  return { bytes, starts: placed.map((e) => e.start) };
}

export function plainWlk(entries, count = entries.length) {
  return build('wlk', 'plain', entries, count);
}

export function signedWlk(entries, { extended = false } = {}) {
  return build('wlk', extended ? 'extended' : 'signed', entries);
}

export function mlk(entries) {
  return build('mlk', 'plain', entries);
}

export function dat(entries, count = entries.length) {
  return build('dat', 'plain', entries, count);
}
