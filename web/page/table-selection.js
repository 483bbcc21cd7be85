// The selection of an archive's table: the rows ticked, ranges between two
// rows, and the header's box and the "selected" buttons kept in step.
import { selectableInView } from './table-view.js';

// Adds every entry with a file between two entries (in the order shown).
export function selectRange(item, from, to) {
  const a = item.positions.get(from) ?? 0;
  const b = item.positions.get(to) ?? 0;
  for (let k = Math.min(a, b); k <= Math.max(a, b); k++) {
    const index = item.view[k];
    if (item.archive.entries[index].name !== null) item.selected.add(index);
  }
  showSelection(item);
}

export function toggle(item, index) {
  if (item.archive.entries[index].name === null) return;
  if (item.selected.has(index)) item.selected.delete(index); else item.selected.add(index);
  item.anchor = index;
  showSelection(item);
}

export function selectAllShown(item) {
  for (const i of selectableInView(item)) item.selected.add(i);
  showSelection(item);
}

// The drawn rows' boxes and states, the header box and the buttons.
function showSelection(item) {
  for (const row of item.el.querySelectorAll('tbody tr[aria-selected]')) {
    const on = item.selected.has(Number(row.dataset.index));
    row.setAttribute('aria-selected', String(on));
    const box = row.querySelector('[data-select]');
    if (box) box.checked = on;
  }
  syncSelection(item);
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

// A row's box or the header's box changed: the selection follows it. The
// loops of a saved WAVE are an input of the panel too.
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
  } else {
    const index = Number(box.dataset.select);
    if (box.checked) item.selected.add(index); else item.selected.delete(index);
    item.anchor = index;
  }
  showSelection(item);
}
