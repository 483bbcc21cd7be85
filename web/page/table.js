// An archive's table of entries: filtered by name or format, sorted by any
// column, and drawn only where it is in view. The table is one stop in the
// Tab order: the arrow keys move a cursor from row to row, Space selects,
// Shift extends a range, Enter plays and S saves the entry under the cursor.
import { escapeHtml } from './dom.js';
import { canPlay, durationText, formatText, isMidi, number, pastEnd, seconds, silenceKey } from './format.js';
import { isPlaying } from './player.js';
import { t, words as currentWords } from './words.js';

// Rows drawn beyond the edges of the view, so that a scroll shows no gap.
const OVERSCAN = 12;
// The height of a row before one is measured (2.625rem).
const FIRST_ROW_PX = 42;

// [key, word, numeric]: the columns after the box, in order.
const COLUMNS = [
  ['index', 'colNumber', true], ['name', 'colName', false], ['format', 'colFormat', false],
  ['length', 'colLength', true], ['duration', 'colDuration', true], ['start', 'colStart', true],
];

// --- The view: which entries, in which order --------------------------

// WAVE formats by rate, then bits, then channels; MIDI after them, by tracks.
function formatKey(item, entry) {
  const { wave } = entry;
  if (!wave) return Number.MAX_SAFE_INTEGER - 1000 + (isMidi(entry) ? entry.midi.tracks : 0);
  return (wave.sampleRate * 64 + wave.bitsPerSample) * 16 + wave.channels;
}

const SORT_KEYS = {
  index: (item, e) => e.index,
  name: (item, e) => e.name,
  format: formatKey,
  length: (item, e) => e.length,
  duration: (item, e) => seconds(e) ?? -1,
  start: (item, e) => e.start,
};

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

// Compares with nulls (entries without a file) last, whatever the direction.
function compareBy(item, key, dir) {
  const value = SORT_KEYS[key];
  return (a, b) => {
    const x = value(item, a);
    const y = value(item, b);
    if (x === y) return a.index - b.index;
    if (x === null) return 1;
    if (y === null) return -1;
    const c = typeof x === 'string' ? collator.compare(x, y) : x - y;
    return (c || a.index - b.index) * (c ? dir : 1);
  };
}

function matches(item, entry, needle) {
  if (!needle) return true;
  if (entry.name !== null && entry.name.toLowerCase().includes(needle)) return true;
  return formatText(entry).toLowerCase().includes(needle);
}

// Recomputes item.view (entry indexes in the order shown) from the filter and the sort.
export function updateView(item) {
  const needle = (item.filter ?? '').trim().toLowerCase();
  const { key, dir } = item.sort ?? { key: 'index', dir: 1 };
  let entries = item.archive.entries.filter((e) => matches(item, e, needle));
  if (key !== 'index' || dir !== 1) entries = entries.sort(compareBy(item, key, dir));
  item.view = entries.map((e) => e.index);
  item.positions = new Map(item.view.map((index, k) => [index, k]));
  if (!item.positions.has(item.cursor)) item.cursor = item.view[0] ?? null;
}

// --- Markup ---------------------------------------------------------------

