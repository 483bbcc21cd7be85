// A long save: its progress bar and cancel button, and the status it ends
// with. Its owner is an archive's panel or the ZIP of every open archive:
// { el, job, status, show(), cancel, focusOf() }, show drawing the owner's
// job and status again, cancel its cancel button when that is not the
// panel's, focusOf telling where the focus is for show to bring it back.
import { escapeHtml } from './dom.js';
import { sizeText } from './format.js';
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
  // Where the focus was: it goes back there when Cancel goes at the end.
  owner.jobOrigin = owner.focusOf?.() ?? null;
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

// The bar moves with the bytes where the engine counts them, else with the
// files; detail (bytes or a share, as text) says what the bar shows when
// the files alone would stand still.
export function progress(job, done, total = job.total, fraction = total ? done / total : 0, words = job.words, detail = null) {
  Object.assign(job, { done, total, fraction, words, detail });
  const box = job.panel.querySelector('.progress, .everything-progress');
  if (!box) return;
  box.querySelector('progress').value = fraction;
  box.querySelector('.progress-text, .everything-text').textContent = progressText(job);
}

export function progressText(job) {
  const text = t(job.words, job.done, job.total);
  return job.detail ? `${text} (${job.detail})` : text;
}

// "1.2 GiB of 2.0 GiB": the bytes of a job so far.
export function bytesDetail(bytes, totalBytes) {
  return t('sizeOf', sizeText(bytes), sizeText(totalBytes));
}

// A status ({ words, notes } or { error, retry }) as the status line shows it;
// words and each note are a word's key and its arguments, put in the
// language of the moment.
export function statusHtml(status) {
  if (!status) return '';
  // A failure of the ZIP of every archive names the archive it came from.
  const from = status.error?.archive ? `<p class="failed-archive">${escapeHtml(t('failedArchive', status.error.archive))}</p>` : '';
  if (status.error) return from + messageHtml(status.error, null, status.retry ?? null);
  const notes = (status.notes ?? []).map((note) => ` ${escapeHtml(t(...note))}`).join('');
  return `${escapeHtml(t(...status.words))}${notes}`;
}
