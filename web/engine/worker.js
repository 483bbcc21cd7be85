// The worker: holds one archive's File and the engine, answers the module's
// requests, and builds each output file as a Blob (a ZIP for extractAll).
// fflate and createEngine are inlined ahead of this file by the build.
'use strict';

// Output gathered in memory before it is folded into a Blob, which the
// browser may keep outside the worker's heap.
const FOLD_BYTES = 8 << 20;
// Each read of a File from a worker is a round trip to the browser, slow
// beside the bytes it brings: the File is read in windows that start small
// (a directory is a few KiB) and double while the reads go on in order.
const FIRST_WINDOW_BYTES = 64 << 10;
const WINDOW_BYTES = 4 << 20;
const WAVE_HEADER_BYTES = 44;
// The ZIP writer knows no 64-bit extension: sizes and offsets end at 4 GiB.
const ZIP_LIMIT = 2 ** 32 - 1;
// Local header, data descriptor and central record of one member, beside
// its name.
const ZIP_MEMBER_BYTES = 30 + 16 + 46;
const KINDS = [null, 'wlk', 'mlk', 'dat'];
const LAYOUTS = ['plain', 'signed', 'extended'];

let engine = null;
let file = null;
let readError = null;
let sink = null;
const slices = new FileReaderSync();
let held = { start: 0, bytes: new Uint8Array(0) };

// The bytes from offset on, at most n, through the window held.
function readFile(offset, n) {
  const end = Math.min(offset + n, file.size);
  if (end <= offset) return new Uint8Array(0);
  if (offset < held.start || end > held.start + held.bytes.length) {
    const onward = offset === held.start + held.bytes.length;
    const grown = onward ? Math.min(2 * held.bytes.length, WINDOW_BYTES) : FIRST_WINDOW_BYTES;
    const size = Math.max(end - offset, grown, FIRST_WINDOW_BYTES);
    held = { start: offset, bytes: new Uint8Array(slices.readAsArrayBuffer(file.slice(offset, offset + size))) };
  }
  return held.bytes.subarray(offset - held.start, end - held.start);
}

const ready = createEngine({
  // A slice the File can't give (it changed or went away) reads as its end;
  // the error is kept and fails the request once the engine returns.
  readSlice(offset, ptr, n) {
    try {
      const bytes = readFile(offset, n);
      engine.HEAPU8.set(bytes, ptr);
      return bytes.length;
    } catch (error) {
      readError ??= error;
      return 0;
    }
  },
  sink(ptr, n) {
    sink(engine.HEAPU8.slice(ptr, ptr + n));
  },
}).then((m) => { engine = m; });

function cBytes(ptr) {
  const heap = engine.HEAPU8;
  let end = ptr;
  while (heap[end] !== 0) end++;
  return heap.slice(ptr, end);
}

function withCString(bytes, use) {
  const ptr = engine._malloc(bytes.length + 1);
  engine.HEAPU8.set(bytes, ptr);
  engine.HEAPU8[ptr + bytes.length] = 0;
  try {
    return use(ptr);
  } finally {
    engine._free(ptr);
  }
}

// The tool's messages are Shift JIS bytes; the page shows them as text.
class ToolFailure extends Error {}

function open() {
  readError = null;
  const failure = withCString(new TextEncoder().encode(file.name), (p) => engine._wmd_open(p));
  // A directory that could not be read is no damaged directory.
  if (readError) throw readError;
  if (failure !== 0) throw new ToolFailure(new TextDecoder('shift_jis').decode(cBytes(failure)));
  const kind = KINDS[engine._wmd_kind()];
  const count = engine._wmd_count();
  const fields = engine._malloc(7 * 4);
  const names = new TextDecoder();
  const entries = [];
  try {
    for (let index = 0; index < count; index++) {
      engine._wmd_entry(index, fields);
      const f = engine.HEAPU32.subarray(fields >> 2, (fields >> 2) + 7);
      const entry = { index, name: null, start: f[0], length: f[1] };
      if (f[2]) entry.name = names.decode(cBytes(engine._wmd_entry_name(index)));
      if (f[3]) Object.assign(entry, { channels: f[4], bitsPerSample: f[5], sampleRate: f[6] });
      entries.push(entry);
    }
  } finally {
    engine._free(fields);
  }
  return { kind, layout: kind === 'wlk' ? LAYOUTS[engine._wmd_layout()] : null, count, entries };
}

