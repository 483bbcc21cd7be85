// Every open archive saved at once as one ZIP, a folder per archive
// ("BGM.WLK/BGM000.wav"), with its own progress bar and cancel button.
import { makeZip } from '../module/index.js';
import { checkZipSize } from '../zip/size.js';
import { $ } from './dom.js';
import { bytesDetail, listOf, progress, runJob, statusHtml } from './job.js';
import { panels } from './panel.js';
import { deliver, pickSaveFile } from './save-target.js';
import { zipMembers } from './saving.js';
import { t } from './words.js';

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
    let before = { done: 0, bytes: 0 };
    const members = [];
    for (const [k, p] of open.entries()) {
      const onProgress = (report) => {
        const bytes = before.bytes + (report?.bytes ?? 0);
        progress(job, before.done + (report?.done ?? 0), total, share * Math.min(1, bytes / totalBytes), undefined, bytesDetail(bytes, totalBytes));
      };
      const files = await p.archive.extractFiles({ onProgress, signal: job.controller.signal });
      for (const f of files) members.push({ ...f, name: `${names[k]}/${f.name}` });
      before = { done: before.done + files.length, bytes: before.bytes + files.reduce((s, f) => s + f.blob.size, 0) };
    }
    job.controller.signal.throwIfAborted();
    const zip = await makeZip(members);
    return deliver(zip, target, zipName, job, share);
  });
}

export function cancelEverything() {
  everything.job?.controller.abort();
}
