// Every open archive saved at once as one ZIP, a folder per archive
// ("BGM.WLK/BGM000.wav"), with its own progress bar and cancel button.
import { makeZip } from '../module/index.js';
import { WORKER_LIMIT } from '../workers/shared-pool.js';
import { checkZipSize } from '../zip/size.js';
import { $ } from './dom.js';
import { bytesDetail, listOf, progress, runJob, statusHtml } from './job.js';
import { panels } from './panel.js';
import { deliver, pickSaveFile } from './save-target.js';
import { zipMembers } from './saving.js';
import { t } from './words.js';

// Archives read at once: as many as the pool has workers.
const AT_ONCE = WORKER_LIMIT;

// The job's owner: the section above the archives.
const everything = { el: $('everything'), job: null, status: null, show, cancel: $('everything-cancel') };

function show() {
  const { job, status } = everything;
  const hadFocus = everything.el.contains(document.activeElement);
  $('everything-progress').hidden = !job;
  $('save-everything').disabled = Boolean(job);
  if (job) progress(job, job.done, job.total, job.fraction);
  $('everything-status').innerHTML = statusHtml(status);
  // Cancel is gone at the end: the focus goes back to the button that started it.
  if (!job && hadFocus && !everything.el.contains(document.activeElement)) $('save-everything').focus();
}

// The button shows while an archive is open.
export function showEverything() {
  $('everything').hidden = !panels.some((p) => p.archive);
}

// Folder names: the archive's file name, numbered when two are alike.
function folders(open) {
  const seen = new Map();
  return open.map((p) => {
    const n = (seen.get(p.file.name) ?? 0) + 1;
    seen.set(p.file.name, n);
    return n === 1 ? p.file.name : `${p.file.name} (${n})`;
  });
}

function setStatus(status) {
  everything.status = status;
  show();
}

export async function saveEverything() {
  if (everything.job) return undefined;
  const open = panels.filter((p) => p.archive);
  const names = folders(open);
  const lists = open.map((p) => listOf(p, null));
  const planned = open.flatMap((p, k) => zipMembers(p.archive.entries, lists[k], `${names[k]}/`));
  setStatus(null);
  if (planned.length === 0) return setStatus({ words: ['nothingSelected'] });
  try {
    checkZipSize(planned);
  } catch (error) {
    return setStatus({ error });
  }
  const zipName = t('everythingZip');
  const target = await pickSaveFile(zipName, (error) => setStatus({ error }));
  if (target === undefined) return undefined;
  const share = target ? 0.5 : 1;
  return runJob(everything, 'readingEntries', planned.length, async (job) => {
    const total = planned.length;
    const totalBytes = planned.reduce((sum, { bytes }) => sum + bytes, 0) || 1;
    // Several archives are read at once, each by workers of the pool; the
    // first that fails stops the others, and its name is told.
    const stop = new AbortController();
    const onCancel = () => stop.abort(job.controller.signal.reason);
    job.controller.signal.addEventListener('abort', onCancel, { once: true });
    const reports = new Map();
    const report = (k, { done = 0, bytes = 0 } = {}) => {
      reports.set(k, { done, bytes });
      let files = 0;
      let read = 0;
      for (const r of reports.values()) { files += r.done; read += r.bytes; }
      progress(job, files, total, share * Math.min(1, read / totalBytes), undefined, bytesDetail(read, totalBytes));
    };
    const files = new Array(open.length);
    let next = 0;
    const reader = async () => {
      while (next < open.length && !stop.signal.aborted) {
        const k = next++;
        try {
          files[k] = await open[k].archive.extractFiles({ onProgress: (r) => report(k, r ?? {}), signal: stop.signal });
        } catch (error) {
          if (!stop.signal.aborted) stop.abort(Object.assign(error, { archive: names[k] }));
          throw stop.signal.reason;
        }
      }
    };
    try {
      await Promise.all(Array.from({ length: Math.min(AT_ONCE, open.length) }, reader));
    } catch (error) {
      throw stop.signal.reason ?? error;
    } finally {
      job.controller.signal.removeEventListener('abort', onCancel);
    }
    job.controller.signal.throwIfAborted();
    const members = files.flatMap((list, k) => list.map((f) => ({ ...f, name: `${names[k]}/${f.name}` })));
    const zip = await makeZip(members);
    return deliver(zip, target, zipName, job, share);
  });
}

export function cancelEverything() {
  everything.job?.controller.abort();
}
