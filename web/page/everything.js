// Every open archive saved at once as one ZIP, a folder per archive
// ("BGM.WLK/BGM000.wav"), with its own progress bar and cancel button.
import { makeZip } from '../module/index.js';
import { $, escapeHtml } from './dom.js';
import { progress } from './job.js';
import { messageHtml, PageFailure } from './message.js';
import { panels } from './panel.js';
import { deliverZip, pickZipFile, zipBytes } from './saving.js';
import { t } from './words.js';

const ZIP_LIMIT = 2 ** 32 - 1;
let job = null;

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

function setStatus(html) {
  $('everything-status').innerHTML = html;
}

export async function saveEverything() {
  if (job) return;
  const open = panels.filter((p) => p.archive);
  const names = folders(open);
  const planned = open.flatMap((p, k) => p.archive.entries.filter((e) => e.name !== null).map((e) => ({ name: `${names[k]}/${e.name}`, entry: e })));
  setStatus('');
  if (planned.length === 0) return setStatus(escapeHtml(t('nothingSelected')));
  if (zipBytes(planned) > ZIP_LIMIT) return setStatus(messageHtml(new PageFailure('zip-too-large')));
  const target = await pickZipFile({ el: $('everything') }, t('everythingZip'));
  if (target === undefined) return undefined;
  const share = target ? 0.5 : 1;
  const total = planned.length;
  job = { controller: new AbortController(), words: 'readingEntries', done: 0, total, fraction: 0, panel: $('everything') };
  $('everything-progress').hidden = false;
  $('save-everything').disabled = true;
  $('everything-cancel').focus();
  progress(job, 0, total, 0);
  let html;
  try {
    const totalBytes = planned.reduce((sum, { entry }) => sum + entry.length, 0) || 1;
    let before = { done: 0, bytes: 0 };
    const members = [];
    for (const [k, p] of open.entries()) {
      const onProgress = (report) => progress(job, before.done + (report?.done ?? 0), total,
        share * Math.min(1, (before.bytes + (report?.bytes ?? 0)) / totalBytes));
      const files = await p.archive.extractFiles({ onProgress, signal: job.controller.signal });
      for (const f of files) members.push({ ...f, name: `${names[k]}/${f.name}` });
      before = { done: before.done + files.length, bytes: before.bytes + files.reduce((s, f) => s + f.blob.size, 0) };
    }
    job.controller.signal.throwIfAborted();
    const zip = await makeZip(members);
    const status = await deliverZip(zip, target, t('everythingZip'), job, share);
    html = escapeHtml(t(...status.words));
  } catch (error) {
    html = error?.name === 'AbortError' ? escapeHtml(t('cancelled')) : messageHtml(error);
  }
  const hadFocus = $('everything').contains(document.activeElement);
  job = null;
  $('everything-progress').hidden = true;
  $('save-everything').disabled = false;
  if (hadFocus) $('save-everything').focus();
  setStatus(html);
}

export function cancelEverything() {
  job?.controller.abort();
}
