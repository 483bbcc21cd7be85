// The worker: holds one archive's File and the engine, answers the module's
// requests, and builds each output file as a Blob: its header, then the
// entry's data as a slice of the File itself, never copied.
import { Zip } from 'fflate';
// The engine as emscripten compiles it, given by the build.
import createEngine from 'wmdsplit:engine';

// Each read of a File from a worker is a round trip to the browser, slow
// beside the bytes it brings: the File is read in windows that start small
// (a directory is a few KiB) and double while the reads go on in order.
const FIRST_WINDOW_BYTES = 64 << 10;
const WINDOW_BYTES = 4 << 20;
const BULK_WINDOW_BYTES = 16 << 20;
// What an entry lacks past the archive's end reads as 0xFF.
const FILL = new Blob([new Uint8Array(1 << 20).fill(0xFF)]);
const WAVE_HEADER_BYTES = 44;
// The ZIP writer knows no 64-bit extension: sizes and offsets end at 4 GiB.
const ZIP_LIMIT = 2 ** 32 - 1;
// Local header, data descriptor and central record of one member, beside
// its name.
const ZIP_MEMBER_BYTES = 30 + 16 + 46;

let engine = null;
let file = null;
let readError = null;
let parts = null;
let readLimit = 0;
const slices = new FileReaderSync();
let held = { start: 0, bytes: new Uint8Array(0) };

// The bytes from offset on, at most n, through the window held. Below
// readLimit, where the entries being written end, the windows are large
// from the first: the browser serves a few large reads much faster than
// many small ones.
function readFile(offset, n) {
  const end = Math.min(offset + n, file.size);
  if (end <= offset) return new Uint8Array(0);
  if (offset < held.start || end > held.start + held.bytes.length) {
    const onward = offset === held.start + held.bytes.length;
    const grown = offset < readLimit ? Math.min(readLimit - offset, BULK_WINDOW_BYTES)
      : Math.max(FIRST_WINDOW_BYTES, onward ? Math.min(2 * held.bytes.length, WINDOW_BYTES) : 0);
    const size = Math.max(end - offset, grown);
    held = { start: offset, bytes: new Uint8Array(slices.readAsArrayBuffer(file.slice(offset, offset + size))) };
  }
  return held.bytes.subarray(offset - held.start, end - held.start);
}

