// An archive's table from the keyboard and the mouse. The table is one stop
// in the Tab order: the arrow keys move a cursor from row to row, Space
// selects, Shift extends a range, Enter plays and S saves the entry under
// the cursor; clicks sort, select and move the cursor.
import { canPlay } from './format.js';
import { focusCursor, parts, redrawView, rowHeight } from './table-scroll.js';
import { selectAllShown, selectRange, toggle } from './table-selection.js';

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

// Keys on a row: moving, selecting, playing, saving, replacing and putting
// back. actions: {play, save, replace, restore}.
export function tableKey(item, event, actions) {
  const row = event.target.closest('tbody tr');
  if (!row || event.target !== row) return;
  const k = item.positions.get(item.cursor) ?? 0;
  const page = Math.max(1, Math.floor(parts(item).wrap.clientHeight / rowHeight(item)) - 1);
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
  } else if ((event.key === 'r' || event.key === 'R') && !event.ctrlKey && !event.metaKey && !event.altKey) {
    event.preventDefault();
    if (entry.name !== null) actions.replace?.(item.cursor);
  } else if (event.key === 'Delete' || event.key === 'Backspace') {
    event.preventDefault();
    actions.restore?.(item.cursor);
  } else if ((event.key === 'a' || event.key === 'A') && (isMac() ? event.metaKey : event.ctrlKey)) {
    event.preventDefault();
    selectAllShown(item);
  }
}

export function filterInput(item, event) {
  if (!event.target.matches('[data-filter]')) return;
  item.filter = event.target.value;
  redrawView(item);
}