export function tableHtml(item) {
  updateView(item);
  const a = item.archive;
  const id = `archive-${item.id}`;
  const { key, dir } = item.sort ?? { key: 'index', dir: 1 };
  const header = COLUMNS.map(([column, word, numeric]) => {
    const sort = column === key ? (dir > 0 ? 'ascending' : 'descending') : 'none';
    return `<th role="columnheader" aria-sort="${sort}"${numeric ? ' class="num"' : ''}><button type="button" class="sort" data-sort="${column}">${
      escapeHtml(t(word))}<span class="arrow" aria-hidden="true">${sort === 'ascending' ? '▲' : sort === 'descending' ? '▼' : ''}</span></button></th>`;
  }).join('');
  return `<div class="table-tools"><label class="filter"><span>${escapeHtml(t('filterLabel'))}</span>
      <input type="search" data-filter value="${escapeHtml(item.filter ?? '')}" aria-describedby="${id}-count"></label>
      <span id="${id}-count" class="count" aria-live="polite">${escapeHtml(countText(item))}</span></div>
    <p id="${id}-help" class="small table-help">${escapeHtml(t('tableHelp'))}</p>
    <div class="table-wrap"><table role="grid" aria-labelledby="${id}-caption" aria-describedby="${id}-help" aria-multiselectable="true" aria-rowcount="${item.view.length + 1}"${
      item.factsPending ? ' aria-busy="true"' : ''}>
    <caption id="${id}-caption">${escapeHtml(t('tableCaption', item.file.name, number(a.count)))}</caption>
    <thead role="rowgroup"><tr role="row" aria-rowindex="1">
      <th role="columnheader"><input type="checkbox" data-select="all" aria-label="${escapeHtml(t('selectAll'))}"></th>${header}
      <th role="columnheader">${escapeHtml(t('colActions'))}</th>
    </tr></thead><tbody role="rowgroup"></tbody></table></div>`;
}

function countText(item) {
  return t('filterCount', number(item.view.length), number(item.archive.count));
}

// What every row of a table shares, escaped once for the whole table.
function rowWords() {
  const words = currentWords();
  return {
    noFile: escapeHtml(words.noFile), play: escapeHtml(words.play), save: escapeHtml(words.save),
    select: words.select, playLabel: words.playLabel, saveLabel: words.saveLabel, formats: new Map(),
    noSoundEmpty: escapeHtml(words.noSoundEmpty), noSoundRate: escapeHtml(words.noSoundRate),
    pastEnd: words.pastEnd, pastEndShort: escapeHtml(words.pastEndShort),
    saveWave: escapeHtml(words.saveWave), saveWaveLabel: words.saveWaveLabel,
  };
}

// One row at position k of the view. Its controls stay out of the Tab
// order: the keyboard reaches them through the row.
function rowHtml(item, entry, k, words, rowPx) {
  const i = entry.index;
  const classes = [k % 2 ? 'alt' : '', isPlaying(item, i) ? 'playing' : ''].filter(Boolean).join(' ');
  const selected = entry.name === null ? '' : ` aria-selected="${item.selected.has(i)}"`;
  let html = `<tr role="row" data-index="${i}" aria-rowindex="${k + 2}"${selected} tabindex="${i === item.cursor ? 0 : -1}"${
    classes ? ` class="${classes}"` : ''} style="top:${k * rowPx}px">`;
  if (entry.name === null) {
    html += `<td role="gridcell"></td><td role="gridcell">${i}</td><td role="gridcell" class="nofile">${words.noFile}</td>`;
  } else {
    html += `<td role="gridcell"><input type="checkbox" tabindex="-1" data-select="${i}" aria-label="${escapeHtml(words.select(entry.name))}"${
      item.selected.has(i) ? ' checked' : ''}></td><td role="gridcell">${i}</td><th role="rowheader">${escapeHtml(entry.name)}</th>`;
  }
  const { wave } = entry;
  const key = wave ? `${wave.bitsPerSample}/${wave.channels}/${wave.sampleRate}` : isMidi(entry) ? `midi/${entry.midi.tracks}` : '';
  let format = words.formats.get(key);
  if (format === undefined) {
    format = escapeHtml(formatText(entry));
    words.formats.set(key, format);
  }
  html += `<td role="gridcell">${format}</td><td role="gridcell">${number(entry.length)}</td><td role="gridcell">${
    escapeHtml(durationText(entry))}</td><td role="gridcell">${number(entry.start)}</td><td role="gridcell">`;
  if (entry.name !== null) {
    if (canPlay(item, entry)) {
      html += `<button tabindex="-1" data-action="play" aria-label="${escapeHtml(words.playLabel(entry.name))}">${words.play}</button>`;
    }
    html += `<button tabindex="-1" class="quiet" data-action="save" aria-label="${escapeHtml(words.saveLabel(entry.name))}">${words.save}</button>`;
    if (item.archive.kind === 'mlk') {
      html += `<button tabindex="-1" class="quiet" data-action="save-wave" aria-label="${escapeHtml(words.saveWaveLabel(entry.name))}">${words.saveWave}</button>`;
    }
    const silence = silenceKey(entry);
    if (silence) html += `<span class="why">${words[silence]}</span>`;
  }
  const beyond = pastEnd(entry, item.file.size);
  if (beyond > 0) html += `<span class="past-end" title="${escapeHtml(words.pastEnd(beyond))}">${words.pastEndShort}</span>`;
  return `${html}</td></tr>`;
}