class BlobParts {
  constructor() {
    this.parts = [];
    this.held = 0;
  }
  push(chunk) {
    this.parts.push(chunk);
    this.held += chunk.length;
    if (this.held >= FOLD_BYTES) {
      this.parts = [new Blob(this.parts)];
      this.held = 0;
      return true;
    }
    return false;
  }
  blob(type) {
    return new Blob(this.parts, { type });
  }
}

// Runs the engine for one entry, every byte of its file going to emit.
function writeEntry(index, emit) {
  readError = null;
  sink = emit;
  const ok = engine._wmd_write(index);
  sink = null;
  if (readError) throw readError;
  if (!ok) throw new Error(`entry ${index} could not be written`);
}

function fileSize(entry) {
  return entry.length + (entry.channels === undefined ? 0 : WAVE_HEADER_BYTES);
}

function extract(info, index) {
  const entry = info.entries[index];
  if (!entry || entry.name === null) throw new RangeError(`entry ${index} gets no file`);
  const out = new BlobParts();
  writeEntry(index, (chunk) => out.push(chunk));
  return out.blob(entry.channels === undefined ? 'audio/midi' : 'audio/wav');
}

function extractAll(info, indexes, report) {
  const chosen = (indexes ?? info.entries.map((e) => e.index)).map((i) => {
    const entry = info.entries[i];
    if (!entry) throw new RangeError(`no entry ${i}`);
    return entry;
  }).filter((e) => e.name !== null);
  const progress = { done: 0, total: chosen.length, bytes: 0, totalBytes: 0 };
  let zipSize = 22;
  for (const e of chosen) {
    progress.totalBytes += fileSize(e);
    zipSize += fileSize(e) + ZIP_MEMBER_BYTES + 2 * new TextEncoder().encode(e.name).length;
  }
  if (zipSize > ZIP_LIMIT) throw new RangeError('the ZIP would be larger than 4 GiB; save the entries one by one');
  const out = new BlobParts();
  const zip = new fflate.Zip((error, chunk) => {
    if (error) throw error;
    if (out.push(chunk)) report(progress);
  });
  report(progress);
  for (const entry of chosen) {
    // Stored, not deflated: WAVE and MIDI data gain little, and the bytes
    // in the ZIP stay the bytes the tool writes. A member of fflate's own
    // shape (what its ZipPassThrough is), whose CRC the engine computes.
    const member = { filename: entry.name, compression: 0, size: 0, crc: 0, ondata: null };
    zip.add(member);
    writeEntry(entry.index, (chunk) => {
      progress.bytes += chunk.length;
      member.size += chunk.length;
      member.ondata(null, chunk, false);
    });
    member.crc = engine._wmd_crc() >>> 0;
    member.ondata(null, new Uint8Array(0), true);
    progress.done++;
    report(progress);
  }
  zip.end();
  return out.blob('application/zip');
}

let info = null;

onmessage = async ({ data: m }) => {
  const reply = (message) => postMessage({ id: m.id, memory: engine?.HEAPU8.buffer.byteLength ?? 0, ...message });
  try {
    await ready;
    if (m.op === 'open') {
      file = m.file;
      held = { start: 0, bytes: new Uint8Array(0) };
      info = open();
      reply({ result: info });
    } else if (m.op === 'extract') {
      reply({ result: extract(info, m.index) });
    } else if (m.op === 'extractAll') {
      const report = (p) => postMessage({ id: m.id, progress: { ...p } });
      reply({ result: extractAll(info, m.indexes, report) });
    }
  } catch (error) {
    reply({ error: { tool: error instanceof ToolFailure, name: error.name, message: error.message } });
  }
};