const ready = createEngine({
  // A slice the File can't give (it changed or went away) reads as its end;
  // the error is kept and fails the request once the engine returns.
  readSlice(offset, ptr, n) {
    if (reading) reading.step(n);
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
    parts.push(engine.HEAPU8.slice(ptr, ptr + n));
  },
  range(offset, n) {
    const have = Math.max(0, Math.min(n, file.size - offset));
    if (have > 0) parts.push(file.slice(offset, offset + have));
    for (let rest = n - have; rest > 0; rest -= FILL.size) {
      parts.push(rest >= FILL.size ? FILL : FILL.slice(0, rest));
    }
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
// The failure's code and what the tool printed before it go along.
class ToolFailure extends Error {
  constructor(message, code, kindMessage) {
    super(message);
    this.code = code;
    this.kindMessage = kindMessage;
  }
}

const shiftJis = (bytes) => (bytes ? new TextDecoder('shift_jis').decode(new Uint8Array(bytes)) : null);

function open() {
  readError = null;
  const answer = withCString(new TextEncoder().encode(file.name),
    (p) => JSON.parse(new TextDecoder().decode(cBytes(engine._wmd_open(p)))));
  // A directory that could not be read is no damaged directory.
  if (readError) throw readError;
  if (!answer.ok) throw new ToolFailure(shiftJis(answer.message), answer.code, shiftJis(answer.kindMessage));
  const entries = answer.entries.map((e, index) => {
    const entry = { index, name: e.getsFile ? e.name : null, start: e.start, length: e.length };
    if (e.wave) Object.assign(entry, { channels: e.wave.channels, bitsPerSample: e.wave.bitsPerSample, sampleRate: e.wave.sampleRate });
    return entry;
  });
  return { kind: answer.kind, layout: answer.layout, count: answer.count, entries };
}

// The file of one entry as a Blob, and its CRC-32; limit is where the
// data of the entries written next ends.
function writeEntry(entry, limit = entry.start + entry.length) {
  readError = null;
  parts = [];
  readLimit = limit;
  const ok = engine._wmd_write(entry.index);
  readLimit = 0;
  const blob = new Blob(parts, { type: entry.channels === undefined ? 'audio/midi' : 'audio/wav' });
  parts = null;
  if (readError) throw readError;
  if (!ok) throw new Error(`entry ${entry.index} could not be written`);
  return { blob, crc: engine._wmd_crc() >>> 0 };
}

function fileSize(entry) {
  return entry.length + (entry.channels === undefined ? 0 : WAVE_HEADER_BYTES);
}

function extract(info, index) {
  const entry = info.entries[index];
  if (!entry || entry.name === null) throw new RangeError(`entry ${index} gets no file`);
  return writeEntry(entry).blob;
}

// The entries a ZIP of the given indexes (all by default) holds, refused
// before anything is written when the ZIP could not hold them.
function plan(info, indexes) {
  const chosen = (indexes ?? info.entries.map((e) => e.index)).map((i) => {
    const entry = info.entries[i];
    if (!entry) throw new RangeError(`no entry ${i}`);
    return entry;
  }).filter((e) => e.name !== null);
  let zipSize = 22;
  let totalBytes = 0;
  for (const e of chosen) {
    totalBytes += fileSize(e);
    zipSize += fileSize(e) + ZIP_MEMBER_BYTES + 2 * new TextEncoder().encode(e.name).length;
  }
  if (zipSize > ZIP_LIMIT) throw new RangeError('the ZIP would be larger than 4 GiB; save the entries one by one');
  return { indexes: chosen.map((e) => e.index), sizes: chosen.map(fileSize), totalBytes };
}

// The bytes read inside the entries being written, reported a few MiB at a
// time: a large entry moves the progress while it is read.
const STEP_BYTES = 4 << 20;
let reading = null;

function progressReporter(report) {
  let pending = 0;
  let sent = 0;
  return {
    step(n) {
      pending += n;
      if (pending < STEP_BYTES) return;
      report({ bytes: pending, file: false });
      sent += pending;
      pending = 0;
    },
    // The file is whole: what was left to report of its size.
    done(size) {
      report({ bytes: Math.max(0, size - sent), file: true });
      pending = 0;
      sent = 0;
    },
  };
}

// The files of some entries, each reported as it is read and when it is done.
function files(info, indexes, report) {
  const entries = indexes.map((index) => info.entries[index]);
  const limit = entries.reduce((end, e) => Math.max(end, e.start + e.length), 0);
  reading = progressReporter(report);
  try {
    return entries.map((entry) => {
      const file = writeEntry(entry, limit);
      reading.done(file.blob.size);
      return file;
    });
  } finally {
    reading = null;
  }
}

// The ZIP of files ({ name, blob, crc }, in order): fflate writes its
// headers, and every member's data stays the Blob it is.
function zip(members) {
  const out = [];
  const writer = new Zip((error, chunk) => {
    if (error) throw error;
    out.push(chunk.blob ?? chunk);
  });
  for (const { name, blob, crc } of members) {
    // Stored, not deflated: WAVE and MIDI data gain little, and the bytes
    // in the ZIP stay the bytes the tool writes. A member of fflate's own
    // shape (what its ZipPassThrough is); fflate counts a member's bytes by
    // each chunk's length and hands its chunks on unchanged, so one chunk
    // that stands for the whole Blob keeps the data out of the worker.
    const member = { filename: name, compression: 0, size: blob.size, crc, ondata: null };
    writer.add(member);
    member.ondata(null, { length: blob.size, blob }, false);
    member.ondata(null, new Uint8Array(0), true);
  }
  writer.end();
  return new Blob(out, { type: 'application/zip' });
}

let info = null;

function forget() {
  held = { start: 0, bytes: new Uint8Array(0) };
}

self.onmessage = async ({ data: m }) => {
  const reply = (message) => postMessage({ id: m.id, memory: engine?.HEAPU8.buffer.byteLength ?? 0, ...message });
  try {
    await ready;
    if (m.op === 'open') {
      file = m.file;
      held = { start: 0, bytes: new Uint8Array(0) };
      info = open();
      reply({ result: info });
    } else if (m.op === 'extract') {
      // A file changed or removed since the last request must fail it, not
      // be served from the window read before.
      forget();
      reply({ result: extract(info, m.index) });
    } else if (m.op === 'plan') {
      reply({ result: plan(info, m.indexes) });
    } else if (m.op === 'files') {
      forget();
      const report = (p) => postMessage({ id: m.id, progress: p });
      reply({ result: files(info, m.indexes, report) });
    } else if (m.op === 'zip') {
      reply({ result: zip(m.members) });
    }
  } catch (error) {
    const tool = error instanceof ToolFailure;
    reply({ error: { tool, name: error.name, message: error.message, code: tool ? error.code : null, kindMessage: tool ? error.kindMessage : null } });
  }
};
