// wmdsplit's engine for pages and scripts: openArchive(file) lists an
// archive the way the console tool reads it, and its extract() and
// extractAll() give the very files the tool writes in argument mode. The
// work runs in a Web Worker that reads the File a slice at a time.
// The worker as one script (with fflate and the engine and its WebAssembly),
// given as text by the build.
import WORKER_SOURCE from 'wmdsplit:worker-source';
// MIDI entries: their facts, playback and rendering to WAVE, and the sound
// bank in use.
import * as midi from '../midi/index.js';
import { OPERATIONS } from './operations.js';
import { Waiting } from './waiting.js';
import { pool, WORKER_LIMIT } from './workers.js';

export { BankError, MidiError, soundBankInUse, useBuiltInSoundBank, useSoundBank } from '../midi/index.js';
export { fileBytes } from './file-bytes.js';

// A save reads its entries in several workers at once, which the browser
// serves faster than one; no more of them than the pool holds.
const SAVE_WORKERS = WORKER_LIMIT;
// A worker that finishes its run of entries early takes the next one.
const BATCH_BYTES = 16 << 20;

let workerUrl = null;

function startWorker() {
  workerUrl ??= URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
  return new Worker(workerUrl);
}

// Every archive's requests run on the pool's engine workers, and an archive
// holds none while idle.
pool.define('engine', () => new Channel());
let nextArchive = 1;
// What a worker of the pool needs to open an archive again: its File, and
// an id that tells it from the others.
const sources = new WeakMap();

function giveBack(channel) {
  if (channel.stopped) pool.discard(channel); else pool.release(channel);
}

// Opens the archive on a channel whose worker last had another one open.
async function openOn(channel, archive) {
  const { file, id } = sources.get(archive);
  if (channel.archive === id) return;
  channel.archive = null;
  await channel.call.open({ file });
  channel.archive = id;
}

// Runs use(channel) on a worker of the pool that has the archive open.
async function withChannel(archive, use) {
  const channel = await pool.acquire();
  try {
    await openOn(channel, archive);
    return await use(channel);
  } finally {
    giveBack(channel);
  }
}

// One worker and the requests waiting on it; call.NAME(args, onProgress)
// asks the worker for the operation of that name.
class Channel {
  constructor() {
    this.worker = startWorker();
    this.archive = null;  // the id of the archive the worker has open
    this.stopped = false;
    this.waiting = new Waiting();
    this.memory = 0;
    this.call = Object.fromEntries(OPERATIONS.map((op) => [op, (args, onProgress) => this.request(op, args, onProgress)]));
    this.worker.onmessage = ({ data }) => this.answer(data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.stop(new Error(`wmdsplit engine failed: ${event.message ?? 'worker error'}`));
    };
  }

  request(op, args, onProgress) {
    return this.waiting.add((id) => this.worker.postMessage({ id, op, args }), onProgress);
  }

  answer(data) {
    if (data.memory !== undefined) this.memory = data.memory;
    this.waiting.answer(data, toError);
  }

  // Ends the worker at once; whatever still waits on it fails with reason.
  stop(reason) {
    this.stopped = true;
    this.worker.terminate();
    this.waiting.failAll(reason);
  }
}

// Runs of entries in the order of the ZIP, each of about BATCH_BYTES, for
// the save's workers to take one at a time.
function batchesOf({ indexes, sizes }) {
  const batches = [];
  let batch = null;
  indexes.forEach((index, k) => {
    if (!batch || batch.bytes >= BATCH_BYTES) {
      batch = { first: k, indexes: [], bytes: 0 };
      batches.push(batch);
    }
    batch.indexes.push(index);
    batch.bytes += sizes[k];
  });
  return batches;
}

// A failure of the tool's own is an Error with the tool's message and the
// failure's code.
function toError({ code, kindMessage, name, message }) {
  if (code) return Object.assign(new Error(message), { code, kindMessage });
  if (name === 'RangeError') return new RangeError(message);
  const error = new Error(message);
  error.name = name;
  return error;
}

function abortReason(signal) {
  return signal.reason ?? new DOMException('The operation was aborted.', 'AbortError');
}

class Archive {
  #closed = false;
  #memory = 0;

  constructor(file, info) {
    sources.set(this, { file, id: nextArchive++ });
    this.kind = info.kind;
    this.layout = info.layout;
    this.count = info.count;
    this.entries = info.entries;
  }

  // Bytes of WebAssembly memory the engine had after its last request.
  get engineMemory() {
    return this.#memory;
  }

  // The file of one entry, as a Blob (audio/wav or audio/midi).
  async extract(index) {
    this.#live();
    return withChannel(this, async (channel) => {
      const blob = await channel.call.extract({ index });
      this.#memory = channel.memory;
      return blob;
    });
  }

  // A ZIP of the files of every entry (or of the entries whose indexes are
  // given), stored uncompressed, named as the tool names them.
  async extractAll(options = {}) {
    const members = await this.extractFiles(options);
    options.signal?.throwIfAborted();
    return makeZip(members);
  }

