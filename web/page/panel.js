// One panel per open archive: its facts, its save buttons, the progress of
// a save, its status line and its table, or the message it failed with.
import { $, escapeHtml } from './dom.js';
import { number } from './format.js';
import { progressText, statusHtml } from './job.js';
import { messageHtml } from './message.js';
import { isPlayingFrom, stopPlaying } from './player.js';
import { tableHtml } from './table-markup.js';
import { focusCursor, mountTable } from './table-scroll.js';
import { t } from './words.js';

const archivesEl = $('archives');
const canPickFolder = typeof window.showDirectoryPicker === 'function';

// One item per archive panel: {id, file, handle, archive, error, selected,
// job, status}, and its table's filter, sort, view (the entries shown, in
// order), cursor and anchor (where a range selection starts).
export const panels = [];
let nextId = 1;

// The panels on screen or near it: a change of language draws these at
// once, so that a thousand open archives switch as fast as a few; each of
// the others is drawn as it comes near the screen (or takes the focus), or
// in the browser's idle time soon after, nearest first, so that a screen
// reader reading ahead hears the new language too.
const near = new Set();
const itemOf = new WeakMap();
const watcher = new IntersectionObserver((seen) => {
  for (const { target, isIntersecting } of seen) {
    const item = itemOf.get(target);
    if (!item) continue;
    if (!isIntersecting) {
      near.delete(item);
      continue;
    }
    near.add(item);
    if (item.stale) renderPanel(item);
  }
}, { rootMargin: '100% 0px' });

export function renderPanels() {
  for (const item of panels) {
    if (near.has(item) || item.el.contains(document.activeElement)) renderPanel(item);
    else item.stale = true;
  }
  catchUp();
}

// The stale panels, nearest the screen first, drawn a few at a time while
// the browser is idle: at least one a turn, so that a busy page gets there too.
let behind = null;
const whenIdle = globalThis.requestIdleCallback ?? ((step) => setTimeout(() => step({ timeRemaining: () => 8 }), 16));

function catchUp() {
  const seen = panels.findIndex((item) => near.has(item));
  const from = seen < 0 ? 0 : seen;
  const order = panels.map((item, k) => [Math.abs(k - from), item]).filter(([, item]) => item.stale).sort((a, b) => a[0] - b[0]);
  const waiting = !behind;
  behind = order.map(([, item]) => item);
  if (waiting) whenIdle(drawBehind, { timeout: 500 });
}

function drawBehind(deadline) {
  let drawn = 0;
  while (behind.length && (drawn === 0 || deadline.timeRemaining() > 2)) {
    const item = behind.shift();
    if (!item.stale || !item.el.isConnected) continue;
    renderPanel(item, { offScreen: !near.has(item) });
    drawn++;
  }
  if (behind.length) whenIdle(drawBehind, { timeout: 500 });
  else behind = null;
}

export function addPanel(file, handle) {
  const item = {
    id: nextId++, file, handle, archive: null, error: null, selected: new Set(), job: null, status: null,
    filter: '', sort: { key: 'index', dir: 1 }, view: null, cursor: 0, anchor: null,
  };
  item.show = () => renderPanel(item);
  item.focusOf = () => focusOf(item);
  item.el = document.createElement('section');
  item.el.className = 'archive';
  item.el.setAttribute('aria-labelledby', `archive-${item.id}-title`);
  panels.push(item);
  archivesEl.append(item.el);
  itemOf.set(item.el, item);
  watcher.observe(item.el);
  item.el.addEventListener('focusin', () => { if (item.stale) renderPanel(item); });
  renderPanel(item);
  return item;
}

export function closePanel(item) {
  item.job?.controller.abort();
  if (isPlayingFrom(item)) stopPlaying();
  item.archive?.close?.();
  const at = panels.indexOf(item);
  panels.splice(at, 1);
  watcher.unobserve(item.el);
  near.delete(item);
  item.el.remove();
  $('everything').hidden = !panels.some((p) => p.archive);
  // The focus goes to the panel that takes its place, else the one before it,
  // else the chooser; the page stays where it was scrolled to.
  const neighbour = panels[at] ?? panels[at - 1];
  (neighbour?.el.querySelector('h2') ?? $('file-input')).focus({ preventScroll: true });
}

// offScreen: drawn again far from the screen, with nothing measured.
export function renderPanel(item, { offScreen = false } = {}) {
  item.stale = false;
  const id = `archive-${item.id}`;
  const name = escapeHtml(item.file.name);
  let html = `<div class="archive-head"><h2 id="${id}-title" tabindex="-1">${name}</h2>
    <button type="button" class="quiet" data-action="close" aria-label="${escapeHtml(t('closeLabel', item.file.name))}">${escapeHtml(t('close'))}</button></div>`;
  if (item.error) {
    html += failedFactsHtml(item) + messageHtml(item.error, (code) => (code === 'unknown-kind' && item.error.refusal
      ? t(`fail:${item.error.refusal}`, item.error.count) : null));
  } else if (!item.archive) {
    html += `<p class="status">${escapeHtml(t('opening'))}</p>`;
  } else {
    html += factsHtml(item) + actionsHtml(item) + jobHtml(item) + statusLineHtml(item) + tableHtml(item);
  }
  const focus = focusOf(item);
  // The table is drawn again where it was scrolled to.
  const scrolled = offScreen ? item.tableScroll ?? 0 : item.el.querySelector('.table-wrap')?.scrollTop ?? 0;
  item.el.innerHTML = html;
  if (item.archive) mountTable(item, scrolled, { measure: !offScreen });
  restoreFocus(item, focus);
}