// --- Drawing only what is in view -----------------------------------------

// Where the body starts inside the scrolled box, in the box's own pixels.
function bodyTop(wrap, body) {
  return body.getBoundingClientRect().top - wrap.getBoundingClientRect().top + wrap.scrollTop;
}

function parts(item) {
  const wrap = item.el.querySelector('.table-wrap');
  return wrap && { wrap, table: wrap.querySelector('table'), body: wrap.querySelector('tbody') };
}

// Draws the rows in view (and the cursor's row, the table's Tab stop).
export function drawRows(item) {
  const p = parts(item);
  if (!p) return;
  const rowPx = item.rowPx ?? FIRST_ROW_PX;
  const { wrap, body } = p;
  const total = item.view.length;
  body.style.height = `${total * rowPx}px`;
  const top = wrap.scrollTop - bodyTop(wrap, body);
  const first = Math.max(0, Math.floor(top / rowPx) - OVERSCAN);
  const last = Math.min(total, Math.ceil((top + wrap.clientHeight) / rowPx) + OVERSCAN);
  const entries = item.archive.entries;
  const words = rowWords();
  let html = '';
  for (let k = first; k < last; k++) html += rowHtml(item, entries[item.view[k]], k, words, rowPx);
  const at = item.positions.get(item.cursor);
  if (at !== undefined && (at < first || at >= last)) html += rowHtml(item, entries[item.cursor], at, words, rowPx);
  const hadFocus = body.contains(document.activeElement);
  body.innerHTML = html;
  item.drawn = [first, last];
  if (hadFocus) focusCursor(item, false);
  // Rows are as tall as the style makes them (taller on a phone): measured once drawn.
  const row = body.firstElementChild;
  const measured = row ? row.getBoundingClientRect().height : rowPx;
  if (row && Math.abs(measured - rowPx) > 0.5) {
    item.rowPx = measured;
    drawRows(item);
  }
}

// Called after the panel's markup is in place.
export function mountTable(item) {
  const p = parts(item);
  if (!p) return;
  let queued = false;
  p.wrap.addEventListener('scroll', () => {
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => { queued = false; drawRows(item); });
  }, { passive: true });
  drawRows(item);
  syncSelection(item);
}

// After a change of filter or sort: the rows, the count, the header.
export function redrawView(item) {
  updateView(item);
  const p = parts(item);
  if (!p) return;
  p.table.setAttribute('aria-rowcount', String(item.view.length + 1));
  const { key, dir } = item.sort ?? { key: 'index', dir: 1 };
  for (const button of p.table.querySelectorAll('thead [data-sort]')) {
    const sort = button.dataset.sort === key ? (dir > 0 ? 'ascending' : 'descending') : 'none';
    button.parentElement.setAttribute('aria-sort', sort);
    button.querySelector('.arrow').textContent = sort === 'ascending' ? '▲' : sort === 'descending' ? '▼' : '';
  }
  item.el.querySelector('.count').textContent = countText(item);
  drawRows(item);
  syncSelection(item);
}

