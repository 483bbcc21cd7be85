// wmdsplit's engine for pages and scripts: openArchive(file) lists an
// archive the way the console tool reads it, and its extract() and
// extractAll() give the very files the tool writes in argument mode. The
// work runs in a Web Worker that reads the File a slice at a time.
// The worker as one script (with fflate and the engine and its WebAssembly),
// given as text by the build.
import WORKER_SOURCE from 'wmdsplit:worker-source';

// A save reads its entries in several workers at once, which the browser
// serves faster than one; no more of them than the machine has cores.
const SAVE_WORKERS = Math.max(1, Math.min(8, globalThis.navigator?.hardwareConcurrency ?? 1));
// A worker that finishes its run of entries early takes the next one.
const BATCH_BYTES = 16 << 20;

let workerUrl = null;
// A worker started ahead, its engine instantiated by the time it is asked
// for: opening an archive or starting a save needn't wait for it.
let spare = null;

function startWorker() {
  workerUrl ??= URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
  return new Worker(workerUrl);
}

function takeWorker() {
  const worker = spare ?? startWorker();
  spare = startWorker();
  return worker;
}

if (typeof Worker !== 'undefined') spare = startWorker();

// One worker and the requests waiting on it.
class Channel {
  constructor() {
    this.worker = takeWorker();
    this.waiting = new Map();
    this.next = 1;
    this.memory = 0;
    this.worker.onmessage = ({ data }) => this.answer(data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.stop(new Error(`wmdsplit engine failed: ${event.message ?? 'worker error'}`));
    };
  }

  request(message, onProgress) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, onProgress });
      this.worker.postMessage({ ...message, id });
    });
  }

  answer(data) {
    const request = this.waiting.get(data.id);
    if (!request) return;
    if (data.progress) {
      request.onProgress?.(data.progress);
      return;
    }
    this.waiting.delete(data.id);
    this.memory = data.memory;
    if (data.error) request.reject(toError(data.error));
    else request.resolve(data.result);
  }

  // Ends the worker at once; whatever still waits on it fails with reason.
  stop(reason) {
    this.worker.terminate();
    for (const request of this.waiting.values()) request.reject(reason);
    this.waiting.clear();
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

function toError({ tool, name, message }) {
  if (tool) return new Error(message);
  if (name === 'RangeError') return new RangeError(message);
  const error = new Error(message);
  error.name = name;
  return error;
}

function abortReason(signal) {
  return signal.reason ?? new DOMException('The operation was aborted.', 'AbortError');
}

class Archive {
  #file;
  #channel;

  constructor(file, channel, info) {
    this.#file = file;
    this.#channel = channel;
    this.kind = info.kind;
    this.layout = info.layout;
    this.count = info.count;
    this.entries = info.entries;
  }

  // Bytes of WebAssembly memory the engine had after its last request.
  get engineMemory() {
    return this.#channel?.memory ?? 0;
  }

  // The file of one entry, as a Blob (audio/wav or audio/midi).
  async extract(index) {
    return this.#live().request({ op: 'extract', index });
  }

  // A ZIP of the files of every entry (or of the entries whose indexes are
  // given), stored uncompressed, named as the tool names them.
  async extractAll({ onProgress, signal, indexes } = {}) {
    signal?.throwIfAborted();
    // Workers of its own, so that cancelling ends this save alone, all
    // started at once.
    const channels = Array.from({ length: this.#saveWorkers(indexes) }, () => new Channel());
    const stopAll = (reason) => channels.forEach((c) => c.stop(reason));
    const cancel = () => stopAll(abortReason(signal));
    signal?.addEventListener('abort', cancel, { once: true });
    try {
      const [first] = channels;
      const opened = channels.map((c) => c.request({ op: 'open', file: this.#file }));
      // A save that ends early leaves the other workers' opening unheard.
      opened.forEach((o) => o.catch(() => {}));
      await opened[0];
      const plan = await first.request({ op: 'plan', indexes });
      const batches = batchesOf(plan);
      const progress = { done: 0, total: plan.indexes.length, bytes: 0, totalBytes: plan.totalBytes };
      onProgress?.({ ...progress });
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
          const got = await channel.request({ op: 'files', indexes: batch.indexes }, onFile);
          got.forEach((file, j) => { files[batch.first + j] = file; });
        }
      };
      await Promise.all(channels.map(work));
      const members = plan.indexes.map((index, k) => ({ name: this.entries[index].name, ...files[k] }));
      const zip = await first.request({ op: 'zip', members });
      if (this.#channel) this.#channel.memory = Math.max(...channels.map((c) => c.memory));
      return zip;
    } finally {
      signal?.removeEventListener('abort', cancel);
      stopAll(new Error('wmdsplit engine stopped'));
    }
  }

  // As many workers as the machine has cores, but none without a batch of
  // its own; the worker asked to plan the save checks the indexes.
  #saveWorkers(indexes) {
    let bytes = 0;
    for (const i of indexes ?? this.entries.keys()) bytes += this.entries[i]?.length ?? 0;
    return Math.max(1, Math.min(SAVE_WORKERS, Math.ceil(bytes / BATCH_BYTES)));
  }

  // Ends the archive's worker; later requests fail.
  close() {
    this.#channel?.stop(new Error('wmdsplit archive closed'));
    this.#channel = null;
  }

  #live() {
    if (!this.#channel) throw new Error('wmdsplit archive closed');
    return this.#channel;
  }
}

// Opens file (a File, or a Blob with a name) as the tool opens its argument:
// its name decides the kind. Rejects with the tool's own message.
export async function openArchive(file) {
  if (!(file instanceof Blob) || typeof file.name !== 'string') {
    throw new TypeError('openArchive needs a File');
  }
  const channel = new Channel();
  try {
    const info = await channel.request({ op: 'open', file });
    return new Archive(file, channel, info);
  } catch (error) {
    channel.stop(error);
    throw error;
  }
}