  // The files of every entry (or of the entries whose indexes are given),
  // in entry order, each as {name, blob, crc}: what a ZIP is made of.
  async extractFiles({ onProgress, signal, indexes } = {}) {
    this.#live();
    signal?.throwIfAborted();
    // One worker of the pool to begin with, and as many more as are free
    // now; cancelling stops this save's workers alone.
    const channels = [await pool.acquire()];
    for (let n = this.#saveWorkers(indexes); channels.length < n;) {
      const more = pool.tryAcquire();
      if (!more) break;
      channels.push(more);
    }
    const stopAll = (reason) => channels.forEach((c) => c.stop(reason));
    const cancel = () => stopAll(abortReason(signal));
    signal?.addEventListener('abort', cancel, { once: true });
    try {
      signal?.throwIfAborted();
      const [first] = channels;
      const opened = channels.map((c) => openOn(c, this));
      // A save that ends early leaves the other workers' opening unheard.
      opened.forEach((o) => o.catch(() => {}));
      await opened[0];
      const plan = await first.call.plan({ indexes });
      const batches = batchesOf(plan);
      const progress = { done: 0, total: plan.indexes.length, bytes: 0, totalBytes: plan.totalBytes };
      onProgress?.({ ...progress });
      // Reports come inside large entries too; `file` marks one done.
      const onFile = ({ bytes, file = true }) => {
        if (file) progress.done++;
        progress.bytes += bytes;
        onProgress?.({ ...progress });
      };
      const files = [];
      let next = 0;
      const work = async (channel, k) => {
        await opened[k];
        while (next < batches.length) {
          const batch = batches[next++];
          const got = await channel.call.files({ indexes: batch.indexes }, onFile);
          got.forEach((file, j) => { files[batch.first + j] = file; });
        }
      };
      await Promise.all(channels.map(work));
      this.#memory = Math.max(...channels.map((c) => c.memory));
      return plan.indexes.map((index, k) => ({ name: this.entries[index].name, ...files[k] }));
    } finally {
      signal?.removeEventListener('abort', cancel);
      channels.forEach(giveBack);
    }
  }

  // As many workers as the machine has cores, but none without a batch of
  // its own; the worker asked to plan the save checks the indexes.
  #saveWorkers(indexes) {
    let bytes = 0;
    for (const i of indexes ?? this.entries.keys()) bytes += this.entries[i]?.length ?? 0;
    return Math.max(1, Math.min(SAVE_WORKERS, Math.ceil(bytes / BATCH_BYTES)));
  }

  // The WAVE file (a Blob) of a MIDI entry as the built-in or the user's
  // sound bank plays it: 44.1 kHz 16-bit stereo unless sampleRate says
  // otherwise, the loop played `loops` more times, then the release tail.
  // Rejects with a MidiError when the entry is no playable MIDI file.
  async render(index, { sampleRate, loops, signal, onProgress } = {}) {
    const { blob } = await midi.renderEntry(this, index, { sampleRate, loops, signal, onProgress });
    return blob;
  }

  // A ZIP of the WAVE files of every MIDI entry (or of those given), named
  // as their .mid files with .wav.
  async renderAll({ indexes, sampleRate, loops, signal, onProgress } = {}) {
    const members = await midi.renderEntries(this, { indexes, sampleRate, loops, signal, onProgress });
    signal?.throwIfAborted();
    this.#live();
    return makeZip(members);
  }

  // A playback of a MIDI entry, shaped like a media element, not started.
  async play(index, { loop } = {}) {
    return midi.playEntry(this, index, { loop });
  }

  // Later requests fail; the archive holds no worker to end.
  close() {
    this.#closed = true;
  }

  #live() {
    if (this.#closed) throw new Error('wmdsplit archive closed');
  }
}

// Opens file (a File, or a Blob with a name) as the tool opens its argument:
// its name decides the kind. Rejects with the tool's own message. An MLK
// archive's MIDI facts are in its entries when it resolves, unless
// midiFacts is 'later': then it resolves with the directory alone and
// archive.midiFacts resolves once they are in.
export async function openArchive(file, { midiFacts = 'now' } = {}) {
  if (!(file instanceof Blob) || typeof file.name !== 'string') {
    throw new TypeError('openArchive needs a File');
  }
  const channel = await pool.acquire();
  let archive;
  try {
    channel.archive = null;
    const info = await channel.call.open({ file });
    archive = new Archive(file, info);
    channel.archive = sources.get(archive).id;
  } catch (error) {
    giveBack(channel);
    throw error;
  }
  // MIDI entries' facts, read by the worker that has the archive open.
  const facts = archive.kind === 'mlk' ? channel.call.midi() : Promise.resolve(null);
  archive.midiFacts = facts.then((found) => {
    if (found) midi.addMidiFacts(archive, found);
  }).finally(() => giveBack(channel));
  if (midiFacts !== 'later') await archive.midiFacts;
  else archive.midiFacts.catch(() => {});
  return archive;
}

// A ZIP, stored uncompressed, of files ({name, blob, crc}, as extractFiles
// gives them; a name may hold folders: "BGM.WLK/BGM000.wav").
export async function makeZip(members) {
  const channel = await pool.acquire();
  try {
    return await channel.call.zip({ members });
  } finally {
    giveBack(channel);
  }
}

// One worker started ahead, its engine instantiated by the time the first
// archive is opened.
if (typeof Worker !== 'undefined') pool.release(pool.tryAcquire());