// MIDI facts that came after the table: the drawn rows' format and duration
// change in place, so that focus and scroll stay; a view that sorts or
// filters by them is made again.
export function showFacts(item) {
  item.factsPending = false;
  item.el.querySelector('.table-wrap table')?.removeAttribute('aria-busy');
  const { key } = item.sort ?? { key: 'index' };
  if (key === 'format' || key === 'duration' || (item.filter ?? '').trim()) return redrawView(item);
  const p = parts(item);
  if (!p) return;
  for (const row of p.body.rows) {
    const entry = item.archive.entries[Number(row.dataset.index)];
    if (entry.name === null) continue;
    row.cells[3].textContent = formatText(entry);
    row.cells[5].textContent = durationText(entry);
  }
}

// --- The cursor, the selection --------------------------------------------

// Scrolls the cursor's row into the view, draws it, and focuses it.
export function focusCursor(item, scroll = true) {
  const p = parts(item);
  if (!p || item.cursor === null) return;
  const at = item.positions.get(item.cursor);
  const rowPx = item.rowPx ?? FIRST_ROW_PX;
  if (scroll) {
    const top = bodyTop(p.wrap, p.body) + at * rowPx;
    const head = p.table.querySelector('thead').offsetHeight;
    if (top - head < p.wrap.scrollTop) p.wrap.scrollTop = top - head;
    else if (top + rowPx > p.wrap.scrollTop + p.wrap.clientHeight) p.wrap.scrollTop = top + rowPx - p.wrap.clientHeight;
  }
  let row = p.body.querySelector(`tr[data-index="${item.cursor}"]`);
  if (!row || scroll) {
    for (const r of p.body.querySelectorAll('tr[tabindex="0"]')) r.tabIndex = -1;
    if (!row) { drawRows(item); row = p.body.querySelector(`tr[data-index="${item.cursor}"]`); }
  }
  for (const r of p.body.querySelectorAll('tr[tabindex="0"]')) if (r !== row) r.tabIndex = -1;
  if (row) {
    row.tabIndex = 0;
    row.focus({ preventScroll: true });
    if (scroll) row.scrollIntoView({ block: 'nearest' });
  }
}

function moveCursor(item, position, { extend = false } = {}) {
  if (!item.view.length) return;
  const k = Math.max(0, Math.min(item.view.length - 1, position));
  if (extend) {
    item.anchor ??= item.cursor;
    item.cursor = item.view[k];
    selectRange(item, item.anchor, item.cursor);
  } else {
    item.cursor = item.view[k];
    item.anchor = item.cursor;
  }
  focusCursor(item);
}

// Adds every entry with a file between two entries (in the order shown).
function selectRange(item, from, to) {
  const a = item.positions.get(from) ?? 0;
  const b = item.positions.get(to) ?? 0;
  for (let k = Math.min(a, b); k <= Math.max(a, b); k++) {
    const index = item.view[k];
    if (item.archive.entries[index].name !== null) item.selected.add(index);
  }
  showSelection(item);
}

function toggle(item, index) {
  if (item.archive.entries[index].name === null) return;
  if (item.selected.has(index)) item.selected.delete(index); else item.selected.add(index);
  item.anchor = index;
  showSelection(item);
}

// The drawn rows' boxes and states, the header box and the buttons.
function showSelection(item) {
  const p = parts(item);
  if (p) {
    for (const row of p.body.querySelectorAll('tr[aria-selected]')) {
      const on = item.selected.has(Number(row.dataset.index));
      row.setAttribute('aria-selected', String(on));
      const box = row.querySelector('[data-select]');
      if (box) box.checked = on;
    }
  }
  syncSelection(item);
}

function selectableInView(item) {
  return item.view.filter((i) => item.archive.entries[i].name !== null);
}

// Keeps the header box and the selection buttons in step with the selection.
export function syncSelection(item) {
  const all = item.el.querySelector('[data-select="all"]');
  const selectable = selectableInView(item);
  if (all) {
    const chosen = selectable.filter((i) => item.selected.has(i)).length;
    all.checked = selectable.length > 0 && chosen === selectable.length;
    all.indeterminate = chosen > 0 && chosen < selectable.length;
    all.disabled = selectable.length === 0;
  }
  for (const button of item.el.querySelectorAll('.actions [data-action$="-selected"]')) {
    button.disabled = Boolean(item.job) || item.selected.size === 0;
  }
}

