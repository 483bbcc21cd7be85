// A long save: its progress bar and cancel button in the panel, and the
// status it ends with.
import { renderPanel } from './panel.js';
import { t } from './words.js';

// The entries with a file among indexes (all entries when null).
export function listOf(item, indexes) {
  return (indexes ?? item.archive.entries.map((e) => e.index)).filter((i) => item.archive.entries[i].name !== null);
}

// Runs one long save with its progress bar and cancel button.
export async function runJob(item, words, total, work) {
  if (item.job) return;
  item.job = { controller: new AbortController(), words, done: 0, total, fraction: 0, panel: item.el };
  item.status = null;
  renderPanel(item);
  item.el.querySelector('[data-action="cancel"]')?.focus();
  let status;
  try {
    status = await work(item.job);
  } catch (error) {
    status = error?.name === 'AbortError' ? { words: ['cancelled'] } : { error };
  }
  item.job = null;
  if (!item.el.isConnected) return;
  item.status = status;
  renderPanel(item);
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