// Where the focus was inside the panel, told by what outlives a redraw.
function focusOf(item) {
  const el = document.activeElement;
  if (!el || !item.el.contains(el) || el === item.el) return null;
  return {
    action: el.dataset.action ?? null, select: el.dataset.select ?? null, sort: el.dataset.sort ?? null,
    filter: el.matches('[data-filter]'), onRow: el.matches('tbody tr'), row: el.closest('tr')?.dataset.index ?? null, id: el.id || null,
  };
}

// The same control after a redraw; a control that is gone (Cancel at the end
// of a save) hands the focus to the one that started what it ended, a row's
// control that is not drawn to the cursor's row.
export function restoreFocus(item, focus) {
  if (!focus) return;
  if (focus.action === 'cancel' && !item.job && item.jobOrigin) {
    const origin = item.jobOrigin;
    item.jobOrigin = null;
    if (origin.action !== 'cancel') return restoreFocus(item, origin);
  }
  if (focus.onRow) return focusCursor(item, false);
  const row = focus.row === null ? '' : `tr[data-index="${focus.row}"] `;
  const selector = focus.id ? `#${CSS.escape(focus.id)}` : focus.select !== null ? `${row}[data-select="${focus.select}"]`
    : focus.filter ? '[data-filter]' : focus.sort ? `[data-sort="${focus.sort}"]` : focus.action ? `${row}[data-action="${focus.action}"]` : null;
  let el = selector ? item.el.querySelector(selector) : null;
  if ((!el || el.disabled) && focus.row !== null) return focusCursor(item, false);
  if (!el || el.disabled) el = item.el.querySelector('.actions button:not(:disabled)') ?? item.el.querySelector('[data-action="close"]');
  el?.focus({ preventScroll: true });
}

// What was recognised of an archive the tool refused: the kind the engine
// decided from its name, its size.
function failedFactsHtml(item) {
  const kind = item.error.kind?.toUpperCase();
  return `<dl class="facts">${kind ? fact('kind', kind) : ''}${fact('size', `${number(item.file.size)} B`)}</dl>`;
}

function fact(label, value) {
  return `<div><dt>${escapeHtml(t(label))}</dt><dd>${escapeHtml(value)}</dd></div>`;
}

function factsHtml(item) {
  const a = item.archive;
  return `<dl class="facts">${fact('kind', a.kind.toUpperCase())}${
    a.layout !== null ? fact('layout', t(a.layout)) : ''}${
    fact('entries', number(a.count))}${fact('size', `${number(item.file.size)} B`)}</dl>`;
}

function actionsHtml(item) {
  const busy = item.job ? ' disabled' : '';
  const none = item.job || item.selected.size === 0 ? ' disabled' : '';
  const button = (action, word, off) => `<button type="button" data-action="${action}"${off}>${escapeHtml(t(word))}</button>`;
  let html = `<div class="actions">${button('zip-all', 'saveAllZip', busy)}${button('zip-selected', 'saveSelectedZip', none)}`;
  if (canPickFolder) html += button('folder-all', 'saveAllFolder', busy) + button('folder-selected', 'saveSelectedFolder', none);
  html += button('save-archive', 'editSaveArchive', item.job || !item.replaced?.size ? ' disabled' : '');
  if (item.archive.formatPerEntry) {
    html += `<label class="take-format"><input type="checkbox" data-option="take-format"${item.takeFormat ? ' checked' : ''}> ${escapeHtml(t('editTakeFormat'))}</label>`;
  }
  if (item.archive.holdsMidi) {
    html += button('wave-all', 'saveAllWave', busy) + button('wave-selected', 'saveSelectedWave', none);
    html += `<label class="wave-loops">${escapeHtml(t('waveLoops'))} <input type="number" data-option="wave-loops" min="0" max="9" step="1" value="${item.waveLoops ?? 0}"></label>`;
  }
  return `${html}</div>`;
}

function jobHtml(item) {
  if (!item.job) return '';
  const { fraction } = item.job;
  return `<div class="progress"><progress max="1" value="${fraction}" aria-label="${escapeHtml(t('progressLabel'))}"></progress>
    <span class="progress-text">${escapeHtml(progressText(item.job))}</span>
    <button type="button" class="quiet" data-action="cancel">${escapeHtml(t('cancel'))}</button></div>`;
}

// The status line stays in place, so that a screen reader announces what appears in it.
function statusLineHtml(item) {
  return `<div class="status" role="status">${statusHtml(item.status)}</div>`;
}

export function setStatus(item, status) {
  item.status = status;
  const line = item.el.querySelector('.status');
  if (!line || !item.archive) return renderPanel(item);
  line.innerHTML = statusHtml(item.status);
}