// --- Events ---------------------------------------------------------------

// A row's box or the header's box changed: the selection follows it.
export function changeSelection(item, event) {
  const option = event.target.closest('[data-option="wave-loops"]');
  if (option) {
    item.waveLoops = Math.max(0, Math.min(9, Math.floor(Number(option.value) || 0)));
    option.value = String(item.waveLoops);
    return;
  }
  const box = event.target.closest('[data-select]');
  if (!box) return;
  if (box.dataset.select === 'all') {
    for (const i of selectableInView(item)) {
      if (box.checked) item.selected.add(i); else item.selected.delete(i);
    }
    showSelection(item);
  } else {
    const index = Number(box.dataset.select);
    if (box.checked) item.selected.add(index); else item.selected.delete(index);
    item.anchor = index;
    showSelection(item);
  }
}

// Clicks on rows and headers; true when the click was the table's.
export function tableClick(item, event) {
  const sort = event.target.closest('[data-sort]');
  if (sort) {
    const key = sort.dataset.sort;
    const now = item.sort ?? { key: 'index', dir: 1 };
    item.sort = { key, dir: now.key === key ? -now.dir : 1 };
    redrawView(item);
    item.el.querySelector(`[data-sort="${key}"]`)?.focus();
    return true;
  }
  const row = event.target.closest('tbody tr');
  if (!row) return false;
  const index = Number(row.dataset.index);
  const box = event.target.closest('[data-select]');
  if (event.shiftKey && item.anchor !== null && item.anchor !== undefined) {
    // The box would toggle itself; the range decides instead.
    if (box) event.preventDefault();
    item.cursor = index;
    selectRange(item, item.anchor, index);
    focusCursor(item, false);
    return true;
  }
  if ((event.ctrlKey || event.metaKey) && !box && !event.target.closest('button')) {
    item.cursor = index;
    toggle(item, index);
    focusCursor(item, false);
    return true;
  }
  item.cursor = index;
  if (!box) item.anchor = index;
  focusCursor(item, false);
  return false;
}

const isMac = () => /Mac|iPhone|iPad/.test(navigator.platform ?? '');

// Keys on a row: moving, selecting, playing, saving. actions: {play, save}.
export function tableKey(item, event, actions) {
  const row = event.target.closest('tbody tr');
  if (!row || event.target !== row) return;
  const k = item.positions.get(item.cursor) ?? 0;
  const page = Math.max(1, Math.floor((parts(item).wrap.clientHeight / (item.rowPx ?? FIRST_ROW_PX))) - 1);
  const extend = event.shiftKey;
  const moves = { ArrowDown: k + 1, ArrowUp: k - 1, PageDown: k + page, PageUp: k - page, Home: 0, End: item.view.length - 1 };
  const entry = item.archive.entries[item.cursor];
  if (event.key in moves && !event.altKey) {
    event.preventDefault();
    moveCursor(item, moves[event.key], { extend });
  } else if (event.key === ' ') {
    event.preventDefault();
    toggle(item, item.cursor);
  } else if (event.key === 'Enter') {
    event.preventDefault();
    if (canPlay(item, entry)) actions.play(item.cursor);
  } else if ((event.key === 's' || event.key === 'S') && !event.ctrlKey && !event.metaKey && !event.altKey) {
    event.preventDefault();
    if (entry.name !== null) actions.save(item.cursor);
  } else if ((event.key === 'a' || event.key === 'A') && (isMac() ? event.metaKey : event.ctrlKey)) {
    event.preventDefault();
    for (const i of selectableInView(item)) item.selected.add(i);
    showSelection(item);
  }
}

export function filterInput(item, event) {
  if (!event.target.matches('[data-filter]')) return;
  item.filter = event.target.value;
  redrawView(item);
}
