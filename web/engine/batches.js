// A save of many entries: the entries in runs of about BATCH_BYTES, which
// the save's workers take one at a time, so that a worker that finishes
// early takes the next run. The browser serves several workers' reads
// faster than one.
import { pool, WORKER_LIMIT } from '../workers/shared-pool.js';
import { giveBack, openOn } from './engine-workers.js';
import { fileBytes } from './file-bytes.js';

const BATCH_BYTES = 16 << 20;

// Runs of entries in the order of the ZIP, each of about BATCH_BYTES.
export function batchesOf({ indexes, sizes }) {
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

// As many workers as the pool holds, but none without a batch of its own:
// counted in the files' bytes, headers too, as the batches are.
function workersFor(entries, indexes) {
  let bytes = 0;
  for (const i of indexes ?? entries.keys()) if (entries[i]) bytes += fileBytes(entries[i]);
  return Math.max(1, Math.min(WORKER_LIMIT, Math.ceil(bytes / BATCH_BYTES)));
}

function abortReason(signal) {
  return signal.reason ?? new DOMException('The operation was aborted.', 'AbortError');
}

// The files of the source's entries (all, or those of indexes), in entry
// order, each as { index, blob, crc }; the worker asked to plan the save
// checks the indexes. Cancelling stops this save's workers alone.
export async function extractEntries(source, entries, { onProgress, signal, indexes } = {}) {
  signal?.throwIfAborted();
  // One worker of the pool to begin with, and as many more as are free now.
  const workers = [await pool.acquire()];
  for (let n = workersFor(entries, indexes); workers.length < n;) {
    const more = pool.tryAcquire();
    if (!more) break;
    workers.push(more);
  }
  const cancel = () => workers.forEach((w) => w.stop(abortReason(signal)));
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    signal?.throwIfAborted();
    const opened = workers.map((w) => openOn(w, source));
    // A save that ends early leaves the other workers' opening unheard.
    opened.forEach((o) => o.catch(() => {}));
    await opened[0];
    const plan = await workers[0].call.plan({ indexes });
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
    const work = async (worker, k) => {
      await opened[k];
      while (next < batches.length) {
        const batch = batches[next++];
        const got = await worker.call.files({ indexes: batch.indexes }, onFile);
        got.forEach((file, j) => { files[batch.first + j] = file; });
      }
    };
    await Promise.all(workers.map(work));
    source.memory = Math.max(...workers.map((w) => w.memory));
    return plan.indexes.map((index, k) => ({ index, ...files[k] }));
  } finally {
    signal?.removeEventListener('abort', cancel);
    workers.forEach(giveBack);
  }
}
