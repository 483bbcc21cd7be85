// Every open archive saved at once as one ZIP, a folder per archive
// ("BGM.WLK/BGM000.wav"), with its own progress bar and cancel button.
import { extractFilesOf, makeZip } from '../module/index.js';
import { checkZipSize } from '../zip/size.js';
import { $ } from './dom.js';
import { bytesDetail, listOf, progress, runJob, statusHtml } from './job.js';
import { panels } from './panel.js';
import { deliver, pickSaveFile } from './save-target.js';
import { zipMembers } from './saving.js';
import { t } from './words.js';

// The least time between two draws of the progress bar.
const PROGRESS_MS = 100;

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
    // The bar is drawn again at most every PROGRESS_MS: with many archives
    // open, each frame of the page costs more than their reports.
    let drawn = 0;
    const report = ({ done, bytes }) => {
      const now = performance.now();
      if (now - drawn < PROGRESS_MS && done < total) return;
      drawn = now;
      progress(job, done, total, share * Math.min(1, bytes / totalBytes), undefined, bytesDetail(bytes, totalBytes));
    };
    let lists;
    try {
      lists = await extractFilesOf(open.map((p) => p.archive), { onProgress: report, signal: job.controller.signal });
    } catch (error) {
      // The first that fails stops the others, and its name is told.
      if (error.archiveIndex !== undefined) error.archive = names[error.archiveIndex];
      throw error;
    }
    const members = lists.flatMap((list, k) => list.map((f) => ({ ...f, name: `${names[k]}/${f.name}` })));
    const zip = await makeZip(members);
    return deliver(zip, target, zipName, job, share);
  });
}

export function cancelEverything() {
  everything.job?.controller.abort();
}
