// The engine's workers of the module's pool, and the requests an open
// archive makes of them. An archive holds no worker while idle: each
// request borrows one, and a worker that last had another archive open
// reads this one's directory again first. An archive is known here by its
// source: { file, id, memory }.
// The worker as one script (with fflate and the engine and its WebAssembly),
// given as text by the build.
import WORKER_SOURCE from 'wmdsplit:worker-source';
import { Channel } from '../workers/channel.js';
import { pool } from '../workers/shared-pool.js';
import { ENGINE_OPERATIONS } from './operations.js';

let workerUrl = null;
let nextSource = 1;

// One engine worker; `archive` is the id of the source it has open.
class EngineWorker extends Channel {
  constructor() {
    workerUrl ??= URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
    super(workerUrl, 'wmdsplit engine', ENGINE_OPERATIONS);
    this.archive = null;
  }

  // Bytes of WebAssembly memory the engine had after its last answer.
  get memory() {
    return this.status.memory ?? 0;
  }
}

pool.define('engine', () => new EngineWorker());

export function giveBack(worker) {
  if (worker.stopped) pool.discard(worker); else pool.release(worker);
}

// Opens the source on a worker that last had another one open.
export async function openOn(worker, source) {
  if (worker.archive === source.id) return;
  worker.archive = null;
  await worker.call.open({ file: source.file });
  worker.archive = source.id;
}

// Runs use(worker) on a worker of the pool that has the source open.
async function withWorker(source, use) {
  const worker = await pool.acquire();
  try {
    await openOn(worker, source);
    const result = await use(worker);
    source.memory = worker.memory;
    return result;
  } finally {
    giveBack(worker);
  }
}

// Reads file's kind and directory: { source, info }, and midiFacts, which
// resolves with the facts of an MLK archive's MIDI entries (else null),
// read by the worker that opened it. Rejects with the tool's failure.
export async function openFile(file) {
  const worker = await pool.acquire();
  const source = { file, id: nextSource++, memory: 0 };
  let info;
  try {
    worker.archive = null;
    info = await worker.call.open({ file });
    worker.archive = source.id;
  } catch (error) {
    giveBack(worker);
    throw error;
  }
  const facts = info.holdsMidi ? worker.call.midi() : Promise.resolve(null);
  return { source, info, midiFacts: facts.finally(() => giveBack(worker)) };
}

// The file of one entry, as a Blob. onProgress(bytes) hears of the bytes
// read so far; aborting signal stops the worker at once; read false
// gives the Blob without reading its data.
export function extractEntry(source, index, { read = true, onProgress, signal } = {}) {
  signal?.throwIfAborted();
  return withWorker(source, async (worker) => {
    const cancel = () => worker.stop(signal.reason ?? new DOMException('The operation was aborted.', 'AbortError'));
    signal?.addEventListener('abort', cancel, { once: true });
    let bytes = 0;
    const onFile = onProgress && ((report) => {
      bytes += report.bytes;
      onProgress(bytes);
    });
    try {
      signal?.throwIfAborted();
      return await worker.call.extract({ index, read }, onFile);
    } finally {
      signal?.removeEventListener('abort', cancel);
    }
  });
}

// The source's archive with entries replaced ([{ index, file }]), as want
// asks ('info', 'archive', or { entry }): see the worker's pack.
export function repackArchive(source, replacements, takeFormat, want) {
  return withWorker(source, (worker) => worker.call.repack({ replacements, takeFormat, want }));
}

// A new archive under name holding files in order, as want asks.
export async function createArchiveOn(name, files, signed, want) {
  const worker = await pool.acquire();
  try {
    return await worker.call.create({ name, files, signed, want });
  } finally {
    giveBack(worker);
  }
}

// A ZIP, stored uncompressed, of files ({ name, blob, crc }).
export async function zipFiles(members) {
  const worker = await pool.acquire();
  try {
    return await worker.call.zip({ members });
  } finally {
    giveBack(worker);
  }
}

// One worker started ahead, its engine instantiated by the time the first
// archive is opened.
if (typeof Worker !== 'undefined') pool.release(pool.tryAcquire());
