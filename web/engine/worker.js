// The worker: holds one archive's File and the engine, answers the module's
// requests, and builds each output file as a Blob: its header, then the
// entry's data as a slice of the File itself, never copied.
import { Zip } from 'fflate';
// The engine as emscripten compiles it, given by the build.
import createEngine from 'wmdsplit:engine';
import { midiFacts } from '../midi/smf.js';
import { serve } from '../workers/serve.js';
import { checkZipSize } from '../zip/size.js';
import { fileBytes } from './file-bytes.js';
import { ENGINE_OPERATIONS } from './operations.js';

// Each read of a File from a worker is a round trip to the browser, slow
// beside the bytes it brings: the File is read in windows that start small
// (a directory is a few KiB) and double while the reads go on in order.
const FIRST_WINDOW_BYTES = 64 << 10;
const WINDOW_BYTES = 4 << 20;
const BULK_WINDOW_BYTES = 16 << 20;
// What an entry lacks past the archive's end reads as 0xFF.
const FILL = new Blob([new Uint8Array(1 << 20).fill(0xFF)]);

let engine = null;
// The tool's failure messages by code, as the engine gives them.
let failures = null;
let file = null;
let readError = null;
let parts = null;
let readLimit = 0;
const reader = new FileReaderSync();
// The bytes of a slice of the user's file. Firefox names a file that went
// away, or can't be read, by codes of its own; they get the standard names.
function readBytes(blob) {
  try {
    return reader.readAsArrayBuffer(blob);
  } catch (error) {
    if (error?.name === 'NS_ERROR_FILE_NOT_FOUND') throw new DOMException('The file can no longer be found.', 'NotFoundError');
    // A file cut short fails with the most general of them.
    if (/^NS_ERROR_(FILE_|FAILURE$)/.test(error?.name)) throw new DOMException('The file can no longer be read.', 'NotReadableError');
    throw error;
  }
}
// Why a read of the user's file f failed. Firefox fails a whole-file read of
// a file that went away with a bare AbortError: a read of its first byte
// tells what became of it.
function whyUnread(f, error) {
  try {
    readBytes(f.slice(0, 1));
  } catch (exact) {
    return exact;
  }
  return error;
}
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
    held = { start: offset, bytes: new Uint8Array(readBytes(file.slice(offset, offset + size))) };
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
    if (packed) {
      parts.push(...packedSlices(packed, offset, n));
      return;
    }
    const have = Math.max(0, Math.min(n, file.size - offset));
    if (asBytes) {
      parts.push(held.bytes.subarray(offset, offset + have), new Uint8Array(n - have).fill(0xFF));
      return;
    }
    if (have > 0) parts.push(file.slice(offset, offset + have));
    pushFill(parts, n - have);
  },
  inputSize(input) {
    return inputs[input].size;
  },
  readInput(input, offset, ptr, n) {
    try {
      const blob = inputs[input];
      const bytes = new Uint8Array(readBytes(blob.slice(offset, Math.min(offset + n, blob.size))));
      engine.HEAPU8.set(bytes, ptr);
      return bytes.length;
    } catch (error) {
      readError ??= error;
      return 0;
    }
  },
}).then((m) => {
  engine = m;
  failures = engineAnswer(engine._wmd_failures());
});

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

// The engine's answers are JSON texts.
function engineAnswer(ptr) {
  return JSON.parse(new TextDecoder().decode(cBytes(ptr)));
}

// A failure of the tool's own: its code, and its message (Shift JIS bytes)
// as text; for an archive refused, why, as the engine tells it.
class ToolFailure extends Error {
  constructor(code, bytes, kindBytes = null, refused = {}) {
    super(new TextDecoder('shift_jis').decode(new Uint8Array(bytes)));
    this.code = code;
    // What the tool printed before the failure (the kind it recognised).
    this.kindMessage = kindBytes ? new TextDecoder('shift_jis').decode(new Uint8Array(kindBytes)) : null;
    if (refused.refusal) Object.assign(this, { kind: refused.kind, refusal: refused.refusal, count: refused.count });
  }
}

// Each entry as the engine answers, with its number; the format's fields
// stand on the entry too, as the module has always given them.
function open() {
  readError = null;
  const answer = withCString(new TextEncoder().encode(file.name), (p) => engineAnswer(engine._wmd_open(p)));
  // A directory that could not be read is no damaged directory.
  if (readError) throw readError;
  if (!answer.ok) throw new ToolFailure(answer.code, answer.message, answer.kindMessage, answer);
  return archiveFacts(answer);
}

