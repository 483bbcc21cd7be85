// A long save: its progress bar and cancel button, and the status it ends
// with. Its owner is an archive's panel or the ZIP of every open archive:
// { el, job, status, show(), cancel }, show drawing the owner's job and
// status again, cancel its cancel button when that is not the panel's.
import { escapeHtml } from './dom.js';
import { messageHtml } from './message.js';
import { t } from './words.js';

// The entries with a file among indexes (all entries when null).
export function listOf(item, indexes) {
  return (indexes ?? item.archive.entries.map((e) => e.index)).filter((i) => item.archive.entries[i].name !== null);
}

// Runs one long save with its progress bar and cancel button; work(job)
// resolves to the status it ends with.
export async function runJob(owner, words, total, work) {
  if (owner.job) return;
  owner.job = { controller: new AbortController(), words, done: 0, total, fraction: 0, panel: owner.el };
  owner.status = null;
  owner.show();
  (owner.cancel ?? owner.el.querySelector('[data-action="cancel"]'))?.focus();
  let status;
  try {
    status = await work(owner.job);
  } catch (error) {
    status = error?.name === 'AbortError' ? { words: ['cancelled'] } : { error };
  }
  owner.job = null;
  if (!owner.el.isConnected) return;
  owner.status = status;
  owner.show();
}

// The bar moves with the bytes where the engine counts them, else with the files.
export function progress(job, done, total = job.total, fraction = total ? done / total : 0, words = job.words) {
  job.done = done;
  job.total = total;
  job.fraction = fraction;
  job.words = words;
  const box = job.panel.querySelector('.progress, .everything-progress');
  if (!box) return;
  box.querySelector('progress').value = fraction;
  box.querySelector('.progress-text, .everything-text').textContent = t(words, done, total);
}

// A status ({ words, notes } or { error, retry }) as the status line shows it.
export function statusHtml(status) {
  if (!status) return '';
  if (status.error) return messageHtml(status.error, null, status.retry ?? null);
  const notes = (status.notes ?? []).map((note) => ` ${escapeHtml(note)}`).join('');
  return `${escapeHtml(t(...status.words))}${notes}`;
}
