// One panel per open archive: its facts, its save buttons, the progress of
// a save, its status line and its table, or the message it failed with.
import { $, escapeHtml } from './dom.js';
import { number } from './format.js';
import { messageHtml } from './message.js';
import { isPlayingFrom, stopPlaying } from './player.js';
import { syncSelection, tableHtml } from './table.js';
import { t } from './words.js';

const archivesEl = $('archives');
const canPickFolder = typeof window.showDirectoryPicker === 'function';

// One item per archive panel: {id, file, handle, archive, error, selected, job, status}.
export const panels = [];
let nextId = 1;

export function addPanel(file, handle) {
  const item = { id: nextId++, file, handle, archive: null, error: null, selected: new Set(), job: null, status: null };
  item.el = document.createElement('section');
  item.el.className = 'archive';
  item.el.setAttribute('aria-labelledby', `archive-${item.id}-title`);
  panels.push(item);
  archivesEl.append(item.el);
  renderPanel(item);
  return item;
}

export function closePanel(item) {
  item.job?.controller.abort();
  if (isPlayingFrom(item)) stopPlaying();
  item.archive?.close?.();
  panels.splice(panels.indexOf(item), 1);
  item.el.remove();
  $('file-input').focus();
}

export function renderPanel(item) {
  const id = `archive-${item.id}`;
  const name = escapeHtml(item.file.name);
  let html = `<div class="archive-head"><h2 id="${id}-title">${name}</h2>
    <button type="button" class="quiet" data-action="close" aria-label="${escapeHtml(t('closeLabel', item.file.name))}">${escapeHtml(t('close'))}</button></div>`;
  if (item.error) {
    html += messageHtml(item.error);
  } else if (!item.archive) {
    html += `<p class="status">${escapeHtml(t('opening'))}</p>`;
  } else {
    html += factsHtml(item) + actionsHtml(item) + jobHtml(item) + statusHtml(item) + tableHtml(item);
  }
  item.el.innerHTML = html;
  if (item.archive) syncSelection(item);
}

function factsHtml(item) {
  const a = item.archive;
  const fact = (label, value) => `<div><dt>${escapeHtml(t(label))}</dt><dd>${escapeHtml(value)}</dd></div>`;
  return `<dl class="facts">${fact('kind', a.kind.toUpperCase())}${
    a.kind === 'wlk' ? fact('layout', a.layout ? t(a.layout) : t('none')) : ''}${
    fact('entries', number(a.count))}${fact('size', `${number(item.file.size)} B`)}</dl>`;
}

function actionsHtml(item) {
  const busy = item.job ? ' disabled' : '';
  const none = item.job || item.selected.size === 0 ? ' disabled' : '';
  const button = (action, word, off) => `<button type="button" data-action="${action}"${off}>${escapeHtml(t(word))}</button>`;
  let html = `<div class="actions">${button('zip-all', 'saveAllZip', busy)}${button('zip-selected', 'saveSelectedZip', none)}`;
  if (canPickFolder) html += button('folder-all', 'saveAllFolder', busy) + button('folder-selected', 'saveSelectedFolder', none);
  if (item.archive.kind === 'mlk') {
    html += button('wave-all', 'saveAllWave', busy) + button('wave-selected', 'saveSelectedWave', none);
    html += `<label class="wave-loops">${escapeHtml(t('waveLoops'))} <input type="number" data-option="wave-loops" min="0" max="9" step="1" value="${item.waveLoops ?? 0}"></label>`;
  }
  return `${html}</div>`;
}

function jobHtml(item) {
  if (!item.job) return '';
  const { done, total, fraction } = item.job;
  return `<div class="progress"><progress max="1" value="${fraction}" aria-label="${escapeHtml(t('progressLabel'))}"></progress>
    <span class="progress-text">${escapeHtml(t(item.job.words, done, total))}</span>
    <button type="button" class="quiet" data-action="cancel">${escapeHtml(t('cancel'))}</button></div>`;
}

// The status line stays in place, so that a screen reader announces what appears in it.
function statusHtml(item) {
  return `<div class="status" role="status">${statusText(item)}</div>`;
}

function statusText(item) {
  if (!item.status) return '';
  if (item.status.error) return messageHtml(item.status.error);
  const notes = (item.status.notes ?? []).map((note) => ` ${escapeHtml(note)}`).join('');
  return `${escapeHtml(t(...item.status.words))}${notes}`;
}

export function setStatus(item, status) {
  item.status = status;
  const line = item.el.querySelector('.status');
  if (!line || !item.archive) return renderPanel(item);
  line.innerHTML = statusText(item);
}