// What the module's Archive is made of: the kind, its facts and the entries.
function archiveFacts({ kind, layout, holdsMidi, formatPerEntry, count, ...answer }) {
  return { kind, layout, holdsMidi, formatPerEntry, count, entries: entriesOf(answer) };
}

function entriesOf(answer) {
  return answer.entries.map(({ start, length, getsFile, name, wave }, index) => {
    const entry = { index, name: getsFile ? name : null, start, length, wave };
    if (wave) Object.assign(entry, { channels: wave.channels, bitsPerSample: wave.bitsPerSample, sampleRate: wave.sampleRate });
    return entry;
  });
}

// The file of one entry as a Blob, and its CRC-32; limit is where the
// data of the entries written next ends. Unread, the data is cut from the
// File without a look at it, and the CRC is none.
function writeEntry(entry, limit = entry.start + entry.length, { read = true } = {}) {
  readError = null;
  parts = [];
  readLimit = limit;
  const ok = engine._wmd_write(entry.index, read ? 1 : 0);
  readLimit = 0;
  const blob = asBytes ? joined(parts) : new Blob(parts, { type: entry.wave ? 'audio/wav' : 'audio/midi' });
  parts = null;
  if (readError) throw readError;
  if (!ok) throw new ToolFailure('cannot-create', failures['cannot-create']);
  return { [asBytes ? 'bytes' : 'blob']: blob, crc: engine._wmd_crc() >>> 0 };
}

// While a small archive held whole is written, its files are bytes, copied
// from it: making or cutting a Blob is a round trip to the browser, dearer
// than a few KiB copied.
let asBytes = false;

