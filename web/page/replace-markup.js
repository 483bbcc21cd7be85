// What a row shows of replacing its entry: "Replace…" on every row with a
// file, and on a replaced row the file that replaces it and "Put back".
import { escapeHtml } from './dom.js';
import { t } from './words.js';

export function replaceHtml(item, entry) {
  if (entry.name === null) return '';
  const replaced = item.replaced?.get(entry.index);
  let html = `<button tabindex="-1" class="quiet" data-action="replace" aria-label="${
    escapeHtml(t('editReplaceLabel', entry.name))}">${escapeHtml(t('editReplace'))}</button>`;
  if (replaced) {
    html += `<button tabindex="-1" class="quiet" data-action="restore" aria-label="${
      escapeHtml(t('editRestoreLabel', entry.name))}">${escapeHtml(t('editRestore'))}</button>`;
    html += `<span class="replaced-mark">${escapeHtml(t('editMark', replaced.fileName))}</span>`;
  }
  return html;
}
