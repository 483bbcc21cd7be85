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

// Archives of at most RUN_BYTES together (their files' bytes or their own,
// whichever is more), and no more than RUN_ARCHIVES of them, go to a worker
// in one request, read whole at once there: with many small archives, a
// request and a read for each would cost more than their bytes. Their files
// come as bytes, copied, while the runs so far hold no more than BYTES_HELD:
// making or cutting a Blob is a round trip to the browser, dearer than a
// few KiB copied. A larger archive is saved by extractEntries.
const RUN_BYTES = 4 << 20;
const RUN_ARCHIVES = 32;
const BYTES_HELD = 256 << 20;

function runBytes({ source, entries, indexes }) {
  let bytes = 0;
  for (const i of indexes ?? entries.keys()) if (entries[i]?.name != null) bytes += fileBytes(entries[i]);
  return Math.max(bytes, source.file.size);
}

// Consecutive small archives in runs, each larger one on its own:
// [{ first, jobs, small, asBytes }].
export function runsOf(jobs) {
  const runs = [];
  let run = null;
  let held = 0;
  jobs.forEach((job, k) => {
    const size = runBytes(job);
    if (size > RUN_BYTES) {
      runs.push({ first: k, jobs: [job], small: false });
      run = null;
      return;
    }
    if (!run || run.bytes + size > RUN_BYTES || run.jobs.length >= RUN_ARCHIVES) {
      run = { first: k, jobs: [], bytes: 0, small: true, asBytes: held < BYTES_HELD };
      runs.push(run);
    }
    run.jobs.push(job);
    run.bytes += size;
    held += size;
  });
  return runs;
}

// The files of several archives' entries (jobs: [{ source, entries,
// indexes }]), for one ZIP: for each job, in job order, what extractEntries
// gives, or for a small archive perhaps its files as bytes ({ index, bytes,
// crc }). As many runs as the pool has workers are saved at once; the first
// failure stops the others and carries `archiveIndex`, the place in jobs
// of the archive it came from.
// onProgress({ done, bytes }) counts the files and bytes of them all.
export async function extractArchives(jobs, { onProgress, signal } = {}) {
  signal?.throwIfAborted();
  const runs = runsOf(jobs);
  const results = new Array(jobs.length);
  const stop = new AbortController();
  const onAbort = () => stop.abort(abortReason(signal));
  signal?.addEventListener('abort', onAbort, { once: true });
  const busy = new Set();
  stop.signal.addEventListener('abort', () => busy.forEach((w) => w.stop(stop.signal.reason)), { once: true });
  const progress = { done: 0, bytes: 0 };
  const counted = new Map();
  const count = (k, { done = 0, bytes = 0 }) => {
    const was = counted.get(k) ?? { done: 0, bytes: 0 };
    counted.set(k, { done, bytes });
    progress.done += done - was.done;
    progress.bytes += bytes - was.bytes;
    onProgress?.({ ...progress });
  };
  const fail = (error, k) => {
    if (!stop.signal.aborted) stop.abort(Object.assign(error, { archiveIndex: k }));
    throw stop.signal.reason;
  };
  const small = async (run) => {
    const worker = await pool.acquire();
    busy.add(worker);
    try {
      stop.signal.throwIfAborted();
      worker.archive = null;
      const sofar = { done: 0, bytes: 0 };
      const got = await worker.call.archiveFiles({
        archives: run.jobs.map(({ source, indexes = null }) => ({ file: source.file, indexes })), bytes: run.asBytes,
      }, ({ bytes, files }) => {
        sofar.done += files;
        sofar.bytes += bytes;
        count(run.first, sofar);
      });
      got.forEach((files, j) => { results[run.first + j] = files; });
      const last = run.jobs.at(-1).source;
      worker.archive = last.id;
      last.memory = worker.memory;
    } catch (error) {
      fail(error, run.first + (error.at ?? 0));
    } finally {
      busy.delete(worker);
      giveBack(worker);
    }
  };
  const large = async (run) => {
    const { source, entries, indexes } = run.jobs[0];
    try {
      results[run.first] = await extractEntries(source, entries, {
        indexes, signal: stop.signal, onProgress: ({ done, bytes }) => count(run.first, { done, bytes }),
      });
    } catch (error) {
      fail(error, run.first);
    }
  };
  let next = 0;
  const reader = async () => {
    while (next < runs.length && !stop.signal.aborted) {
      const run = runs[next++];
      await (run.small ? small(run) : large(run));
    }
  };
  try {
    await Promise.all(Array.from({ length: Math.min(WORKER_LIMIT, runs.length) }, reader));
    stop.signal.throwIfAborted();
    return results;
  } catch (error) {
    throw stop.signal.reason ?? error;
  } finally {
    signal?.removeEventListener('abort', onAbort);
  }
}