function joined(list) {
  const bytes = new Uint8Array(list.reduce((n, part) => n + part.length, 0));
  let at = 0;
  for (const part of list) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// One entry's file, its reading reported as the files of a save are; read
// false gives it at once, unread.
function extract(info, index, read, report) {
  const entry = info.entries[index];
  if (!entry || entry.name === null) throw new RangeError(`entry ${index} gets no file`);
  if (!read) return writeEntry(entry, undefined, { read }).blob;
  reading = progressReporter(report);
  try {
    const { blob } = writeEntry(entry);
    reading.done(blob.size);
    return blob;
  } finally {
    reading = null;
  }
}

// The entries a ZIP of the given indexes (all by default) holds, refused
// before anything is written when the ZIP could not hold them.
function plan(info, indexes) {
  const chosen = (indexes ?? info.entries.map((e) => e.index)).map((i) => {
    const entry = info.entries[i];
    if (!entry) throw new RangeError(`no entry ${i}`);
    return entry;
  }).filter((e) => e.name !== null);
  const sizes = chosen.map(fileBytes);
  checkZipSize(chosen.map((e, k) => ({ name: e.name, bytes: sizes[k] })));
  return { indexes: chosen.map((e) => e.index), sizes, totalBytes: sizes.reduce((sum, n) => sum + n, 0) };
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

// The files of several small archives in one request, each archive read
// whole up front (many reads at once are served far faster than one after
// another), each file given as its bytes ({ index, bytes, crc }) when bytes
// is true, else as a Blob. archives: [{ file, indexes }] (indexes null for
// every entry); one report per archive; a failure carries `at`, the
// archive's place.
async function archiveFiles(archives, bytes, report) {
  const whole = await Promise.all(archives.map(({ file: f }) => f.arrayBuffer().then((b) => new Uint8Array(b), (error) => whyUnread(f, error))));
  asBytes = bytes;
  try {
    return archives.map(({ file: chosen, indexes }, at) => {
      try {
        if (!(whole[at] instanceof Uint8Array)) throw whole[at];
        file = chosen;
        held = { start: 0, bytes: whole[at] };
        info = open();
        const files = plan(info, indexes).indexes.map((index) => ({ index, ...writeEntry(info.entries[index]) }));
        report({ bytes: files.reduce((n, f) => n + (f.bytes?.length ?? f.blob.size), 0), files: files.length });
        return files;
      } catch (error) {
        throw Object.assign(error, { at });
      }
    });
  } finally {
    asBytes = false;
    held = { start: 0, bytes: new Uint8Array(0) };
  }
}

// The CRC-32 of a Blob the engine did not write (a rendered WAVE), read a
// window at a time through the engine's own CRC.
function blobCrc(blob) {
  const ptr = engine._malloc(WINDOW_BYTES);
  try {
    let crc = 0;
    for (let at = 0; at < blob.size; at += WINDOW_BYTES) {
      const bytes = new Uint8Array(readBytes(blob.slice(at, at + WINDOW_BYTES)));
      engine.HEAPU8.set(bytes, ptr);
      crc = engine._wmd_crc_update(crc, ptr, bytes.length);
    }
    return crc >>> 0;
  } finally {
    engine._free(ptr);
  }
}

// The ZIP of files ({ name, blob, crc }, or { name, bytes, crc }, in order;
// a Blob without its crc is read for it): fflate writes its headers, and every member's data
// stays the Blob it is.
function zip(members) {
  const out = [];
  const writer = new Zip((error, chunk) => {
    if (error) throw error;
    out.push(chunk.blob ?? chunk);
  });
  for (const { name, blob, bytes, crc = blobCrc(blob ?? new Blob([bytes])) } of members) {
    // Stored, not deflated: WAVE and MIDI data gain little, and the bytes
    // in the ZIP stay the bytes the tool writes. A member of fflate's own
    // shape (what its ZipPassThrough is); fflate counts a member's bytes by
    // each chunk's length and hands its chunks on unchanged, so one chunk
    // that stands for the whole Blob keeps the data out of the worker.
    const data = bytes ?? { length: blob.size, blob };
    const member = { filename: name, compression: 0, size: data.length, crc, ondata: null };
    writer.add(member);
    member.ondata(null, data, false);
    member.ondata(null, new Uint8Array(0), true);
  }
  writer.end();
  return new Blob(out, { type: 'application/zip' });
}

// What the table shows of each MIDI entry, read in large windows as a save
// reads; bytes past the archive's end are 0xFF, as in the entry's file.
function midi(info) {
  readLimit = info.entries.reduce((end, e) => Math.max(end, e.start + e.length), 0);
  try {
    return info.entries.map((entry) => entry.name === null ? null : midiFacts((offset, n) => {
      const got = readFile(entry.start + offset, Math.min(n, entry.length - offset));
      // Read in place where the archive holds all of it.
      if (got.length === n) return got;
      const bytes = new Uint8Array(n).fill(0xFF);
      bytes.set(got);
      return bytes;
    }, entry.length));
  } finally {
    readLimit = 0;
  }
}

// The files a pack puts in, by number, and the last plan made: while an
// entry of the planned archive is written, its ranges are that archive's.
let inputs = [];
let packed = null;

function pushFill(into, n) {
  for (let rest = n; rest > 0; rest -= FILL.size) into.push(rest >= FILL.size ? FILL : FILL.slice(0, rest));
}

// The planned archive's bytes from offset on, n of them, as slices of the
// base archive and of the files put in: nothing is copied.
function packedSlices(plan, offset, n) {
  const out = [];
  const end = offset + n;
  let at = 0;
  const take = (length, cut) => {
    const from = Math.max(offset, at);
    const to = Math.min(end, at + length);
    if (from < to) cut(from - at, to - at);
    at += length;
  };
  take(plan.directory.size, (a, b) => out.push(plan.directory.slice(a, b)));
  for (const [from, input, start, length] of plan.segments) {
    if (at >= end) break;
    take(length, (a, b) => {
      if (from === 0) {
        // The base's bytes, 0xFF where it has none.
        const have = Math.max(0, Math.min(start + b, file.size) - (start + a));
        if (have > 0) out.push(file.slice(start + a, start + a + have));
        pushFill(out, b - a - have);
      } else if (from === 1) {
        out.push(plan.inputs[input].slice(start + a, start + b));
      } else {
        pushFill(out, b - a);
      }
    });
  }
  return out;
}

const describeFormat = ({ sampleRate, bitsPerSample, channels }) =>
  `${sampleRate} Hz ${bitsPerSample}-bit ${channels === 1 ? 'mono' : channels === 2 ? 'stereo' : `${channels} channels`}`;

// What the core refused, as an Error with the problem as its code and the
// facts the page words it from.
function packFailure(answer, names) {
  const { problem, input, index, wave, entry, limit } = answer;
  const name = names[input] ?? 'the archive';
  const messages = {
    'unknown-kind': 'the name says no archive kind (its third character from the end is none of W, M, D)',
    'not-wave': `${name} is no PCM WAVE file the archive can take (${wave?.problem})`,
    'not-midi': `${name} is no Standard MIDI File`,
    'format-mismatch': `${name} is ${wave && describeFormat(wave)}; entry ${index} is ${entry && describeFormat(entry)}`,
    'cannot-hold': `no sample format of the archive holds ${wave && describeFormat(wave)} (${name})`,
    'no-such-entry': `there is no entry ${index}`,
    'two-files': `two files for entry ${index}`,
    'too-many': `more entries than the archive holds (at most ${limit})`,
    'too-large': 'the archive would pass 4 GiB',
  };
  const error = new Error(messages[problem] ?? problem);
  error.code = problem;
  if (answer.index !== undefined) error.index = index;
  if (answer.input !== undefined) error.input = input;
  if (problem === 'not-wave') error.waveProblem = wave.problem;
  if (problem === 'format-mismatch' || problem === 'cannot-hold') {
    Object.assign(error, { channels: wave.channels, bitsPerSample: wave.bitsPerSample, sampleRate: wave.sampleRate });
  }
  if (problem === 'format-mismatch' && entry.sampleRate) {
    Object.assign(error, { entryChannels: entry.channels, entryBitsPerSample: entry.bitsPerSample, entrySampleRate: entry.sampleRate });
  }
  if (problem === 'too-many') error.limit = limit;
  return error;
}

// Plans a pack through plan() (the engine's call), with files as the
// inputs; then answers as `want` asks: the archive it makes ('info'), the
// whole archive as a Blob ('archive'), or the file of one of its entries
// ({ entry }).
function pack(plan, files, want) {
  readError = null;
  inputs = files;
  parts = [];
  let answer;
  try {
    answer = plan();
  } finally {
    inputs = [];
  }
  const directory = new Blob(parts);
  parts = null;
  if (readError) throw readError;
  if (!answer.ok) throw packFailure(answer, files.map((f) => f.name));
  const made = { directory, segments: answer.segments, size: answer.size, inputs: files };
  if (want === 'archive') return new Blob(packedSlices(made, 0, made.size), { type: 'application/octet-stream' });
  const { archive } = answer;
  if (!archive.ok) throw new ToolFailure(archive.code, archive.message, archive.kindMessage);
  const facts = archiveFacts(archive);
  if (want === 'info') return { ...facts, size: answer.size };
  const entry = facts.entries[want.entry];
  if (!entry || entry.name === null) throw new RangeError(`entry ${want.entry} gets no file`);
  readError = null;
  inputs = files;
  packed = made;
  parts = [];
  try {
    const ok = engine._wmd_write_packed(entry.index);
    const blob = new Blob(parts, { type: entry.wave ? 'audio/wav' : 'audio/midi' });
    if (readError) throw readError;
    if (!ok) throw new ToolFailure('cannot-create', failures['cannot-create']);
    return blob;
  } finally {
    parts = null;
    packed = null;
    inputs = [];
  }
}

// The open archive with entries replaced: replacements [{ index, file }].
function repack({ replacements, takeFormat, want }) {
  const indexes = new Uint32Array(replacements.map((r) => r.index));
  const ptr = engine._malloc(Math.max(4, indexes.byteLength));
  try {
    engine.HEAPU32.set(indexes, ptr >>> 2);
    return pack(() => engineAnswer(engine._wmd_pack_changed(indexes.length, ptr, takeFormat ? 1 : 0)),
      replacements.map((r) => r.file), want);
  } finally {
    engine._free(ptr);
  }
}

// A new archive under name holding files in order.
function create({ name, files, signed, want }) {
  return pack(() => withCString(new TextEncoder().encode(name),
    (p) => engineAnswer(engine._wmd_pack_new(p, files.length, signed ? 1 : 0))), files, want);
}

let info = null;

// A file changed or removed since the last request must fail the next one,
// not be served from the window read before.
function forget() {
  held = { start: 0, bytes: new Uint8Array(0) };
}

// Each takes the request's arguments and a way to report progress, and
// returns the result to answer with, once the engine is ready.
const whenReady = (handler) => async (args, report) => {
  await ready;
  return handler(args, report);
};
serve('wmdsplit engine', ENGINE_OPERATIONS, {
  open: whenReady(({ file: chosen }) => {
    file = chosen;
    held = { start: 0, bytes: new Uint8Array(0) };
    info = open();
    return info;
  }),
  extract: whenReady(({ index, read = true }, report) => { forget(); return extract(info, index, read, report); }),
  plan: whenReady(({ indexes }) => plan(info, indexes)),
  files: whenReady(({ indexes }, report) => { forget(); return files(info, indexes, report); }),
  archiveFiles: whenReady(({ archives, bytes }, report) => archiveFiles(archives, bytes, report)),
  zip: whenReady(({ members }) => zip(members)),
  midi: whenReady(() => midi(info)),
  repack: whenReady((args) => { forget(); return repack(args); }),
  create: whenReady((args) => create(args)),
}, { status: () => ({ memory: engine?.HEAPU8.buffer.byteLength ?? 0 }) });
